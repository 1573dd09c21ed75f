// How the reader names what it shows. Every entry is served at a URL of the "tvx"
// scheme with eight placeholder folders, its name, and its number as the query:
//   tvx://output/_/_/_/_/_/_/_/_/NAME?N
// so that the references the build wrote resolve the way a browser resolves them:
// "?7" and "?7#part" replace the query and give entry 7; a relative path that the build
// left pointing outside ("SUB\page.htm", relative to the start page's folder, which is
// where the output lies) has no number and names a file in the output's folder or below
// it. A path that climbs ("..\x.htm", however it is spelled) loses placeholders and
// names nothing: an output never reaches above its own folder.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrin {

inline constexpr char kEntryScheme[] = "tvx";
inline constexpr char kEntryHost[] = "output";
inline constexpr int kUpwardLevels = 8;

// The URL of entry `entry`, named `name` (the directory's name; used for nothing but
// the look of the URL and the type of its content).
std::string EntryUrl(size_t entry, std::string_view name, std::string_view anchor = {});

// What a URL of the scheme names.
struct UrlTarget {
  enum class Kind { kInvalid, kEntry, kOutsideFile };
  Kind kind = Kind::kInvalid;
  size_t entry = 0;           // kEntry
  std::string relative_path;  // kOutsideFile: below the output's folder, '/'-separated,
                              // never empty, never holding "." or ".." or a NUL
};

// `path` and `query` as the URL carries them (percent-escapes still in place).
UrlTarget TargetOfUrl(std::string_view path, std::string_view query);

// The entry number of a "?N" query (also "?N=" and "?N=&more", as scripts rewrite it);
// 0 when the query names no entry.
size_t EntryOfQuery(std::string_view query);

}  // namespace tavrin
