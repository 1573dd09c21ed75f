#include "project/text_encoding.h"

#include <zlib.h>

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
    auto c = static_cast<unsigned char>(static_cast<unsigned char>(text[i]) ^ (key >> 8));
    result[i] = static_cast<char>(c);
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
  for (char c : scrambled) key = NextKey(key, static_cast<unsigned char>(c));
  return key;
}

uint32_t Adler32(const void* start, size_t length, uint32_t running) {
  auto bytes = static_cast<const Bytef*>(start);
  // zlib takes lengths as uInt; feed very large blocks in slices.
  constexpr size_t kSlice = 1u << 30;
  while (length > 0) {
    size_t n = std::min(length, kSlice);
    running = static_cast<uint32_t>(adler32(running, bytes, static_cast<uInt>(n)));
    bytes += n;
    length -= n;
  }
  return running;
}

std::string HexOfChecksum(uint32_t value) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string result(8, '0');
  for (int i = 7; i >= 0; --i) {
    result[static_cast<size_t>(i)] = kDigits[value & 0xF];
    value >>= 4;
  }
  return result;
}

std::string ChecksumHex(std::string_view text) { return BufferChecksumHex(text.data(), text.size()); }

std::string BufferChecksumHex(const void* start, size_t length) { return HexOfChecksum(Adler32(start, length)); }

}  // namespace tavrin
