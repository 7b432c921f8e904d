/*
 * Writes the data as it arrives and counts whole frames in frames_. Only close() knows the final
 * size, so open() first writes a header claiming zero data bytes, and close() seeks back to
 * rewrite it. Calls go open, then any number of writes, then close; each returns an empty string
 * on success or the error text.
 */
#include "platform/capture/wavfile.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>

#include "platform/capture/wavheader.h"

namespace port {
namespace {

constexpr std::uint16_t BytesPerSample = 2;
// The header's 32-bit sizes limit the sound to just under 4 GiB.
constexpr std::uint64_t LargestDataBytes = std::numeric_limits<std::uint32_t>::max() - WavRiffOverhead;

std::string systemError() { return std::strerror(errno); }

} // namespace

WavFile::~WavFile() {
  if (file_) std::fclose(file_);
}

std::string WavFile::open(const std::string& path, std::uint32_t framesPerSecond, std::uint16_t channels) {
  // A second open fails and leaves the file already open untouched.
  if (file_) return "already open";
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return systemError();
  framesPerSecond_ = framesPerSecond;
  channels_ = channels;
  frames_ = 0;
  const auto h = wavHeader(framesPerSecond_, channels_, 0);
  if (std::fwrite(h.data(), 1, h.size(), file_) != h.size()) return systemError();
  return {};
}

std::string WavFile::write(const std::int16_t* samples, std::uint64_t frames) {
  if (!file_) return "not open";
  const std::uint64_t frameBytes = std::uint64_t{channels_} * BytesPerSample;
  // The check uses the total after this write, so the data size in the header always fits.
  // Example: in stereo, frameBytes is 4, so at most 1073741814 frames fit (4294967256 bytes).
  if ((frames_ + frames) * frameBytes > LargestDataBytes) return "the sound is too long for a WAV file";
  static_assert(std::endian::native == std::endian::little, "samples are written as they lie in memory");
  // With frameBytes as the element size, fwrite counts whole frames, so a partial last frame also
  // counts as a failure.
  if (std::fwrite(samples, frameBytes, frames, file_) != frames) return systemError();
  frames_ += frames;
  return {};
}

std::string WavFile::close() {
  if (!file_) return "not open";
  // The narrowing cast cannot lose bits, because write() never lets the total pass
  // LargestDataBytes.
  const auto dataBytes = static_cast<std::uint32_t>(frames_ * channels_ * BytesPerSample);
  const auto h = wavHeader(framesPerSecond_, channels_, dataBytes);
  std::string error;
  // Flushing first makes sure buffered samples are written before the seek back to offset 0
  // overwrites the placeholder header.
  if (std::fflush(file_) != 0 || std::fseek(file_, 0, SEEK_SET) != 0 ||
      std::fwrite(h.data(), 1, h.size(), file_) != h.size())
    error = systemError();
  // The file is always closed and file_ cleared, even after an earlier error; that earlier error
  // takes precedence over a close error.
  if (std::fclose(file_) != 0 && error.empty()) error = systemError();
  file_ = nullptr;
  return error;
}

} // namespace port
