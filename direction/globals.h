#pragma once
// The direction's globals that the shell reads or writes. What the scenes read (fonts,
// textures, height field, flash level) is in base/globals.h; initDemo fills it.
#include <cstdint>

#include "base/globals.h"

struct Song;

extern int timelineState; // scene number 0 to 6; F1 to F5 force 0 to 4
extern Song* demoSong;    // the song made from the embedded module; null until made

// The sync progress: syncIndex is the next entry of syncTable to fire (0 to 72),
// lastSyncPosition the position (order x 64 + row) of the last one fired (-1: none), and
// flashDeadline the timeGetTime value at which the current flash has faded out.
extern std::int32_t syncIndex;
extern std::int32_t lastSyncPosition;
extern DWORD flashDeadline;

// Back to the start values (state 3, no song, no fonts, textures or height field, no
// flash fired), for running the show more than once in one process. Nothing is released.
void resetDirectionGlobals();
