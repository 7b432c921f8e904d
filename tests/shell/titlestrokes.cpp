/*
 * Draws the title screen once on the show's own device and returns the (x, y) of every pixel whose
 * darkest channel reaches StrokeLevel, so each returned pixel is bright in all three channels.
 * Hooks, shell and direction globals are reset before and after, so each call starts from the same
 * state and leaves it.
 */
#include "tests/shell/titlestrokes.h"

#include <algorithm>

#include "base/globals.h"
#include "direction/demo.h"
#include "direction/globals.h"
#include "direction/leftovers.h"
#include "platform/testhooks/testhooks.h"
#include "scenes/titles.h"
#include "shell/shell.h"

// Smallest of the low three bytes, top byte ignored: 0x00336699 gives min(0x99, 0x66, 0x33) =
// 0x33.
int darkestChannel(std::uint32_t rgb) {
  return std::min({int(rgb & 0xFF), int((rgb >> 8) & 0xFF), int((rgb >> 16) & 0xFF)});
}

std::vector<std::pair<int, int>> titleStrokes() {
  port::resetTestHooks();
  resetShell();
  resetDirectionGlobals();
  std::vector<std::pair<int, int>> strokes;
  // If the device or content cannot be made, the list stays empty but the cleanup below still
  // runs.
  if (initDirect3D(nullptr) == S_OK && makeDemoContent() == S_OK) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    device->BeginScene();
    drawTitle(0);
    device->EndScene();
    device->Present(nullptr, nullptr, nullptr, nullptr);
    const port::CapturedFrame title = port::lastPresent();
    for (int y = 0; y < title.height; ++y)
      for (int x = 0; x < title.width; ++x)
        if (darkestChannel(title.pixels[y * title.width + x]) >= StrokeLevel) strokes.emplace_back(x, y);
  }
  releaseShowLeftovers();
  shutdownDemo();
  resetShell();
  resetDirectionGlobals();
  port::resetTestHooks();
  return strokes;
}
