// Textures and vertex buffers of our device: plain memory with the platform's rules for
// creating, locking and copying them.
#include "platform/d3d8/d3d8objects.h"
#include "platform/testhooks/testhooks.h"

#include <algorithm>
#include <new>

namespace port::d3d {
namespace {

// Neither create nor LockRect reads MaxTextureSize beyond create's bound: a side of 4097 is
// refused, and 4096 is accepted.
constexpr UINT MaxTextureSize = 4096; // texels per side
// Both accepted formats take four bytes per texel, so LockRect reports Pitch as the level's width
// times this.
constexpr UINT TexelBytes = 4;
// Dynamic is the only usage bit a texture may carry; create refuses any other bit.
constexpr DWORD TextureUsages = D3DUSAGE_DYNAMIC;
// These are the usage bits a vertex buffer may carry; create refuses any other bit.
constexpr DWORD VertexBufferUsages = D3DUSAGE_WRITEONLY | D3DUSAGE_SOFTWAREPROCESSING | D3DUSAGE_DONOTCLIP |
                                     D3DUSAGE_POINTS | D3DUSAGE_RTPATCHES | D3DUSAGE_NPATCHES | D3DUSAGE_DYNAMIC;

// Accepts the pool values from DEFAULT through SCRATCH, which include MANAGED and SYSTEMMEM.
bool isPool(D3DPOOL pool) { return pool >= D3DPOOL_DEFAULT && pool <= D3DPOOL_SCRATCH; }

// Counts the levels down to 1 by halving the larger side. For example, 100x30 gives 100, 50, 25,
// 12, 6, 3, 1, which is 7 levels.
UINT fullChainLength(UINT width, UINT height) {
  UINT levels = 1;
  for (UINT size = std::max(width, height); size > 1; size /= 2) ++levels;
  return levels;
}

} // namespace

bool isTextureFormat(D3DFORMAT format) { return format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8; }

// --- Textures ----------------------------------------------------------------------

SoftTexture::SoftTexture(SoftDevice* device, D3DFORMAT format, D3DPOOL pool)
    : device_(device), format_(format), pool_(pool) {
  // Each texture pins its device and, when in the default pool, is counted by it; the destructor
  // undoes both in reverse order.
  device_->pin();
  if (pool_ == D3DPOOL_DEFAULT) device_->defaultPoolResourceCreated();
}

SoftTexture::~SoftTexture() {
  device_->finishDraws(); // a recorded draw may still read the texels
  if (pool_ == D3DPOOL_DEFAULT) device_->defaultPoolResourceDestroyed();
  device_->unpin();
}

HRESULT SoftTexture::create(SoftDevice* device, UINT width, UINT height, UINT levels, DWORD usage,
                            D3DFORMAT format, D3DPOOL pool, IDirect3DTexture8** result) {
  // result is cleared before any other check, so every failure below leaves it null.
  if (!result) return D3DERR_INVALIDCALL;
  *result = nullptr;
  if (width == 0 || height == 0 || width > MaxTextureSize || height > MaxTextureSize) return D3DERR_INVALIDCALL;
  if (!isTextureFormat(format) || !isPool(pool) || (usage & ~TextureUsages)) return D3DERR_INVALIDCALL;
  UINT chain = fullChainLength(width, height);
  // A levels value of 0 asks for the full chain; more than the chain is refused. For 100x30, 8 is
  // refused and 7 is accepted.
  if (levels > chain) return D3DERR_INVALIDCALL;
  // The test hook fails with the out-of-memory code that matches the pool.
  if (port::shouldFail(FailPoint::CreateTexture))
    return pool == D3DPOOL_DEFAULT ? D3DERR_OUTOFVIDEOMEMORY : E_OUTOFMEMORY;

  // nothrow turns a failed allocation into an HRESULT; the vector growth below can still throw
  // bad_alloc, which is caught.
  SoftTexture* texture = new (std::nothrow) SoftTexture(device, format, pool);
  if (!texture) return E_OUTOFMEMORY;
  try {
    // Each level halves both sides separately and keeps each at least 1. For example, 8x2 gives
    // 8x2, 4x1, 2x1, 1x1, and all texels start at 0.
    texture->levels_.resize(levels == 0 ? chain : levels);
    UINT w = width, h = height;
    for (Level& level : texture->levels_) {
      level.width = int(w);
      level.height = int(h);
      level.texels.assign(std::size_t(w) * h, 0);
      w = std::max(1u, w / 2);
      h = std::max(1u, h / 2);
    }
  } catch (const std::bad_alloc&) {
    // The half-built texture goes through Release, as a caller's would, rather than being
    // returned.
    texture->Release();
    return E_OUTOFMEMORY;
  }
  *result = texture;
  return D3D_OK;
}

HRESULT SoftTexture::GetDevice(IDirect3DDevice8** ppDevice) {
  if (!ppDevice) return D3DERR_INVALIDCALL;
  device_->AddRef();
  *ppDevice = device_;
  return D3D_OK;
}

// Only memory the CPU may touch can be locked: textures in the default pool are the
// card's and are filled with UpdateTexture (dynamic ones excepted).
HRESULT SoftTexture::LockRect(UINT levelIndex, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD) {
  if (!pLockedRect || levelIndex >= levels_.size()) return D3DERR_INVALIDCALL;
  device_->finishDraws(); // the texels may change once they are handed out
  Level& level = levels_[levelIndex];
  // A level already locked is refused until UnlockRect; any texture in the default pool is
  // refused.
  if (level.locked || pool_ == D3DPOOL_DEFAULT) return D3DERR_INVALIDCALL;
  RECT whole{0, 0, level.width, level.height};
  const RECT& r = pRect ? *pRect : whole;
  // right and bottom are exclusive. On a level 64 wide, right 64 is accepted and 65 is refused,
  // and an empty rect is refused.
  if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom || r.right > level.width ||
      r.bottom > level.height)
    return D3DERR_INVALIDCALL;
  level.locked = true;
  // Pitch is the level's full row in bytes, and pBits points at the rect's top-left texel. For
  // width 64 and a rect at (8,2), Pitch is 256 and the offset is 2*64+8 = 136 texels.
  pLockedRect->Pitch = INT(level.width * TexelBytes);
  pLockedRect->pBits = level.texels.data() + std::size_t(r.top) * level.width + r.left;
  return D3D_OK;
}

HRESULT SoftTexture::UnlockRect(UINT levelIndex) {
  if (levelIndex >= levels_.size() || !levels_[levelIndex].locked) return D3DERR_INVALIDCALL;
  levels_[levelIndex].locked = false;
  return D3D_OK;
}

raster::TextureView SoftTexture::view() const {
  // levels_ is never empty, because create makes at least one level; only this top level is handed
  // to the rasterizer.
  const Level& top = levels_.front();
  return raster::TextureView{top.texels.data(), top.width, top.height, format_ == D3DFMT_X8R8G8B8};
}

// --- Vertex buffers ----------------------------------------------------------------

SoftVertexBuffer::SoftVertexBuffer(SoftDevice* device, D3DPOOL pool) : device_(device), pool_(pool) {
  device_->pin();
  if (pool_ == D3DPOOL_DEFAULT) device_->defaultPoolResourceCreated();
}

SoftVertexBuffer::~SoftVertexBuffer() {
  if (pool_ == D3DPOOL_DEFAULT) device_->defaultPoolResourceDestroyed();
  device_->unpin();
}

HRESULT SoftVertexBuffer::create(SoftDevice* device, UINT length, DWORD usage, DWORD, D3DPOOL pool,
                                 IDirect3DVertexBuffer8** result) {
  if (!result) return D3DERR_INVALIDCALL;
  *result = nullptr;
  // Vertex buffers also refuse the scratch pool and a zero length.
  if (length == 0 || !isPool(pool) || pool == D3DPOOL_SCRATCH || (usage & ~VertexBufferUsages))
    return D3DERR_INVALIDCALL;
  if (port::shouldFail(FailPoint::CreateVertexBuffer))
    return pool == D3DPOOL_DEFAULT ? D3DERR_OUTOFVIDEOMEMORY : E_OUTOFMEMORY;
  SoftVertexBuffer* buffer = new (std::nothrow) SoftVertexBuffer(device, pool);
  if (!buffer) return E_OUTOFMEMORY;
  try {
    buffer->bytes_.assign(length, 0);
  } catch (const std::bad_alloc&) {
    buffer->Release();
    return E_OUTOFMEMORY;
  }
  *result = buffer;
  return D3D_OK;
}

HRESULT SoftVertexBuffer::GetDevice(IDirect3DDevice8** ppDevice) {
  if (!ppDevice) return D3DERR_INVALIDCALL;
  device_->AddRef();
  *ppDevice = device_;
  return D3D_OK;
}

// SizeToLock 0 means "to the end". Locks may nest; each needs its Unlock.
HRESULT SoftVertexBuffer::Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD) {
  if (!ppbData) return D3DERR_INVALIDCALL;
  *ppbData = nullptr;
  if (port::shouldFail(port::FailPoint::LockVertexBuffer)) return D3DERR_INVALIDCALL;
  std::size_t length = bytes_.size();
  // The test compares SizeToLock with length minus offset, so no sum can wrap. With length 100 and
  // offset 90, a size of 20 is refused; offset 100 with size 0 is accepted and yields the end
  // pointer.
  if (OffsetToLock > length || (SizeToLock != 0 && SizeToLock > length - OffsetToLock)) return D3DERR_INVALIDCALL;
  // The counter lets Unlock balance nested locks; an Unlock with no lock outstanding is refused.
  ++lockCount_;
  *ppbData = bytes_.data() + OffsetToLock;
  return D3D_OK;
}

HRESULT SoftVertexBuffer::Unlock() {
  if (lockCount_ == 0) return D3DERR_INVALIDCALL;
  --lockCount_;
  return D3D_OK;
}

} // namespace port::d3d
