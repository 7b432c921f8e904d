#include "direction/showlength.h"

#include "direction/memorymodule.h"
#include "direction/timeline.h"
#include "player/memoryfile.h"
#include "player/modulefile.h"
#include "player/render.h"
#include "player/song.h"

namespace {
// A song that never reaches the quit row is given up on after half an hour.
constexpr std::int32_t LongestShowMs = 30 * 60 * 1000;
} // namespace

std::int32_t showLengthMs() {
  installFileCallbacks(memoryOpen, memoryClose, memoryRead, memorySeek, memoryTell);
  Song* song = createSong("", nullptr);
  if (!song) return 0;
  std::int32_t length = 0;
  {
    OfflineRender render;
    if (render.start(song)) {
      for (;;) {
        render.nextBlock();
        const BlockPosition at = render.lastPosition();
        if (songAtItsEnd(at.order, at.row)) {
          length = at.elapsedMs;
          break;
        }
        if (render.endFrame() >= 0 || at.elapsedMs > LongestShowMs) break;
      }
    }
  }
  freeSongData(song); // never played on the device: nothing to stop
  return length;
}
