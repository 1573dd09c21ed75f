// The summary of a completed build that the progress window shows, in the UI language:
// what stayed outside the output and why. The unattended builds print tvx's English
// summary (BuildSummary) instead.
#pragma once

#include <QString>

#include "pack/build_result.h"

namespace tavrin {

// "References left outside: 3 to missing files, 2 to types not admitted, 5 to other
// hosts." (the rarer reasons added when they occur), or that every reference is
// inside; then, each on a line of its own when it applies, how many files were packed
// from outside the start page's folder, the types packed only because a browser needs
// them and how many missing files the web server's reading of links would find.
QString OutsideSummary(const BuildResult& result);

}  // namespace tavrin
