// The crawl: starting at the start page, finds every file the project's pages reach,
// gives each an entry number, rewrites the references in pages and stylesheets to
// those numbers, and has every entry written in entry-number order while it goes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "pack/build_state.h"

namespace tavrin {

inline constexpr char kExpiryPageName[] = "expirationmessage.html";
inline constexpr size_t kStartEntry = 3;  // after the brand mark and the expiry page

// Why `start` cannot be the start page of a build (it is missing, not a regular file,
// or has a name the output's directory cannot store); empty when it can.
std::string StartPageProblem(FileLookup& files, const std::string& start);

// Fixes entries 1 to 3 (brand mark, expiry page, start page), scans every page of the
// work list and, unless the build stopped, ends with the directory. Expects
// state.Container with the output open and the settings block written.
void CrawlProject(BuildState& state);

}  // namespace tavrin
