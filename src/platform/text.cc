/*
 * Text helpers that work byte by byte without decoding anything: trimming, ASCII case mapping, a
 * digit test and an escaping of control bytes.
 */
#include "platform/text.h"

#include <algorithm>

namespace tavrin {

std::string Trim(std::string_view text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsTrimmable(text[begin])) ++begin;
  while (end > begin && IsTrimmable(text[end - 1])) --end;
  // On text made only of trimmable bytes, begin and end meet and the result is empty; " a\n" gives
  // begin 1 and end 2, so the result is "a".
  return std::string(text.substr(begin, end - begin));
}

std::string AsciiUpper(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = AsciiUpper(c);
  return result;
}

std::string AsciiLower(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = AsciiLower(c);
  return result;
}

bool IsDecimalDigits(std::string_view text) {
  // Empty text is rejected, so "" is not a number.
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string PrintableBytes(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string result;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    // A backslash is escaped too, so every backslash in the result starts an escape: 0x1B gives
    // "\x1B" and "\" gives "\x5C".
    if (byte < 0x20 || byte == 0x7F || c == '\\') {
      result += "\\x";
      // High nibble first, then low.
      result += kHex[byte >> 4];
      result += kHex[byte & 0xF];
    } else {
      result += c;
    }
  }
  return result;
}

}  // namespace tavrin
