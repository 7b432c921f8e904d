// The periodic effects (vibrato, tremolo, auto-vibrato, tremor) and the slides toward a
// target (tone portamento, volume slide). Positions: vibrato and tremolo run -32..31 (64
// steps per period), auto-vibrato 0..255.
#include "player/channel.h"

#include <algorithm>
#include <cmath>

#include "base/maths.h"
#include "player/effects.h"

namespace {

// The tables are built with this value of pi, not with a library constant.
constexpr double SinePi = 3.141592; // the sines' pi
constexpr int WaveSteps = 64;       // vibrato / tremolo steps per period
constexpr int AutoWaveSteps = 256;
constexpr double WaveAmplitude = 256.0;
constexpr double AutoWaveAmplitude = 64.0;
// For a position -32..31 this keeps the low five bits, so -32..-1 map to 0..31 and 0..31 stay as
// they are.
constexpr int WaveHalfMask = 31;
constexpr std::int32_t WaveRampStep = 8;
constexpr std::int32_t WaveSquare = 255;
constexpr std::int8_t WavePositionMax = 31;
constexpr std::int32_t VibratoDepthShift = 7;
constexpr std::int32_t VibratoPeriodScale = 4;
constexpr std::int32_t TremoloDepthShift = 6;
constexpr std::int32_t AutoVibratoShift = 6;
constexpr std::int32_t AutoSquare = 64;
constexpr std::int32_t AutoHalf = 128;
constexpr std::int32_t AutoRampDownShift = 128;
constexpr std::int32_t AutoRampUpShift = 384;

// Waveform selectors.
constexpr std::uint8_t WaveformMask = 3;
constexpr std::uint8_t WaveSine = 0;
constexpr std::uint8_t WaveRamp = 1;
constexpr std::uint8_t TremoloWaveSquare = 2; // 2 only: 3 is a sine for the tremolo
constexpr int TremoloWaveShift = 4;
constexpr std::uint8_t AutoSine = 0, AutoSquareWave = 1, AutoRampDown = 2, AutoRampUp = 3;

// nearest(|sin(2 p pi / 64)| x 256) for p = -32..31, indexed by p + 32.
struct SineTables {
  std::int32_t wave[WaveSteps];
  std::int32_t autoWave[AutoWaveSteps]; // nearest(sin(2 q pi / 256) x 64), q = 0..255
  SineTables() {
    // Only magnitudes are stored; the sign comes from the position's half, which computeVibrato
    // and stepTremolo apply themselves.
    for (int p = -WaveSteps / 2; p < WaveSteps / 2; ++p)
      wave[p + WaveSteps / 2] =
          static_cast<std::int32_t>(roundToInt(std::fabs(sinD(2.0 * p * SinePi / WaveSteps)) * WaveAmplitude));
    for (int q = 0; q < AutoWaveSteps; ++q)
      autoWave[q] = static_cast<std::int32_t>(roundToInt(sinD(2.0 * q * SinePi / AutoWaveSteps) * AutoWaveAmplitude));
  }
};

// Built before main (no guarded function-local static, so no lock and no unwinding code).
const SineTables sines;

// p must lie in -32..31, since it indexes the table at p + 32.
std::int32_t sineAmplitude(std::int8_t p) { return sines.wave[p + WaveSteps / 2]; }

// Falls from 255 at p = -32 to 7 at p = -1 (255 - 31 x 8), then rises 0, 8, ... 248 over p =
// 0..31.
std::int32_t rampAmplitude(std::int8_t p) {
  const std::int32_t i = p & WaveHalfMask;
  return p < 0 ? WaveSquare - i * WaveRampStep : i * WaveRampStep;
}

// 8-bit add, then folded back into -32..31.
std::int8_t advancePosition(std::int8_t position, std::uint8_t speed) {
  // The add wraps in a byte, and the fold subtracts 64 once: position 30 with speed 5 gives 35,
  // which becomes -29.
  std::int8_t next = static_cast<std::int8_t>(static_cast<std::uint8_t>(position) + speed);
  if (next > WavePositionMax) next = static_cast<std::int8_t>(next - WaveSteps);
  return next;
}

// q runs 0..255. Ramp down gives 0, -64, 64, 0 at q = 0, 127, 128, 255. Ramp up gives 0, 63, 64,
// -64, -1 at q = 0, 127, 128, 129, 255.
std::int32_t autoAmplitude(std::uint8_t type, std::int32_t q) {
  switch (type) {
  case AutoSine: return sines.autoWave[q];
  case AutoSquareWave: return q < AutoHalf ? AutoSquare : -AutoSquare;
  case AutoRampDown: return (AutoHalf - ((q + AutoRampDownShift) % AutoWaveSteps)) >> 1;
  case AutoRampUp: return (AutoHalf - ((AutoRampUpShift - q) % AutoWaveSteps)) >> 1;
  default: return 0; // no such waveform in the format
  }
}

} // namespace

// This assigns periodOffset and leaves the position alone; advanceVibrato moves it separately.
// With a sine at p = 8 (amplitude 181) and depth 4, d = (724 >> 7) x 4 = 20, so the offset is -20.
void computeVibrato(Channel& c) {
  const std::int8_t p = c.vibratoPosition;
  const std::uint8_t waveform = c.waveforms & WaveformMask;
  std::int32_t a = WaveSquare;
  if (waveform == WaveSine) a = sineAmplitude(p);
  else if (waveform == WaveRamp) a = rampAmplitude(p); // 2 and 3: square
  const std::int32_t d = ((a * c.vibratoDepth) >> VibratoDepthShift) * VibratoPeriodScale;
  c.periodOffset = p >= 0 ? -d : d;
  c.updateFlags |= UpdateFrequency;
}

void advanceVibrato(Channel& c) { c.vibratoPosition = advancePosition(c.vibratoPosition, c.vibratoSpeed); }

void stepTremolo(Channel& c) {
  const std::int8_t p = c.tremoloPosition;
  // Bits 4 and 5 of waveforms pick the shape. Selector 3 falls through to the sine.
  const std::uint8_t waveform = (c.waveforms >> TremoloWaveShift) & WaveformMask;
  std::int32_t a = sineAmplitude(p);
  if (waveform == WaveRamp) a = rampAmplitude(p);
  else if (waveform == TremoloWaveSquare) a = WaveSquare;
  std::int32_t o = (a * c.tremoloDepth) >> TremoloDepthShift;
  // In the upper half the volume is raised, but no further than VolumeMax. In the lower half it is
  // lowered, but no further than zero.
  if (p >= 0) {
    if (c.volume + o > VolumeMax) o = VolumeMax - c.volume;
    c.volumeOffset = o;
  } else {
    if (static_cast<std::int16_t>(c.volume - o) < 0) o = c.volume;
    c.volumeOffset = -o;
  }
  // Unlike the vibrato, the position advances in the same call that reads it.
  c.tremoloPosition = advancePosition(c.tremoloPosition, c.tremoloSpeed);
  c.updateFlags |= UpdateVolume;
}

// This adds to periodOffset, which computeVibrato overwrites, so the auto part holds only if it
// runs after any computeVibrato of the same tick. With a sweep of 4, the first call after the
// counter reaches 1 scales the amplitude by 1/4, and the counter then climbs by one per call to
// the sweep.
void stepAutoVibrato(Channel& c, const Instrument& instrument) {
  std::int32_t a = autoAmplitude(instrument.vibratoType, c.autoVibratoPosition) * instrument.vibratoDepth;
  if (instrument.vibratoSweep != 0) a = (a * c.autoVibratoSweep) / instrument.vibratoSweep;
  a >>= AutoVibratoShift;
  c.periodOffset += a;
  c.autoVibratoSweep = std::min<std::int32_t>(c.autoVibratoSweep + 1, instrument.vibratoSweep);
  c.autoVibratoPosition += instrument.vibratoRate;
  if (c.autoVibratoPosition > AutoWaveSteps - 1) c.autoVibratoPosition -= AutoWaveSteps;
  c.updateFlags |= UpdateFrequency;
}

// The period moves toward the target and stops on it; it is never carried past. At the target the
// frequency is still flagged.
void stepTonePortamento(Channel& c) {
  const std::int32_t move = PortaPeriodStep * c.portaSpeed;
  if (c.period < c.portaTarget) c.period = std::min(c.period + move, c.portaTarget);
  else if (c.period > c.portaTarget) c.period = std::max(c.period - move, c.portaTarget);
  c.updateFlags |= UpdateFrequency;
}

// With 2 on and 3 off ticks, counters 0 and 1 leave volumeOffset as it was, and 2, 3 and 4 silence
// the channel. The counter wraps to 0 after 5.
void stepTremor(Channel& c) {
  if (c.tremorCounter >= c.tremorOnTicks) c.volumeOffset = -c.volume;
  c.tremorCounter = static_cast<std::uint8_t>(c.tremorCounter + 1);
  if (c.tremorCounter == c.tremorOnTicks + c.tremorOffTicks) c.tremorCounter = 0;
  c.updateFlags |= UpdateVolume;
}

void raiseVolume(Channel& c, std::int32_t amount) {
  c.volume = std::min(c.volume + amount, VolumeMax);
  c.updateFlags |= UpdateVolume;
}

void lowerVolume(Channel& c, std::int32_t amount) {
  c.volume = std::max(c.volume - amount, 0);
  c.updateFlags |= UpdateVolume;
}

// Unbounded here; only the pan that setPanning derives for the voice is clamped.
void shiftPanning(Channel& c, std::int32_t amount) {
  c.panning += amount;
  c.updateFlags |= UpdatePanning;
}

// When both halves are nonzero, only the raise applies. When both are zero, nothing moves, but the
// volume is still flagged.
void slideVolume(Channel& c) {
  const std::int32_t up = c.volumeSlideMemory >> NibbleShift, down = c.volumeSlideMemory & NibbleMask;
  if (up) raiseVolume(c, up);
  else if (down) lowerVolume(c, down);
  c.updateFlags |= UpdateVolume;
}
