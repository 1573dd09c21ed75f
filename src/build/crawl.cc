#include "build/crawl.h"

#include <sys/stat.h>

#include "build/attribute_scanner.h"
#include "build/build_driver.h"
#include "build/build_errors.h"
#include "build/page_prescan.h"
#include "build/page_rewriter.h"
#include "build/output_container.h"
#include "build/reference_resolver.h"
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
void AddFixedEntry(BuildState& state, const std::string& path) {
  std::optional<std::string> file = path.empty() ? std::nullopt : state.Files.FindFile(path);
  if (file) {
    size_t entry = state.AddEntry(AsciiUpper(*file), *file);
    WriteFileEntry(state, entry);
  } else {
    size_t entry = state.AddEntry("", "");
    WriteTextEntry(state, entry, "", kPlaceholderTime);
  }
}

// Records a reference that stays outside the output, for the link report.
void RecordOutside(BuildState& state, size_t page, std::string_view reference, const ResolvedReference& resolved) {
  using Reason = BuildState::OutsideReference::Reason;
  Reason reason;
  if (resolved.kind == ResolvedReference::Kind::kPacked) return;
  if (IsOtherHostAddress(reference)) {
    reason = Reason::kOtherHost;
  } else if (resolved.kind == ResolvedReference::Kind::kRelative) {
    reason = resolved.file_exists ? Reason::kNotAdmitted : Reason::kMissing;
  } else {
    return;  // mailto:, javascript: and the like name no file
  }
  state.OutsideReferences.push_back({state.EntryFiles[page - 1], std::string(reference), reason,
                                     reason == Reason::kNotAdmitted ? resolved.extension : "",
                                     resolved.web_links_would_find});
}

// Gives a packed reference its entry; a new entry is queued for scanning when it is
// a page, and otherwise packed ahead.
size_t NumberPacked(BuildState& state, ResolvedReference& resolved, bool page_to_scan) {
  AssignEntry(state, resolved);
  if (resolved.is_new) {
    if (page_to_scan) {
      state.WorkList.push_back(resolved.entry);
    } else {
      PackFileAhead(state, resolved.entry);
    }
  }
  return resolved.entry;
}

// The crawl's own sink: numbers entries as the references come.
class NumberingSink : public ReferenceSink {
 public:
  NumberingSink(BuildState& state, size_t page) : state_(state), page_(page) {}
  std::string Packed(ResolvedReference& resolved, bool page_to_scan, bool) override {
    return "?" + std::to_string(NumberPacked(state_, resolved, page_to_scan));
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
  std::vector<size_t> numbers(scan.events.size(), 0);
  for (size_t i = 0; i < scan.events.size(); ++i) {
    PagePrescan::Event& event = scan.events[i];
    if (event.packed) {
      numbers[i] = NumberPacked(state, event.resolved, event.page_to_scan);
    } else {
      RecordOutside(state, scan.page, event.reference, event.resolved);
    }
  }
  std::string text;
  text.reserve(scan.text.size() + scan.stand_ins.size() * 4);
  size_t copied = 0;
  for (const PagePrescan::StandIn& stand_in : scan.stand_ins) {
    text.append(scan.text, copied, stand_in.position - copied);
    text += "?" + std::to_string(numbers[stand_in.event]);
    copied = stand_in.position + sizeof(kEntryStandIn) - 1;
  }
  text.append(scan.text, copied, std::string::npos);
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
void WriteOut(BuildState& state, size_t page, std::string text) {
  size_t last = state.WorkList.empty() ? state.EntryCount() : page;
  for (size_t n = state.NextEntry; n <= last; ++n) {
    if (state.CheckPoint()) return;
    if (n == page) {
      WriteTextEntry(state, n, std::move(text), ModificationTime(state.EntryFiles[n - 1]));
    } else {
      WriteFileEntry(state, n);
    }
    if (state.BuildCancelled) return;
  }
  if (state.WorkList.empty()) {
    AppendFinishedEntries(state, true);
    if (state.ShouldStop()) return;
    int64_t size = state.OutputStream.Size();
    state.EntryOffsets.push_back(size);
    ShowOutputSize(state, size);
  }
  state.NextEntry = page + 1;
}

}  // namespace

void ScanPage(BuildState& state) {
  try {
    if (state.CheckPoint()) return;
    size_t page = state.WorkList.front();
    state.WorkList.pop_front();
    if (state.Pipeline) StartPrescans(state);
    std::shared_ptr<PagePrescan> scan = state.Pipeline ? TakePrescan(state, page) : nullptr;
    if (state.ShouldStop()) return;
    const std::string& file = state.EntryFiles[page - 1];

    // A page that vanished since it was found is written empty, so the output stays
    // complete.
    std::string text;
    struct stat info {};
    bool exists = scan ? !scan->vanished : ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    if (exists) {
      ShowPanelPath(state, BuildHost::Panel::kCurrentFile, AsciiLower(state.EntryNames[page - 1]));
      state.CurrentFolder = FolderOf(state.EntryNames[page - 1]);
      if (scan) {
        text = NumberPrescan(state, *scan);
      } else {
        text = ReadWholeFile(file);
        if (!RewritePage(state, page, text)) return;
      }
    }
    WriteOut(state, page, std::move(text));
  } catch (...) {
    HandleBuildError(state, {kPointScanPage, false});
  }
}

void CrawlProject(BuildState& state) {
  std::optional<std::string> start = state.Files.FindFile(state.settings.Projekt.Startdatei);
  if (!start) {
    ShowFileError(state.host, 1, "Cannot find the start file " + state.settings.Projekt.Startdatei);
    AbortBuild(state);
    return;
  }
  std::string start_key = AsciiUpper(*start);
  state.StartFolder = FolderOf(start_key);
  state.EntryOffsets.clear();
  state.EntryChecksums.clear();

  AddFixedEntry(state, state.settings.Projekt.LeistenBrandmarke);
  if (state.ShouldStop()) return;
  AddFixedEntry(state, state.host.ProgramFolder() + kExpiryPageName);
  if (state.ShouldStop()) return;
  size_t start_entry = state.AddEntry(start_key, *start);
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
