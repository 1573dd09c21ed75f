/*
 * Implements padding, the scrambling pair and the Adler-32 helpers. The scramble key advances
 * through NextKey, wrapping at 16 bits and fed with the scrambled byte in both directions, so
 * scrambling and unscrambling see the same key sequence.
 */
#include "project/text_encoding.h"

#include <libdeflate.h>

#include <algorithm>

namespace tavrin {

namespace {

inline uint16_t NextKey(uint16_t key, unsigned char scrambled) {
  return static_cast<uint16_t>((key + scrambled) * 71674u + 68077u);
}

}  // namespace

std::string PadLeft(std::string_view text, size_t width) {
  std::string result;
  if (text.size() < width) result.assign(width - text.size(), ' ');
  result.append(text);
  return result;
}

std::string ScrambleText(std::string_view text, uint16_t key) {
  std::string result(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    // Only the key's high byte masks the text.
    auto c = static_cast<unsigned char>(static_cast<unsigned char>(text[i]) ^ (key >> 8));
    result[i] = static_cast<char>(c);
    // The key takes the output byte here but the input byte in UnscrambleText; in both cases that
    // is the scrambled byte.
    key = NextKey(key, c);
  }
  return result;
}

std::string UnscrambleText(std::string_view text, uint16_t key) {
  std::string result(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    result[i] = static_cast<char>(c ^ (key >> 8));
    key = NextKey(key, c);
  }
  return result;
}

uint16_t AdvanceScrambleKey(std::string_view scrambled, uint16_t key) {
  // Feeding each scrambled byte, as the two loops do, lets the next piece start with the returned
  // key.
  for (char c : scrambled) key = NextKey(key, static_cast<unsigned char>(c));
  return key;
}

uint32_t Adler32(const void* start, size_t length, uint32_t running) {
  // libdeflate starts afresh when given no buffer; nothing to add keeps the sum.
  if (length == 0) return running;
  return libdeflate_adler32(running, start, length);
}

std::string HexOfChecksum(uint32_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string result(8, '0');
  // Fills from the last digit backwards, one nibble each, so 1 gives "00000001".
  for (int i = 7; i >= 0; --i) {
    result[static_cast<size_t>(i)] = kDigits[value & 0xF];
    value >>= 4;
  }
  return result;
}

std::string ChecksumHex(std::string_view text) { return BufferChecksumHex(text.data(), text.size()); }

std::string BufferChecksumHex(const void* start, size_t length) { return HexOfChecksum(Adler32(start, length)); }

}  // namespace tavrin
