/*
 * Copies vertex data into the shared vertex buffer under a lock and binds that buffer for drawing
 * with the ScreenVertex stride and format.
 */
#include "content/sharedvertices.h"

#include "base/heap.h"

namespace {
constexpr UINT LockFromStart = 0;
constexpr DWORD LockFlagsNone = 0;
} // namespace

bool fillSharedVertices(const void* vertices, UINT bytes, UINT lockBytes) {
  BYTE* locked = nullptr;
  // A successful lock that yields a null pointer also counts as failure.
  if (FAILED(sharedVertexBuffer->Lock(LockFromStart, lockBytes, &locked, LockFlagsNone)) || !locked) return false;
  copyWords(locked, vertices, bytes);
  sharedVertexBuffer->Unlock();
  return true;
}

void useSharedVertices() {
  device->SetStreamSource(0, sharedVertexBuffer, sizeof(ScreenVertex));
  device->SetVertexShader(ScreenVertexFormat);
}
