/*
 * Holds the single window record and hands out window handles. Handles start at 0x10010 and grow
 * by 4 per addWindow without reuse, so findWindow on an old handle returns nullptr once the window
 * has been replaced.
 */
#include "platform/win32/windowtable.h"

#include <cstdint>
#include <memory>

namespace port::detail {
namespace {

std::unique_ptr<WindowRecord> theWindow;

constexpr std::uintptr_t FirstWindowHandle = 0x10010;
constexpr std::uintptr_t WindowHandleStep = 4;
std::uintptr_t nextHandle = FirstWindowHandle;

} // namespace

WindowRecord* findWindow(HWND window) {
  return (window && theWindow && theWindow->handle == window) ? theWindow.get() : nullptr;
}

WindowRecord* liveWindow() { return theWindow.get(); }

WindowRecord& addWindow() {
  theWindow = std::make_unique<WindowRecord>();
  theWindow->handle = reinterpret_cast<HWND>(nextHandle);
  nextHandle += WindowHandleStep;
  return *theWindow;
}

void removeWindow() { theWindow.reset(); }

} // namespace port::detail
