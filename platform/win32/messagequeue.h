#pragma once
// Inside the port layer: the message queue. Posted messages wait in arrival order; WM_PAINT
// is never queued but made on demand while the window needs painting. Main thread only.
#include "platform/win32/user32.h"

namespace port::detail {

void enqueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
bool isQueued(HWND window, UINT message);
void dropMessagesFor(HWND window);
void clearQueue();

// The first posted message for `window` (null: any) in first..last (0, 0: any), else a
// due WM_PAINT; removed from the queue when `remove`. False when there is none.
bool takeMessage(MSG* out, HWND window, UINT first, UINT last, bool remove);

} // namespace port::detail
