/*
 * Numbers entries by vector position plus one and maps each ASCII-upper-cased name to its first
 * number, so a duplicate name still gets its own entry but Find never returns it.
 */
#include "pack/entry_list.h"

#include <utility>

#include "platform/text.h"

namespace tavrin {

std::optional<size_t> EntryList::Find(std::string_view name) const {
  auto it = numbers_.find(AsciiUpper(name));
  if (it == numbers_.end()) return std::nullopt;
  return it->second;
}

size_t EntryList::Add(std::string name, std::string file, size_t referrer) {
  size_t number = entries_.size() + 1;
  numbers_.emplace(AsciiUpper(name), number);  // keeps the first entry of a name
  entries_.push_back({std::move(name), std::move(file), referrer});
  return number;
}

std::vector<BuildEntry> EntryList::Release() {
  numbers_.clear();
  return std::exchange(entries_, {});
}

}  // namespace tavrin
