#pragma once
// A read-only in-memory file for the module player: the operations a host installs
// (modulefile.h) over bytes it holds, such as the embedded module or a file read whole.
// Positions, sizes and counts are in bytes.
#include <cstdint>

// A zeroed record from memAlloc, released by memoryClose.
struct MemoryFile {
  std::int32_t size;        // byte length of the data
  std::int32_t position;    // current read position, always within 0..size
  const std::uint8_t* data; // first byte; not owned (the bytes outlive the file)
};

// Opens `bytes` bytes at `data` (which must stay valid until memoryClose). A negative size
// counts as empty. Null only when the heap is exhausted.
MemoryFile* openMemoryFile(const std::uint8_t* data, std::int32_t bytes);

// Four of the five operations a host installs; the fifth, the open, picks the bytes
// (memoryOpen in direction/memorymodule.h presents the embedded module).
// Releases the record; returns the heap's result.
std::int32_t memoryClose(void* handle);
// Copies min(count, size - position) bytes, advances the position and returns that count.
// A negative count delivers nothing. The destination past the delivered bytes is untouched.
std::int32_t memoryRead(void* destination, std::int32_t count, void* handle);
// Origin 0: position = offset; 1: position + offset; 2: size + offset; any other origin
// leaves the position unchanged. The result is clamped to 0..size. Returns the handle.
void* memorySeek(void* handle, std::int32_t offset, std::uint8_t origin);
std::int32_t memoryTell(void* handle);
