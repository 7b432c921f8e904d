/*
 * An in-process harness for the show. RecordingSink counts each presented frame, keeps a tightly
 * packed copy of the first and latest, runs a per-frame callback and decides whether presenting
 * succeeds. ShellRun's SetUp resets the test hooks, windowing, shell and direction globals, then
 * installs the sink. TearDown finishes any run that skipped the shutdown before resetting the same
 * state. pushKey and pushCloseButton queue SDL events that the running show reads from its event
 * queue.
 */
#include "tests/shell/shellrun.h"

#include <SDL.h>

#include <cstdlib>

#include "base/globals.h"
#include "direction/globals.h"
#include "direction/leftovers.h"
#include "platform/testhooks/testhooks.h"
#include "platform/win32/window.h"
#include "platform/win32/windowtable.h"
#include "shell/shell.h"

namespace {

// The source pitch is counted in pixels and may exceed the width, so rows are copied pixel by
// pixel. With width 640 and pitch 1024, only the first 640 of every 1024 pixels are kept.
PresentedFrame copyFrame(const port::FrameView& f) {
  PresentedFrame p;
  p.width = f.width;
  p.height = f.height;
  p.pixels.reserve(static_cast<std::size_t>(f.width) * f.height);
  for (int y = 0; y < f.height; ++y)
    for (int x = 0; x < f.width; ++x)
      p.pixels.push_back(f.pixels[static_cast<std::size_t>(y) * f.pitch + x]);
  return p;
}

char noCommandLine[] = "";

} // namespace

// The shutdown flag is read before the callback runs, so a frame presented after shutdown is
// counted. Presenting fails at frameLimit, or from failFrom on: with failFrom 3, frames 1 and 2
// succeed and frame 3 fails.
bool RecordingSink::present(const port::FrameView& frame) {
  ++frames;
  if (demoShutDown()) ++framesAfterShutdown;
  last = copyFrame(frame);
  if (frames == 1) first = last;
  if (onFrame) onFrame(frames);
  if (frames >= frameLimit) return false;
  return failFrom == 0 || frames < failFrom;
}

void ShellRun::SetUp() {
  // The last argument 0 keeps a video driver that the environment already names.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  // A test runner's timeout must end the process, not become a close request.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Hooks and windowing are reset before the options are set, so a reset cannot undo them.
  port::resetTestHooks();
  port::resetWindowing();
  port::WindowOptions options;
  options.fullScreen = false; // the window keeps the size the show asks for
  options.vsync = false;
  port::setWindowOptions(options);
  resetShell();
  resetDirectionGlobals();
  port::setVideoSink(&sink);
}

// The shutdown runs while the port and sink still exist, and the windowing reset comes after the
// leftovers are released.
void ShellRun::TearDown() {
  // Runs that ended without the shutdown (failed start-up or frame) leave objects behind.
  if (!demoShutDown()) shutdownDemo();
  releaseShowLeftovers();
  port::setVideoSink(nullptr);
  port::resetWindowing();
  port::resetTestHooks();
}

int ShellRun::runShow() { return WinMain(nullptr, nullptr, noCommandLine, SW_SHOWDEFAULT); }

std::vector<std::string> ShellRun::boxes() const {
  std::vector<std::string> shown;
  for (const port::MessageBoxRecord& b : port::messageBoxes())
    shown.push_back(b.caption + "|" + b.text);
  return shown;
}

void pushKey(int sdlKey) {
  for (Uint32 type : {Uint32(SDL_KEYDOWN), Uint32(SDL_KEYUP)}) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sdlKey;
    SDL_PushEvent(&e);
  }
}

// The ASSERT only returns from this function, so a test that calls it without a live window goes
// on after the recorded failure.
void pushCloseButton() {
  port::detail::WindowRecord* w = port::detail::liveWindow();
  ASSERT_NE(w, nullptr);
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  e.window.windowID = SDL_GetWindowID(w->sdlWindow);
  SDL_PushEvent(&e);
}
