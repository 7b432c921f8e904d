// The window backend: each presented frame goes into a streaming texture and is drawn
// letterboxed into the window.
#include <algorithm>
#include <cstdint>

#include "platform/screen/windowsink.h"
#include "platform/win32/window.h"
#include "platform/win32/windowtable.h"

namespace port {
namespace {

// Frames are X8R8G8B8: SDL's RGB888 is the same layout with the top byte ignored.
constexpr Uint32 FramePixelFormat = SDL_PIXELFORMAT_RGB888;
// Bytes per pixel; present() multiplies pixel counts by it to get the byte pitches SDL takes.
constexpr int FrameBytesPerPixel = 4;

// Makes the renderer once and keeps it in the window record. On failure the renderer stays null,
// so the next present tries again.
bool ensureRenderer(detail::WindowRecord& w) {
  if (w.renderer) return true;
  // Smooth scaling: the picture rarely maps to whole screen pixels.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // Vsync is read only here, so it is fixed once the renderer exists.
  Uint32 flags = windowOptions().vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
  w.renderer = SDL_CreateRenderer(w.sdlWindow, -1, flags);
  return w.renderer != nullptr;
}

bool ensureTexture(detail::WindowRecord& w, int width, int height) {
  // The texture is reused while the frame size holds; any new size makes a new one. It needs the
  // renderer that ensureRenderer made.
  if (w.frameTexture && w.textureWidth == width && w.textureHeight == height) return true;
  if (w.frameTexture) SDL_DestroyTexture(w.frameTexture);
  w.frameTexture = SDL_CreateTexture(w.renderer, FramePixelFormat, SDL_TEXTUREACCESS_STREAMING,
                                     width, height);
  // After a failed creation the size is zeroed, so the record never names a size for a texture it
  // lacks.
  w.textureWidth = w.frameTexture ? width : 0;
  w.textureHeight = w.frameTexture ? height : 0;
  return w.frameTexture != nullptr;
}

} // namespace

ScreenRect letterboxRect(int windowWidth, int windowHeight, int frameWidth, int frameHeight) {
  if (windowWidth <= 0 || windowHeight <= 0 || frameWidth <= 0 || frameHeight <= 0) return {};
  // 64-bit, since the product of two int sides can overflow int.
  std::int64_t ww = windowWidth, wh = windowHeight, fw = frameWidth, fh = frameHeight;
  ScreenRect r;
  // Compares aspect ratios by cross-multiplying. Example: a 1920x1080 window and a 640x480 frame
  // give 921600 > 691200, so the else branch gives height 1080, width (691200 + 240) / 480 = 1440,
  // x 240, y 0.
  if (ww * fh <= wh * fw) { // the window is narrower than the frame: bars above and below
    r.width = windowWidth;
    // Adding half the divisor rounds to the nearest pixel; the min keeps the result inside the
    // window.
    r.height = static_cast<int>(std::min<std::int64_t>(wh, (ww * fh + fw / 2) / fw));
  } else { // bars left and right
    r.height = windowHeight;
    r.width = static_cast<int>(std::min<std::int64_t>(ww, (wh * fw + fh / 2) / fh));
  }
  r.x = (windowWidth - r.width) / 2;
  r.y = (windowHeight - r.height) / 2;
  return r;
}

bool WindowSink::present(const FrameView& frame) {
  detail::WindowRecord* w = detail::liveWindow();
  if (!w || !frame.pixels || frame.width <= 0 || frame.height <= 0) return false;
  if (!ensureRenderer(*w) || !ensureTexture(*w, frame.width, frame.height)) return false;
  // The frame pitch counts pixels, so it is scaled to bytes for SDL.
  if (SDL_UpdateTexture(w->frameTexture, nullptr, frame.pixels,
                        frame.pitch * FrameBytesPerPixel) != 0)
    return false;
  int outWidth = 0, outHeight = 0;
  // The output size is in pixels and can differ from the window's size, so the letterbox is fitted
  // to it.
  if (SDL_GetRendererOutputSize(w->renderer, &outWidth, &outHeight) != 0) return false;
  ScreenRect r = letterboxRect(outWidth, outHeight, frame.width, frame.height);
  SDL_Rect target{r.x, r.y, r.width, r.height};
  // Clearing to black draws the bars; the copy then covers only the target.
  SDL_SetRenderDrawColor(w->renderer, 0, 0, 0, SDL_ALPHA_OPAQUE);
  SDL_RenderClear(w->renderer);
  if (SDL_RenderCopy(w->renderer, w->frameTexture, nullptr, &target) != 0) return false;
  if (keepShown_) {
    shown_.resize(static_cast<std::size_t>(outWidth) * outHeight);
    // Read before SDL_RenderPresent, while the drawn picture is still in the back buffer; a pitch
    // of outWidth pixels makes the rows tightly packed.
    if (SDL_RenderReadPixels(w->renderer, nullptr, FramePixelFormat, shown_.data(),
                             outWidth * FrameBytesPerPixel) == 0) {
      shownWidth_ = outWidth;
      shownHeight_ = outHeight;
    } else {
      // A failed read-back leaves no picture rather than a stale one; present() still succeeds.
      shown_.clear();
      shownWidth_ = shownHeight_ = 0;
    }
  }
  SDL_RenderPresent(w->renderer);
  return true;
}

} // namespace port
