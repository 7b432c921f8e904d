/*
 * Wires the session's virtual clock, sound backend and recorder into the platform on install, with
 * a headless window without vsync, and takes them out on uninstall. The window options in use at
 * install are saved and put back afterwards. Both steps run at most once each because of
 * installed_.
 */
#include "platform/capture/capture.h"

namespace port {

CaptureSession::CaptureSession(CaptureEncoder& encoder, const CaptureSettings& settings)
    : encoder_(encoder), settings_(settings), clock_(settings.framesPerSecond), audio_(clock_),
      sink_(clock_, audio_, encoder_, settings.width, settings.height, settings.frameLimit) {}

CaptureSession::~CaptureSession() { uninstall(); }

void CaptureSession::install() {
  if (installed_) return;
  installed_ = true;
  windowsBefore_ = windowOptions();
  WindowOptions headless = windowsBefore_;
  headless.headless = true;
  headless.vsync = false;
  setWindowOptions(headless);
  setDialogsShown(false); // message boxes go to standard error only
  setClock(&clock_);
  setAudioBackend(&audio_);
  setVideoSink(&sink_);
}

void CaptureSession::uninstall() {
  if (!installed_) return;
  installed_ = false;
  // Removed in the reverse order of install, and the clock is released before the window options
  // come back.
  setVideoSink(nullptr);
  setAudioBackend(nullptr);
  setClock(nullptr);
  clock_.release();
  setWindowOptions(windowsBefore_);
}

std::string CaptureSession::end() {
  uninstall();
  return sink_.finish();
}

} // namespace port
