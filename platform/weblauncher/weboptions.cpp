#include "platform/weblauncher/weboptions.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace weblauncher {
namespace {

// The show is not three hours long; beyond this a moment is a typing error.
constexpr double LatestMomentSeconds = 10800.0;
constexpr std::int64_t MillisecondsPerSecond = 1000;

} // namespace

ParsedWebOptions parseWebOptions(int argc, const char* const* argv) {
  ParsedWebOptions parsed;
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if (std::strcmp(a, "--unpaced") == 0) {
      parsed.options.unpaced = true;
    } else if (std::strcmp(a, "--at") == 0 && i + 1 < argc) {
      char* end = nullptr;
      const double s = std::strtod(argv[++i], &end);
      if (end == argv[i] || *end != '\0' || !(s >= 0.0) || s > LatestMomentSeconds) {
        parsed.ok = false;
        parsed.error = std::string("not a moment of the show in seconds: ") + argv[i];
        return parsed;
      }
      parsed.options.atSeconds = s;
    } else {
      parsed.ok = false;
      parsed.error = std::string("unknown option: ") + a;
      return parsed;
    }
  }
  return parsed;
}

std::int64_t frameAt(double seconds, int fps) {
  // Whole milliseconds first: frame n's time is whole milliseconds too.
  const auto ms = static_cast<std::int64_t>(std::floor(seconds * MillisecondsPerSecond + 1e-6));
  std::int64_t n = ms * fps / MillisecondsPerSecond;
  while (((n + 1) * MillisecondsPerSecond) / fps <= ms) ++n;
  while (n > 0 && (n * MillisecondsPerSecond) / fps > ms) --n;
  return n;
}

} // namespace weblauncher
