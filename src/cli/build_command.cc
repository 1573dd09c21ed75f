// tvx build: the unattended build of a project file.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/build_command.h"
#include "cli/commands.h"
#include "i18n/message_catalog.h"
#include "pack/build_driver.h"
#include "pack/build_host.h"
#include "pack/build_result.h"
#include "pack/build_state.h"
#include "pack/build_summary.h"
#include "pack/crawl.h"
#include "pack/link_report.h"
#include "pack/link_report_file.h"
#include "platform/file_error.h"
#include "platform/file_lookup.h"
#include "platform/paths.h"
#include "platform/posix_file.h"
#include "platform/program_folder.h"
#include "platform/text.h"
#include "project/project_file.h"
#include "project/settings.h"

namespace tavrin::cli {

namespace {

// Printed for --help and after each usage error.
const char kBuildUsage[] =
    "Usage: tvx build [--web-links] [--site-root DIR] [--report FILE] [--threads N] [--force]\n"
    "                 PROJECT.tvp\n"
    "\n"
    "Builds the output of a project without asking anything: an existing output is\n"
    "replaced only when the new one is complete. The output may not be one of the\n"
    "files the build packs (the start page, the brand mark, a page or picture), and\n"
    "an existing file that is not an output is replaced only with --force. Exit\n"
    "status 0 when the output is complete, 1 when it is not.\n"
    "\n"
    "A symbolic link is followed only when it leads to a place inside the start\n"
    "page's folder (or the site root), nothing in /proc, /sys or /dev is read, and a\n"
    "file type with a wildcard (\"*\", \"?\") never admits a hidden file or a file in\n"
    "a hidden folder. Files reached outside the start page's folder (\"../\",\n"
    "absolute references) are packed and counted in the summary.\n"
    "\n"
    "  --force         replace an existing file at the output path that is not an\n"
    "                  output (once the new output is complete)\n"
    "  --report FILE   write every reference that stays outside the output, and\n"
    "                  every file packed from outside the start page's folder, as\n"
    "                  tab-separated lines: page, reference, reason\n"
    "  --site-root DIR pack nothing outside the folder DIR, which holds the start\n"
    "                  page: such references stay outside (\"outside the site\")\n"
    "  --web-links     read the site as a browser loads it from a web server:\n"
    "                  references without their query part (\"style.css?v=2\"),\n"
    "                  \"/page.htm\" from the start page's folder, a folder's index\n"
    "                  page for the folder (\"docs/\"), stylesheets that\n"
    "                  stylesheets import, STYLE elements, SRCSET candidates, video\n"
    "                  posters and objects; scripts, fonts, SVG, WebP, AVIF and icon\n"
    "                  pictures are packed whether the project admits them or not\n"
    "  --threads N     pack with N worker threads (0: on the build's own thread);\n"
    "                  the output is the same either way\n";

// Text a message box would show, for a terminal: line breaks as line feeds.
std::string ForTerminal(std::string text) {
  // Each "\r\n" loses its "\r", and the search resumes at the remaining "\n". So "a\r\nb\r\n"
  // becomes "a\nb\n", and a lone "\r" or "\n" is kept.
  for (size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p)) text.erase(p, 1);
  return text;
}

// A path fitted into `columns` characters for the progress line: its end, where the
// file's name is, after "...". Characters, not bytes, are counted, and none is cut.
bool StartsUtf8Character(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

std::string FitForTerminal(const std::string& path, size_t columns) {
  // Bytes that are not UTF-8 continuation bytes are counted, so the count is in characters.
  if (static_cast<size_t>(std::count_if(path.begin(), path.end(), StartsUtf8Character)) <= columns) return path;
  // Three columns go to "...". With 60 columns and an 80-character path, the last 57 characters
  // are kept, giving 60 in all. With 3 columns or fewer, only "..." is left.
  size_t keep = columns > 3 ? columns - 3 : 0;
  size_t from = path.size();
  // Walking back stops on a lead byte, so the cut never falls inside a character.
  while (keep > 0 && from > 0) {
    --from;
    if (StartsUtf8Character(path[from])) --keep;
  }
  return "..." + path.substr(from);
}

// Shows the build on standard error: its messages always, and a progress line
// (current file, output size) when standard error is a terminal.
class TerminalHost : public BuildHost {
 public:
  // Progress is drawn only when standard error is a terminal; messages are written either way.
  TerminalHost() : interactive_(::isatty(STDERR_FILENO) == 1), program_folder_(tavrin::ProgramFolder()) {}
  // Leaves no progress line behind when the host goes away.
  ~TerminalHost() override { ClearProgress(); }

  // Draws at most once every 100 milliseconds and always returns false, so the terminal never asks
  // the build to stop. "\r\033[K" returns to the line's start and erases it before the new line is
  // drawn.
  bool CheckPoint() override {
    if (!interactive_) return false;
    auto now = std::chrono::steady_clock::now();
    if (now - last_draw_ < std::chrono::milliseconds(100)) return false;
    last_draw_ = now;
    std::string line = FitForTerminal(current_file_, kFileColumns) + "  " + size_;
    std::cerr << "\r\033[K" << line << std::flush;
    progress_shown_ = true;
    return false;
  }
  bool IsTerminating() const override { return terminating_; }
  // Only the flag is set; the build sees it through IsTerminating.
  void RequestTerminate() override { terminating_ = true; }
  // Only the current-file and output-size panels are kept, and their text shows at the next
  // drawing.
  void ShowPanelText(Panel panel, const std::string& text) override {
    if (panel == Panel::kCurrentFile) current_file_ = text;
    if (panel == Panel::kOutputSize) size_ = text;
  }
  void ShowError(const std::string& caption, const std::string& text) override {
    // The progress line is erased first so the message starts on a clean line.
    ClearProgress();
    std::cerr << caption << ": " << ForTerminal(text) << "\n";
  }
  std::string ProgramFolder() const override { return program_folder_; }

  void ClearProgress() {
    if (progress_shown_) std::cerr << "\r\033[K" << std::flush;
    progress_shown_ = false;
  }

 private:
  static constexpr size_t kFileColumns = 60;

  bool interactive_;
  bool progress_shown_ = false;
  bool terminating_ = false;
  std::string program_folder_;
  std::string current_file_;
  std::string size_;
  std::chrono::steady_clock::time_point last_draw_{};
};

// Why a loaded project cannot be built, or empty when it can.
std::string NotReadyReason(const ProjectSettings& settings) {
  const TProjektOptionen& p = settings.Projekt;
  if (p.Startdatei.empty()) return "The project names no start file.";
  if (p.Ausgabedatei.empty()) return "The project names no output file.";
  if (!IsReadyToBuild(settings)) return "The project shows the navigation bar but names no brand mark.";
  FileLookup files;
  if (files.Resolve(p.Startdatei).kind == FileLookup::Kind::kMissing) return MessageText(Msg::kStartFileMissing);
  return StartPageProblem(files, p.Startdatei);
}

}  // namespace

int RunBuildCommand(const Args& args) {
  std::string project_path;
  std::string report_path;
  std::string site_root;
  bool web_links = false;
  bool force = false;
  std::optional<unsigned> threads;
  // --help anywhere ends the command at once with success, but a bad argument before it still
  // returns the usage error first.
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--help" || args[i] == "-h") {
      std::cout << kBuildUsage;
      return kSuccess;
    }
    if (args[i] == "--web-links") {
      web_links = true;
    } else if (args[i] == "--force") {
      force = true;
    } else if (args[i] == "--threads" && i + 1 < args.size() && IsDecimalDigits(args[i + 1]) &&
               args[i + 1].size() < 3) {
      threads = static_cast<unsigned>(std::stoul(args[++i]));
    } else if (args[i] == "--report" && i + 1 < args.size()) {
      report_path = args[++i];
    } else if (args[i] == "--site-root" && i + 1 < args.size() && !args[i + 1].empty()) {
      // The site root is made absolute against the current directory at parse time.
      site_root = MakeAbsolute(std::filesystem::current_path().string(), args[++i]);
    } else if (!args[i].empty() && args[i][0] != '-' && project_path.empty()) {
      project_path = args[i];
    } else {
      std::cerr << "tvx build: unexpected argument '" << args[i] << "'\n" << kBuildUsage;
      return kUsageError;
    }
  }
  if (project_path.empty()) {
    std::cerr << kBuildUsage;
    return kUsageError;
  }

  ProjectSettings settings;
  ProjectFileResult loaded = ResetAndLoadProject(settings, project_path, ResetContext::Current());
  if (!loaded) {
    std::cerr << "tvx build: " << ForTerminal(MessageText(loaded.message)) << "\n";
    if (!loaded.detail.empty()) std::cerr << "  " << loaded.detail << "\n";
    return kFailure;
  }
  if (std::string reason = NotReadyReason(settings); !reason.empty()) {
    std::cerr << "tvx build: " << ForTerminal(reason) << "\n";
    return kFailure;
  }

  // Every reference that stays outside goes to the report file as the build meets it;
  // nothing of it is kept (the build counts them for the summary).
  PosixFile report_file;
  // The report is created before the build starts, so a report path that cannot be created fails
  // the command before anything is built.
  if (!report_path.empty()) {
    try {
      report_file = PosixFile::Create(report_path);
    } catch (const FileError& error) {
      std::cerr << "tvx build: " << error.what() << " (the report)\n";
      return kFailure;
    }
  }
  // The report writer is handed to the build only when a report was asked for.
  LinkReportFile report(report_file);
  // BatchMode is set on the loaded settings before the build state is made from them.
  settings.Projekt.BatchMode = true;
  TerminalHost host;
  BuildState state(settings, host);
  state.WebLinks = web_links;
  state.ReplaceForeignFile = force;
  state.SiteRoot = site_root;
  if (!report_path.empty()) state.Outside = &report;
  if (threads) state.Threads = *threads;
  BuildResult result = RunBuild(state);
  const bool completed = result.complete();
  // The progress line is erased before the report's and the result's messages.
  host.ClearProgress();
  std::optional<std::string> report_failed;
  if (report_file.is_open()) {
    // Finish gives an error text or nothing. The file is closed only when Finish succeeded, and a
    // failed close also counts as a report failure.
    report_failed = report.Finish();
    if (!report_failed) {
      try {
        report_file.Close();
      } catch (const FileError& error) {
        report_failed = error.what();
      }
    }
    if (report_failed) std::cerr << "tvx build: " << *report_failed << " (the report)\n";
  }
  // An incomplete build fails the command even when the report was written.
  if (!completed) {
    std::cerr << "tvx build: the output " << settings.Projekt.Ausgabedatei << " was not built.\n";
    // Shown only when the build kept an existing file that is not an output.
    if (result.kept_foreign_file) {
      std::cerr << "  To replace " << settings.Projekt.Ausgabedatei << " all the same, build with --force.\n";
    }
    // Output type "0" is the executable output, as the message below says. The hint appears only
    // when TvxView.exe is absent from the program folder.
    if (settings.Projekt.Ausgabedateityp == "0" && ::access((ProgramFolder() + "TvxView.exe").c_str(), F_OK) != 0) {
      // tvx is packaged without the reader, which needs a desktop's libraries.
      std::cerr << "  An executable output needs the reader TvxView.exe, which comes with the 'tavrin' package;\n"
                   "  without it, build a data-only output (tvx project new ... --type 1).\n";
    }
    return kFailure;
  }
  // The summary goes to standard error, like every message of this command.
  std::cerr << BuildSummary(result, settings.Projekt.Dateitypen, settings.Projekt.Ausgabedatei);
  if (report_failed) {
    // The output stands; only the report asked for is incomplete, and that still fails
    // the command.
    std::cerr << "tvx build: the output was built, but the link report " << report_path << " is incomplete.\n";
    return kFailure;
  }
  return kSuccess;
}

}  // namespace tavrin::cli
