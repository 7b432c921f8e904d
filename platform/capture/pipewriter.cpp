/*
 * Moves bytes to a descriptor on a thread of its own. push copies each piece into queue_ under
 * mutex_, waiting while a bound is set and the queue is full. run takes one piece at a time,
 * writes it with the lock released, and puts the buffer in spare_. The first write failure ends
 * run and stays in error_, which every later push returns. close joins the thread and closes the
 * descriptor; start calls it first.
 */
#include "platform/capture/pipewriter.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace port {
namespace {

// Writes all of it; false with errno set when the reader has gone or the write failed.
bool writeAll(int descriptor, const std::uint8_t* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(descriptor, bytes, size);
    // A write interrupted by a signal is retried, and a partial write continues from where it
    // stopped.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

} // namespace

PipeWriter::~PipeWriter() { close(true); }

void PipeWriter::start(int descriptor, std::size_t queueBytes, std::function<bool()> readerFailed) {
  // Ends any earlier thread and descriptor, so start can be called again.
  close(true);
  std::lock_guard<std::mutex> lock(mutex_);
  failed_ = std::move(readerFailed);
  descriptor_ = descriptor;
  queueBytes_ = queueBytes;
  ending_ = false;
  error_.clear();
  thread_ = std::thread(&PipeWriter::run, this);
}

std::string PipeWriter::push(const std::uint8_t* bytes, std::size_t size) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto hasRoom = [&] {
    // An empty queue always accepts one piece. With a 1 MiB bound, a 4 MiB piece still goes in
    // rather than waiting forever.
    return !error_.empty() || queue_.empty() || queueBytes_ == 0 || queued_ + size <= queueBytes_;
  };
  // Each poll adds 100 ms: the stall fails after about 600 polls, a failed reader after about 30.
  // Setting error_ makes hasRoom true, which ends the loop.
  for (auto waited = std::chrono::milliseconds(0); !hasRoom(); waited += StallPoll) {
    if (changed_.wait_for(lock, StallPoll, hasRoom)) break;
    if (waited >= StallLimit) {
      error_ = "the reader took nothing for " + std::to_string(StallLimit.count()) + " s";
    } else if (waited >= FailedReaderLimit && failed_ && failed_()) {
      error_ = "the reader has failed and takes nothing more";
    }
  }
  if (!error_.empty()) return error_;
  if (ending_ || descriptor_ < 0) return "not writing";
  std::vector<std::uint8_t> piece;
  if (!spare_.empty()) {
    piece = std::move(spare_.back());
    spare_.pop_back();
  }
  piece.assign(bytes, bytes + size);
  queued_ += size;
  queue_.push_back(std::move(piece));
  changed_.notify_all();
  return {};
}

void PipeWriter::run() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return !queue_.empty() || ending_; });
    if (queue_.empty()) break;
    std::vector<std::uint8_t> piece = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    // Unlocked so push can queue meanwhile. close clears descriptor_ only after joining this
    // thread.
    const bool written = writeAll(descriptor_, piece.data(), piece.size());
    // errno is read right after the write, before the lock is taken again.
    const int failure = errno;
    lock.lock();
    // The piece being written stays counted in queued_ until here, so the bound includes it.
    queued_ = queued_ >= piece.size() ? queued_ - piece.size() : 0;
    spare_.push_back(std::move(piece));
    if (!written) {
      error_ = std::error_code(failure, std::generic_category()).message();
      // Emptying the queue and queued_ wakes a waiting push, which then sees the error.
      queue_.clear();
      queued_ = 0;
      changed_.notify_all();
      break;
    }
    changed_.notify_all();
  }
}

std::string PipeWriter::close(bool discard) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ending_ = true;
    if (discard) {
      for (const std::vector<std::uint8_t>& piece : queue_) queued_ -= piece.size();
      queue_.clear(); // the piece being written is the thread's own until it returns
    }
    changed_.notify_all();
  }
  if (thread_.joinable()) thread_.join();
  std::lock_guard<std::mutex> lock(mutex_);
  // Closed only after the join, so no write races the close. The reader then sees the end.
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
  return error_;
}

std::string PipeWriter::error() {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

} // namespace port
