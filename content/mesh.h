#pragma once
// The height field the terrain scene draws: a 40 x 40 grid of points over 800 x 800
// model units, heights 0..80 from nested sines.
#include <cstdint>

#include "base/heightmesh.h"

constexpr std::int32_t MeshGridSize = 40;        // points per row and per column
constexpr float MeshExtent = 800.0f;             // model units along x and along z
constexpr std::int32_t MeshVerticesPerPoint = 6; // two triangles per grid cell

// Fills `mesh` (allocating its arrays). 0, or E_FAIL when the heap refuses an array (the
// arrays it did get are left in the mesh).
std::int32_t buildHeightMesh(HeightMesh& mesh);
