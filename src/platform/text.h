// Byte-string helpers shared by every layer: trimming and ASCII case folding.
// Bytes of 0x80 and above are never touched, so UTF-8 text survives all of them.
#pragma once

#include <string>
#include <string_view>

namespace tavrin {

// True for the characters that trimming removes: codes 0 to 32.
inline bool IsTrimmable(char c) { return static_cast<unsigned char>(c) <= 32; }

// The text without characters of code 0 to 32 at either end.
std::string Trim(std::string_view text);

// ASCII upper and lower casing.
inline char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
inline char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
std::string AsciiUpper(std::string_view text);
std::string AsciiLower(std::string_view text);

// Compares two texts without regard to ASCII letter case.
inline bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiUpper(a[i]) != AsciiUpper(b[i])) return false;
  }
  return true;
}

// True when the text holds only the digits 0 to 9 and at least one of them.
bool IsDecimalDigits(std::string_view text);

// The text fit for a terminal or a message: control bytes (codes 0 to 31 and 127) and
// backslashes become \xNN, so that the shown text says unambiguously which bytes it
// holds; everything else, UTF-8 included, is kept.
std::string PrintableBytes(std::string_view text);

}  // namespace tavrin
