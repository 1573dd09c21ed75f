// Turns the text of a reference, as written in a page or stylesheet, into the path
// text it names: percent escapes, character references and "file:" prefixes.
#pragma once

#include <string>
#include <string_view>

namespace tavrin {

// DecodePercent, DecodeEntities, then for texts holding "/": ASCII lower-casing, the
// first "file://" removed (so "file:///home/a.gif" keeps its root), "|" turned into
// ":". A text without "/" keeps its letter case.
std::string DecodeLink(std::string_view text);

}  // namespace tavrin
