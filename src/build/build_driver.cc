/*
 * Runs one build from start to end. It asks before replacing an existing output and draws a
 * four-letter build code. The output then either starts as a copy of the viewer program, reopened
 * for appending, or is created as a plain file, and the settings block and the crawl follow. In
 * batch mode the writing goes to a ".part-" file that is renamed over the output only when the
 * build completes. BuildState::OutputPath names the file actually being written, and AbortBuild is
 * the shared way to stop: it cancels the pipeline, closes the stream and removes the partial
 * output.
 */
#include "build/build_driver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "build/admitted_types.h"
#include "build/build_errors.h"
#include "build/crawl.h"
#include "build/output_container.h"
#include "i18n/message_catalog.h"
#include "platform/file_error.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace tavrin {

namespace {

mode_t CurrentUmask() {
  // The umask can only be read by setting it, so it is set to 0 and put back straight away.
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

bool PathExists(const std::string& path) {
  struct stat info;
  // An empty path counts as absent without calling stat.
  return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

bool IsTemporaryOutput(const BuildState& state) {
  // True only while a batch-mode temporary file is being written. Once ReplaceOutputWithTemporary
  // sets OutputPath to the output, this is false, so AbortBuild no longer deletes that file.
  return !state.OutputPath.empty() && state.OutputPath != state.settings.Projekt.Ausgabedatei;
}

// Creates the file the output is written to: the output path itself, or in batch
// mode a new temporary file in the output's folder.
PosixFile CreateOutputFile(BuildState& state, mode_t mode) {
  const std::string& output = state.settings.Projekt.Ausgabedatei;
  if (!state.settings.Projekt.BatchMode) {
    state.OutputPath = output;
    return PosixFile::Create(output, mode);
  }
  // The temporary sits in the output's own folder, so the later std::rename stays on one file
  // system.
  PosixFile file = PosixFile::CreateUnique(FolderOf(output) + "." + FileNameOf(output) + ".part-", state.OutputPath);
  // Applies the requested mode minus the umask. For example, 0666 with umask 022 gives 0644, and
  // 0755 with 022 stays 0755.
  if (::fchmod(file.fd(), mode & ~CurrentUmask()) != 0) {
    throw FileError::FromErrno(FileError::Kind::kCreate, errno, "Cannot set the permissions of " + state.OutputPath);
  }
  return file;
}

// Puts the finished temporary file in place of the output.
void ReplaceOutputWithTemporary(BuildState& state) {
  const std::string& output = state.settings.Projekt.Ausgabedatei;
  // On POSIX, rename replaces an existing output in one step.
  if (std::rename(state.OutputPath.c_str(), output.c_str()) != 0) {
    throw FileError::FromErrno(FileError::Kind::kCreate, errno, "Cannot replace " + output);
  }
  state.OutputPath = output;
}

void CopyFileContent(PosixFile& from, PosixFile& to) {
  // A 64 KiB buffer; the loop ends when Read gives 0.
  std::string buffer(1 << 16, '\0');
  while (size_t n = from.Read(buffer.data(), buffer.size())) to.Append(std::string_view(buffer.data(), n));
}

// Opens the viewer copy for appending the payload. Its failure is reported, so that
// an unattended build can say why it stopped.
void OpenCopiedViewer(BuildState& state) {
  try {
    state.OutputStream = PosixFile::OpenForAppending(state.OutputPath);
  } catch (const FileError& error) {
    ShowFileError(state.host, 1, error.what());
    AbortBuild(state);
  }
}

}  // namespace

std::string MakeBuildCode() {
  // The clock is mixed with random_device for the seed. Each of the four letters is drawn from
  // A–Z, giving 26^4 = 456,976 possible codes.
  std::mt19937 random(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                      std::random_device{}());
  std::uniform_int_distribution<int> letter(0, 25);
  std::string code;
  for (int i = 0; i < 4; ++i) code += static_cast<char>('A' + letter(random));
  return code;
}

std::string ShortenPath(const BuildHost& host, std::string_view path, int max_width) {
  // When the path is too wide, the file name is kept whole and "..." replaces the middle of the
  // folder. For example, with max_width 200 and "..."+name 60 wide, half is 70, and up to 70 units
  // of folder are kept from each end. Half never drops below 35, even when the name alone
  // overflows.
  if (host.TextWidth(path) <= max_width) return std::string(path);
  std::string folder = FolderOf(path);
  std::string name(path.substr(folder.size()));
  int half = (max_width - host.TextWidth("..." + name)) / 2;
  if (half < 35) half = 35;

  size_t head = 0;
  while (head < folder.size() && host.TextWidth(std::string_view(folder).substr(0, head + 1)) <= half) ++head;
  std::string_view rest = std::string_view(folder).substr(head);
  size_t tail = 0;
  while (tail < rest.size() && host.TextWidth(rest.substr(rest.size() - tail - 1)) <= half) ++tail;
  return std::string(path.substr(0, head)) + "..." + folder.substr(folder.size() - tail) + name;
}

void ShowPanelPath(BuildState& state, BuildHost::Panel panel, const std::string& path) {
  state.host.ShowPanelText(panel, ShortenPath(state.host, path, state.host.PanelWidth(panel) - 4));
}

void AbortBuild(BuildState& state) {
  // Repeated calls do nothing, so the nested failures that call this are harmless.
  if (state.BuildCancelled) return;
  state.BuildCancelled = true;
  if (state.Pipeline) state.Pipeline->Cancel();
  if (state.OutputStream.is_open()) {
    try {
      state.OutputStream.Close();
    } catch (const FileError&) {
      // The partial output is removed below; a failed close changes nothing there.
    }
  }
  // A batch build removes only its temporary file and leaves the existing output alone. A
  // non-batch build removes the output it was writing in place.
  if (IsTemporaryOutput(state)) {
    ::unlink(state.OutputPath.c_str());
  } else if (!state.settings.Projekt.BatchMode && PathExists(state.settings.Projekt.Ausgabedatei)) {
    ::unlink(state.settings.Projekt.Ausgabedatei.c_str());
  }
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
    // Keeps the viewer's permission and special bits, with 0755 if fstat fails, so the output
    // stays executable.
    mode_t mode = ::fstat(source.fd(), &info) == 0 ? (info.st_mode & 07777) : 0755;
    PosixFile target = CreateOutputFile(state, mode);
    CopyFileContent(source, target);
    // The copy is closed here; OpenCopiedViewer reopens it so the payload goes after the viewer's
    // bytes.
    target.Close();
  } catch (const FileError&) {
    // Any file failure while opening, creating, copying or closing is reported under code 5.
    ShowFileError(state.host, 5, "");
    AbortBuild(state);
  }
}

// Gives true only when the output was closed and, in batch mode, moved into place. Any exception
// goes to HandleBuildError.
bool RunBuild(BuildState& state) {
  TProjektOptionen& project = state.settings.Projekt;
  bool completed = false;
  try {
    ShowPanelPath(state, BuildHost::Panel::kOutputFile, AsciiLower(project.Ausgabedatei));
    state.EntryNames.clear();

    // Batch mode asks nothing; there the old output is replaced only by the final rename.
    if (!project.BatchMode && PathExists(project.Ausgabedatei)) {
      if (!state.host.AskOverwrite(FillPlaceholders(MessageText(21), {Trim(project.Ausgabedatei)}))) {
        // Declining stops the build without AbortBuild, so the existing file is kept.
        state.BuildCancelled = true;
      } else {
        ::unlink(project.Ausgabedatei.c_str());
      }
    }
    if (!state.BuildCancelled) {
      state.settings.Ausgabe.Zufallskennung = MakeBuildCode().substr(0, 4);
      state.AdmittedTypes = BuildAdmittedTypes(project.Dateitypen);
      ShowOutputSize(state, 0);

      // "0" selects output that begins with the viewer program; any other value gives a plain file
      // created with mode 0666.
      bool executable = project.Ausgabedateityp == "0";
      if (executable) {
        CopyViewer(state);
        if (!state.BuildCancelled) OpenCopiedViewer(state);
      } else {
        state.OutputStream = CreateOutputFile(state, 0666);
      }
    }
    if (!state.BuildCancelled) {
      WriteSettingsBlock(state);
      CrawlProject(state);
    }
    if (!state.ShouldStop()) {
      state.OutputStream.Close();
      if (IsTemporaryOutput(state)) ReplaceOutputWithTemporary(state);
      completed = true;
      state.host.ShowPanelText(BuildHost::Panel::kCurrentFile, AsciiUpper(MessageText(75)) + "!");
    }
  } catch (...) {
    HandleBuildError(state, {kPointRunBuild, false});
  }

  // Runs on every path, including after an exception.
  state.AdmittedTypes.clear();
  if (state.OutputStream.is_open()) {
    try {
      state.OutputStream.Close();
    } catch (const FileError&) {
      // Only reached after a failure, which has been reported already.
    }
  }
  return completed;
}

}  // namespace tavrin
