/*
 * Records clears and draws, copying their vertices into one array, and finish() then plays every
 * command on all threads at once. The caller draws share 0, while each worker wakes on a new
 * generation number, draws its own share and counts itself done. The band height is set per finish
 * from the first command's target height. Commands are dropped only after every worker reports.
 */
#include "platform/rasterizer/rasterframe.h"

#include <algorithm>
#include <cstring>

namespace raster {
namespace {

// Bands small enough to share the work out evenly, large enough that most triangles lie
// in one band (set up by one thread): about six bands per thread, a power of two of at
// least 16 rows (whole tiles of the coarse depth).
constexpr int BandsPerThread = 6;
constexpr int SmallestBandShift = 4;

int bandShiftFor(int height, int threads) {
  int shift = SmallestBandShift;
  while ((2 << shift) * threads * BandsPerThread <= height) ++shift;
  return shift;
}

template <class Value>
void fillRows(Value* first, int pitch, const RowShare& share, int left, int top, int right, int bottom, Value value) {
  for (int y = top; y < bottom; ++y)
    if (share.owns(y)) std::fill_n(first + std::ptrdiff_t(y) * pitch + left, right - left, value);
}

} // namespace

FrameQueue::FrameQueue(int threads) : threads_(std::max(1, threads)) {
  // Workers take indices 1..threads-1, and the caller draws index 0 in finish().
  for (int i = 1; i < threads_; ++i) workers_.emplace_back([this, i] { work(i); });
}

FrameQueue::~FrameQueue() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock so a worker between its check and its wait cannot miss the wake-up.
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void FrameQueue::clear(const ColorTarget& color, const DepthTarget& depth, std::uint32_t colour,
                       std::uint16_t depthValue, int left, int top, int right, int bottom) {
  Command c{true, color, depth, {}};
  c.colour = colour;
  c.depthValue = depthValue;
  c.left = left, c.top = top, c.right = right, c.bottom = bottom;
  commands_.push_back(c);
}

void FrameQueue::draw(const ColorTarget& color, const DepthTarget& depth, const RasterState& state,
                      const Vertex* vertices, int count, Topology topology) {
  if (count <= 0) return;
  Command c{false, color, depth, state};
  // An index rather than a pointer, since later draws may reallocate vertices_.
  c.firstVertex = vertices_.size();
  c.count = count;
  c.topology = topology;
  vertices_.insert(vertices_.end(), vertices, vertices + count);
  commands_.push_back(c);
}

void FrameQueue::drawShare(const RowShare& share) const {
  for (const Command& c : commands_) {
    if (!c.isClear) {
      drawTriangles(c.color, c.depth, c.state, vertices_.data() + c.firstVertex, c.count, c.topology, share);
      continue;
    }
    if (c.color.pixels) fillRows(c.color.pixels, c.color.pitch, share, c.left, c.top, c.right, c.bottom, c.colour);
    if (c.depth.values) fillRows(c.depth.values, c.depth.pitch, share, c.left, c.top, c.right, c.bottom, c.depthValue);
  }
}

void FrameQueue::finish() {
  if (commands_.empty()) return;
  const int height = commands_.front().color.height;
  if (threads_ > 1) {
    std::lock_guard<std::mutex> lock(mutex_);
    bandShift_ = bandShiftFor(height, threads_);
    // Set with the new generation under one lock, so each worker sees this finish's count and
    // shift.
    working_ = threads_ - 1;
    ++generation_;
  }
  changed_.notify_all();
  drawShare({threads_, 0, bandShift_});
  if (threads_ > 1) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return working_ == 0; });
  }
  // Cleared only after every thread is done, since they read these without the lock.
  commands_.clear();
  vertices_.clear();
}

void FrameQueue::work(int index) {
  std::uint64_t done = 0;
  for (;;) {
    int shift = 0;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // done holds the last generation drawn, so a wake-up from another worker finishing never
      // draws twice.
      changed_.wait(lock, [&] { return stopping_ || generation_ != done; });
      if (stopping_) return;
      done = generation_;
      shift = bandShift_;
    }
    drawShare({threads_, index, shift});
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --working_;
    }
    // Wakes finish(), which waits for working_ to reach 0.
    changed_.notify_all();
  }
}

} // namespace raster
