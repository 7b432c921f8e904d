#pragma once
// How the device draws, set by the launcher and the tests before the show makes its
// device. The show never sees this.
namespace port {

struct RenderSettings {
  // 0: the size the show asks for. Otherwise the size a 4:3 back buffer is drawn at: the
  // show's screen-space vertices are scaled from its size to this one (textures stay as
  // they are, point-sampled), so the show draws the same picture, sharper.
  int width = 0;
  int height = 0;
  // Threads that draw each frame (1: as the show draws, at once; more: the frame's draws
  // are kept until Present and drawn together, each thread a share of the rows, to the
  // same picture bit for bit).
  int threads = 1;
};

void setRenderSettings(const RenderSettings& settings);
RenderSettings renderSettings();

} // namespace port
