// The packer on whole executables: what the stub's unpacking (run natively) makes is the
// original image byte for byte, a damaged payload is caught by the checksum, and a cut
// file is refused by the packer's own reader. Synthetic images cover the edge cases; the
// Windows build's executables (when built beside this one, as ./test.sh does) the real ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include "tools/exepack/packexe.h"

namespace {

using exepack::Bytes;

// Image base written into the optional header; the round trip checks that the packed image keeps
// it.
constexpr std::uint64_t TestImageBase = 0x140000000;
// The first value is passed as the characteristics of code sections, the second as those of data
// sections.
constexpr std::uint32_t CodeSection = 0x60000020, DataSection = 0xC0000040;

// One section for testExecutable: raw is its file contents, and a virtualSize of 0 means the raw
// size.
struct TestSection {
  const char* name;
  std::uint32_t characteristics;
  Bytes raw;
  std::uint32_t virtualSize; // 0: the raw size
};

// Writes the low `bytes` bytes of value little-endian from offset at. The buffer does not grow, so
// b must already reach at + bytes.
void put(Bytes& b, std::size_t at, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) b[at + i] = static_cast<unsigned char>(value >> (8 * i));
}

// A PE32+ executable with the sections one page apart from RVA 0x1000, the entry at the
// first one, no imports.
Bytes testExecutable(const std::vector<TestSection>& sections) {
  // The PE signature sits at 0x80, the file header after its 4 bytes, the 240-byte optional header
  // 24 bytes past 0x80, and the section table at 0x188. With 40 bytes a section and headers padded
  // to 0x400, (0x400 - 0x188) / 40 = 15 sections fit.
  constexpr std::size_t PeAt = 0x80, OptionalAt = PeAt + 24, SectionsAt = OptionalAt + 240, HeaderBytes = 0x400;
  Bytes file(HeaderBytes, 0);
  file[0] = 'M';
  file[1] = 'Z';
  // The offset at 0x3C is where a reader finds the PE signature.
  put(file, 0x3C, PeAt, 4);
  std::memcpy(&file[PeAt], "PE\0\0", 4);
  put(file, PeAt + 4, exepack::MachineAmd64, 2);
  put(file, PeAt + 6, sections.size(), 2);
  // The optional header's size, matching the 240 bytes laid out here.
  put(file, PeAt + 20, 240, 2);
  put(file, PeAt + 22, 0x22, 2);
  put(file, OptionalAt, exepack::OptionalMagic64, 2);
  // The entry point is 0x1000, the RVA given to the first section below.
  put(file, OptionalAt + 16, 0x1000, 4);
  put(file, OptionalAt + 24, TestImageBase, 8);
  // Section alignment 0x1000 and file alignment 0x200; the loop rounds to these same two values.
  put(file, OptionalAt + 32, 0x1000, 4);
  put(file, OptionalAt + 36, 0x200, 4);
  put(file, OptionalAt + 60, HeaderBytes, 4);
  put(file, OptionalAt + 68, 2, 2);
  // All 16 data directories are left zero, which is why the image has no imports.
  put(file, OptionalAt + 108, 16, 4);
  std::uint32_t rva = 0x1000;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const TestSection& s = sections[i];
    const std::size_t h = SectionsAt + 40 * i;
    std::memcpy(&file[h], s.name, std::strlen(s.name));
    // A zero virtualSize falls back to the raw size.
    const std::uint32_t virtualSize = s.virtualSize ? s.virtualSize : static_cast<std::uint32_t>(s.raw.size());
    // Rounds the raw size up to 0x200: 100 becomes 0x200, 3000 becomes 0xC00, and 0 stays 0.
    const std::uint32_t rawBytes = (static_cast<std::uint32_t>(s.raw.size()) + 0x1FF) & ~0x1FFu;
    put(file, h + 8, virtualSize, 4);
    put(file, h + 12, rva, 4);
    put(file, h + 16, rawBytes, 4);
    // Raw data is appended in section order, so the current end of the file is this section's file
    // offset. A section with no raw bytes gets offset 0.
    put(file, h + 20, rawBytes ? file.size() : 0, 4);
    put(file, h + 36, s.characteristics, 4);
    file.insert(file.end(), s.raw.begin(), s.raw.end());
    // Pads the section with zeros up to its rounded raw size.
    file.resize(file.size() + (rawBytes - s.raw.size()));
    // Advances by the virtual size rounded to a page: 100 takes 0x1000 and 0x5000 stays 0x5000. A
    // section of size 0 takes no room, so the next one starts at the same RVA.
    rva += (virtualSize + 0xFFF) & ~0xFFFu;
  }
  // The image size is the RVA just past the last section.
  put(file, OptionalAt + 56, rva, 4);
  return file;
}

// The same seeded generator as the coder's tests, so the inputs are reproducible.
Bytes randomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  Bytes bytes(size);
  for (auto& b : bytes) b = static_cast<unsigned char>(random());
  return bytes;
}

// What the packer needs of a stub: room for the parameters, and an entry after them.
Bytes testStub() { return Bytes(sizeof(exepack::StubParameters) + 64, 0xCC); }

// Reads the image and packs it with testStub. On a failure it records that failure and returns no
// bytes, so later reads of the result fail too.
Bytes packed(const Bytes& executable) {
  std::string why;
  const auto image = exepack::readPe(executable, why);
  EXPECT_TRUE(image) << why;
  if (!image) return {};
  const auto out = exepack::packExe(*image, testStub(), "test.exe is damaged", why);
  EXPECT_TRUE(out) << why;
  return out ? out->file : Bytes{};
}

// Packs, reads the packed file back, unpacks natively, compares with the original image.
void expectUnpacksToOriginal(const Bytes& executable, const std::string& what) {
  // The executable is read here for the expected image, and again inside packed.
  std::string why;
  const auto image = exepack::readPe(executable, why);
  ASSERT_TRUE(image) << what << ": " << why;
  const Bytes file = packed(executable);
  const auto contents = exepack::readPackedExe(file, why);
  ASSERT_TRUE(contents) << what << ": " << why;
  // A result of none here means the checksum did not match.
  const auto unpacked = exepack::unpackNatively(*contents);
  ASSERT_TRUE(unpacked) << what << ": checksum";
  const Bytes expected = exepack::loadedImage(*image);
  // The unpacked buffer may be longer than the loaded image; only the image's length is compared.
  ASSERT_GE(unpacked->size(), expected.size()) << what;
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), unpacked->begin())) << what;
  // The packed exe loads where the original was linked and cannot move.
  EXPECT_EQ(contents->image.imageBase, image->imageBase) << what;
  // Flag 0x40 of the DLL characteristics must be clear, as the message says.
  EXPECT_EQ(contents->image.dllCharacteristics & 0x40, 0) << what << ": no dynamic base";
  // The entry lies sizeof(StubParameters) past its section's start, after the parameter room that
  // testStub leaves.
  EXPECT_EQ(contents->image.entryRva - contents->image.sectionAt(contents->image.entryRva)->rva,
            sizeof(exepack::StubParameters)) << what;
}

// Random bytes with 0xE8 placed every 37 bytes, so many call operands hold arbitrary targets.
Bytes codeWithBranchesAtTheEnd() {
  Bytes code = randomBytes(3000, 5);
  for (std::size_t i = 0; i < code.size(); i += 37) code[i] = 0xE8; // calls, their targets random
  // 0xE9 is followed by only three bytes, so its four-byte operand runs past the section's end.
  code.insert(code.end(), {0x90, 0x90, 0xE9, 0x10, 0x00, 0x00}); // a jump whose operand is cut by the end
  return code;
}

// Five 0xE8 calls, 25 bytes in all, whose 32-bit relative operands point far before or after a
// small image.
Bytes callsOutsideTheImage() {
  Bytes code;
  // Each operand is written little-endian after its opcode.
  for (std::int32_t target : {0x7FFF0000, -0x1000, 0x00FFFFF0, -0x00FFFFF0, 0x12345678}) {
    const auto t = static_cast<std::uint32_t>(target);
    code.insert(code.end(), {0xE8, static_cast<unsigned char>(t), static_cast<unsigned char>(t >> 8),
                             static_cast<unsigned char>(t >> 16), static_cast<unsigned char>(t >> 24)});
  }
  return code;
}

TEST(ExepackImage, RoundTripsEdgeImages) {
  expectUnpacksToOriginal(testExecutable({{".text", CodeSection, Bytes(100, 0xC3), 0}}), "one small code section");
  // .bss has no raw bytes and a virtual size of 0x5000. .data has neither, so it takes no RVA
  // room.
  expectUnpacksToOriginal(testExecutable({{".text", CodeSection, Bytes(16, 0xC3), 0}, {".bss", DataSection, {}, 0x5000},
                                          {".data", DataSection, {}, 0}}),
                          "an empty section and a zero-filled one");
  expectUnpacksToOriginal(testExecutable({{".text", CodeSection, Bytes(8192, 0), 0}, {".data", DataSection, Bytes(4096, 0), 0}}),
                          "all zeros");
  expectUnpacksToOriginal(testExecutable({{".text", CodeSection, randomBytes(20000, 1), 0},
                                          {".rdata", DataSection, randomBytes(5000, 2), 0}}),
                          "random bytes");
  expectUnpacksToOriginal(testExecutable({{".text", CodeSection, codeWithBranchesAtTheEnd(), 0},
                                          {".text2", CodeSection, {0xC3, 0xE8, 0x01, 0x00}, 0}}),
                          "calls and a jump cut by a section's end");
  expectUnpacksToOriginal(testExecutable({{".text", CodeSection, callsOutsideTheImage(), 0}}), "targets outside the image");
  // 3000 raw bytes but a virtual size of 1000, so the file holds more than the section's size.
  expectUnpacksToOriginal(testExecutable({{".text", CodeSection, randomBytes(3000, 9), 1000}}),
                          "a section whose file bytes run past its size");
}

TEST(ExepackImage, StoresWhatLooksPackedAndModelsTheRest) {
  Bytes text;
  // 3000 bytes repeating a 15-byte phrase.
  for (int i = 0; text.size() < 3000; ++i) text.push_back(static_cast<unsigned char>("table of words "[i % 15]));
  Bytes data = text;
  const Bytes random = randomBytes(8000, 12);
  // data is text, then 8000 random bytes, then text again: 14000 bytes.
  data.insert(data.end(), random.begin(), random.end());
  data.insert(data.end(), text.begin(), text.end());
  std::string why;
  // The 64-byte .text section takes one page from 0x1000, so .rdata starts at 0x2000. The random
  // run then spans 0x2000 + 3000 to 0x2000 + 11000.
  const auto image = exepack::readPe(testExecutable({{".text", CodeSection, Bytes(64, 0xC3), 0}, {".rdata", DataSection, data, 0}}), why);
  ASSERT_TRUE(image) << why;
  const exepack::PayloadPlan plan = exepack::planPayload(*image);
  std::uint32_t stored = 0;
  for (const exepack::PlannedSection& s : plan.sections) {
    if (s.kind != exepack::StreamStored) continue;
    stored += s.bytes;
    // Every stored piece must lie within the random run.
    EXPECT_GE(s.rva, 0x2000u + text.size()) << "no text stored";
    EXPECT_LE(s.rva + s.bytes, 0x2000u + text.size() + random.size()) << "no text stored";
  }
  // At least 8000 - 1024 = 6976 of the random bytes must be stored.
  EXPECT_GE(stored, random.size() - 1024) << "all but the random run's partial blocks stored";
  expectUnpacksToOriginal(testExecutable({{".text", CodeSection, Bytes(64, 0xC3), 0}, {".rdata", DataSection, data, 0}}),
                          "a stored run");
}

TEST(ExepackImage, AFlippedPayloadBitIsCaughtByTheChecksum) {
  const Bytes file = packed(testExecutable({{".text", CodeSection, codeWithBranchesAtTheEnd(), 0},
                                            {".data", DataSection, randomBytes(1000, 3), 0}}));
  std::string why;
  const auto contents = exepack::readPackedExe(file, why);
  ASSERT_TRUE(contents) << why;
  ASSERT_TRUE(exepack::unpackNatively(*contents));
  // The step is a thirteenth of the payload's bits plus one, so about 13 bits spread over the
  // payload are tried. For a 1000-byte payload the step is 616, giving bits 0, 616, 1232 and so
  // on.
  for (std::size_t bit = 0; bit < contents->payload.size() * 8; bit += contents->payload.size() * 8 / 13 + 1) {
    // Each try damages a fresh copy, so only one bit is ever wrong at a time.
    auto damaged = *contents;
    damaged.payload[bit / 8] ^= static_cast<unsigned char>(1u << (bit % 8));
    EXPECT_FALSE(exepack::unpackNatively(damaged)) << "payload bit " << bit;
  }
}

TEST(ExepackImage, TheReaderRefusesACutFile) {
  const Bytes file = packed(testExecutable({{".text", CodeSection, randomBytes(3000, 4), 0}}));
  std::string why;
  ASSERT_TRUE(exepack::readPackedExe(file, why)) << why;
  // Cuts range from an empty file through a few header sizes to half the file and the file less
  // 600 bytes.
  for (std::size_t size : {std::size_t(0), std::size_t(2), std::size_t(0x40), std::size_t(0x100), std::size_t(0x1FF),
                           file.size() / 2, file.size() - 600})
    EXPECT_FALSE(exepack::readPackedExe(Bytes(file.begin(), file.begin() + size), why)) << size << " bytes";
  // An executable that was never packed must also be refused.
  EXPECT_FALSE(exepack::readPackedExe(testExecutable({{".text", CodeSection, Bytes(100, 0xC3), 0}}), why))
      << "an executable that is not packed";
}

// The Windows build's executables, when it was built beside this build (./test.sh does;
// NYRA_EXEPACK_REQUIRE_WINDOWS=1 makes their absence a failure).
std::filesystem::path windowsExecutable(const char* name) {
  // NYRA_BINARY_DIR comes from the build.
  const std::filesystem::path path = std::filesystem::path(NYRA_BINARY_DIR) / "windows" / "bin" / name;
  return path;
}

Bytes readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // A missing or unreadable file gives an empty buffer.
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(ExepackWindowsBuild, RoundTripsTheShowAndTheTools) {
  const char* names[] = {"nyra-unpacked.exe", "xm2wav.exe", "xminfo.exe"};
  // Only the first executable's presence decides between skipping and running; the other two are
  // then read without a check.
  if (!std::filesystem::exists(windowsExecutable(names[0]))) {
    if (std::getenv("NYRA_EXEPACK_REQUIRE_WINDOWS")) FAIL() << windowsExecutable(names[0]) << " is missing";
    GTEST_SKIP() << "no Windows build beside this one";
  }
  for (const char* name : names) expectUnpacksToOriginal(readFile(windowsExecutable(name)), name);
}

TEST(ExepackWindowsBuild, TheTransformMakesTheShowsCodeSmaller) {
  if (!std::filesystem::exists(windowsExecutable("nyra-unpacked.exe"))) {
    if (std::getenv("NYRA_EXEPACK_REQUIRE_WINDOWS")) FAIL() << "the Windows build is missing";
    GTEST_SKIP() << "no Windows build beside this one";
  }
  std::string why;
  const auto image = exepack::readPe(readFile(windowsExecutable("nyra-unpacked.exe")), why);
  ASSERT_TRUE(image) << why;
  const exepack::PayloadPlan plan = exepack::planPayload(*image);
  // The payload coded with the flag set must be smaller than the one coded without it; by the
  // test's name, the flag turns on the x86 transform.
  EXPECT_LT(exepack::codePayload(plan, true).size(), exepack::codePayload(plan, false).size());
}

} // namespace
