// Start-up of the show: each failing step shows exactly its messages, in order, and the
// program still ends with 0; the hardware refusal falls back to the software size.
#include <SDL.h>

#include "base/globals.h"
#include "direction/globals.h"
#include "platform/testhooks/testhooks.h"
#include "platform/win32/windowtable.h"
#include "player/player.h"
#include "shell/shell.h"
#include "tests/shell/shellrun.h"
#include "tests/support/fakeaudio.h"

namespace {

// Every message box in these tests carries this caption, and box() builds the "caption|text" form
// that ShellRun::boxes() returns.
const std::string Caption = "Nyra Quorvatic 64k intro";
std::string box(const char* text) { return Caption + "|" + text; }

// Each case lists the fail points to switch on, then the boxes expected in order. Some steps show
// their own message followed by an outer init message.
struct FailureCase {
  std::vector<port::FailPoint> failing;
  std::vector<std::string> messages;
};

class StartupFailure : public ShellRun, public ::testing::WithParamInterface<FailureCase> {};

// One white frame may have been presented before a later step failed, so the test allows up to one
// frame.
TEST_P(StartupFailure, ShowsItsMessagesInOrderDrawsNoFrameAndReturnsZero) {
  for (port::FailPoint p : GetParam().failing) port::setFailure(p, true);
  EXPECT_EQ(runShow(), 0);
  EXPECT_EQ(boxes(), GetParam().messages);
  EXPECT_FALSE(demoShutDown()) << "a failed start-up ends without the shutdown";
  // Only initDirect3D's white frame may have been presented before the failure.
  EXPECT_LE(sink.frames, 1);
}

// Both device creations fail in the third case, so it shows three boxes: the switch to software,
// the failed software device, then the init failure. In the UpdateWindow case the window exists,
// but only the window message is shown.
INSTANTIATE_TEST_SUITE_P(
    EachStep, StartupFailure,
    ::testing::Values(
        FailureCase{{port::FailPoint::CreateWindowExA}, {box("Win32app init failed!")}},
        FailureCase{{port::FailPoint::Direct3DCreate8},
                    {box("DirectX 8.1a not detected."), box("DirectX 8.1 init failed!")}},
        FailureCase{{port::FailPoint::CreateDeviceHal, port::FailPoint::CreateDeviceRef},
                    {box("Crap 3Dcard!!! Switching to software!!!"),
                     box("DirectX8.1:even sw rendering failed!!!"),
                     box("DirectX 8.1 init failed!")}},
        FailureCase{{port::FailPoint::Reset},
                    {box("DirectX 8.1 couldnt create zbuffer!"), box("DirectX 8.1 init failed!")}},
        FailureCase{{port::FailPoint::Clear}, {box("DirectX 8.1 init failed!")}},
        FailureCase{{port::FailPoint::Present}, {box("DirectX 8.1 init failed!")}},
        FailureCase{{port::FailPoint::CreateVertexBuffer},
                    {box("DirectX 8.1 couldnt create vbuf."), box("DirectX 8.1 init failed!")}},
        FailureCase{{port::FailPoint::CreateTexture},
                    {box("loadtexture fail."), box("Demoinit failed!")}},
        FailureCase{{port::FailPoint::UpdateWindow}, {box("Couldn't open window!")}}));

TEST_F(ShellRun, FailedStartUpLeavesQuitRequestUnreadAndClassRegistered) {
  port::setFailure(port::FailPoint::Reset, true);
  EXPECT_EQ(runShow(), 0);
  // showError posted its quit to the window; nothing read it.
  MSG m{};
  // The filter is limited to WM_QUIT, so other pending messages cannot hide the quit that
  // showError posted.
  ASSERT_TRUE(PeekMessageA(&m, mainWindow, WM_QUIT, WM_QUIT, PM_NOREMOVE));
  EXPECT_EQ(m.message, UINT(WM_QUIT));
  WNDCLASSA again{};
  again.lpfnWndProc = DefWindowProcA;
  again.lpszClassName = windowTitle;
  // A return of 0 means the name is still taken, so the failed start-up left its class registered.
  EXPECT_EQ(RegisterClassA(&again), 0) << "the class must still be registered";
}

// The class is registered before the show starts, so the show's own registration cannot succeed.
TEST_F(ShellRun, RegisteredClassMakesTheShowEndSilently) {
  WNDCLASSA taken{};
  taken.lpfnWndProc = DefWindowProcA;
  taken.lpszClassName = windowTitle;
  ASSERT_NE(RegisterClassA(&taken), 0);
  EXPECT_EQ(runShow(), 0);
  EXPECT_TRUE(boxes().empty());
  // The show ends before any window is made, so no frame and no box appear.
  EXPECT_EQ(mainWindow, nullptr);
  EXPECT_EQ(sink.frames, 0);
}

// Only the hardware device fails here, so the software device is created and the show keeps
// running.
TEST_F(ShellRun, HardwareRefusalFallsBackToSoftwareSizeAndKeepsRunning) {
  port::setFailure(port::FailPoint::CreateDeviceHal, true);
  int windowWidth = 0, windowHeight = 0;
  sink.onFrame = [&](int frame) {
    if (frame == 3) {
      SDL_GetWindowSize(port::detail::liveWindow()->sdlWindow, &windowWidth, &windowHeight);
      pushKey(SDLK_ESCAPE);
    }
  };
  EXPECT_EQ(runShow(), 0);
  EXPECT_EQ(boxes(), std::vector<std::string>{box("Crap 3Dcard!!! Switching to software!!!")});
  // The software size of 320 by 200 applies both to the globals and to every presented frame,
  // while the SDL window stays at its creation size.
  EXPECT_EQ(screenWidth, 320);
  EXPECT_EQ(screenHeight, 200);
  EXPECT_EQ(sink.first.width, 320);
  EXPECT_EQ(sink.first.height, 200);
  EXPECT_EQ(sink.last.width, 320);
  EXPECT_EQ(sink.last.height, 200);
  EXPECT_EQ(windowWidth, 640) << "the window keeps the size it was created with";
  EXPECT_EQ(windowHeight, 480);
  EXPECT_EQ(sink.frames, 3);
  EXPECT_TRUE(demoShutDown());
}

// Escape is pushed at frame 2, so sink.first is the frame that initDirect3D presented. Every pixel
// must be white in its low 24 bits.
TEST_F(ShellRun, FirstFrameIsPlainWhiteAtFullSize) {
  sink.onFrame = [](int frame) {
    if (frame == 2) pushKey(SDLK_ESCAPE);
  };
  EXPECT_EQ(runShow(), 0);
  ASSERT_EQ(sink.first.width, 640);
  ASSERT_EQ(sink.first.height, 480);
  std::size_t notWhite = 0;
  for (std::uint32_t p : sink.first.pixels)
    if ((p & 0xFFFFFFu) != 0xFFFFFFu) ++notWhite;
  EXPECT_EQ(notWhite, 0u);
  EXPECT_TRUE(boxes().empty());
}

TEST_F(ShellRun, RunLongRenderStatesAreSetBeforeTheFirstFrame) {
  // Each variable starts at the opposite of its expected value, so a read that never happens makes
  // the test fail.
  DWORD cull = 0, lighting = 1, zEnable = 0, dither = 0, blend = 0;
  sink.onFrame = [&](int frame) {
    if (frame != 2) return;
    device->GetRenderState(D3DRS_CULLMODE, &cull);
    device->GetRenderState(D3DRS_LIGHTING, &lighting);
    device->GetRenderState(D3DRS_ZENABLE, &zEnable);
    device->GetRenderState(D3DRS_DITHERENABLE, &dither);
    device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
    pushKey(SDLK_ESCAPE);
  };
  EXPECT_EQ(runShow(), 0);
  EXPECT_EQ(cull, DWORD(D3DCULL_NONE));
  EXPECT_EQ(lighting, DWORD(FALSE));
  EXPECT_EQ(zEnable, DWORD(D3DZB_TRUE));
  EXPECT_EQ(dither, DWORD(TRUE));
  EXPECT_EQ(blend, DWORD(TRUE));
}

TEST_F(ShellRun, SharedVertexBufferHoldsThirtyThousandScreenVertices) {
  bool lastVertexWritable = false, pastEndRefused = false;
  sink.onFrame = [&](int frame) {
    if (frame != 2) return;
    BYTE* data = nullptr;
    // This offset is where the last vertex begins, (SharedVertexCount - 1) times the vertex size.
    // Locking one vertex there must succeed.
    const UINT lastVertex = (SharedVertexCount - 1) * sizeof(ScreenVertex);
    lastVertexWritable =
        SUCCEEDED(sharedVertexBuffer->Lock(lastVertex, sizeof(ScreenVertex), &data, 0)) && data;
    if (lastVertexWritable) sharedVertexBuffer->Unlock();
    // A lock that starts just past the buffer's end must fail. If it succeeds anyway, it is
    // unlocked so the buffer stays usable.
    pastEndRefused = FAILED(sharedVertexBuffer->Lock(SharedVertexCount * sizeof(ScreenVertex),
                                                     sizeof(ScreenVertex), &data, 0));
    if (!pastEndRefused) sharedVertexBuffer->Unlock();
    pushKey(SDLK_ESCAPE);
  };
  EXPECT_EQ(runShow(), 0);
  EXPECT_TRUE(lastVertexWritable);
  EXPECT_TRUE(pastEndRefused);
}

} // namespace

namespace {

// The demo's own start-up failures, each on its own: the message, then "Demoinit
// failed!", and no music unless the failure comes after the device opened (then it is
// opened but never played, so no playback thread starts).
class DemoStartup : public ShellRun {
protected:
  // On a device failure, deviceCalls lists the calls the fake audio backend should have seen.
  // Empty means it was never touched.
  void expectFailure(const char* message, std::vector<std::string> deviceCalls = {}) {
    EXPECT_EQ(runShow(), 0);
    EXPECT_EQ(boxes(), (std::vector<std::string>{box(message), box("Demoinit failed!")}));
    EXPECT_EQ(audio.calls(), deviceCalls);
    EXPECT_LE(sink.frames, 1) << "only the white start-up frame";
  }
  // Runs the start-up with `point` failing and returns how many heap blocks it got up
  // to there; then puts everything back for a second run.
  int heapBlocksUntilFailureOf(port::FailPoint point, int successes) {
    // The first `successes` calls at `point` succeed and the next one fails. The HeapAlloc call
    // count is read once the run has stopped there.
    port::setFailureAfter(point, successes);
    runShow();
    const int blocks = port::callsAt(port::FailPoint::HeapAlloc);
    restart();
    return blocks;
  }
  // Everything back to the start, for another run of the show in the same test.
  void restart() {
    // TearDown and SetUp run by hand around a fresh sink, so one test can run the show several
    // times from a clean state.
    TearDown();
    sink = RecordingSink();
    SetUp();
  }

  FakeAudioBackend audio;
};

// Four fonts, two texture creations each (staging copy and texture), come first.
constexpr int FontTextureCreations = 8;
// Each texture upload takes two creations, as the fonts do. The texture index times two, plus the
// eight font creations, gives the number of creations that succeed first.
constexpr int CreationsPerUpload = 2;

TEST_F(DemoStartup, EachTextureUploadFailsOnItsOwn) {
  IDirect3DTexture8** slots[] = {&stoneTexture, &spotTexture, &emberTexture, &glowTexture};
  for (int failing = 0; failing < 4; ++failing) {
    SCOPED_TRACE("texture " + std::to_string(failing));
    // For failing 2, the count is 8 + 2 * 2 = 12: the fonts and the first two uploads succeed, and
    // the third upload fails.
    port::setFailureAfter(port::FailPoint::CreateTexture, FontTextureCreations + CreationsPerUpload * failing);
    expectFailure("loadtexture fail.");
    // The slots before the failing texture are filled and every slot from it on stays null.
    for (int made = 0; made < 4; ++made) EXPECT_EQ(*slots[made] != nullptr, made < failing) << "slot " << made;
    EXPECT_NE(sansFontDim.texture, nullptr);
    EXPECT_EQ(demoMesh.points, nullptr) << "nothing after the failed upload";
    restart();
  }
}

TEST_F(DemoStartup, MeshFailureStopsBeforeTheMusic) {
  // With 8 + 3 * 2 = 14 successes, all four uploads are made. The heap count measured there is
  // then used to fail the next heap allocation.
  const int blocks = heapBlocksUntilFailureOf(port::FailPoint::CreateTexture, FontTextureCreations + 3 * CreationsPerUpload);
  port::setFailureAfter(port::FailPoint::HeapAlloc, blocks); // the mesh's first array
  expectFailure("load fail.");
  EXPECT_NE(glowTexture, nullptr);
}

TEST_F(DemoStartup, AudioOutputFailure) {
  port::setFailure(port::FailPoint::WaveOutOpen, true);
  expectFailure("xm play fail.");
  EXPECT_NE(demoMesh.points, nullptr);
}

TEST_F(DemoStartup, ModuleThatDoesNotLoadOpensTheDeviceButNeverPlays) {
  // With 0 successes, opening the device fails at once. The heap count at that point locates the
  // allocation that the second run makes fail.
  const int blocks = heapBlocksUntilFailureOf(port::FailPoint::WaveOutOpen, 0);
  port::setFailureAfter(port::FailPoint::HeapAlloc, blocks); // the in-memory file's record
  expectFailure("xm fail.", {"open"});
  EXPECT_EQ(demoSong, nullptr);
}

// A font whose atlas does not upload keeps a null texture and the show goes on: no
// message, every other font and texture made, frames drawn until Escape.
TEST_F(DemoStartup, AFontAtlasThatDoesNotUploadLeavesItsTextureNullAndTheShowGoesOn) {
  BitmapFont* fonts[] = {&sansFontDim, &sansFontLight, &serifFontDim, &serifFontLight};
  for (int failing = 0; failing < 4; ++failing) {
    SCOPED_TRACE("font " + std::to_string(failing));
    // Only the one creation after 2 * failing successes fails, which is the first creation for
    // font `failing`. Every later creation succeeds.
    port::setSingleFailureAfter(port::FailPoint::CreateTexture, CreationsPerUpload * failing);
    int shown = 0;
    sink.onFrame = [&](int frame) {
      shown = frame;
      if (frame == 5) pushKey(SDLK_ESCAPE);
    };
    EXPECT_EQ(runShow(), 0);
    EXPECT_TRUE(boxes().empty());
    EXPECT_GE(shown, 5);
    // Only the font whose creation failed has a null texture.
    for (int font = 0; font < 4; ++font) EXPECT_EQ(fonts[font]->texture == nullptr, font == failing) << "font " << font;
    EXPECT_NE(glowTexture, nullptr);
    EXPECT_NE(demoSong, nullptr);
    restart();
  }
}

TEST_F(DemoStartup, SongPlaysFromItsFirstRowWhenTheFrameLoopStarts) {
  int order = -1, row = -1;
  std::vector<std::string> calls;
  sink.onFrame = [&](int frame) {
    if (frame != 2) return;
    order = getPlayingOrder(demoSong);
    row = getPlayingRow(demoSong);
    calls = audio.calls();
    pushKey(SDLK_ESCAPE);
  };
  EXPECT_EQ(runShow(), 0);
  EXPECT_TRUE(boxes().empty());
  // By frame 2 the backend has seen exactly the open and the play call, in that order.
  EXPECT_EQ(calls, (std::vector<std::string>{"open", "play 353600"}));
  EXPECT_EQ(order, 0);
  EXPECT_EQ(row, 0);
  // The close appears only after the loop has ended, so it is read from the calls made after
  // runShow returns.
  EXPECT_EQ(audio.calls().back(), "close") << "the shutdown closes the device";
}

} // namespace
