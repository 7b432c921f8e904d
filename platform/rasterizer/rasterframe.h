#pragma once
// A frame's clears and draws, recorded in order and drawn together on several threads.
// Each thread draws its share of the rows (RowShare) of every clear and draw, in the
// order recorded, so every pixel is written by one thread, in draw order: the picture is
// the one a single thread draws, bit for bit.
//
// What a recorded draw reads must stay as it is until finish(): the targets and the
// texture texels (the vertices and the state are copied).
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/rasterizer/rasterizer.h"

namespace raster {

class FrameQueue {
public:
  // `threads` at least 1; the calling thread is one of them, the others wait in the queue.
  explicit FrameQueue(int threads);
  ~FrameQueue();
  FrameQueue(const FrameQueue&) = delete;
  FrameQueue& operator=(const FrameQueue&) = delete;

  int threads() const { return threads_; }
  bool empty() const { return commands_.empty(); }

  // Fills columns left..right-1 of rows top..bottom-1 (inside the targets) of the colour
  // target (when its pixels are set) and of the depth target (when its values are set).
  void clear(const ColorTarget& color, const DepthTarget& depth, std::uint32_t colour, std::uint16_t depthValue,
             int left, int top, int right, int bottom);
  // drawTriangles, later.
  void draw(const ColorTarget& color, const DepthTarget& depth, const RasterState& state, const Vertex* vertices,
            int count, Topology topology);
  // Draws everything recorded, on every thread, and forgets it.
  void finish();

private:
  struct Command {
    bool isClear;
    ColorTarget color;
    DepthTarget depth;
    RasterState state;           // a draw's
    std::size_t firstVertex = 0; // into vertices_
    int count = 0;
    Topology topology = Topology::TriangleList;
    std::uint32_t colour = 0;    // a clear's
    std::uint16_t depthValue = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
  };

  void drawShare(const RowShare& share) const;
  void work(int index);

  const int threads_;
  std::vector<Command> commands_;
  std::vector<Vertex> vertices_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::uint64_t generation_ = 0; // guarded by mutex_, as everything below
  int working_ = 0;              // workers still drawing this generation
  int bandShift_ = 4;
  bool stopping_ = false;
};

} // namespace raster
