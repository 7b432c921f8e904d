/*
 * Records the show in lock-step with the VirtualClock. present ignores pictures until the audio
 * backend has started, then begin fixes the CaptureFormat and starts the encoder. Each picture
 * after that goes through record: compose, hand to the encoder, advance the clock one frame, then
 * hand over the sound played in that step. A failure or reaching frameLimit_ calls stop, which
 * keeps the first error and closes the window. finish then completes or abandons the output.
 */
#include "platform/capture/capturesink.h"

#include "platform/win32/messagequeue.h"
#include "platform/win32/user32.h"
#include "platform/win32/windowtable.h"

namespace port {
namespace {

// The recorder ends the show as the window's close button would.
void closeShowWindow() {
  detail::WindowRecord* w = detail::liveWindow();
  // stop and every later present call this. The queue check keeps one WM_CLOSE pending instead of
  // many.
  if (w && !detail::isQueued(w->handle, WM_CLOSE)) PostMessageA(w->handle, WM_CLOSE, 0, 0);
}

} // namespace

CaptureSink::CaptureSink(VirtualClock& clock, CaptureAudioBackend& audio, CaptureEncoder& encoder, int width,
                         int height, std::int64_t frameLimit)
    : clock_(clock), audio_(audio), encoder_(encoder), composer_(width, height), frameLimit_(frameLimit) {}

bool CaptureSink::present(const FrameView& frame) {
  if (stopped_) {
    closeShowWindow();
    return true;
  }
  if (!audio_.started()) return true; // before the music: the start-up picture
  if (!begun_ && !begin()) return true;
  if (!record(frame)) return true;
  ++frames_;
  if (onFrame) onFrame(frames_);
  // With a limit of 300, the 300th recorded frame stops. The empty reason keeps failed() false, so
  // finish completes the output.
  if (frameLimit_ > 0 && frames_ >= frameLimit_) stop({});
  return true;
}

bool CaptureSink::begin() {
  const AudioFormat sound = audio_.format();
  format_ = CaptureFormat{composer_.width(), composer_.height(), clock_.framesPerSecond(), sound.framesPerSecond,
                          sound.channels};
  begun_ = true;
  // Starting from the clock's current position keeps the time before the music out of the sound.
  audioFrames_ = clock_.audioFrames(format_.audioRate);
  timeEncoder([&] { return encoder_.begin(format_); });
  return !stopped_;
}

// This frame's picture, then the sound played until the next frame's time.
bool CaptureSink::record(const FrameView& frame) {
  // settle waits until every thread taking part in the clock is asleep, so the picture shows a
  // state no thread is still changing.
  if (!clock_.settle()) {
    stop("a thread of the show stopped taking turns with the frames");
    return false;
  }
  const std::uint32_t* pixels = composer_.compose(frame);
  timeEncoder([&] { return encoder_.addFrame(pixels); });
  if (stopped_) return false;
  sound_.clear();
  const bool advanced = clock_.advanceFrame([&] {
    // Taken before the playback thread runs again: it re-renders what was just played.
    const std::uint64_t now = clock_.audioFrames(format_.audioRate);
    // One frame moves the clock 1000 ticks. At 48000 Hz and 60 fps that is 1000 * 48000 / (1000 *
    // 60) = 800 sound frames. Dividing the running total keeps rounding from accumulating.
    audio_.takePlayed(audioFrames_, now - audioFrames_, sound_);
    audioFrames_ = now;
  });
  if (!advanced) {
    stop("a thread of the show stopped taking turns with the frames");
    return false;
  }
  // Samples become frames: 1600 stereo samples are 800 frames.
  timeEncoder([&] { return encoder_.addAudio(sound_.data(), sound_.size() / format_.audioChannels); });
  return !stopped_;
}

void CaptureSink::timeEncoder(const std::function<std::string()>& call) {
  const auto start = std::chrono::steady_clock::now();
  std::string error = call();
  // This includes time spent blocked while the encoder's queue is full.
  encoderSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!error.empty()) stop(std::move(error));
}

void CaptureSink::stop(std::string error) {
  stopped_ = true;
  // The first reason wins. A later empty reason, as from the frame limit, changes nothing.
  if (error_.empty()) error_ = std::move(error);
  closeShowWindow();
}

std::string CaptureSink::finish() {
  if (!begun_) {
    // Removes what prepare left behind.
    encoder_.abandon();
    return error_.empty() ? "the show ended before its music started: nothing was recorded" : error_;
  }
  if (failed()) {
    encoder_.abandon();
    return error_;
  }
  std::string error = encoder_.finish();
  if (!error.empty()) error_ = error;
  return error;
}

} // namespace port
