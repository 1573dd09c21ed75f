// Decoding of the texts pages are written in: percent escapes, character references,
// and Latin-1 bytes turned into UTF-8. Shared by the build, which reads references, and
// the reader, which reads pages for its search.
#pragma once

#include <string>
#include <string_view>

namespace tavrin {

// Replaces %XX escapes, always at the first "%" of the text: decoding stops at a "%"
// in the first position, at one with fewer than two characters after it, or at one
// not followed by two hex digits; the rest then stays as written. A "%" produced by
// %25 is decoded again together with the two characters after it.
std::string DecodePercent(std::string_view text);

// Replaces &#N; (N of at most 7 digits, value 9, 10 or 32..255) and the 96 Latin-1
// entity names (case-sensitive, "&nbsp;" to "&yuml;") by the byte of that code. Other
// references stay as written; an inserted character is not examined again.
std::string DecodeEntities(std::string_view text);

// Bytes taken as Latin-1, converted to UTF-8.
std::string Latin1ToUtf8(std::string_view text);
bool IsValidUtf8(std::string_view text);

}  // namespace tavrin
