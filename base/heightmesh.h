#pragma once
// The height field record the terrain scene draws. Built by content/mesh.h.
#include <cstdint>

#include "base/maths.h"
#include "base/screenvertex.h"

// One program-wide instance. All four arrays come from memAlloc and live for the run.
struct HeightMesh {
  TaggedPoint* points;    // cols x rows, row-major: x, y, z, tag0/tag1 = texture u/v as float bits, tag2 = 0
  TaggedPoint* screen;    // cols x rows: screen x, y and depth, written by the scene each frame
  ScreenVertex* vertices; // cols x rows x 6, assembled by the scene each frame
  std::uint32_t* colours; // cols x rows ARGB, written by the scene each frame
  std::int32_t cols;
  std::int32_t rows;
  float width; // extent along x, model units
  float depth; // extent along z, model units
};
