/*
 * Drives one build. It claims the output path, then sets the build code and the admitted types. It
 * creates a temporary output, either as a copy of the viewer or empty, writes the settings block,
 * crawls the project, and finishes the output unless the build was stopped. FailBuild and
 * RefuseBuild record their own outcome before AbortBuild records a cancellation; AbortBuild does
 * nothing once BuildCancelled is set. At the end RunBuild clears the admitted types and drops the
 * container, then assembles the result from BuildState.
 */
#include "pack/build_driver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <random>

#include "i18n/message_catalog.h"
#include "pack/admitted_types.h"
#include "pack/build_errors.h"
#include "pack/crawl.h"
#include "pack/output_container.h"
#include "pack/output_target.h"
#include "platform/file_error.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace tavrin {

namespace {

bool PathExists(const std::string& path) {
  struct stat info;
  // An empty path counts as absent without a stat call.
  return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

// Creates the temporary file the output is written to, beside the output.
void CreateOutputFile(BuildState& state, mode_t mode, PosixFile* program = nullptr) {
  state.Container->CreateOutput(mode, program);
}

// Reads back what was written, then puts the output in place.
void FinishOutput(BuildState& state) { state.Container->Finish(); }

// The entries a browser-faithful build packed only because a browser needs their type,
// by extension. The brand mark and the expiry page are not the site's and are left out.
std::map<std::string, size_t> CountPackedForBrowser(const std::vector<BuildEntry>& entries,
                                                    const std::vector<std::string>& project_types) {
  std::map<std::string, size_t> counts;
  for (size_t i = kStartEntry - 1; i < entries.size(); ++i) {
    // The extension is trimmed and upper-cased because kBrowserTypes holds upper-case literals
    // that std::find compares exactly.
    std::string extension = AsciiUpper(Trim(ExtensionOf(entries[i].name)));
    bool browser_type =
        std::find(std::begin(kBrowserTypes), std::end(kBrowserTypes), extension) != std::end(kBrowserTypes);
    // An entry counts only when its type is a browser type and the project's own patterns do not
    // admit it; with a project pattern "*", no ".JS" entry is counted.
    if (browser_type && !IsAdmittedExtension(extension, project_types)) ++counts[extension];
  }
  return counts;
}

}  // namespace

std::string MakeBuildCode() {
  // The seed XORs the steady clock's tick count with a random_device draw.
  std::mt19937 random(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                      std::random_device{}());
  std::uniform_int_distribution<int> letter(0, 25);
  std::string code;
  for (int i = 0; i < 4; ++i) code += static_cast<char>('A' + letter(random));
  return code;
}

void ShowPanelPath(BuildState& state, BuildHost::Panel panel, const std::string& path) {
  state.host.ShowPanelText(panel, path);
}

void AbortBuild(BuildState& state) {
  // The guard makes repeated calls harmless: the outcome is recorded and the container cancelled
  // only once.
  if (state.BuildCancelled) return;
  state.RecordStop(BuildOutcome::kCancelled);
  state.BuildCancelled = true;
  // The container exists only once RunBuild has made it; an abort before that only sets the flag.
  if (state.Container) state.Container->Cancel();
}

void FailBuild(BuildState& state) {
  state.RecordStop(BuildOutcome::kFailed);
  AbortBuild(state);
}

void RefuseBuild(BuildState& state) {
  state.RecordStop(BuildOutcome::kRefused);
  AbortBuild(state);
}

std::string ViewerForOutputs(const std::string& viewer) {
  const std::string twin = FolderOf(viewer) + kStrippedViewerName;
  struct stat viewer_info {};
  struct stat twin_info {};
  // The viewer itself is used when either stat fails, the twin is not a regular file, or the
  // twin's mtime is older. Equal mtimes pick the twin.
  if (::stat(viewer.c_str(), &viewer_info) != 0 || ::stat(twin.c_str(), &twin_info) != 0 ||
      !S_ISREG(twin_info.st_mode) || twin_info.st_mtime < viewer_info.st_mtime) {
    return viewer;
  }
  return twin;
}

void CopyViewer(BuildState& state) {
  std::string viewer = state.host.ProgramFolder() + kViewerName;
  if (!PathExists(viewer)) {
    state.host.ShowError(MessageText(Msg::kViewerNotFound),
                         FillPlaceholders(MessageText(Msg::kNamedFileNotFound), {kViewerName}));
    RefuseBuild(state);
    return;
  }
  try {
    PosixFile source = PosixFile::OpenForReading(ViewerForOutputs(viewer));
    struct stat info {};
    // The output keeps the source's permission bits, setuid and sticky included; 0755 is used only
    // when fstat fails.
    mode_t mode = ::fstat(source.fd(), &info) == 0 ? (info.st_mode & 07777) : 0755;
    CreateOutputFile(state, mode, &source);
  } catch (const FileError& error) {
    // Its own code and text: a full disk or a missing folder must not read as "access denied".
    ShowFileError(state.host, error.code(), error.what());
    FailBuild(state);
  }
}

BuildResult RunBuild(BuildState& state) {
  TProjektOptionen& project = state.settings.Projekt;
  bool completed = false;
  try {
    ShowPanelPath(state, BuildHost::Panel::kOutputFile, AsciiLower(project.Ausgabedatei));
    state.Entries = EntryList();

    // The previous output stays in place until the new one is complete.
    if (ClaimOutputPath(state)) {
      state.settings.Ausgabe.Zufallskennung = MakeBuildCode().substr(0, 4);
      state.AdmittedTypes = BuildAdmittedTypes(project.Dateitypen);
      if (state.WebLinks) state.AdmittedTypes = WithBrowserTypes(std::move(state.AdmittedTypes));
      ShowOutputSize(state.host, 0);
      RemoveAbandonedTemporaries(project.Ausgabedatei);
      state.Container = std::make_unique<OutputContainer>(state);
      // Type "0" makes the output start as the viewer program. Any other type starts an empty file
      // whose mode 0666 is still narrowed by the umask.
      if (project.Ausgabedateityp == "0") {
        CopyViewer(state);
      } else {
        CreateOutputFile(state, 0666);
      }
    }
    if (!state.BuildCancelled) {
      state.Container->WriteSettingsBlock();
      CrawlProject(state);
    }
    // The output is put in place only when neither the stop flag nor a last check point asks to
    // stop.
    if (!state.ShouldStop() && !state.CheckPoint()) {
      FinishOutput(state);
      completed = true;
      state.host.ShowPanelText(BuildHost::Panel::kCurrentFile, AsciiUpper(MessageText(Msg::kFinished)) + "!");
    }
  } catch (...) {
    // Any exception is routed to HandleBuildError, and completed stays false.
    HandleBuildError(state, {kPointRunBuild, false});
  }

  state.AdmittedTypes.clear();
  state.Container.reset();  // discards the temporary output unless it took the output's place

  BuildResult result;
  result.outcome = completed ? BuildOutcome::kComplete : state.StopOutcome();
  result.entries = state.Entries.Release();
  if (state.WebLinks)
    result.packed_for_browser = CountPackedForBrowser(result.entries, BuildAdmittedTypes(project.Dateitypen));
  result.outside = std::move(state.OutsideCounted());
  result.kept_foreign_file = state.KeptForeignFile;
  return result;
}

}  // namespace tavrin
