#pragma once
// The window on the web: each presented picture goes to the page's canvas (one
// putImageData on the page's thread), paced by the page's animation frames as the
// desktop window is by the display refresh; keys from the page come in here as window
// messages. The show runs on its own thread (the page's thread must stay free for the
// browser), so both cross over to the page through the shared memory.
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/d3d8/videosink.h"

namespace port {

// What the page shows beside the picture: the show's state and song position.
struct ShowProgress {
  int state = -1;
  int order = -1;
};

class CanvasSink final : public VideoSink {
public:
  // `paced` false: present as fast as the show draws (for measuring).
  explicit CanvasSink(bool paced) : paced_(paced) {}
  bool present(const FrameView& frame) override;

  // Read on the show's thread at every present.
  std::function<ShowProgress()> progress;

  // Draws one picture on the page's canvas now (no pacing, no keys).
  void draw(const FrameView& frame, ShowProgress shown, double workMs);

private:
  const bool paced_;
  std::vector<std::uint32_t> rgba_;
  std::int32_t lastTick_ = -1;
  double lastPresentDone_ = 0.0;
};

// Queued key messages from the page, posted to the show's window at the next present.
// Windows virtual-key codes; any thread.
void queuePageKey(unsigned virtualKey, bool down);

} // namespace port
