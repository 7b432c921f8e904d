#pragma once
// How the launcher and the tests set up the window side of the port layer. The show
// never sees this.
namespace port {

struct WindowOptions {
  bool fullScreen = true; // false: a normal, resizable window with a title bar
  bool vsync = true;      // present once per display refresh (the presentation interval)
  // No SDL window at all (the capture): the window exists for the show, with its class,
  // messages and visibility, but nothing opens on any screen and SDL video stays off.
  bool headless = false;
};
void setWindowOptions(const WindowOptions& options);
WindowOptions windowOptions();

// Whether MessageBoxA also shows SDL's modal box (only with a real display; off by
// default, so tests and headless runs never block on a dialog).
void setDialogsShown(bool shown);

// Destroys the window without sending messages, forgets every class, empties the queue
// and shows the pointer again: a clean state for the next run in the same process.
void resetWindowing();

} // namespace port
