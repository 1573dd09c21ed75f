#include "pack/crawl.h"

#include <sys/stat.h>

#include "pack/attribute_scanner.h"
#include "pack/build_driver.h"
#include "pack/build_errors.h"
#include "pack/page_prescan.h"
#include "pack/page_rewriter.h"
#include "pack/output_container.h"
#include "pack/reference_resolver.h"
#include "platform/file_error.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace tavrin {

namespace {

std::time_t ModificationTime(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 ? info.st_mtime : kPlaceholderTime;
}

// Entry 1 or 2: the file at `path` when it exists, otherwise an empty placeholder.
// A file whose name the directory cannot store stops the build.
void AddFixedEntry(BuildState& state, const std::string& path) {
  std::optional<std::string> file = path.empty() ? std::nullopt : state.Files.FindFile(path);
  if (file && !IsStorableEntryName(*file)) {
    ShowFileError(state.host, kFileErrorStream,
                  "The name of " + *file + " holds \"|\", which the output's directory cannot store");
    AbortBuild(state);
  } else if (file) {
    size_t entry = state.AddEntry(AsciiUpper(*file), *file);
    WriteFileEntry(state, entry);
  } else {
    size_t entry = state.AddEntry("", "");
    WriteTextEntry(state, entry, "", kPlaceholderTime);
  }
}

// Hands a reference that stays outside the output to the link report.
void RecordOutside(BuildState& state, size_t page, std::string_view reference, const ResolvedReference& resolved) {
  std::optional<OutsideReason> reason = OutsideReasonOf(reference, resolved);
  if (!reason) return;
  state.ReportOutside(page, reference, *reason, *reason == OutsideReason::kNotAdmitted ? resolved.extension : "",
                      resolved.web_links_would_find);
}

// Gives the file of a packed reference of `page` its entry; a new entry is queued for
// scanning when it is a page, and otherwise packed ahead.
size_t NumberPacked(BuildState& state, size_t page, const std::string& file, bool page_to_scan) {
  bool is_new = false;
  size_t entry = FindOrAddEntry(state, file, page, is_new);
  if (is_new) {
    if (page_to_scan) {
      state.WorkList.push_back(entry);
    } else {
      PackFileAhead(state, entry);
    }
  }
  return entry;
}

// The crawl's own sink: numbers entries as the references come.
class NumberingSink : public ReferenceSink {
 public:
  NumberingSink(BuildState& state, size_t page) : state_(state), page_(page) {}
  std::string Packed(ResolvedReference& resolved, bool page_to_scan, bool) override {
    return "?" + std::to_string(NumberPacked(state_, page_, resolved.file, page_to_scan));
  }
  void Outside(std::string_view reference, const ResolvedReference& resolved) override {
    RecordOutside(state_, page_, reference, resolved);
  }

 private:
  BuildState& state_;
  size_t page_;
};

bool IsStylesheet(const std::string& name) { return AsciiUpper(Trim(ExtensionOf(name))) == ".CSS"; }

// Runs the six attribute passes, or the stylesheet rewrite for a ".CSS" file, numbering
// entries as it goes. Gives false when a check point stopped it.
bool RewritePage(BuildState& state, size_t page, std::string& text) {
  NumberingSink sink(state, page);
  ReferenceContext context = ContextOf(state);
  PageRewrite rewrite{context, sink, &state.host, {}, {}};
  if (IsStylesheet(state.EntryNames[page - 1])) {
    text = RewriteStyleText(text, rewrite);
    return true;
  }
  return RewriteHtmlPage(text, rewrite, [&state] { return state.CheckPoint(); });
}

// Numbers the references of a page scanned ahead, in the order the scan met them, and
// puts the numbers in place of the stand-ins.
std::string NumberPrescan(BuildState& state, PagePrescan& scan) {
  std::vector<size_t> numbers;
  numbers.reserve(scan.packed.size());
  for (const PagePrescan::Packed& packed : scan.packed) {
    numbers.push_back(NumberPacked(state, scan.page, scan.files[packed.file], packed.page_to_scan));
  }
  for (const PagePrescan::Outside& outside : scan.outside) {
    state.ReportOutside(scan.page, outside.reference, outside.reason, outside.extension, outside.web_links_would_find);
  }
  std::string text;
  text.reserve(scan.text.size() + scan.stand_ins.size() * 4);
  size_t copied = 0;
  for (const PagePrescan::StandIn& stand_in : scan.stand_ins) {
    text.append(scan.text, copied, stand_in.position - copied);
    text += "?" + std::to_string(numbers[stand_in.packed]);
    copied = stand_in.position + sizeof(kEntryStandIn) - 1;
  }
  text.append(scan.text, copied, std::string::npos);
  std::string().swap(scan.text);
  return text;
}

// Starts scanning ahead the next pages of the work list on the workers.
void StartPrescans(BuildState& state) {
  if (state.Threads == 0) return;
  constexpr size_t kPagesAhead = 8;
  EntryPipeline& pipeline = *state.Pipeline;
  for (size_t i = 0; i < state.WorkList.size() && i < kPagesAhead; ++i) {
    size_t page = state.WorkList[i];
    if (state.Prescans.count(page) || IsStylesheet(state.EntryNames[page - 1])) continue;
    auto scan = std::make_shared<PagePrescan>(page, state.EntryNames[page - 1], state.EntryFiles[page - 1],
                                              state.StartFolder, state.AdmittedTypes, state.WebLinks);
    state.Prescans.emplace(page, scan);
    pipeline.StartTask(scan);
  }
}

// The scan of this page made ahead, once it is done; nothing when there is none, or
// when the page must be scanned here after all.
std::shared_ptr<PagePrescan> TakePrescan(BuildState& state, size_t page) {
  auto it = state.Prescans.find(page);
  if (it == state.Prescans.end()) return nullptr;
  std::shared_ptr<PagePrescan> scan = std::move(it->second);
  state.Prescans.erase(it);
  if (!state.Pipeline->Wait(*scan, [&state] { return state.CheckPoint(); })) return nullptr;
  if (scan->error) std::rethrow_exception(scan->error);
  if (scan->cannot_scan_ahead || scan->stopped) return nullptr;
  return scan;
}

// Writes every entry from NextEntry up to this page (or up to the last entry when
// the work list has run empty).
void WriteOut(BuildState& state, size_t page, std::string text, std::time_t mtime) {
  size_t last = state.WorkList.empty() ? state.EntryCount() : page;
  for (size_t n = state.NextEntry; n <= last; ++n) {
    if (state.CheckPoint()) return;
    if (n == page) {
      WriteTextEntry(state, n, std::move(text), mtime);
    } else {
      WriteFileEntry(state, n);
    }
    if (state.BuildCancelled) return;
  }
  if (state.WorkList.empty()) {
    AppendFinishedEntries(state, true);
    if (state.ShouldStop()) return;
    int64_t size = state.Output.file().Size();
    state.EntryOffsets.push_back(size);
    ShowOutputSize(state, size);
  }
  state.NextEntry = page + 1;
}

}  // namespace

std::string StartPageProblem(FileLookup& files, const std::string& start) {
  FileLookup::Found found = files.Resolve(start);
  if (found.kind == FileLookup::Kind::kFolder || found.kind == FileLookup::Kind::kOther) {
    return "The start page " + start + " is not a regular file";
  }
  if (found.kind != FileLookup::Kind::kFile) return "Cannot find the start file " + start;
  if (!IsStorableEntryName(found.path)) {
    return "The name of the start page " + found.path + " holds \"|\", which the output's directory cannot store";
  }
  return "";
}

void ScanPage(BuildState& state) {
  try {
    if (state.CheckPoint()) return;
    size_t page = state.WorkList.front();
    state.WorkList.pop_front();
    if (state.Pipeline) StartPrescans(state);
    std::shared_ptr<PagePrescan> scan = state.Pipeline ? TakePrescan(state, page) : nullptr;
    if (state.ShouldStop()) return;
    const std::string file = state.EntryFiles[page - 1];  // a copy: the scan adds entries

    // A page that vanished since it was found, or that is no regular file any more, is
    // written empty, so the output stays complete; without its start page there is no
    // output.
    std::string text;
    PageFileState found = scan ? scan->file_state : ReadPageFile(file, text);
    if (found == PageFileState::kNotRegular) {
      if (page == kStartEntry) {
        ShowFileError(state.host, kFileErrorStream, "The start page " + file + " is not a regular file");
        AbortBuild(state);
        return;
      }
      state.ReportNotRegularEntry(page);
    }
    if (found == PageFileState::kRead) {
      ShowPanelPath(state, BuildHost::Panel::kCurrentFile, AsciiLower(state.EntryNames[page - 1]));
      state.CurrentFolder = FolderOf(state.EntryNames[page - 1]);
      if (scan) {
        text = NumberPrescan(state, *scan);
      } else if (!RewritePage(state, page, text)) {
        return;
      }
    }
    WriteOut(state, page, std::move(text), found == PageFileState::kRead ? ModificationTime(file) : kPlaceholderTime);
  } catch (...) {
    HandleBuildError(state, {kPointScanPage, false});
  }
}

void CrawlProject(BuildState& state) {
  const std::string& start_page = state.settings.Projekt.Startdatei;
  if (std::string problem = StartPageProblem(state.Files, start_page); !problem.empty()) {
    ShowFileError(state.host, kFileErrorStream, problem);
    AbortBuild(state);
    return;
  }
  std::string start = *state.Files.FindFile(start_page);
  std::string start_key = AsciiUpper(start);
  state.StartFolder = FolderOf(start_key);
  state.EntryOffsets.clear();
  state.EntryChecksums.clear();

  AddFixedEntry(state, state.settings.Projekt.LeistenBrandmarke);
  if (state.ShouldStop()) return;
  AddFixedEntry(state, state.host.ProgramFolder() + kExpiryPageName);
  if (state.ShouldStop()) return;
  size_t start_entry = state.AddEntry(start_key, start);
  state.NextEntry = start_entry;
  state.WorkList = {start_entry};

  while (!state.WorkList.empty()) {
    ScanPage(state);
    if (state.ShouldStop()) {
      state.WorkList.clear();
      return;
    }
  }
  if (state.ShouldStop()) return;
  WriteDirectory(state);
}

}  // namespace tavrin
