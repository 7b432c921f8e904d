#pragma once
// The globals every floor of the show may read, each filled by the floor whose job it is:
// the shell fills the render size, the window and the Direct3D objects (initDirect3D);
// the direction fills the fonts, the textures and the height field (initDemo) and writes
// flashLevel in every frame that draws a flash. No vertices stay in sharedVertexBuffer
// from one draw to the next.
#include <cstdint>

#include "base/bitmapfont.h"
#include "base/heightmesh.h"
#include "base/screenvertex.h"
#include "platform/d3d8.h"
#include "platform/win32.h"

extern const char windowTitle[]; // window class, title and every message box caption
extern int screenWidth;          // 640, or 320 after the software fallback
extern int screenHeight;         // 480, or 200 after the software fallback
extern HWND mainWindow;

extern IDirect3D8* direct3D;
extern IDirect3DDevice8* device;
extern IDirect3DVertexBuffer8* sharedVertexBuffer; // 30 000 ScreenVertex, written from 0 by every draw

constexpr UINT SharedVertexCount = 30000;

extern BitmapFont sansFontDim;
extern BitmapFont sansFontLight;
extern BitmapFont serifFontDim;
extern BitmapFont serifFontLight;

extern IDirect3DTexture8* stoneTexture; // 512 x 512 enlarged stone: cube field, terrain
extern IDirect3DTexture8* spotTexture;  // 16 x 16 soft spot: sprite spiral
extern IDirect3DTexture8* emberTexture; // 512 x 512 warm-shifted stone: backdrop
extern IDirect3DTexture8* glowTexture;  // 256 x 256 radial glow: the sync flash

extern HeightMesh demoMesh; // the terrain's 40 x 40 height field

// Intensity of the flash last drawn: 0 to 260, the milliseconds left of the flash / 5.
// Keeps its value between flashes.
extern std::int32_t flashLevel;

// Message box captioned windowTitle, then a quit request to mainWindow.
void showError(const char* text);

// Back to their start values, for running the show more than once in one process; nothing
// is released. The shell's: 640 x 480, no window, no Direct3D objects.
void resetDisplayGlobals();
// The direction's: no fonts, textures or height field, flash level 0.
void resetContentGlobals();
