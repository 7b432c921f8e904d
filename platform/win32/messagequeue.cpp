// The message queue: posted messages in arrival order, WM_PAINT made on demand while
// the window needs painting.
#include "platform/win32/messagequeue.h"

#include <deque>

#include "platform/win32/clock.h"
#include "platform/win32/windowtable.h"

namespace port::detail {
namespace {

std::deque<MSG> queue;

bool inRange(UINT message, UINT first, UINT last) {
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

bool matches(const MSG& m, HWND window, UINT first, UINT last) {
  return (!window || m.hwnd == window) && inRange(m.message, first, last);
}

bool takePosted(MSG* out, HWND window, UINT first, UINT last, bool remove) {
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (!matches(*it, window, first, last)) continue;
    *out = *it;
    if (remove) queue.erase(it);
    return true;
  }
  return false;
}

// WM_PAINT is never queued: it is due while the window has an invalid region and
// nothing else waits, and stays due until the region is validated.
bool takePaint(MSG* out, HWND window, UINT first, UINT last) {
  WindowRecord* w = liveWindow();
  if (!w || !w->needsPaint || (window && window != w->handle)) return false;
  if (!inRange(WM_PAINT, first, last)) return false;
  *out = MSG{w->handle, WM_PAINT, 0, 0, port::clock().nowMs(), {0, 0}};
  return true;
}

} // namespace

void enqueue(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  queue.push_back(MSG{window, message, wParam, lParam, port::clock().nowMs(), {0, 0}});
}

bool isQueued(HWND window, UINT message) {
  for (const MSG& m : queue)
    if (m.hwnd == window && m.message == message) return true;
  return false;
}

void dropMessagesFor(HWND window) {
  std::erase_if(queue, [window](const MSG& m) { return m.hwnd == window; });
}

void clearQueue() { queue.clear(); }

bool takeMessage(MSG* out, HWND window, UINT first, UINT last, bool remove) {
  return takePosted(out, window, first, last, remove) || takePaint(out, window, first, last);
}

} // namespace port::detail
