/*
 * Implements the ShowFrame fixture. SetUp resets the test hooks, windowing, shell and direction
 * globals, installs the manual clock, and starts Direct3D and the demo; TearDown shuts the demo
 * down if it is still running and resets the same state. Tests move the song forward with playTo.
 * It converts the target order and row into blocks of the fake audio device's play cursor and
 * advances them through moveCursorTo, which waits until the playback thread's write block catches
 * up. The heard position is then read back from demoSong.
 */
#include "tests/direction/showframe.h"

#include <chrono>
#include <thread>

#include "base/globals.h"
#include "direction/demo.h"
#include "direction/globals.h"
#include "direction/leftovers.h"
#include "platform/testhooks/testhooks.h"
#include "platform/win32/window.h"
#include "player/player.h"
#include "player/ring.h"
#include "shell/shell.h"

namespace {

constexpr std::int64_t NearGoalMs = 200; // from here on the cursor moves one block at a time
constexpr std::int64_t LargestStep = 90; // blocks; under the ring's 100 so none is skipped
constexpr int RowMs = 80;                // every row of the song lasts 80 ms
constexpr int RowsPerOrder = 64;
constexpr auto CatchUpLimit = std::chrono::seconds(10);

} // namespace

// The requested duration is ignored; each call really sleeps 1 ms, so the playback thread's
// polling keeps making progress while the test holds the clock still.
void ManualClock::sleepMs(std::uint32_t) { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

void ShowFrame::SetUp() {
  port::resetTestHooks();
  port::resetWindowing();
  port::setClock(&clock);
  resetShell();
  resetDirectionGlobals();
  ASSERT_EQ(initDirect3D(nullptr), S_OK);
  ASSERT_EQ(initDemo(), S_OK);
  ASSERT_NE(demoSong, nullptr);
}

void ShowFrame::TearDown() {
  if (!demoShutDown()) shutdownDemo();
  releaseShowLeftovers();
  port::setClock(nullptr);
  port::resetWindowing();
  resetShell();
  resetDirectionGlobals();
  port::resetTestHooks();
}

void ShowFrame::moveCursorTo(std::int64_t block) {
  cursorBlock = block;
  // The bytes played for a cursor at a given block are block × blockFrames × FrameBytes.
  audio.setBytesPlayed(static_cast<std::uint64_t>(block) * ring.blockFrames * FrameBytes);
  const auto wanted = static_cast<std::int32_t>(block % ring.blockCount);
  const auto deadline = std::chrono::steady_clock::now() + CatchUpLimit;
  // Waits until the write block equals block modulo blockCount; this wraps, which is why a single
  // step stays under the ring's size.
  while (ring.writeBlock.load(std::memory_order_acquire) != wanted) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the playback thread did not catch up";
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
}

void ShowFrame::playTo(int order, int row) {
  const std::int64_t goal = std::int64_t{order} * RowsPerOrder + row;
  const double blockMs = 1000.0 * ring.blockFrames / ring.outputRate;
  for (;;) {
    const std::int64_t heard = std::int64_t{heardOrder()} * RowsPerOrder + heardRow();
    if (heard >= goal) return;
    const std::int64_t aheadMs = (goal - heard) * RowMs;
    std::int64_t step = 1;
    // For example, with 20 ms blocks and a goal 10 rows ahead (800 ms), the step is (800 − 200) /
    // 20 + 1 = 31 blocks; from 200 ms out the step is a single block.
    if (aheadMs > NearGoalMs) step = std::min<std::int64_t>(LargestStep, static_cast<std::int64_t>((aheadMs - NearGoalMs) / blockMs) + 1);
    moveCursorTo(cursorBlock + step);
    // A failed ASSERT only returns from moveCursorTo, so the loop checks for it here to stop.
    if (HasFatalFailure()) return;
  }
}

int ShowFrame::heardOrder() const { return getPlayingOrder(demoSong); }
int ShowFrame::heardRow() const { return getPlayingRow(demoSong); }

int ShowFrame::quitRequests() {
  int quits = 0;
  MSG m{};
  while (PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) ++quits;
  return quits;
}
