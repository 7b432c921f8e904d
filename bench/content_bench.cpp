// Start-up content generation: the four fonts, the four scene textures and the mesh, as
// the show makes them before its first frame (on the software device).
#include <benchmark/benchmark.h>

#include "base/globals.h"
#include "base/heap.h"
#include "content/filters.h"
#include "content/font.h"
#include "content/generators.h"
#include "content/mesh.h"
#include "content/pcx.h"
#include "content/texture.h"
#include "data/embedded.h"

namespace {

// Side of the enlarged stone, used for both the stone and the ember textures.
constexpr std::uint32_t StoneTextureSize = 512;
// The back buffer serves only the texture uploads, so 64 x 64 is enough.
constexpr UINT BenchBackBufferSize = 64;

struct FontRecipe {
  const unsigned char* strip;
  const int* stripSize;
  const char* alphabet;
  std::uint32_t colour;
};
// Two recipes per glyph strip that differ only in colour; each becomes its own atlas texture.
const FontRecipe Fonts[] = {{sansGlyphStrip, &sansGlyphStripSize, SansAlphabet, 0x999988},
                            {sansGlyphStrip, &sansGlyphStripSize, SansAlphabet, 0xDDCCCC},
                            {serifGlyphStrip, &serifGlyphStripSize, SerifAlphabet, 0xAA9999},
                            {serifGlyphStrip, &serifGlyphStripSize, SerifAlphabet, 0xCCBBAA}};

// A software device with a small back buffer in the shell globals, for the uploads.
struct BenchDevice {
  BenchDevice() {
    direct3D = Direct3DCreate8(D3D_SDK_VERSION);
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = BenchBackBufferSize;
    p.BackBufferHeight = BenchBackBufferSize;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.BackBufferCount = 1;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    if (direct3D) {
      // If creation fails, BM_StartupContent finds device null and skips the benchmark.
      direct3D->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, nullptr, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, &device);
    }
  }
  // Nulls the globals after releasing them, so later code never sees released objects.
  ~BenchDevice() {
    if (device) device->Release();
    if (direct3D) direct3D->Release();
    device = nullptr;
    direct3D = nullptr;
  }
};

PixelBuffer decode(const unsigned char* file, int size) { return decodePcx(file, static_cast<std::size_t>(size)); }

// Everything one start-up makes; released again so iterations do not pile up.
struct StartupContent {
  // Eight slots: four font atlases, then stone, spot, ember and glow, filled in that order by
  // makeStartupContent.
  IDirect3DTexture8* textures[8] = {};
  // The pixels behind the uploads, plus the enlarged stone that the warm shift reads. Font strips
  // and the first decodes are freed inside makeStartupContent instead.
  PixelBuffer buffers[5] = {};
  HeightMesh mesh{};

  // Null textures are skipped and memFree ignores null, so a partly filled StartupContent can be
  // destroyed too.
  ~StartupContent() {
    for (IDirect3DTexture8* t : textures)
      if (t) t->Release();
    for (PixelBuffer& b : buffers) memFree(b.pixels);
    memFree(mesh.points);
    memFree(mesh.screen);
    memFree(mesh.vertices);
    memFree(mesh.colours);
  }
};

void makeStartupContent(StartupContent& c) {
  int slot = 0;
  for (const FontRecipe& f : Fonts) {
    PixelBuffer strip = decode(f.strip, *f.stripSize);
    // Only the atlas texture is kept; the rest of the BitmapFont record is dropped.
    c.textures[slot++] = buildFont(f.alphabet, f.colour, strip).texture;
    memFree(strip.pixels);
  }
  PixelBuffer stone = decode(stoneImage, stoneImageSize);
  c.buffers[0] = upscaleSoft(stone, StoneTextureSize, StoneTextureSize);
  memFree(stone.pixels);
  uploadTexture(c.buffers[0], &c.textures[slot++]);
  c.buffers[1] = decode(spotImage, spotImageSize);
  uploadTexture(c.buffers[1], &c.textures[slot++]);
  // Decoded and enlarged again rather than reusing buffers[0], repeating the separate build of the
  // ember texture.
  PixelBuffer stoneAgain = decode(stoneImage, stoneImageSize);
  c.buffers[2] = upscaleSoft(stoneAgain, StoneTextureSize, StoneTextureSize);
  memFree(stoneAgain.pixels);
  // filterPixels writes a new buffer and leaves buffers[2] as it was, so the destructor frees
  // both.
  c.buffers[3] = filterPixels(c.buffers[2], FilterWarmShift);
  uploadTexture(c.buffers[3], &c.textures[slot++]);
  c.buffers[4] = makeGlowImage();
  uploadTexture(c.buffers[4], &c.textures[slot++]);
  // buildHeightMesh fills the mesh's arrays, which the destructor frees.
  buildHeightMesh(c.mesh);
}

void BM_StartupContent(benchmark::State& state) {
  // Made once, outside the timed loop, so device creation is not measured.
  BenchDevice bench;
  if (!device) {
    state.SkipWithError("no Direct3D device");
    return;
  }
  for (auto _ : state) {
    // Built and destroyed in every iteration, so releases and frees are timed along with the
    // creation.
    StartupContent content;
    makeStartupContent(content);
    // Keeps the texture pointers observable so the work is not optimised away.
    benchmark::DoNotOptimize(content.textures);
  }
}
BENCHMARK(BM_StartupContent)->Unit(benchmark::kMillisecond);

// Pixel work alone, with no device: decode, enlarge to 512 x 512, warm shift, and all three
// buffers freed inside the timed loop.
void BM_StoneTexturePixels(benchmark::State& state) {
  for (auto _ : state) {
    PixelBuffer stone = decode(stoneImage, stoneImageSize);
    PixelBuffer big = upscaleSoft(stone, StoneTextureSize, StoneTextureSize);
    PixelBuffer ember = filterPixels(big, FilterWarmShift);
    benchmark::DoNotOptimize(ember.pixels);
    memFree(stone.pixels);
    memFree(big.pixels);
    memFree(ember.pixels);
  }
}
BENCHMARK(BM_StoneTexturePixels)->Unit(benchmark::kMillisecond);

// The sans atlas's pixel steps without an upload: packing the glyphs, then softening the edges.
// font is passed by reference and never read afterwards.
void BM_FontAtlasPixels(benchmark::State& state) {
  for (auto _ : state) {
    PixelBuffer strip = decode(sansGlyphStrip, sansGlyphStripSize);
    BitmapFont font;
    PixelBuffer atlas = packGlyphAtlas(SansAlphabet, 0x999988, strip, font);
    PixelBuffer soft = filterPixels(atlas, FilterSoftenEdges);
    benchmark::DoNotOptimize(soft.pixels);
    memFree(strip.pixels);
    memFree(atlas.pixels);
    memFree(soft.pixels);
  }
}
BENCHMARK(BM_FontAtlasPixels)->Unit(benchmark::kMillisecond);

} // namespace
