#include "platform/web/webaudio.h"

#include <emscripten.h>

#include <atomic>
#include <new>

namespace port {
namespace {

constexpr std::uint32_t PageRate = 44100; // web/nyra-page.js makes its context at this rate

// One device at a time, as on the desktop; its share lives for the whole page.
WebAudioShare share;

std::int32_t load(const std::int32_t& word) { return __atomic_load_n(&word, __ATOMIC_SEQ_CST); }
void store(std::int32_t& word, std::int32_t value) { __atomic_store_n(&word, value, __ATOMIC_SEQ_CST); }

class WebAudioDevice final : public AudioDevice {
public:
  explicit WebAudioDevice(std::uint32_t bytesPerFrame) { store(share.bytesPerFrame, std::int32_t(bytesPerFrame)); }
  ~WebAudioDevice() override { stop(); }

  void playLoop(const std::uint8_t* ring, std::uint32_t bytes) override {
    store(share.ringBytes, std::int32_t(bytes));
    store(share.ring, bytes ? std::int32_t(reinterpret_cast<std::uintptr_t>(ring)) : 0);
    store(share.generation, load(share.generation) + 1);
  }

  void stop() override {
    store(share.ring, 0);
    store(share.ringBytes, 0);
    store(share.generation, load(share.generation) + 1);
  }

  std::uint64_t bytesPlayed() override {
    // Until the worklet has seen the latest ring its count belongs to the one before.
    if (load(share.seenGeneration) != load(share.generation) || load(share.ring) == 0) return 0;
    return std::uint64_t(std::uint32_t(load(share.playedFrames))) * std::uint32_t(load(share.bytesPerFrame));
  }
};

} // namespace

std::unique_ptr<AudioDevice> WebAudioBackend::open(const AudioFormat& format) {
  if (format.bitsPerSample != 16 || format.framesPerSecond != PageRate || format.channels < 1 ||
      format.channels > 2)
    return nullptr;
  // The page hands the share to its worklet; 0 when it has no running audio context.
  const int ready = MAIN_THREAD_EM_ASM_INT({ return Module["nyraAudioOpen"] ? Module["nyraAudioOpen"]($0, $1) : 0; },
                                           &share, format.channels);
  if (!ready) return nullptr;
  std::unique_ptr<WebAudioDevice> device(new (std::nothrow) WebAudioDevice(format.channels * 2u));
  return device;
}

} // namespace port
