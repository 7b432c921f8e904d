// The message loop's calls: SDL events turned into messages whenever the queue is looked
// at, then the queue read, dispatched and posted to.
#include "platform/win32/messagequeue.h"
#include "platform/win32/sdlevents.h"
#include "platform/win32/windowtable.h"

namespace {
// How long GetMessageA sleeps between looks at an empty queue, in milliseconds: SDL
// wakes it at once for events; posts from other code are seen within this time.
constexpr int MessageWaitMs = 10;
} // namespace

using namespace port::detail;

BOOL WINAPI PeekMessageA(LPMSG message, HWND window, UINT first, UINT last, UINT options) {
  pumpEvents();
  if (!message || (window && !findWindow(window))) return FALSE;
  return takeMessage(message, window, first, last, (options & PM_REMOVE) != 0) ? TRUE : FALSE;
}

BOOL WINAPI GetMessageA(LPMSG message, HWND window, UINT first, UINT last) {
  if (!message) return -1;
  for (;;) {
    if (PeekMessageA(message, window, first, last, PM_REMOVE))
      return message->message == WM_QUIT ? FALSE : TRUE;
    if (window && !findWindow(window)) return -1;
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_WaitEventTimeout(nullptr, MessageWaitMs);
    else SDL_Delay(MessageWaitMs); // real time even under a virtual clock: nothing to wait for there
  }
}

BOOL WINAPI TranslateMessage(const MSG* message) {
  return message && (message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN);
}

LRESULT WINAPI DispatchMessageA(const MSG* message) {
  if (!message) return 0;
  WindowRecord* w = findWindow(message->hwnd);
  if (!w) return 0;
  return w->procedure(message->hwnd, message->message, message->wParam, message->lParam);
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window && !findWindow(window)) return FALSE;
  enqueue(window, message, wParam, lParam);
  return TRUE;
}
