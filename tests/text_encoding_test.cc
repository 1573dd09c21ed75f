/*
 * Tests the text helpers: PadLeft's padding, ScrambleText and UnscrambleText on fixed bytes, round
 * trips and error spread, and the checksum hex helpers against zlib's adler32 directly.
 */
#include "project/text_encoding.h"

#include <gtest/gtest.h>

#include <zlib.h>

namespace tavrin {
namespace {

TEST(PadLeftTest, PadsButNeverCuts) {
  EXPECT_EQ(PadLeft("", 10), std::string(10, ' '));
  EXPECT_EQ(PadLeft("7", 4), "   7");
  EXPECT_EQ(PadLeft("abcd", 4), "abcd");
  // A longer text comes back whole, not cut.
  EXPECT_EQ(PadLeft("abcdef", 4), "abcdef");
}

TEST(ScrambleTextTest, KnownBytesForTheFixedKey) {
  // First byte: 'A' (0x41) XOR high byte of 6394 (0x18) = 0x59; key becomes
  // ((6394 + 0x59) * 71674 + 68077) mod 65536 = 0x39FB, so 'B' (0x42) XOR 0x39 = 0x7B.
  EXPECT_EQ(ScrambleText("AB", kScrambleKey), std::string("\x59\x7B"));
  // Empty input gives empty output in both directions.
  EXPECT_EQ(ScrambleText("", kScrambleKey), "");
  EXPECT_EQ(UnscrambleText("", kScrambleKey), "");
}

TEST(ScrambleTextTest, RoundTripsEveryByteAndKey) {
  std::string all;
  // All 256 byte values, twice, so each value is met again under a different key state. Keys 0 and
  // 65535 cover the ends of the range.
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  all += all;
  for (uint16_t key : {uint16_t{0}, kScrambleKey, uint16_t{65535}}) {
    std::string scrambled = ScrambleText(all, key);
    EXPECT_EQ(scrambled.size(), all.size());
    EXPECT_EQ(UnscrambleText(scrambled, key), all);
    EXPECT_EQ(ScrambleText(UnscrambleText(all, key), key), all);
  }
}

// The key depends only on the scrambled bytes before the current one. A change at index 7
// therefore leaves bytes 0 to 6 and the key state at that point the same.
TEST(ScrambleTextTest, OneChangedByteChangesFromThereOn) {
  std::string a = ScrambleText("settings text", kScrambleKey);
  std::string b = ScrambleText("settingX text", kScrambleKey);
  EXPECT_EQ(a.substr(0, 7), b.substr(0, 7));
  EXPECT_NE(a[7], b[7]);
  EXPECT_EQ(AdvanceScrambleKey(a.substr(0, 7), kScrambleKey), AdvanceScrambleKey(b.substr(0, 7), kScrambleKey));
}

TEST(ChecksumHexTest, IsAdler32InUpperCaseHex) {
  // Adler-32 of empty input is its initial value 1.
  EXPECT_EQ(ChecksumHex(""), "00000001");
  EXPECT_EQ(ChecksumHex("Wikipedia"), "11E60398");
  // Long inputs of varied bytes are compared with zlib's own adler32, and the buffer form with the
  // string form.
  for (size_t size : {65000u, 65001u, 130002u, 200000u}) {
    std::string text(size, '\0');
    for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>((i * 7919) % 251);
    uint32_t expected =
        static_cast<uint32_t>(adler32(1, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
    EXPECT_EQ(ChecksumHex(text), HexOfChecksum(expected));
    EXPECT_EQ(BufferChecksumHex(text.data(), text.size()), ChecksumHex(text));
  }
}

}  // namespace
}  // namespace tavrin
