// The build driver: turns the project settings into one output file. RunBuild is the
// only entry into the pipeline; AbortBuild cancels a running build and removes its
// partial output.
#pragma once

#include <string>

#include "pack/build_result.h"
#include "pack/build_state.h"

namespace tavrin {

// Runs one build from state.settings and gives what it did: whether the output is
// complete, or why not (refusals and failures have been reported through the host),
// the entries and the references left outside. Before anything is written the output
// path is claimed (ClaimOutputPath: never one of the build's inputs; the questions or
// refusals for an existing file). The output is written to a temporary file beside it,
// read back, and renamed over the output path only then, so a failed, cancelled or
// killed build leaves no partial output and the previous output exactly as it was.
// Temporary files that killed builds left beside the same output are removed first.
BuildResult RunBuild(BuildState& state);

// Cancels the build: sets BuildCancelled, stops the packing and throws the temporary
// output away. Safe to call any number of times.
void AbortBuild(BuildState& state);
// AbortBuild after an error that has been reported: the build ends as failed.
void FailBuild(BuildState& state);
// AbortBuild because the project cannot be built as it stands (reported): the build
// ends as refused.
void RefuseBuild(BuildState& state);

// Four random capital letters.
std::string MakeBuildCode();

// Creates the temporary output as a copy of the viewer program from the program's folder
// (its stripped twin where there is one).
void CopyViewer(BuildState& state);

// Shows `path` in a progress panel; the host fits it into the panel.
void ShowPanelPath(BuildState& state, BuildHost::Panel panel, const std::string& path);

inline constexpr char kViewerName[] = "TvxView.exe";
// The viewer without its debugging information, which the build makes beside the
// viewer: what goes into executable outputs when it is there and not older.
inline constexpr char kStrippedViewerName[] = "TvxView.stripped";

// The file whose bytes head an executable output: the stripped twin of `viewer` when it
// lies beside it and is at least as new, else `viewer` itself.
std::string ViewerForOutputs(const std::string& viewer);

}  // namespace tavrin
