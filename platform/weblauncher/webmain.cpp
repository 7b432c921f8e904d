// The web entry point: runs on its own thread (the page's thread must stay free for the
// browser), picks the page's backends or the capture's virtual clock, then the show's
// WinMain. Live, the show can be played again once it has ended.
#include <emscripten.h>
#include <emscripten/threading.h>

#include <cstdio>

#include "direction/globals.h"
#include "direction/leftovers.h"
#include "platform/capture/capture.h"
#include "platform/testhooks/testhooks.h"
#include "platform/web/canvassink.h"
#include "platform/web/webaudio.h"
#include "platform/weblauncher/weboptions.h"
#include "platform/win32.h"
#include "platform/win32/window.h"
#include "player/player.h"
#include "shell/shell.h"

namespace {

char emptyCommandLine[] = "";
constexpr int FramesPerSecond = 60; // the capture's default, which the native recording uses too
// While the show is drawn up to a moment, every this many frames reaches the page.
constexpr std::int64_t ProgressEveryFrames = 60;

alignas(4) std::int32_t replayRequests = 0;

port::ShowProgress showProgress() {
  return {timelineState, demoSong ? getPlayingOrder(demoSong) : -1};
}

// Keeps the frames of the virtual clock on the page: some on the way, and the last.
class MomentEncoder final : public port::CaptureEncoder {
public:
  MomentEncoder(port::CanvasSink& canvas, std::int64_t last) : canvas_(canvas), last_(last) {}
  std::string begin(const port::CaptureFormat& format) override {
    format_ = format;
    return {};
  }
  std::string addFrame(const std::uint32_t* pixels) override {
    if (frames_ == last_ || frames_ % ProgressEveryFrames == 0)
      canvas_.draw({pixels, format_.width, format_.height, format_.width}, showProgress(), 0.0);
    ++frames_;
    return {};
  }
  std::string addAudio(const std::int16_t*, std::uint64_t) override { return {}; }
  std::string finish() override { return {}; }
  void abandon() override {}
  std::int64_t frames() const { return frames_; }

private:
  port::CanvasSink& canvas_;
  const std::int64_t last_;
  port::CaptureFormat format_;
  std::int64_t frames_ = 0;
};

int showMoment(double seconds) {
  const std::int64_t frame = weblauncher::frameAt(seconds, FramesPerSecond);
  port::CanvasSink canvas(false);
  MomentEncoder encoder(canvas, frame);
  port::CaptureSettings settings;
  settings.framesPerSecond = FramesPerSecond;
  settings.frameLimit = frame + 1;
  // Never destroyed: a thread the show might leave running still refers to its clock.
  auto* session = new port::CaptureSession(encoder, settings);
  session->install();
  WinMain(GetModuleHandleA(nullptr), nullptr, emptyCommandLine, SW_SHOWDEFAULT);
  session->end();
  port::resetWindowing();
  const long long held = encoder.frames() - 1;
  MAIN_THREAD_EM_ASM({ Module["nyraHeld"]($0, $1); }, double(held), double(frame));
  return held == frame ? 0 : 1;
}

void waitForReplay(std::int32_t seen) {
  while (__atomic_load_n(&replayRequests, __ATOMIC_SEQ_CST) == seen)
    emscripten_futex_wait(&replayRequests, std::uint32_t(seen), 1000.0);
}

int playLive(bool paced) {
  static port::WebAudioBackend audio;
  port::setAudioBackend(&audio);
  port::WindowOptions window;
  window.headless = true; // the page's canvas is the window's picture
  port::setWindowOptions(window);
  port::setDialogsShown(false); // message boxes go to the console
  static port::CanvasSink canvas(paced);
  canvas.progress = showProgress;
  port::setVideoSink(&canvas);
  for (;;) {
    const std::int32_t replays = __atomic_load_n(&replayRequests, __ATOMIC_SEQ_CST);
    const int result = WinMain(GetModuleHandleA(nullptr), nullptr, emptyCommandLine, SW_SHOWDEFAULT);
    // As the shell's tests between runs: whatever an early end left behind goes.
    if (!demoShutDown()) shutdownDemo();
    releaseShowLeftovers();
    port::resetWindowing();
    MAIN_THREAD_EM_ASM({ Module["nyraEnded"]($0); }, result);
    waitForReplay(replays);
    resetShell();
    resetDirectionGlobals();
  }
}

} // namespace

// The page's "play again" button.
extern "C" EMSCRIPTEN_KEEPALIVE void nyra_page_replay() {
  __atomic_add_fetch(&replayRequests, 1, __ATOMIC_SEQ_CST);
  emscripten_futex_wake(&replayRequests, 1);
}

int main(int argc, char** argv) {
  const weblauncher::ParsedWebOptions parsed = weblauncher::parseWebOptions(argc, argv);
  if (!parsed.ok) {
    std::fprintf(stderr, "nyra: %s\n", parsed.error.c_str());
    return 2;
  }
  port::keepPresentedPictures(false);
  if (parsed.options.atSeconds >= 0.0) return showMoment(parsed.options.atSeconds);
  return playLive(!parsed.options.unpaced);
}
