/*
 * Checks what buildHeightMesh produces: a 40 × 40 grid spanning 800 units, sampled heights,
 * texture coordinates stored in the tags, a height range of about 0 to 80, and the starting
 * contents of the vertex, screen and colour arrays. BuiltMesh builds the mesh as it is constructed
 * and frees all four arrays when it is destroyed.
 */
#include "content/mesh.h"

#include <bit>

#include <gtest/gtest.h>

#include "base/heap.h"

namespace {

struct BuiltMesh {
  HeightMesh mesh{};
  // Members initialise in declaration order, so the mesh is zeroed before it is built.
  std::int32_t result = buildHeightMesh(mesh);
  ~BuiltMesh() {
    memFree(mesh.points);
    memFree(mesh.screen);
    memFree(mesh.vertices);
    memFree(mesh.colours);
  }
  // Points are stored row by row, with j the row and k the column.
  const TaggedPoint& point(int j, int k) const { return mesh.points[j * mesh.cols + k]; }
};

// The tags carry a float's bits, so they are reinterpreted rather than converted.
float tagFloat(std::uint32_t tag) { return std::bit_cast<float>(tag); }

TEST(HeightMesh, ShapeAndResult) {
  BuiltMesh built;
  EXPECT_EQ(built.result, 0);
  EXPECT_EQ(built.mesh.cols, 40);
  EXPECT_EQ(built.mesh.rows, 40);
  EXPECT_EQ(built.mesh.width, 800.0f);
  EXPECT_EQ(built.mesh.depth, 800.0f);
}

TEST(HeightMesh, SampleHeightsPositionsAndTextureCoordinates) {
  BuiltMesh built;
  const TaggedPoint& origin = built.point(0, 0);
  // The grid starts at −400 and steps by 800 / 40 = 20 units, so column 39 lands at −400 + 39 × 20
  // = 380.
  EXPECT_EQ(origin.x, -400.0f);
  EXPECT_EQ(origin.z, -400.0f);
  EXPECT_NEAR(origin.y, 67.5516f, 1e-4);
  EXPECT_EQ(tagFloat(origin.tag0), 0.0f);
  EXPECT_EQ(tagFloat(origin.tag1), 0.0f);
  EXPECT_NEAR(built.point(0, 1).y, 55.4690f, 1e-4);
  EXPECT_EQ(built.point(0, 1).x, -380.0f);
  EXPECT_NEAR(built.point(1, 0).y, 64.6057f, 1e-4);
  EXPECT_EQ(built.point(1, 0).z, -380.0f);
  EXPECT_NEAR(built.point(20, 20).y, 16.1325f, 1e-4);
  const TaggedPoint& last = built.point(39, 39);
  EXPECT_EQ(last.x, 380.0f);
  EXPECT_EQ(last.z, 380.0f);
  EXPECT_NEAR(last.y, 0.4299f, 1e-4);
  // The texture step is 0.05 per point, so 39 steps give 1.95 and row 10 gives 0.5.
  EXPECT_FLOAT_EQ(tagFloat(last.tag0), 1.95f);
  EXPECT_FLOAT_EQ(tagFloat(last.tag1), 1.95f);
  EXPECT_EQ(last.tag2, 0u);
  // u follows the row, v the column
  EXPECT_FLOAT_EQ(tagFloat(built.point(10, 0).tag0), 0.5f);
  EXPECT_FLOAT_EQ(tagFloat(built.point(10, 0).tag1), 0.0f);
}

TEST(HeightMesh, HeightsStayWithinZeroToEighty) {
  BuiltMesh built;
  float low = 1000, high = -1000;
  for (int i = 0; i < 1600; ++i) {
    low = std::min(low, built.mesh.points[i].y);
    high = std::max(high, built.mesh.points[i].y);
  }
  // The tolerance allows for the lowest and highest samples sitting just inside 0 and 80.
  EXPECT_NEAR(low, 0.0002f, 1e-3);
  EXPECT_NEAR(high, 79.99996f, 1e-3);
}

TEST(HeightMesh, VerticesStartAsRhwOneWithTheGreenTintAndWorkArraysZero) {
  BuiltMesh built;
  // 9600 is six vertices per grid point (1600 × 6), more than the 39 × 39 × 6 = 9126 the cells
  // fill.
  for (int i = 0; i < 9600; ++i) {
    const ScreenVertex& v = built.mesh.vertices[i];
    ASSERT_EQ(v.rhw, 1.0f) << i;
    ASSERT_EQ(v.diffuse, 0x00BBFFBBu) << i;
    ASSERT_EQ(v.x + v.y + v.z + v.u + v.v, 0.0f) << i;
  }
  for (int i = 0; i < 1600; ++i) {
    ASSERT_EQ(built.mesh.colours[i], 0u);
    ASSERT_EQ(built.mesh.screen[i].x, 0.0f);
  }
}

} // namespace
