// The wave-out device over port::AudioDevice: one queued header at a time, played as an
// endless loop, with the play position counted in bytes since the write.
#include "platform/winmm/winmm.h"

#include "platform/testhooks/testhooks.h"
#include "platform/winmm/audiodevice.h"

#include <memory>
#include <new>

// Per-open state behind an HWAVEOUT: the device that plays, the one header written to it, and the
// format's byte rates used to convert positions.
struct HWAVEOUT__ {
  std::unique_ptr<port::AudioDevice> device;
  WAVEHDR* queued = nullptr;        // the header being played, if any
  DWORD bytesPerSecond = 0;
  WORD bytesPerFrame = 0;
};

namespace {

// waveOutWrite accepts only this loop count, and only together with both loop flags.
constexpr DWORD EndlessLoops = 0xFFFFFFFF;
constexpr DWORD LoopFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
constexpr WORD PcmBitsPerSample = 16;
constexpr WORD MaxChannels = 2;
constexpr DWORD MillisecondsPerSecond = 1000;

// Only 16-bit PCM with one or two channels whose derived fields agree is accepted: stereo at 44100
// frames needs nBlockAlign 4 and nAvgBytesPerSec 176400.
bool formatSupported(const WAVEFORMATEX& f) {
  return f.wFormatTag == WAVE_FORMAT_PCM && f.wBitsPerSample == PcmBitsPerSample &&
         f.nChannels >= 1 && f.nChannels <= MaxChannels && f.nSamplesPerSec > 0 &&
         f.nBlockAlign == f.nChannels * (PcmBitsPerSample / 8) &&
         f.nAvgBytesPerSec == f.nSamplesPerSec * f.nBlockAlign;
}

// headerSize must cover the whole WAVEHDR as declared here.
bool headerUsable(const WAVEHDR* header, UINT headerSize) {
  return header && headerSize >= sizeof(WAVEHDR);
}

} // namespace

MMRESULT WINAPI waveOutOpen(LPHWAVEOUT handle, UINT deviceId, LPCWAVEFORMATEX format,
                            DWORD_PTR /*callback*/, DWORD_PTR /*instance*/, DWORD openFlags) {
  // The output handle is cleared before any later check, so each failure below leaves it null.
  if (!handle || !format) return MMSYSERR_INVALPARAM;
  *handle = nullptr;
  if (port::shouldFail(port::FailPoint::WaveOutOpen)) return MMSYSERR_NODRIVER;
  // Only the wave mapper or device 0 can be opened.
  if (deviceId != WAVE_MAPPER && deviceId != 0) return MMSYSERR_BADDEVICEID;
  // No callback of any kind is supported; position is polled with waveOutGetPosition instead.
  if (openFlags != CALLBACK_NULL) return MMSYSERR_NOTSUPPORTED;
  if (!formatSupported(*format)) return WAVERR_BADFORMAT;

  port::AudioFormat wanted;
  wanted.framesPerSecond = format->nSamplesPerSec;
  wanted.channels = format->nChannels;
  wanted.bitsPerSample = format->wBitsPerSample;
  // The unique_ptr frees the state again if the backend cannot open a device.
  std::unique_ptr<HWAVEOUT__> out(new (std::nothrow) HWAVEOUT__);
  if (!out) return MMSYSERR_NOMEM;
  out->device = port::audioBackend().open(wanted);
  if (!out->device) return MMSYSERR_NODRIVER;
  out->bytesPerSecond = format->nAvgBytesPerSec;
  out->bytesPerFrame = format->nBlockAlign;
  *handle = out.release();
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutPrepareHeader(HWAVEOUT handle, LPWAVEHDR header, UINT headerSize) {
  if (!handle) return MMSYSERR_INVALHANDLE;
  if (!headerUsable(header, headerSize) || !header->lpData) return MMSYSERR_INVALPARAM;
  // Preparing only sets the flag; the header must point at sample data.
  header->dwFlags |= WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutWrite(HWAVEOUT handle, LPWAVEHDR header, UINT headerSize) {
  if (!handle) return MMSYSERR_INVALHANDLE;
  if (!headerUsable(header, headerSize)) return MMSYSERR_INVALPARAM;
  if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
  // One header per handle: a second write fails until waveOutReset clears the queued one, and
  // anything but an endless loop is refused.
  if (handle->queued || (header->dwFlags & LoopFlags) != LoopFlags || header->dwLoops != EndlessLoops)
    return MMSYSERR_NOTSUPPORTED;
  // DONE is cleared and INQUEUE set, so waveOutUnprepareHeader and waveOutClose refuse until a
  // reset.
  header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
  handle->queued = header;
  // The device reads the caller's lpData in place and its played-byte count restarts at 0.
  handle->device->playLoop(reinterpret_cast<const std::uint8_t*>(header->lpData), header->dwBufferLength);
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutGetPosition(HWAVEOUT handle, LPMMTIME time, UINT timeSize) {
  if (!handle) return MMSYSERR_INVALHANDLE;
  if (!time || timeSize < sizeof(MMTIME)) return MMSYSERR_INVALPARAM;
  // Counted from the last write: 17640 bytes of 16-bit stereo at 44100 give 4410 samples or 17640
  // * 1000 / 176400 = 100 ms, the product taken in 64 bits.
  const std::uint64_t bytes = handle->device->bytesPlayed();
  switch (time->wType) {
  case TIME_SAMPLES:
    time->u.sample = static_cast<DWORD>(bytes / handle->bytesPerFrame);
    break;
  case TIME_MS:
    time->u.ms = static_cast<DWORD>(bytes * MillisecondsPerSecond / handle->bytesPerSecond);
    break;
  default: // formats the device does not keep are answered in bytes, as the platform does
    time->wType = TIME_BYTES;
    time->u.cb = static_cast<DWORD>(bytes);
    break;
  }
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutUnprepareHeader(HWAVEOUT handle, LPWAVEHDR header, UINT headerSize) {
  if (!handle) return MMSYSERR_INVALHANDLE;
  if (!headerUsable(header, headerSize)) return MMSYSERR_INVALPARAM;
  // A header still queued cannot be unprepared; waveOutReset must come first.
  if (header->dwFlags & WHDR_INQUEUE) return WAVERR_STILLPLAYING;
  header->dwFlags &= ~WHDR_PREPARED;
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutReset(HWAVEOUT handle) {
  if (!handle) return MMSYSERR_INVALHANDLE;
  // The device stops reading the ring before the header is marked done and handed back.
  handle->device->stop();
  if (handle->queued) {
    handle->queued->dwFlags = (handle->queued->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    handle->queued = nullptr;
  }
  return MMSYSERR_NOERROR;
}

MMRESULT WINAPI waveOutClose(HWAVEOUT handle) {
  if (!handle) return MMSYSERR_INVALHANDLE;
  // A handle with a header still queued is refused; waveOutReset must come first.
  if (handle->queued) return WAVERR_STILLPLAYING;
  delete handle; // the device's destructor stops its audio thread
  return MMSYSERR_NOERROR;
}
