/*
 * Carries out BuildState's reporting of references that stay outside the output. Each one is
 * counted in the state's own tallies and, when a LinkReport was set in Outside, also handed to it.
 * It is named by its referring page's file and, for entries, by the path relative to the start
 * folder.
 */
#include "pack/build_state.h"

#include "pack/build_driver.h"
#include "pack/output_container.h"
#include "pack/reference_resolver.h"

namespace tavrin {

BuildState::BuildState(ProjectSettings& project, BuildHost& build_host) : settings(project), host(build_host) {}

BuildState::~BuildState() = default;

void BuildState::ReportOutside(size_t page, std::string_view reference, OutsideReason reason,
                               std::string_view extension, bool web_links_would_find) {
  // Page 0 means no referring page and gives an empty page file.
  std::string_view page_file = page > 0 ? std::string_view(Entries.Numbered(page).file) : std::string_view();
  OutsideReference outside{page_file, reference, reason, extension, web_links_would_find};
  outside_counts_.Add(outside);
  if (Outside) Outside->Add(outside);
}

void BuildState::ReportNotRegularEntry(size_t entry) {
  const BuildEntry& found = Entries.Numbered(entry);
  ReportOutside(found.referrer, RelativeToStartFolder(found.file, StartFolder), OutsideReason::kNotRegularFile);
}

void BuildState::ReportWhenFromOutside(size_t entry) {
  const BuildEntry& found = Entries.Numbered(entry);
  // Nothing is reported when the site has no start folder or the file lies inside it.
  if (Site.start_folder.empty() || LiesIn(found.file, Site.start_folder)) return;
  ReportOutside(found.referrer, RelativeToStartFolder(found.file, StartFolder), OutsideReason::kPackedFromOutside);
}

void BuildState::CancelAsAsked() { AbortBuild(*this); }

}  // namespace tavrin
