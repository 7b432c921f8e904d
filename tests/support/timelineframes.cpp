/*
 * Drives the show's device for tests. start resets hooks, shell and globals, installs the held
 * clock and render settings, then makes the device and content. frame draws one timeline state at
 * a set clock reading and returns the presented picture, and stop undoes start. Because start
 * calls stop first and stop returns early unless started, repeated starts and the destructor's
 * stop are harmless.
 */
#include "tests/support/timelineframes.h"

#include "base/globals.h"
#include "direction/demo.h"
#include "direction/globals.h"
#include "direction/leftovers.h"
#include "direction/timeline.h"
#include "shell/shell.h"

namespace {
constexpr D3DCOLOR Black = 0;
constexpr float FarDepth = 1.0f;
} // namespace

bool TimelineFrames::start(const port::RenderSettings& render, bool software) {
  stop();
  port::resetTestHooks();
  port::setClock(&clock_);
  port::setRenderSettings(render);
  resetShell();
  resetDirectionGlobals();
  // Set before initialisation, so stop also cleans up a start that failed halfway.
  started_ = true;
  // With the hardware device failing, initDirect3D takes the software fallback; the fail point is
  // cleared at once so later creations are unaffected.
  if (software) port::setFailure(port::FailPoint::CreateDeviceHal, true);
  const bool made = initDirect3D(nullptr) == S_OK;
  port::setFailure(port::FailPoint::CreateDeviceHal, false);
  return made && makeDemoContent() == S_OK;
}

void TimelineFrames::stop() {
  if (!started_) return;
  releaseShowLeftovers();
  shutdownDemo();
  resetShell();
  resetDirectionGlobals();
  port::resetTestHooks();
  port::setRenderSettings({});
  port::setClock(nullptr);
  started_ = false;
}

port::CapturedFrame TimelineFrames::frame(int state, std::uint32_t clockMs, std::int32_t flash) {
  clock_.now = clockMs;
  flashLevel = flash;
  // A failed Clear, BeginScene, draw or Present gives an empty frame rather than a stale capture.
  if (FAILED(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, Black, FarDepth, 0)) ||
      FAILED(device->BeginScene()))
    return {};
  const HRESULT drawn = drawTimelineLayers(state);
  if (flash > 0) drawFlash(glowTexture, static_cast<DWORD>(flash));
  // EndScene runs even when drawing failed, so every BeginScene is matched.
  device->EndScene();
  if (FAILED(drawn) || FAILED(device->Present(nullptr, nullptr, nullptr, nullptr))) return {};
  return port::lastPresent();
}
