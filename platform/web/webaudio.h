#pragma once
// Wave-out in the browser: the show's ring is read by an AudioWorklet on the page (web/
// nyra-audio.js) straight from the shared wasm memory, and the play position is what the
// worklet has handed to Web Audio, so the picture follows the audio clock as on the
// desktop. The page makes the AudioContext on the start button's click (browsers allow
// sound only after a gesture); a device opens only once that context runs.
#include <cstdint>
#include <memory>

#include "platform/winmm/audiodevice.h"

namespace port {

// What the C++ side and the worklet share, as 32-bit words at a fixed address. The
// worklet reads ring, ringBytes and generation; it writes seenGeneration and
// playedFrames. playLoop and stop publish a new generation after the ring fields; the
// worklet restarts its count at 0 when it sees one.
struct WebAudioShare {
  std::int32_t ring = 0;          // address of the ring in wasm memory, 0: silence
  std::int32_t ringBytes = 0;
  std::int32_t generation = 0;
  std::int32_t seenGeneration = 0;
  std::int32_t playedFrames = 0;  // audio frames handed to Web Audio since the generation
  std::int32_t bytesPerFrame = 4;
};

class WebAudioBackend final : public AudioBackend {
public:
  // 44.1 kHz (the rate the page's context is made at), 16-bit, one or two channels.
  std::unique_ptr<AudioDevice> open(const AudioFormat& format) override;
};

} // namespace port
