// kernel32 subset: the process heap, Sleep and the module handle. Threads live in
// threads.cpp.
#include "platform/win32/kernel32.h"

#include <cstdlib>

#include "platform/testhooks/testhooks.h"
#include "platform/win32/clock.h"

namespace {
// The one process heap. Blocks come from the C runtime; the handle only identifies it.
int processHeapTag;
// The executable's own module: only its identity matters.
int executableModuleTag;
} // namespace

HANDLE WINAPI GetProcessHeap() { return &processHeapTag; }

LPVOID WINAPI HeapAlloc(HANDLE heap, DWORD flags, SIZE_T bytes) {
  if (heap != GetProcessHeap() || port::shouldFail(port::FailPoint::HeapAlloc)) return nullptr;
  // malloc(0) may return null; a zero-byte block is still a valid block on Windows.
  SIZE_T size = bytes ? bytes : 1;
  return (flags & HEAP_ZERO_MEMORY) ? std::calloc(1, size) : std::malloc(size);
}

BOOL WINAPI HeapFree(HANDLE heap, DWORD, LPVOID block) {
  if (heap != GetProcessHeap()) return FALSE;
  std::free(block);
  return TRUE;
}

void WINAPI Sleep(DWORD milliseconds) { port::clock().sleepMs(milliseconds); }

HMODULE WINAPI GetModuleHandleA(LPCSTR moduleName) {
  if (moduleName) return nullptr; // only the executable itself is known
  return reinterpret_cast<HMODULE>(&executableModuleTag);
}
