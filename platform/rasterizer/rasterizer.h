#pragma once
// The software rasterizer behind our Direct3D 8 device: pre-transformed triangles into a
// 32-bit colour buffer and an optional 16-bit depth buffer, with Direct3D's rules for
// coverage (pixel centres on integer coordinates, top-left fill convention), point
// sampling with wrap addressing, one texture stage and additive or replacing output.
// It knows nothing of COM objects or render-state numbers: the device translates its
// states into a RasterState once per draw.
#include "platform/rasterizer/rasterstate.h"

namespace raster {

// Draws the triangles made of `count` vertices under the given topology. Triangles are
// clipped to the target and to 0 <= z <= 1; depth is read and written only when
// state.depthEnabled and depth.values are both set. With a share, only its rows.
void drawTriangles(const ColorTarget& color, const DepthTarget& depth, const RasterState& state,
                   const Vertex* vertices, int count, Topology topology, const RowShare& share = {});

} // namespace raster
