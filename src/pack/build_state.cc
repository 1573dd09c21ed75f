#include "pack/build_state.h"

#include <algorithm>
#include <thread>

#include "pack/build_driver.h"
#include "pack/reference_resolver.h"
#include "platform/text.h"

namespace tavrin {

std::optional<size_t> BuildState::FindEntry(std::string_view name) const {
  auto it = entry_numbers_.find(AsciiUpper(name));
  if (it == entry_numbers_.end()) return std::nullopt;
  return it->second;
}

size_t BuildState::AddEntry(std::string name, std::string file, size_t referrer) {
  size_t number = EntryNames.size() + 1;
  entry_numbers_.emplace(AsciiUpper(name), number);  // keeps the first entry of a name
  EntryNames.push_back(std::move(name));
  EntryFiles.push_back(std::move(file));
  EntryOffsets.push_back(-1);
  EntryReferrers.push_back(referrer);
  return number;
}

void BuildState::ReportOutside(size_t page, std::string_view reference, OutsideReason reason,
                               std::string_view extension, bool web_links_would_find) {
  if (!Outside) return;
  std::string_view page_file = page > 0 ? std::string_view(EntryFiles[page - 1]) : std::string_view();
  Outside->Add({page_file, reference, reason, extension, web_links_would_find});
}

void BuildState::ReportNotRegularEntry(size_t entry) {
  ReportOutside(EntryReferrers[entry - 1], RelativeToStartFolder(EntryFiles[entry - 1], StartFolder),
                OutsideReason::kNotRegularFile);
}

void BuildState::CancelAsAsked() { AbortBuild(*this); }

}  // namespace tavrin
