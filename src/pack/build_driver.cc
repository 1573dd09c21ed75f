#include "pack/build_driver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <random>

#include "pack/admitted_types.h"
#include "pack/build_errors.h"
#include "pack/crawl.h"
#include "pack/output_container.h"
#include "i18n/message_catalog.h"
#include "platform/file_error.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace tavrin {

namespace {

bool PathExists(const std::string& path) {
  struct stat info;
  return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

// Creates the temporary file the output is written to, beside the output.
void CreateOutputFile(BuildState& state, mode_t mode) {
  state.Output = TemporaryFile::CreateFor(state.settings.Projekt.Ausgabedatei, mode, state.TemporaryKind);
}

void CopyFileContent(PosixFile& from, PosixFile& to) {
  std::string buffer(1 << 16, '\0');
  while (size_t n = from.Read(buffer.data(), buffer.size())) to.Append(std::string_view(buffer.data(), n));
}

// Reads back what was written, then puts the output in place.
void FinishOutput(BuildState& state) {
  CheckWrittenOutput(state);
  state.Output.ReplaceTarget();
}

}  // namespace

std::string MakeBuildCode() {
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
  if (state.BuildCancelled) return;
  state.BuildCancelled = true;
  if (state.Pipeline) state.Pipeline->Cancel();
  state.Output.Discard();
}

void CopyViewer(BuildState& state) {
  std::string viewer = state.host.ProgramFolder() + kViewerName;
  if (!PathExists(viewer)) {
    state.host.ShowError(MessageText(137), FillPlaceholders(MessageText(56), {kViewerName}));
    AbortBuild(state);
    return;
  }
  try {
    PosixFile source = PosixFile::OpenForReading(viewer);
    struct stat info {};
    mode_t mode = ::fstat(source.fd(), &info) == 0 ? (info.st_mode & 07777) : 0755;
    CreateOutputFile(state, mode);
    CopyFileContent(source, state.Output.file());
  } catch (const FileError&) {
    ShowFileError(state.host, 5, "");
    AbortBuild(state);
  }
}

bool RunBuild(BuildState& state) {
  TProjektOptionen& project = state.settings.Projekt;
  bool completed = false;
  try {
    ShowPanelPath(state, BuildHost::Panel::kOutputFile, AsciiLower(project.Ausgabedatei));
    state.EntryNames.clear();

    if (!project.BatchMode && PathExists(project.Ausgabedatei)) {
      if (!state.host.AskOverwrite(FillPlaceholders(MessageText(21), {Trim(project.Ausgabedatei)}))) {
        state.BuildCancelled = true;
      } else {
        ::unlink(project.Ausgabedatei.c_str());
      }
    }
    if (!state.BuildCancelled) {
      state.settings.Ausgabe.Zufallskennung = MakeBuildCode().substr(0, 4);
      state.AdmittedTypes = BuildAdmittedTypes(project.Dateitypen);
      ShowOutputSize(state, 0);
      RemoveAbandonedTemporaries(project.Ausgabedatei);
      if (project.Ausgabedateityp == "0") {
        CopyViewer(state);
      } else {
        CreateOutputFile(state, 0666);
      }
    }
    if (!state.BuildCancelled) {
      WriteSettingsBlock(state);
      CrawlProject(state);
    }
    if (!state.ShouldStop() && !state.CheckPoint()) {
      FinishOutput(state);
      completed = true;
      state.host.ShowPanelText(BuildHost::Panel::kCurrentFile, AsciiUpper(MessageText(75)) + "!");
    }
  } catch (...) {
    HandleBuildError(state, {kPointRunBuild, false});
  }

  state.AdmittedTypes.clear();
  state.Output.Discard();
  return completed;
}

}  // namespace tavrin
