/*
 * Keeps the settings in one global that setRenderSettings overwrites and renderSettings copies.
 */
#include "platform/d3d8/rendersettings.h"

namespace port {
namespace {
RenderSettings current;
} // namespace

void setRenderSettings(const RenderSettings& settings) { current = settings; }
RenderSettings renderSettings() { return current; }

} // namespace port
