// The entries of one build, numbered from 1 in the order the crawl meets their files:
// one struct per entry, with the file it packs and, once written, where its archive
// went. Names are looked up without regard to ASCII case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavrin {

struct BuildEntry {
  std::string name;      // the full path upper-cased (ASCII); empty for a placeholder
  std::string file;      // the path as it exists on disk; empty for a placeholder
  size_t referrer = 0;   // the page whose reference made the entry; 0 for those the crawl fixes itself
  int64_t offset = -1;   // where its archive starts in the output; -1 until written
  std::string checksum;  // the check value of its archive; empty until written
};

class EntryList {
 public:
  // The number of the first entry with this name (ASCII case ignored), if any.
  std::optional<size_t> Find(std::string_view name) const;
  // Appends an entry whose data is still to be written, made by a reference of page
  // `referrer` (0 for none); gives its number.
  size_t Add(std::string name, std::string file, size_t referrer = 0);

  // Entry number `number`. REQUIRES: 1 <= number <= size().
  BuildEntry& Numbered(size_t number) { return entries_[number - 1]; }
  const BuildEntry& Numbered(size_t number) const { return entries_[number - 1]; }
  size_t size() const { return entries_.size(); }

  // Gives the entries away, in number order, and leaves the list empty.
  std::vector<BuildEntry> Release();

 private:
  std::vector<BuildEntry> entries_;
  std::unordered_map<std::string, size_t> numbers_;
};

}  // namespace tavrin
