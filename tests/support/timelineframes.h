#pragma once
// The show's own device and start-up content, made as the show makes them (initDirect3D,
// makeDemoContent), and whole frames of a timeline state drawn as renderFrame draws them
// once the song has picked the state, at a clock reading the test holds. For pictures
// that must not change (reference frames) and pictures that must agree (threads, sizes).
#include <cstdint>

#include "platform/d3d8/rendersettings.h"
#include "platform/testhooks/testhooks.h"
#include "platform/win32/clock.h"

constexpr int TimelineStates = 7;

class TimelineFrames {
public:
  TimelineFrames() = default;
  TimelineFrames(const TimelineFrames&) = delete;
  TimelineFrames& operator=(const TimelineFrames&) = delete;
  ~TimelineFrames() { stop(); }

  // The device (drawn as `render` says; `software`: the 320 x 200 fallback) and the
  // content. False when either could not be made.
  bool start(const port::RenderSettings& render = {}, bool software = false);
  // Releases everything, also what the show's shutdown leaves; the port as it was.
  void stop();

  // Clear, the state's layers at `clockMs`, a flash of `flash` (0 to 260; 0: none, and
  // no distortion), Present; the presented picture.
  port::CapturedFrame frame(int state, std::uint32_t clockMs, std::int32_t flash);

private:
  class HeldClock final : public port::Clock {
  public:
    std::uint32_t nowMs() override { return now; }
    void sleepMs(std::uint32_t ms) override { now += ms; }
    std::uint32_t now = 0;
  };
  HeldClock clock_;
  bool started_ = false;
};
