// The small text operations that the project file and the output file share:
// left padding of fixed-width fields, the reversible scrambling that hides settings
// from casual reading, and the Adler-32 check value as 8 upper-case hex digits.
// All texts are byte strings that may hold any byte, 0 included.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrin {

// The key every stored format of this program scrambles with.
constexpr uint16_t kScrambleKey = 6394;

// The text with spaces in front up to `width` characters; a longer text is not cut.
std::string PadLeft(std::string_view text, size_t width);

// Scrambles byte by byte under a 16-bit running key that is fed with each scrambled
// byte. UnscrambleText reverses it for every text and key.
std::string ScrambleText(std::string_view text, uint16_t key);
std::string UnscrambleText(std::string_view text, uint16_t key);

// The running key after scrambling or unscrambling `scrambled` from `key`; lets a
// long text be processed in pieces.
uint16_t AdvanceScrambleKey(std::string_view scrambled, uint16_t key);

// Adler-32 of the bytes, as 8 upper-case hexadecimal digits ("00000001" when empty).
std::string ChecksumHex(std::string_view text);
std::string BufferChecksumHex(const void* start, size_t length);

// The same value as a number, and its text form; for callers that sum in pieces.
uint32_t Adler32(const void* start, size_t length, uint32_t running = 1);
std::string HexOfChecksum(uint32_t value);

}  // namespace tavrin
