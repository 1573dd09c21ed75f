// The byte layout of an output file, written down once for its one writer
// (OutputWriter) and its one reader (OutputReader); no other code knows an offset.
//
// An output is an optional copy of the viewer program, then the settings block, then
// one ZIP archive per entry (EntryArchive), back to back, then the directory up to
// the end of the file.
//
// The settings block, kSettingsBlockSize bytes:
//   at 0    the marker "*M2E*7A"
//   at 7    D, the directory's offset from the start of the file, ten decimal digits
//   at 17   T, the file's size, ten decimal digits
//   at 27   the settings text after D and T, scrambled under kOutputScrambleKey
//   at 396  the check value of the scrambled text
// D and T are written as ten spaces first and patched once the directory is written.
//
// The directory: for every entry in number order the row "offset|name|check|" (the
// archive's offset, the entry's bare file name, empty for a placeholder, and the
// check value of the archive's bytes), then the closing row "D|STOP|00000000|"; all of
// it scrambled under kOutputScrambleKey, followed by the check value of the scrambled
// text. Every offset is the decimal text of a signed 32-bit value, so no output may be
// larger than kMaxOutputSize.
//
// A check value is the Adler-32 of the bytes as 8 upper-case hex digits (ChecksumHex).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "project/text_encoding.h"

namespace tavrin {

// The settings block.
inline constexpr std::string_view kSettingsMarker = "*M2E*7A";
inline constexpr size_t kNumberFieldWidth = 10;                                // D and T
inline constexpr size_t kDirectoryFieldAt = kSettingsMarker.size();            // D
inline constexpr size_t kSizeFieldAt = kDirectoryFieldAt + kNumberFieldWidth;  // T
inline constexpr size_t kScrambledAt = kSizeFieldAt + kNumberFieldWidth;       // the settings text
inline constexpr size_t kScrambledSize = 369;
inline constexpr size_t kBlockCheckAt = kScrambledAt + kScrambledSize;
inline constexpr size_t kCheckSize = 8;  // every check value, here and in the directory
inline constexpr size_t kSettingsBlockSize = kBlockCheckAt + kCheckSize;
// The settings text stores D and T first; they stay plain, outside the scrambled part.
inline constexpr size_t kPlainSettingsPrefix = kScrambledAt - kDirectoryFieldAt;
static_assert(kSettingsBlockSize == 404);

// The settings text and the directory are scrambled under the key project files use.
inline constexpr uint16_t kOutputScrambleKey = kScrambleKey;

// The directory.
inline constexpr char kDirectorySeparator = '|';  // ends each of a row's three fields
inline constexpr std::string_view kClosingName = "STOP";
inline constexpr std::string_view kClosingCheck = "00000000";

// Offsets are signed 32-bit decimal texts.
inline constexpr int64_t kMaxOutputSize = 2147483647;

// The one member of every entry archive.
inline constexpr char kEntryMemberName[] = "...hs4tda.";

}  // namespace tavrin
