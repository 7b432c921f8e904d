#pragma once
// Bitmap fonts: glyph cells cut from a strip image, packed into one atlas texture.
#include <cstdint>

#include "base/bitmapfont.h"
#include "content/pixels.h"

constexpr std::uint32_t FontAtlasSize = 256;  // the atlas is FontAtlasSize x FontAtlasSize texels

// Glyph orders of the two embedded strips, single-byte ISO 8859-1 (0xE6 ae, 0xF8 o-slash,
// 0xE5 a-ring). The serif strip holds capitals under lower-case names.
inline constexpr char SansAlphabet[] = "abcdefghijklmnopqrstuvwxyz\xE6\xF8\xE5!. 1234567890";
inline constexpr char SerifAlphabet[] = "abcdefghijklmnopqrstuvwxyz\xE6\xF8\xE5 ";

// Cuts `strip` into one cell per alphabet character at its row-0 markers (pure white
// pixels where cells end), packs the cells left to right into bands of the atlas with
// every non-black pixel as ink in `colour` (low byte red, then green, then blue; alpha
// 0xFF), and records each glyph's rectangle in `font` (texture left null). Returns the
// unsoftened atlas in a new memAlloc block. A missing marker ends its cell at the strip's
// right edge; ink that would fall outside the atlas is dropped.
PixelBuffer packGlyphAtlas(const char* alphabet, std::uint32_t colour, PixelBuffer strip, BitmapFont& font);

// packGlyphAtlas, then the atlas softened with FilterSoftenEdges and uploaded as the
// font's texture (null on failure: no message, text then draws untextured). Uses `device`.
BitmapFont buildFont(const char* alphabet, std::uint32_t colour, PixelBuffer strip);
