/*
 * Decides from a name's extension alone whether the name is a page or a picture.
 */
#include "project/file_kinds.h"

#include <algorithm>
#include <array>
#include <string>

#include "platform/paths.h"
#include "platform/text.h"

namespace tavrin {

namespace {

// A linear search of a small fixed table.
template <size_t N>
bool ExtensionIn(std::string_view name, const std::array<std::string_view, N>& table) {
  // Trimmed and lower-cased, dot included, before the lookup: "INDEX.HTM" gives ".htm", which
  // kHtml holds.
  std::string extension = AsciiLower(Trim(ExtensionOf(name)));
  return std::find(table.begin(), table.end(), extension) != table.end();
}

}  // namespace

bool IsHtmlFile(std::string_view name) {
  static constexpr std::array<std::string_view, 12> kHtml = {".html",  ".htm",  ".php", ".php3", ".php4",  ".php5",
                                                             ".phtml", ".phtm", ".asp", ".jsp",  ".shtml", ".shtm"};
  return ExtensionIn(name, kHtml);
}

bool IsImageFile(std::string_view name) {
  static constexpr std::array<std::string_view, 6> kImages = {".gif", ".jpeg", ".jpg", ".jpe", ".bmp", ".png"};
  return ExtensionIn(name, kImages);
}

}  // namespace tavrin
