// The summary of a completed build, printed on standard error by every unattended build
// (tvx build and Tavrin /c), so both say the same thing in the same words.
#pragma once

#include <string>

#include "pack/build_result.h"

namespace tavrin {

// What was built and how many entries it holds ("Built out.tvx: 12 entries, every
// reference inside."), then, when references stay outside, how many for each reason, how
// to admit the types most often left out (the project's file-type list `file_types` with
// those types enabled) and how many missing files --web-links would find. Each line ends
// with a line feed.
std::string BuildSummary(const BuildResult& result, const std::string& file_types, const std::string& output);

}  // namespace tavrin
