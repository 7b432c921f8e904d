#pragma once
// The font record: where each glyph of an alphabet lies in one atlas texture. Made by
// content/font.h, drawn by content/text.h.
#include <cstdint>

struct IDirect3DTexture8;

constexpr std::int32_t FontGlyphLimit = 100; // glyph slots in a font record

struct GlyphU {
  float left, right; // atlas texels / 256
};
struct GlyphV {
  float top, bottom; // atlas texels / 256
};

// A plain value record, copied freely. The alphabet is static program data, not owned.
struct BitmapFont {
  const char* alphabet;               // NUL-terminated, characters in glyph order
  GlyphU glyphU[FontGlyphLimit];
  GlyphV glyphV[FontGlyphLimit];
  std::int32_t glyphCount;            // characters in alphabet (at most FontGlyphLimit)
  IDirect3DTexture8* texture;         // the atlas; null if its upload failed
};
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(BitmapFont) == 1612);
#endif
