// The wave-out names over the audio seam: formats, header flags, positions, failures.
#include <gtest/gtest.h>

#include <vector>

#include "platform/mmsystem.h"
#include "platform/testhooks/testhooks.h"
#include "tests/support/fakeaudio.h"

namespace {

// Builds a 16-bit PCM format whose block and byte-rate fields agree: two channels give nBlockAlign
// 4, so 44100 Hz gives nAvgBytesPerSec 176400; tests then change single fields to break it.
WAVEFORMATEX pcm16(DWORD rate, WORD channels = 2) {
  WAVEFORMATEX f{};
  f.wFormatTag = WAVE_FORMAT_PCM;
  f.nChannels = channels;
  f.nSamplesPerSec = rate;
  f.nBlockAlign = static_cast<WORD>(channels * 2);
  f.nAvgBytesPerSec = rate * f.nBlockAlign;
  f.wBitsPerSample = 16;
  return f;
}

TEST(WaveOut, OpensTheDefaultDeviceForPcm16Only) {
  FakeAudioBackend backend;
  HWAVEOUT out = nullptr;
  WAVEFORMATEX format = pcm16(44100);
  ASSERT_EQ(waveOutOpen(&out, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  EXPECT_EQ(backend.lastFormat().framesPerSecond, 44100u);
  EXPECT_EQ(backend.lastFormat().channels, 2);
  EXPECT_EQ(waveOutClose(out), MMSYSERR_NOERROR);
  HWAVEOUT other = nullptr;
  format.wBitsPerSample = 8;
  // An 8-bit format is refused with WAVERR_BADFORMAT.
  EXPECT_EQ(waveOutOpen(&other, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), WAVERR_BADFORMAT);
  format = pcm16(44100);
  // A byte rate of 1 that disagrees with rate times block align (176400) is refused too, even
  // though the bit depth is right.
  format.nAvgBytesPerSec = 1;
  EXPECT_EQ(waveOutOpen(&other, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), WAVERR_BADFORMAT);
  format = pcm16(44100);
  // Only WAVE_MAPPER opens; device 3 gives MMSYSERR_BADDEVICEID and the handle stays null.
  EXPECT_EQ(waveOutOpen(&other, 3, &format, 0, 0, CALLBACK_NULL), MMSYSERR_BADDEVICEID);
  EXPECT_EQ(other, nullptr);
  // None of the refused opens reaches the backend: it records just the first open and its close.
  EXPECT_EQ(backend.calls(), (std::vector<std::string>{"open", "close"}));
}

TEST(WaveOut, InjectedOpenFailureReportsAnMmsyserrCode) {
  FakeAudioBackend backend;
  // The failure point is cleared right after the open, before any check can stop the test, so
  // later tests open normally.
  port::setFailure(port::FailPoint::WaveOutOpen, true);
  HWAVEOUT out = nullptr;
  const WAVEFORMATEX format = pcm16(44100);
  const MMRESULT result = waveOutOpen(&out, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL);
  port::setFailure(port::FailPoint::WaveOutOpen, false);
  EXPECT_NE(result, MMSYSERR_NOERROR);
  // WAVERR_BADFORMAT is the lowest wave-specific code, so a nonzero result below it lies in the
  // general range.
  EXPECT_LT(result, WAVERR_BADFORMAT); // an MMSYSERR_ code
  EXPECT_EQ(out, nullptr);
  EXPECT_TRUE(backend.calls().empty());
}

TEST(WaveOut, EndlessLoopHeaderLifecycle) {
  FakeAudioBackend backend;
  HWAVEOUT out = nullptr;
  const WAVEFORMATEX format = pcm16(44100);
  ASSERT_EQ(waveOutOpen(&out, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  std::vector<char> buffer(4000);
  WAVEHDR header{};
  header.lpData = buffer.data();
  header.dwBufferLength = 4000;
  // Begin and end loop flags on one header with dwLoops all ones make the endless loop, the only
  // kind that plays (see the next test).
  header.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
  header.dwLoops = 0xFFFFFFFF;
  // Writing before waveOutPrepareHeader is refused with WAVERR_UNPREPARED.
  EXPECT_EQ(waveOutWrite(out, &header, sizeof header), WAVERR_UNPREPARED);
  ASSERT_EQ(waveOutPrepareHeader(out, &header, sizeof header), MMSYSERR_NOERROR);
  EXPECT_TRUE(header.dwFlags & WHDR_PREPARED);
  ASSERT_EQ(waveOutWrite(out, &header, sizeof header), MMSYSERR_NOERROR);
  EXPECT_TRUE(header.dwFlags & WHDR_INQUEUE);
  // The backend plays straight from the caller's buffer rather than from a copy.
  EXPECT_EQ(backend.ring(), reinterpret_cast<const std::uint8_t*>(buffer.data()));

  // 1000000 bytes over a 4-byte block are 250000 samples, and 250000 / 44100 s is 5668.9 ms, which
  // the conversion truncates to 5668.
  backend.setBytesPlayed(1000000);
  MMTIME time{};
  time.wType = TIME_BYTES;
  ASSERT_EQ(waveOutGetPosition(out, &time, sizeof time), MMSYSERR_NOERROR);
  EXPECT_EQ(time.u.cb, 1000000u);
  time.wType = TIME_SAMPLES;
  waveOutGetPosition(out, &time, sizeof time);
  EXPECT_EQ(time.u.sample, 250000u);
  time.wType = TIME_MS;
  waveOutGetPosition(out, &time, sizeof time);
  EXPECT_EQ(time.u.ms, 5668u);

  // While the header is queued, unprepare and close both return WAVERR_STILLPLAYING; waveOutReset
  // is what releases it, marking it done and out of the queue.
  EXPECT_EQ(waveOutUnprepareHeader(out, &header, sizeof header), WAVERR_STILLPLAYING);
  EXPECT_EQ(waveOutClose(out), WAVERR_STILLPLAYING);
  ASSERT_EQ(waveOutReset(out), MMSYSERR_NOERROR);
  EXPECT_TRUE(header.dwFlags & WHDR_DONE);
  EXPECT_FALSE(header.dwFlags & WHDR_INQUEUE);
  EXPECT_EQ(backend.ring(), nullptr); // the device no longer reads the buffer
  EXPECT_EQ(waveOutUnprepareHeader(out, &header, sizeof header), MMSYSERR_NOERROR);
  EXPECT_EQ(waveOutClose(out), MMSYSERR_NOERROR);
  // "play 4000" records the header's byte length; the refused unprepare and close add no backend
  // calls.
  EXPECT_EQ(backend.calls(), (std::vector<std::string>{"open", "play 4000", "stop", "close"}));
}

TEST(WaveOut, OnlyEndlessLoopsArePlayed) {
  FakeAudioBackend backend;
  HWAVEOUT out = nullptr;
  const WAVEFORMATEX format = pcm16(22050);
  ASSERT_EQ(waveOutOpen(&out, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NOERROR);
  std::vector<char> buffer(400);
  WAVEHDR header{};
  header.lpData = buffer.data();
  header.dwBufferLength = 400;
  waveOutPrepareHeader(out, &header, sizeof header);
  // A header without loop flags is prepared, but its write returns MMSYSERR_NOTSUPPORTED, so
  // nothing is queued and close then succeeds.
  EXPECT_EQ(waveOutWrite(out, &header, sizeof header), MMSYSERR_NOTSUPPORTED);
  EXPECT_EQ(waveOutClose(out), MMSYSERR_NOERROR);
  // A null handle gives MMSYSERR_INVALHANDLE.
  EXPECT_EQ(waveOutReset(nullptr), MMSYSERR_INVALHANDLE);
}

} // namespace
