#include "build/build_state.h"

#include "platform/text.h"

namespace tavrin {

std::optional<size_t> BuildState::FindEntry(std::string_view name) const {
  auto it = entry_numbers_.find(AsciiUpper(name));
  if (it == entry_numbers_.end()) return std::nullopt;
  return it->second;
}

size_t BuildState::AddEntry(std::string name, std::string file) {
  size_t number = EntryNames.size() + 1;
  entry_numbers_.emplace(AsciiUpper(name), number);  // keeps the first entry of a name
  EntryNames.push_back(std::move(name));
  EntryFiles.push_back(std::move(file));
  EntryOffsets.push_back(-1);
  return number;
}

}  // namespace tavrin
