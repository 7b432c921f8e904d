/*
 * Turns a glyph strip into a font: a packed atlas, then a softened copy, then the uploaded
 * texture, freeing both pixel buffers along the way.
 */
#include "content/font.h"

#include "base/heap.h"
#include "content/filters.h"
#include "content/texture.h"

BitmapFont buildFont(const char* alphabet, std::uint32_t colour, PixelBuffer strip) {
  BitmapFont font;
  PixelBuffer atlas = packGlyphAtlas(alphabet, colour, strip, font);
  PixelBuffer softened = filterPixels(atlas, FilterSoftenEdges);
  memFree(atlas.pixels);
  // On any failure the texture is forced to null, whatever uploadTexture left in the slot.
  if (FAILED(uploadTexture(softened, &font.texture))) font.texture = nullptr;
  memFree(softened.pixels); // the texture holds its own copy
  return font;
}
