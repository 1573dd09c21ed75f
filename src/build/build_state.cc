/*
 * Keeps the entry table. Entry numbers start at 1 and index EntryNames, EntryFiles and
 * EntryOffsets. Name lookup ignores ASCII case.
 */
#include "build/build_state.h"

#include <algorithm>
#include <thread>

#include "platform/text.h"

namespace tavrin {

unsigned DefaultThreads() {
  unsigned cores = std::thread::hardware_concurrency();
  // An unknown core count (0) gives one thread; at most four are used.
  return cores == 0 ? 1 : std::min(cores, 4u);
}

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
  // An offset of -1 marks one not yet written.
  EntryOffsets.push_back(-1);
  return number;
}

}  // namespace tavrin
