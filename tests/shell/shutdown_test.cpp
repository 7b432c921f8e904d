// Ending the show: Escape, the close button and a posted quit each release the objects
// exactly once and no frame is drawn after that; a failed frame ends at once.
#include <SDL.h>

#include "base/globals.h"
#include "direction/globals.h"
#include "platform/win32/windowtable.h"
#include "shell/shell.h"
#include "tests/shell/shellrun.h"

namespace {

// Holds one extra reference on every object the shutdown releases. Dropping them at the
// end must destroy each object (count 0): one release by the shutdown, never two.
struct ExtraReferences {
  // These pointers are copies of the show's globals taken at frame 2, when start-up has made every
  // object.
  IDirect3DTexture8* stone = nullptr;
  IDirect3DTexture8* spot = nullptr;
  IDirect3DVertexBuffer8* vertices = nullptr;
  IDirect3DDevice8* dev = nullptr;
  IDirect3D8* d3d = nullptr;

  void take() {
    stone = stoneTexture;
    spot = spotTexture;
    vertices = sharedVertexBuffer;
    dev = device;
    d3d = direct3D;
    // Each AddRef adds one to the count, so once the shutdown releases its own reference, every
    // object is still alive until drop().
    for (IUnknown* o : all()) o->AddRef();
  }
  std::vector<IUnknown*> all() const { return {stone, spot, vertices, dev, d3d}; }
  // Remaining counts after dropping ours, in the order of all(). The device goes first:
  // until it is gone it holds the textures and the vertex buffer bound to it.
  std::vector<ULONG> drop() const {
    // Releasing the device first frees the references it holds on the bound textures and vertex
    // buffer. Each later Release then returns 0 only if the shutdown released that object exactly
    // once.
    const ULONG deviceCount = dev->Release();
    std::vector<ULONG> counts;
    // The device was already released above, so its count is reused instead of releasing it a
    // second time.
    for (IUnknown* o : all()) counts.push_back(o == dev ? deviceCount : o->Release());
    return counts;
  }
};

const std::vector<ULONG> AllDestroyed{0, 0, 0, 0, 0};
// Frame 4 comes after the references are taken at frame 2, so a request made here meets a fully
// started show.
constexpr int TriggerFrame = 4;

TEST_F(ShellRun, EscapeShutsDownOnceAndDrawsNothingAfter) {
  ExtraReferences refs;
  sink.onFrame = [&](int frame) {
    if (frame == 2) refs.take();
    if (frame == TriggerFrame) pushKey(SDLK_ESCAPE);
  };
  EXPECT_EQ(runShow(), 0);
  EXPECT_TRUE(demoShutDown());
  // The Escape pushed during frame 4 must end the loop before a fifth frame is presented.
  EXPECT_EQ(sink.frames, TriggerFrame) << "the key is handled before the next frame";
  EXPECT_EQ(sink.framesAfterShutdown, 0);
  EXPECT_TRUE(boxes().empty());
  ASSERT_NE(refs.d3d, nullptr);
  EXPECT_EQ(refs.drop(), AllDestroyed);
}

TEST_F(ShellRun, CloseButtonShutsDownOnceEndsLoopAndUnregistersClass) {
  ExtraReferences refs;
  sink.onFrame = [&](int frame) {
    if (frame == 2) refs.take();
    if (frame == TriggerFrame) pushCloseButton();
  };
  EXPECT_EQ(runShow(), 0);
  EXPECT_TRUE(demoShutDown());
  EXPECT_EQ(sink.frames, TriggerFrame);
  EXPECT_EQ(sink.framesAfterShutdown, 0);
  EXPECT_EQ(port::detail::liveWindow(), nullptr) << "closing destroys the window";
  // RegisterClassA succeeds only if no class named windowTitle is still registered. That holds
  // only after a normal end of the loop.
  WNDCLASSA again{};
  again.lpfnWndProc = DefWindowProcA;
  again.lpszClassName = windowTitle;
  EXPECT_NE(RegisterClassA(&again), 0) << "the loop ended normally and unregistered the class";
  ASSERT_NE(refs.d3d, nullptr);
  EXPECT_EQ(refs.drop(), AllDestroyed);
}

TEST_F(ShellRun, PostedQuitShutsDownOnce) {
  ExtraReferences refs;
  sink.onFrame = [&](int frame) {
    if (frame == 2) refs.take();
    // The quit is posted straight to the message queue, skipping the SDL event path that the other
    // tests use.
    if (frame == TriggerFrame) PostMessageA(mainWindow, WM_QUIT, 0, 0);
  };
  EXPECT_EQ(runShow(), 0);
  EXPECT_TRUE(demoShutDown());
  EXPECT_EQ(sink.frames, TriggerFrame);
  EXPECT_EQ(sink.framesAfterShutdown, 0);
  ASSERT_NE(refs.d3d, nullptr);
  EXPECT_EQ(refs.drop(), AllDestroyed);
}

TEST_F(ShellRun, RepeatedQuitRequestsStillReleaseOnce) {
  ExtraReferences refs;
  sink.onFrame = [&](int frame) {
    if (frame == 2) refs.take();
    if (frame == TriggerFrame) {
      pushKey(SDLK_ESCAPE);
      pushKey(SDLK_ESCAPE);
      pushCloseButton();
      // Four requests arrive in one frame, yet drop() still expects every count to reach 0, which
      // proves there was a single release.
      PostMessageA(mainWindow, WM_CLOSE, 0, 0);
    }
  };
  EXPECT_EQ(runShow(), 0);
  EXPECT_EQ(sink.framesAfterShutdown, 0);
  ASSERT_NE(refs.d3d, nullptr);
  EXPECT_EQ(refs.drop(), AllDestroyed);
}

TEST_F(ShellRun, FailedFrameEndsAtOnceWithoutShutdownOrMessage) {
  // Frames 1 and 2 succeed and frame 3 fails, so exactly three frames are counted.
  sink.failFrom = 3;
  EXPECT_EQ(runShow(), 0);
  EXPECT_EQ(sink.frames, 3);
  EXPECT_FALSE(demoShutDown());
  EXPECT_TRUE(boxes().empty());
  // The quit it posted is left unread.
  MSG m{};
  // PM_NOREMOVE leaves the quit in the queue, so it can be inspected without taking it away.
  ASSERT_TRUE(PeekMessageA(&m, mainWindow, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.message, UINT(WM_QUIT));
}

TEST_F(ShellRun, FramesFollowEachOtherWhileNoMessageWaits) {
  sink.onFrame = [](int frame) {
    if (frame == 30) pushKey(SDLK_ESCAPE);
  };
  EXPECT_EQ(runShow(), 0);
  EXPECT_EQ(sink.frames, 30);
  // Only the first pixel of the last frame is checked. It must differ from the white start-up
  // frame.
  EXPECT_NE(sink.last.pixels.front() & 0xFFFFFFu, 0xFFFFFFu) << "frames are not the white one";
}

// The window procedure alone.
class WindowProcedure : public ShellRun {};

TEST_F(WindowProcedure, FunctionKeysForceTimelineStatesZeroToFour) {
  const WPARAM keys[] = {VK_F1, VK_F2, VK_F3, VK_F4, VK_F5};
  for (int state = 0; state < 5; ++state) {
    // State 6 matches none of the expected states 0 to 4, so each check shows that the key set the
    // state.
    timelineState = 6;
    EXPECT_EQ(windowProc(nullptr, WM_KEYDOWN, keys[state], 0), 1);
    EXPECT_EQ(timelineState, state);
  }
}

TEST_F(WindowProcedure, OtherKeysAreSwallowedWithoutEffect) {
  timelineState = 5;
  for (WPARAM key : {WPARAM('A'), WPARAM(VK_F6), WPARAM(VK_SPACE), WPARAM(VK_RETURN)})
    EXPECT_EQ(windowProc(nullptr, WM_KEYDOWN, key, 0), 1);
  EXPECT_EQ(timelineState, 5);
  MSG m{};
  // A key with no effect must post nothing, unlike Escape.
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) << "nothing was posted";
}

TEST_F(WindowProcedure, EscapeOnlyPostsAQuit) {
  EXPECT_EQ(windowProc(nullptr, WM_KEYDOWN, VK_ESCAPE, 0), 1);
  // Handling Escape does not run the shutdown. The shutdown comes later, when the loop reads the
  // quit.
  EXPECT_FALSE(demoShutDown());
  MSG m{};
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, UINT(WM_QUIT));
}

TEST_F(WindowProcedure, CursorMessageHidesThePointer) {
  sink.onFrame = [](int frame) {
    if (frame == 2) {
      // The cursor is shown first, so the test can see whether the motion event hides it again.
      SDL_ShowCursor(SDL_ENABLE);
      SDL_Event e{};
      e.type = SDL_MOUSEMOTION;
      e.motion.windowID = SDL_GetWindowID(port::detail::liveWindow()->sdlWindow);
      SDL_PushEvent(&e);
    }
    if (frame == 3) {
      // This check runs during frame 3, after the motion event pushed during frame 2 has been
      // handled.
      EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
      pushKey(SDLK_ESCAPE);
    }
  };
  EXPECT_EQ(runShow(), 0);
  EXPECT_EQ(sink.frames, 3);
}

} // namespace
