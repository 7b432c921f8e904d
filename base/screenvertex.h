#pragma once
// The only vertex layout the show draws with: pre-transformed, coloured, one texture.
#include "platform/d3d8.h"

struct ScreenVertex {
  float x, y, z, rhw;
  DWORD diffuse; // ARGB
  float u, v;
};
static_assert(sizeof(ScreenVertex) == 28);

constexpr DWORD ScreenVertexFormat = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1; // 0x144
