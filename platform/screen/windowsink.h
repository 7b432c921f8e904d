#pragma once
// The window backend: the presented pictures shown in the one window's SDL window.
#include <cstdint>
#include <vector>

#include "platform/d3d8/videosink.h"

namespace port {

// The picture as it appears in the window: the frame scaled to fit with its aspect
// ratio kept, centred, black bars filling the rest. Sizes in pixels.
struct ScreenRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};
ScreenRect letterboxRect(int windowWidth, int windowHeight, int frameWidth, int frameHeight);

// The window backend: shows each presented frame in the SDL window of the one window
// (letterboxed), waiting for the display refresh when WindowOptions::vsync is set.
// present() fails when there is no window or SDL cannot draw into it.
class WindowSink final : public VideoSink {
public:
  bool present(const FrameView& frame) override;

  // Keep a copy of the whole window picture at every present (costs a read-back per
  // frame; off by default).
  void keepShownPicture(bool keep) { keepShown_ = keep; }
  // The last window picture kept: X8R8G8B8, tightly packed rows; empty if none.
  const std::vector<std::uint32_t>& shownPicture() const { return shown_; }
  int shownWidth() const { return shownWidth_; }
  int shownHeight() const { return shownHeight_; }

private:
  bool keepShown_ = false;
  std::vector<std::uint32_t> shown_;
  int shownWidth_ = 0;
  int shownHeight_ = 0;
};

} // namespace port
