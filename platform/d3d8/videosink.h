#pragma once
// Where Present sends its pictures. The show never sees it; the launcher and the tests
// pick the sink (the window, a capture encoder, or none).
#include <cstdint>

namespace port {

// A finished back buffer: X8R8G8B8 pixels, pitch in pixels.
struct FrameView {
  const std::uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int pitch = 0;
};

// Where Present sends its pictures: the SDL window, a capture encoder, or nothing.
class VideoSink {
public:
  virtual ~VideoSink() = default;
  virtual bool present(const FrameView& frame) = 0; // false makes Present fail
};

VideoSink* videoSink();
void setVideoSink(VideoSink* sink); // nullptr: pictures go nowhere (headless tests)

} // namespace port
