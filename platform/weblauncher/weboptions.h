#pragma once
// The web entry point's options, as the page passes them (from its address):
//   --at SECONDS   draw the show on the capture's virtual clock up to that moment,
//                  silently, and hold that frame
//   --unpaced      present as fast as the show draws (for measuring), not once per
//                  animation frame
#include <cstdint>
#include <string>

namespace weblauncher {

struct WebOptions {
  double atSeconds = -1.0; // < 0: play the show live
  bool unpaced = false;
};

struct ParsedWebOptions {
  bool ok = true;
  std::string error;
  WebOptions options;
};

ParsedWebOptions parseWebOptions(int argc, const char* const* argv);

// The frame on the virtual clock at `fps` that is shown at `seconds`: the last one whose
// time floor(n x 1000 / fps) ms is not after it.
std::int64_t frameAt(double seconds, int fps);

} // namespace weblauncher
