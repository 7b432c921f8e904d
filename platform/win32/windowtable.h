#pragma once
// Inside the port layer: the one window's record, shared by the user32 sources, the
// window backend and the capture. Main thread only.
#include <SDL.h>

#include <string>

#include "platform/win32/user32.h"

namespace port::detail {

struct WindowRecord {
  HWND handle = nullptr;
  WNDPROC procedure = nullptr;
  std::string className;
  SDL_Window* sdlWindow = nullptr; // null for a headless window
  bool visible = false;            // what a headless window keeps of ShowWindow
  // Presentation resources of the window backend, made on its first present and
  // destroyed with the window.
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* frameTexture = nullptr;
  int textureWidth = 0;
  int textureHeight = 0;
  bool needsPaint = false; // an invalid region: WM_PAINT is due
  bool destroying = false; // WM_DESTROY is being sent
};

// The live window with this handle, or nullptr.
WindowRecord* findWindow(HWND window);
// The one live window, or nullptr.
WindowRecord* liveWindow();
// A new record as the one live window, with a handle never given before (so a stale
// handle never names a later window). There must be no live window.
WindowRecord& addWindow();
// Forgets the live window's record (its SDL resources must be gone).
void removeWindow();

} // namespace port::detail
