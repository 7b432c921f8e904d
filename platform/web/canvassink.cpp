#include "platform/web/canvassink.h"

#include <emscripten.h>
#include <emscripten/threading.h>

#include <mutex>

#include "platform/win32/messagequeue.h"
#include "platform/win32/virtualkeys.h"
#include "platform/win32/windowtable.h"

namespace port {
namespace {

// Counted up by the page at every animation frame (Atomics.add and notify).
alignas(4) std::int32_t animationTicks = 0;
// A hidden tab gets no animation frames: the show then goes on at this pace.
constexpr double LongestPaceWaitMs = 100.0;

struct PageKey {
  unsigned virtualKey;
  bool down;
};
std::mutex keysMutex;
std::vector<PageKey> pageKeys;

// As the desktop's key messages: one press, no repeat; a release was down before.
void postPageKeys() {
  std::vector<PageKey> keys;
  {
    std::lock_guard<std::mutex> lock(keysMutex);
    keys.swap(pageKeys);
  }
  detail::WindowRecord* w = detail::liveWindow();
  if (!w) return;
  for (const PageKey& k : keys) {
    LPARAM l = detail::KeyRepeatCountOne;
    if (!k.down) l |= detail::KeyPreviousDownBit | detail::KeyTransitionUpBit;
    detail::enqueue(w->handle, k.down ? WM_KEYDOWN : WM_KEYUP, k.virtualKey, l);
  }
}

std::uint32_t toCanvas(std::uint32_t xrgb) {
  // X8R8G8B8 to the canvas's R, G, B, A bytes (little-endian words), opaque.
  return ((xrgb >> 16) & 0xFFu) | (xrgb & 0xFF00u) | ((xrgb & 0xFFu) << 16) | 0xFF000000u;
}

} // namespace

void queuePageKey(unsigned virtualKey, bool down) {
  std::lock_guard<std::mutex> lock(keysMutex);
  pageKeys.push_back({virtualKey, down});
}

void CanvasSink::draw(const FrameView& frame, ShowProgress shown, double workMs) {
  rgba_.resize(std::size_t(frame.width) * frame.height);
  for (int y = 0; y < frame.height; ++y) {
    const std::uint32_t* row = frame.pixels + std::size_t(y) * frame.pitch;
    std::uint32_t* out = rgba_.data() + std::size_t(y) * frame.width;
    for (int x = 0; x < frame.width; ++x) out[x] = toCanvas(row[x]);
  }
  MAIN_THREAD_EM_ASM({ Module["nyraDraw"]($0, $1, $2, $3, $4, $5, $6); }, rgba_.data(), frame.width, frame.height,
                     shown.state, shown.order, workMs, &animationTicks);
}

bool CanvasSink::present(const FrameView& frame) {
  const double started = emscripten_get_now();
  const double workMs = lastPresentDone_ > 0.0 ? started - lastPresentDone_ : 0.0;
  draw(frame, progress ? progress() : ShowProgress{}, workMs);
  if (paced_) {
    // At most one picture per animation frame, as vsync gives on the desktop.
    std::int32_t tick = __atomic_load_n(&animationTicks, __ATOMIC_SEQ_CST);
    if (tick == lastTick_) emscripten_futex_wait(&animationTicks, std::uint32_t(tick), LongestPaceWaitMs);
    lastTick_ = __atomic_load_n(&animationTicks, __ATOMIC_SEQ_CST);
  }
  postPageKeys();
  lastPresentDone_ = emscripten_get_now();
  return true;
}

} // namespace port

// The page's key handler (web/nyra-page.js).
extern "C" EMSCRIPTEN_KEEPALIVE void nyra_page_key(unsigned virtualKey, int down) {
  port::queuePageKey(virtualKey, down != 0);
}
