/*
 * Defines the shared globals from base/globals.h with their start values, and the two resets that
 * put them back. resetDisplayGlobals covers the shell's values and resetContentGlobals the
 * direction's. Neither calls Release on the objects it forgets, so anything still held must be
 * released before a reset.
 */
#include "base/globals.h"

const char windowTitle[] = "Nyra Quorvatic 64k intro";

// The render size the show starts with; the software fallback switches to 320 x 200.
constexpr int HardwareScreenWidth = 640;
constexpr int HardwareScreenHeight = 480;

int screenWidth = HardwareScreenWidth;
int screenHeight = HardwareScreenHeight;
HWND mainWindow = nullptr;

IDirect3D8* direct3D = nullptr;
IDirect3DDevice8* device = nullptr;
IDirect3DVertexBuffer8* sharedVertexBuffer = nullptr;

BitmapFont sansFontDim{};
BitmapFont sansFontLight{};
BitmapFont serifFontDim{};
BitmapFont serifFontLight{};

IDirect3DTexture8* stoneTexture = nullptr;
IDirect3DTexture8* spotTexture = nullptr;
IDirect3DTexture8* emberTexture = nullptr;
IDirect3DTexture8* glowTexture = nullptr;

HeightMesh demoMesh{};
std::int32_t flashLevel = 0;

void resetDisplayGlobals() {
  screenWidth = HardwareScreenWidth;
  screenHeight = HardwareScreenHeight;
  mainWindow = nullptr;
  direct3D = nullptr;
  device = nullptr;
  sharedVertexBuffer = nullptr;
}

void resetContentGlobals() {
  // Assigning a value-initialised BitmapFont zeroes the glyph tables and count and nulls the
  // alphabet and texture pointers.
  sansFontDim = sansFontLight = serifFontDim = serifFontLight = BitmapFont{};
  stoneTexture = spotTexture = emberTexture = glowTexture = nullptr;
  demoMesh = HeightMesh{};
  flashLevel = 0;
}
