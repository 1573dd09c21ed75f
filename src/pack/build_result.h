// What a build did: how it ended, the entries it numbered and the references it left
// outside the output, counted by reason.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "pack/entry_list.h"
#include "pack/link_report.h"

namespace tavrin {

enum class BuildOutcome {
  kComplete,   // the output is in place and reads back as written
  kCancelled,  // stopped by AbortBuild (a cancel, or the overwrite question answered No) or by the application ending
  kFailed,     // an error stopped it; it has been reported through the host
  kRefused,    // the project cannot be built as it stands (start page, brand mark name, viewer program, output
               // path); reported
};

struct BuildResult {
  BuildOutcome outcome = BuildOutcome::kFailed;
  // The entries in number order, each with where it was written (offset -1 for those
  // not written before the build stopped).
  std::vector<BuildEntry> entries;
  OutsideCounts outside;
  // A build that reads links as a browser does: the entries packed only because a
  // browser needs their type (the project does not admit it), by extension (upper
  // case, with its dot).
  std::map<std::string, size_t> packed_for_browser;
  // Refused in batch mode because the output path holds a file that is not an output
  // of ours, which only BuildState::ReplaceForeignFile lets a build replace.
  bool kept_foreign_file = false;

  bool complete() const { return outcome == BuildOutcome::kComplete; }
};

}  // namespace tavrin
