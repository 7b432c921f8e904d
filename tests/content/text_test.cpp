/*
 * Tests drawText using a font built from the embedded sans glyph strip. Each test draws through
 * DrawText::draw inside a scene, then reads back either the shared vertex buffer or the presented
 * frame. SetUp first covers the whole vertex buffer with a sentinel word, so quadsWritten can
 * count the leading vertices that drawText overwrote, at six vertices (two triangles) per glyph.
 * The tests check quad placement and texture coordinates, the stop at characters outside the
 * alphabet, the character limit, halving on the fallback screen, unrounded scaling, the render
 * states left set, and where ink actually lands.
 */
#include "content/text.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/heap.h"
#include "content/pcx.h"
#include "data/embedded.h"
#include "tests/content/devicetest.h"

namespace {

// No vertex drawText writes has this diffuse value (expectVertex requires 0xFFFFFFFF), so the
// first vertex still carrying it marks the end of what was drawn.
constexpr std::uint32_t Sentinel = 0xDEADBEEF;

class DrawText : public DeviceTest {
protected:
  BitmapFont font{};

  void SetUp() override {
    DeviceTest::SetUp();
    // The decoded strip lives in memAlloc memory and is freed right after buildFont; after that
    // the tests use only the font's texture and rectangles.
    PixelBuffer strip = decodePcx(sansGlyphStrip, std::size_t(sansGlyphStripSize));
    font = buildFont(SansAlphabet, 0x999988, strip);
    memFree(strip.pixels);
    ASSERT_NE(font.texture, nullptr);
    fillVertexBuffer();
  }
  void TearDown() override {
    // The texture is null when buildFont's upload failed, so it is released only if present.
    if (font.texture) font.texture->Release();
    DeviceTest::TearDown();
  }

  // Marks the whole shared buffer so untouched vertices can be told apart.
  void fillVertexBuffer() {
    BYTE* bytes = nullptr;
    ASSERT_EQ(sharedVertexBuffer->Lock(0, 0, &bytes, 0), S_OK);
    // Copies the sentinel word by word across all SharedVertexCount vertices, so any vertex left
    // untouched reads back as the sentinel in every field.
    for (UINT i = 0; i < SharedVertexCount * sizeof(ScreenVertex) / 4; ++i) std::memcpy(bytes + i * 4, &Sentinel, 4);
    sharedVertexBuffer->Unlock();
  }
  // Locking with offset 0 and size 0 locks the whole buffer; only the first count vertices are
  // copied out.
  std::vector<ScreenVertex> vertices(int count) {
    BYTE* bytes = nullptr;
    std::vector<ScreenVertex> out(count);
    EXPECT_EQ(sharedVertexBuffer->Lock(0, 0, &bytes, 0), S_OK);
    std::memcpy(out.data(), bytes, count * sizeof(ScreenVertex));
    sharedVertexBuffer->Unlock();
    return out;
  }
  // Number of glyph quads written, judged by the sentinel after them.
  int quadsWritten() {
    // Reads the full buffer, because how many vertices were written is not known in advance.
    std::vector<ScreenVertex> all = vertices(SharedVertexCount);
    int v = 0;
    while (v < int(all.size()) && all[v].diffuse != Sentinel) ++v;
    // A count that is not a multiple of six would mean a partial quad was written.
    EXPECT_EQ(v % 6, 0);
    return v / 6;
  }
  void draw(std::int32_t x, std::int32_t y, float sx, float sy, const char* text) {
    device->BeginScene();
    drawText(x, y, sx, sy, text, font);
    device->EndScene();
  }
};

// Screen-space vertices: z is 0, rhw is 1, diffuse is opaque white, and the texture coordinates
// must match exactly, with no tolerance.
void expectVertex(const ScreenVertex& v, float x, float y, float u, float tv) {
  EXPECT_FLOAT_EQ(v.x, x);
  EXPECT_FLOAT_EQ(v.y, y);
  EXPECT_EQ(v.z, 0.0f);
  EXPECT_EQ(v.rhw, 1.0f);
  EXPECT_EQ(v.diffuse, 0xFFFFFFFFu);
  EXPECT_EQ(v.u, u);
  EXPECT_EQ(v.v, tv);
}

TEST_F(DrawText, QuadsAreLaidLeftToRightFromThePen) {
  draw(10, 20, 1.0f, 1.0f, "and do");
  EXPECT_EQ(quadsWritten(), 6);
  std::vector<ScreenVertex> v = vertices(12);
  // The a cell is 21 texels wide; its quad takes texels 1 to 23 across (22 wide) and 37 rows down,
  // so at scale 1 the pen at (10, 20) gives x 10 to 32 and y 20 to 57.
  const float l = 1.0f / 256, r = 23.0f / 256, t = 0, b = 37.0f / 256;
  // The two triangles are top-left, top-right, bottom-left, then top-right, bottom-left,
  // bottom-right.
  expectVertex(v[0], 10, 20, l, t);
  expectVertex(v[1], 32, 20, r, t);
  expectVertex(v[2], 10, 57, l, b);
  expectVertex(v[3], 32, 20, r, t);
  expectVertex(v[4], 10, 57, l, b);
  expectVertex(v[5], 32, 57, r, b);
  EXPECT_FLOAT_EQ(v[6].x, 32); // n: cell width 24, drawn 25 wide
  EXPECT_FLOAT_EQ(v[7].x, 57);
  EXPECT_EQ(v[6].v, 36.0f / 256); // n opens the second band
}

TEST_F(DrawText, StopsAtTheFirstCharacterOutsideTheAlphabet) {
  // A capital H is not in the alphabet, so nothing is drawn at all.
  draw(0, 0, 1, 1, "Hello");
  EXPECT_EQ(quadsWritten(), 0);
  // h, e, l, l, o give five quads; drawing stops at the comma.
  draw(0, 0, 1, 1, "hello, world");
  EXPECT_EQ(quadsWritten(), 5);
}

TEST_F(DrawText, DrawsAtMost128Characters) {
  std::string text(300, 'i');
  draw(0, 0, 1, 1, text.c_str());
  // Of the 300 characters, only the first TextCharacterLimit are given quads.
  EXPECT_EQ(quadsWritten(), TextCharacterLimit);
}

TEST_F(DrawText, FallbackScreenHalvesPositionAndScale) {
  // With screenWidth set to 320, the pen (100, 50) becomes (50, 25) and the 22 × 37 quad for a
  // becomes 11 × 18.5, so it ends at (61, 43.5).
  screenWidth = 320;
  draw(100, 50, 1, 1, "a");
  std::vector<ScreenVertex> v = vertices(6);
  EXPECT_FLOAT_EQ(v[0].x, 50);
  EXPECT_FLOAT_EQ(v[0].y, 25);
  EXPECT_FLOAT_EQ(v[5].x, 61);
  EXPECT_FLOAT_EQ(v[5].y, 43.5f);
}

TEST_F(DrawText, ScaledQuadsAreNotRoundedToPixels) {
  // 22 × 0.7 = 15.4 and 37 × 2 = 74; the second a starts where the first ends and reaches 30.8.
  draw(0, 0, 0.7f, 2.0f, "aa");
  std::vector<ScreenVertex> v = vertices(12);
  EXPECT_NEAR(v[1].x, 15.4f, 1e-5);
  EXPECT_NEAR(v[2].y, 74.0f, 1e-5);
  EXPECT_NEAR(v[7].x, 30.8f, 1e-5);
}

TEST_F(DrawText, SetsItsStatesEvenWhenNothingIsDrawable) {
  // An empty string writes no quads but must still leave the states checked below.
  draw(0, 0, 1, 1, "");
  EXPECT_EQ(quadsWritten(), 0);
  DWORD value = 0;
  device->GetRenderState(D3DRS_DESTBLEND, &value);
  EXPECT_EQ(value, DWORD(D3DBLEND_ONE));
  device->GetRenderState(D3DRS_CULLMODE, &value);
  EXPECT_EQ(value, DWORD(D3DCULL_NONE));
  device->GetTextureStageState(0, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, DWORD(D3DTOP_SELECTARG1));
  device->GetTextureStageState(0, D3DTSS_COLORARG1, &value);
  EXPECT_EQ(value, DWORD(D3DTA_TEXTURE));
  IDirect3DBaseTexture8* bound = nullptr;
  // GetTexture adds a reference, which is why the result is released.
  device->GetTexture(0, &bound);
  EXPECT_EQ(bound, font.texture);
  if (bound) bound->Release();
}

// Draws on black with additive blending and returns the columns that received ink.
std::vector<int> inkedColumns(const port::CapturedFrame& frame) {
  std::vector<int> columns;
  // Scans column by column and breaks at the first inked pixel, so each column is listed once and
  // in ascending order; the alpha byte is masked off.
  for (int x = 0; x < frame.width; ++x) {
    for (int y = 0; y < frame.height; ++y) {
      if (frame.pixels[y * frame.width + x] & 0xFFFFFF) {
        columns.push_back(x);
        break;
      }
    }
  }
  return columns;
}

TEST_F(DrawText, RendersAddedInkOnlyInsideTheDrawnQuads) {
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
  // drawText sets the destination blend to one, so with blending enabled here the glyph ink is
  // added onto the black clear.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  draw(4, 4, 1, 1, "ab,cd");
  device->Present(nullptr, nullptr, nullptr, nullptr);
  std::vector<int> columns = inkedColumns(port::lastPresent());
  ASSERT_FALSE(columns.empty());
  EXPECT_GE(columns.front(), 4);
  EXPECT_LT(columns.back(), 4 + 22 + 24); // a and b only; nothing after the comma
  EXPECT_GT(columns.back(), 4 + 22);      // b was drawn
}

} // namespace
