/*
 * Builds the address under which the reader serves an entry and maps an address back. EntryUrl
 * writes the scheme and host, kUpwardLevels "_" segments, the percent-escaped name, then "?" and
 * the entry number. TargetOfUrl takes the entry number from the query first. Otherwise it turns
 * the path after exactly that many placeholders into a relative file path, unescaping each segment
 * and refusing any that could climb out or carry separators.
 */
#include "reader/entry_urls.h"

#include <vector>

#include "platform/text.h"

namespace tavrin {

namespace {

// Empty segments are skipped, so "/a//b/" gives "a" and "b"; `start <= size` lets the last segment
// after the final slash be taken.
std::vector<std::string_view> Segments(std::string_view path) {
  std::vector<std::string_view> segments;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    if (end > start) segments.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return segments;
}

// Percent-escapes decoded everywhere (a URL's escapes, not a reference's rules).
std::string Unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    auto hex = [](char c) {
      return c >= '0' && c <= '9'   ? c - '0'
             : c >= 'a' && c <= 'f' ? c - 'a' + 10
             : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                    : -1;
    };
    // A '%' without two hex digits after it is kept as it is; "%41" becomes 'A'.
    if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
      out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace

std::string EntryUrl(size_t entry, std::string_view name, std::string_view anchor) {
  std::string url = std::string(kEntryScheme) + "://" + kEntryHost + "/";
  for (int i = 0; i < kUpwardLevels; ++i) url += "_/";
  for (char c : name) {
    auto byte = static_cast<unsigned char>(c);
    bool plain =
        (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
    // Every other byte becomes %XX, so a space gives "%20".
    if (plain) {
      url += c;
    } else {
      static const char kHex[] = "0123456789ABCDEF";
      url += '%';
      url += kHex[byte >> 4];
      url += kHex[byte & 15];
    }
  }
  // An empty name still gets a last segment.
  if (name.empty()) url += "entry";
  url += "?" + std::to_string(entry);
  url.append(anchor);
  return url;
}

size_t EntryOfQuery(std::string_view query) {
  // Scripts that rewrite the address through URLSearchParams turn "?3" into "?3=" and
  // may add parameters of their own: the entry is the first parameter's name.
  std::string_view first = query.substr(0, query.find('&'));
  if (!first.empty() && first.back() == '=') first.remove_suffix(1);
  // 0 stands for no entry, and nine digits at most keep stoul within range; "3=&x=1" gives 3.
  if (!IsDecimalDigits(first) || first.size() > 9) return 0;
  return static_cast<size_t>(std::stoul(std::string(first)));
}

UrlTarget TargetOfUrl(std::string_view path, std::string_view query) {
  UrlTarget target;
  if (size_t entry = EntryOfQuery(query)) {
    target.kind = UrlTarget::Kind::kEntry;
    target.entry = entry;
    return target;
  }
  std::vector<std::string_view> segments = Segments(path);
  int placeholders = 0;
  while (placeholders < static_cast<int>(segments.size()) && segments[placeholders] == "_") ++placeholders;
  // Fewer placeholders than the entries' own URLs carry means the path climbed above
  // the output's folder; more cannot come from a reference the build wrote.
  if (placeholders != kUpwardLevels) return target;
  for (size_t i = static_cast<size_t>(placeholders); i < segments.size(); ++i) {
    std::string segment = Unescape(segments[i]);
    // Checked after unescaping, so "%2F" or "%2E%2E" are caught too.
    if (segment.empty() || segment == "." || segment == ".." || segment.find('/') != std::string::npos ||
        segment.find('\\') != std::string::npos || segment.find('\0') != std::string::npos) {
      return UrlTarget{};
    }
    if (!target.relative_path.empty()) target.relative_path += '/';
    target.relative_path += segment;
  }
  // Segments "pics" and "a%20b.gif" after the placeholders give "pics/a b.gif".
  target.kind = target.relative_path.empty() ? UrlTarget::Kind::kInvalid : UrlTarget::Kind::kOutsideFile;
  return target;
}

}  // namespace tavrin
