/*
 * Writes a recording as numbered PNG frames plus a WAV file in one directory. The calls go in this
 * order: prepare, begin, any number of addFrame and addAudio, then finish or abandon. addFrame
 * copies each picture into a Job on a queue guarded by mutex_. The worker threads started in begin
 * take jobs, encode them with the lock released, and hand the pixel buffers back through spare_.
 * The first worker error is kept in error_ and returned by later calls. finish renames the partial
 * WAV only when every frame and the sound were written.
 */
#include "platform/capture/captureimages.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "platform/capture/pngfile.h"

namespace port {
namespace {

namespace fs = std::filesystem;

constexpr const char* SoundName = "audio.wav";
constexpr const char* PartialSoundName = "audio.wav.partial";
constexpr const char* FramePrefix = "frame";
constexpr const char* FrameSuffix = ".png";
constexpr int FrameDigits = 6;
// addFrame waits while the queue holds this many jobs per worker: with 4 workers, at most 8 frames
// wait in memory.
constexpr std::size_t QueuedFramesPerWorker = 2; // bounds the memory frames wait in
constexpr int BytesPerPixel = 4;

// frame, at least six digits, .png: what this encoder writes and nothing else.
bool isFrameName(const std::string& name) {
  const std::string prefix = FramePrefix, suffix = FrameSuffix;
  // The length check leaves room for at least six digits: "frame000042.png" is 5 + 6 + 4 = 15
  // characters. Longer numbers still match.
  if (name.size() < prefix.size() + FrameDigits + suffix.size()) return false;
  if (name.compare(0, prefix.size(), prefix) != 0) return false;
  if (name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
  const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string described(const fs::path& path, const std::string& reason) {
  return "cannot write " + path.string() + ": " + reason;
}

} // namespace

ImageSequenceEncoder::ImageSequenceEncoder(fs::path directory, unsigned workers)
    : directory_(std::move(directory)),
      workerCount_(workers ? workers : std::max(1u, std::thread::hardware_concurrency())) {}

ImageSequenceEncoder::~ImageSequenceEncoder() {
  // stopWorkers runs either way. With workers_ empty it only sets stopping_.
  if (open_) abandon();
  stopWorkers();
}

std::string ImageSequenceEncoder::frameName(std::int64_t index) {
  char name[32];
  // The index is zero-padded to six digits, so 42 becomes "frame000042.png". Indexes from 1000000
  // on get more digits, which isFrameName still accepts.
  std::snprintf(name, sizeof name, "%s%0*lld%s", FramePrefix, FrameDigits, static_cast<long long>(index),
                FrameSuffix);
  return name;
}

std::string ImageSequenceEncoder::prepare() {
  std::error_code error;
  if (!fs::is_directory(directory_, error)) {
    // Remembered so that abandon removes the directory only if this encoder made it.
    madeDirectory_ = fs::create_directories(directory_, error);
    if (error) return "cannot create the directory " + directory_.string() + ": " + error.message();
  }
  // Proves the directory takes files before the show starts.
  const fs::path probe = directory_ / PartialSoundName;
  // The probe leaves an empty audio.wav.partial behind. begin reopens it and abandon removes it.
  std::FILE* file = std::fopen(probe.c_str(), "wb");
  if (!file) return described(probe, std::error_code(errno, std::generic_category()).message());
  std::fclose(file);
  return {};
}

void ImageSequenceEncoder::removeEarlierRecording() {
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(directory_, error)) {
    const std::string name = entry.path().filename().string();
    // Only names this encoder writes are removed. Other files stay, and failed removals are
    // ignored.
    if (isFrameName(name) || name == SoundName) fs::remove(entry.path(), error);
  }
}

std::string ImageSequenceEncoder::begin(const CaptureFormat& format) {
  format_ = format;
  removeEarlierRecording();
  const fs::path partial = directory_ / PartialSoundName;
  // The sound goes to the partial name, so no audio.wav exists until finish renames it.
  if (std::string error = sound_.open(partial.string(), format.audioRate, format.audioChannels); !error.empty())
    return described(partial, error);
  open_ = true;
  // These resets let one encoder record again after finish or abandon. stopping_ must go back to
  // false, or the new workers would return at once.
  framesQueued_ = 0;
  stopping_ = false;
  error_.clear();
  for (unsigned i = 0; i < workerCount_; ++i) workers_.emplace_back(&ImageSequenceEncoder::work, this);
  return {};
}

std::string ImageSequenceEncoder::addFrame(const std::uint32_t* pixels) {
  const std::size_t count = static_cast<std::size_t>(format_.width) * format_.height;
  std::unique_lock<std::mutex> lock(mutex_);
  // The error check lets a caller blocked on a full queue return once a worker has failed. Workers
  // notify after each job.
  changed_.wait(lock, [&] { return queue_.size() < QueuedFramesPerWorker * workerCount_ || !error_.empty(); });
  if (!error_.empty()) return error_;
  Job job;
  // Indexes are handed out under the lock in call order, so file names follow frame order even
  // though workers may finish out of order.
  job.index = framesQueued_++;
  if (!spare_.empty()) {
    job.pixels = std::move(spare_.back());
    spare_.pop_back();
  }
  // assign reuses a spare buffer's capacity, so frames stop allocating once buffers circulate.
  job.pixels.assign(pixels, pixels + count);
  queue_.push_back(std::move(job));
  changed_.notify_all();
  return {};
}

void ImageSequenceEncoder::work() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return !queue_.empty() || stopping_; });
    // A worker returns only when stopping and the queue is empty. stopWorkers therefore writes out
    // every queued frame unless abandon cleared the queue first.
    if (queue_.empty()) return;
    Job job = std::move(queue_.front());
    queue_.pop_front();
    changed_.notify_all();
    // Encoding runs unlocked so other workers and addFrame go on. format_ is fixed in begin before
    // any worker starts.
    lock.unlock();
    const fs::path path = directory_ / frameName(job.index);
    PngPicture picture{reinterpret_cast<const std::uint8_t*>(job.pixels.data()), format_.width, format_.height,
                       static_cast<std::size_t>(format_.width) * BytesPerPixel, PixelBytes::Bgrx};
    const std::string error = writePngFile(path.string(), picture);
    lock.lock();
    // Only the first failure is kept.
    if (!error.empty() && error_.empty()) error_ = described(path, error);
    spare_.push_back(std::move(job.pixels));
    changed_.notify_all();
  }
}

std::string ImageSequenceEncoder::addAudio(const std::int16_t* samples, std::uint64_t frames) {
  // The sound is written on the caller's thread. Returning firstError surfaces a frame failure
  // even on calls that carry only audio.
  if (std::string error = sound_.write(samples, frames); !error.empty())
    return described(directory_ / PartialSoundName, error);
  return firstError();
}

std::string ImageSequenceEncoder::firstError() {
  std::lock_guard<std::mutex> lock(mutex_);
  return error_;
}

void ImageSequenceEncoder::stopWorkers() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    changed_.notify_all();
  }
  for (std::thread& worker : workers_) worker.join();
  workers_.clear();
}

std::string ImageSequenceEncoder::finish() {
  stopWorkers(); // the queue is written out first
  std::string error = firstError();
  // The sound is closed only when every frame was written. Otherwise abandon closes it.
  if (error.empty()) {
    error = sound_.close();
    if (!error.empty()) error = described(directory_ / PartialSoundName, error);
  }
  std::error_code renamed;
  if (error.empty()) fs::rename(directory_ / PartialSoundName, directory_ / SoundName, renamed);
  if (renamed) error = described(directory_ / SoundName, renamed.message());
  // Any failure, in frames, sound or rename, goes through abandon, so no partial recording is
  // left.
  if (!error.empty()) {
    abandon();
    return error;
  }
  open_ = false;
  return {};
}

void ImageSequenceEncoder::abandon() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Dropping the queue skips unwritten frames. Jobs a worker already took still finish, and
    // their files are removed below because framesQueued_ counts every index handed out.
    queue_.clear();
  }
  stopWorkers();
  if (open_) sound_.close();
  open_ = false;
  std::error_code error;
  // Indexes whose file was never written simply fail to remove, and the error is ignored.
  for (std::int64_t i = 0; i < framesQueued_; ++i) fs::remove(directory_ / frameName(i), error);
  framesQueued_ = 0;
  fs::remove(directory_ / PartialSoundName, error);
  // The directory goes only if this encoder made it and nothing else is in it.
  if (madeDirectory_ && fs::is_empty(directory_, error)) fs::remove(directory_, error);
}

} // namespace port
