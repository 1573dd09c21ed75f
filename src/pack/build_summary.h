// The summary of a completed build, printed on standard error by every unattended build
// (tvx build and Tavrin /c), so both say the same thing in the same words.
#pragma once

#include <string>

#include "pack/build_result.h"

namespace tavrin {

// What was built and how many entries it holds ("Built out.tvx: 12 entries, every
// reference inside."), then, when references stay outside, how many for each reason,
// how many files were packed from outside the start page's folder, how
// to admit the types most often left out (the project's file-type list `file_types` with
// those types enabled) and how many missing files reading links as a web server would
// find, naming `web_links_switch`, the caller's way to ask for that reading. Each line
// ends with a line feed.
inline constexpr char kWebLinksOption[] = "--web-links (read as a web server would)";
std::string BuildSummary(const BuildResult& result, const std::string& file_types, const std::string& output,
                         const std::string& web_links_switch = kWebLinksOption);

}  // namespace tavrin
