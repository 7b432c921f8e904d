#include "direction/globals.h"

// The scene shown until the song's position first picks one.
constexpr int FirstTimelineState = 3;

int timelineState = FirstTimelineState;
Song* demoSong = nullptr;

std::int32_t syncIndex = 0;
std::int32_t lastSyncPosition = -1;
DWORD flashDeadline = 0;

void resetDirectionGlobals() {
  timelineState = FirstTimelineState;
  demoSong = nullptr;
  syncIndex = 0;
  lastSyncPosition = -1;
  flashDeadline = 0;
  resetContentGlobals();
}
