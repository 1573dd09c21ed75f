#include "pack/crawl.h"

#include <sys/stat.h>

#include <deque>
#include <map>
#include <memory>

#include "pack/attribute_scanner.h"
#include "pack/build_driver.h"
#include "pack/build_errors.h"
#include "pack/output_container.h"
#include "pack/output_target.h"
#include "pack/page_prescan.h"
#include "pack/page_rewriter.h"
#include "pack/reference_resolver.h"
#include "pack/site_boundary.h"
#include "platform/file_error.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace tavrin {

namespace {

std::time_t ModificationTime(const std::string& path) {
  struct stat info {};
  return !path.empty() && ::stat(path.c_str(), &info) == 0 ? info.st_mtime : kPlaceholderTime;
}

// One crawl: owns the work list and the pages being scanned ahead, and has the
// build's output container write every entry in entry-number order.
class Crawl {
 public:
  explicit Crawl(BuildState& build) : build_(build), output_(*build.Container) {}

  // Fixes entries 1 to 3 from `start` (the start page as found on disk) and scans
  // every page of the work list.
  void Run(const std::string& start);

  // Gives the file of a packed reference of `page` its entry; a new entry is queued for
  // scanning when it is a page, and otherwise packed ahead.
  size_t NumberPacked(size_t page, const std::string& file, bool page_to_scan);

 private:
  void AddFixedEntry(const std::string& path);
  bool RewritePage(size_t page, std::string& text);
  std::string NumberPrescan(PagePrescan& scan);
  void StartPrescans();
  std::shared_ptr<PagePrescan> TakePrescan(size_t page);
  void WriteOut(size_t page, std::string text, std::time_t mtime);
  void ScanPage();

  BuildState& build_;
  OutputContainer& output_;
  std::deque<size_t> WorkList;     // entry numbers of the pages still to scan, first in, first out
  size_t NextEntry = kStartEntry;  // the next entry whose data is to be written
  std::map<size_t, std::shared_ptr<PagePrescan>> Prescans;  // pages being scanned ahead, by entry number
  size_t LastPrescanLookedAt = 0;  // the last page of the work list considered for scanning ahead
};

// Entry 1 or 2: the file at `path` when it exists, otherwise an empty placeholder.
// A file whose name the directory cannot store stops the build.
void Crawl::AddFixedEntry(const std::string& path) {
  std::optional<std::string> file = path.empty() ? std::nullopt : build_.Files.FindFile(path);
  if (file && !IsStorableEntryName(*file)) {
    ShowFileError(build_.host, kFileErrorStream,
                  "The name of " + *file + " holds \"|\", which the output's directory cannot store");
    RefuseBuild(build_);
  } else if (file && (IsInKernelFolder(*file) || IsInKernelFolder(build_.Files.RealPath(*file)))) {
    ShowFileError(build_.host, kFileErrorStream, *file + " lies in /proc, /sys or /dev, which a build never reads");
    RefuseBuild(build_);
  } else if (file) {
    size_t entry = build_.Entries.Add(AsciiUpper(*file), *file);
    output_.WriteFileEntry(entry);
  } else {
    size_t entry = build_.Entries.Add("", "");
    output_.WriteTextEntry(entry, "", kPlaceholderTime);
  }
}

// Hands a reference that stays outside the output to the link report.
void RecordOutside(BuildState& state, size_t page, std::string_view reference, const ResolvedReference& resolved) {
  std::optional<OutsideReason> reason = OutsideReasonOf(reference, resolved);
  if (!reason) return;
  state.ReportOutside(page, reference, *reason, *reason == OutsideReason::kNotAdmitted ? resolved.extension : "",
                      resolved.web_links_would_find);
}

size_t Crawl::NumberPacked(size_t page, const std::string& file, bool page_to_scan) {
  bool is_new = false;
  size_t entry = FindOrAddEntry(build_.Entries, file, page, is_new);
  // No file the build packs may be the output it is to replace.
  if (is_new && !build_.ShouldStop() && RefuseIfOutputFile(build_, file, build_.Entries.Numbered(page).file)) {
    return entry;
  }
  if (is_new) {
    build_.ReportWhenFromOutside(entry);
    if (page_to_scan) {
      WorkList.push_back(entry);
    } else {
      output_.PackFileAhead(entry);
    }
  }
  return entry;
}

// The crawl's own sink: numbers entries as the references come.
class NumberingSink : public ReferenceSink {
 public:
  NumberingSink(Crawl& crawl, BuildState& state, size_t page) : crawl_(crawl), state_(state), page_(page) {}
  std::string Packed(ResolvedReference& resolved, bool page_to_scan, bool) override {
    return "?" + std::to_string(crawl_.NumberPacked(page_, resolved.file, page_to_scan));
  }
  void Outside(std::string_view reference, const ResolvedReference& resolved) override {
    RecordOutside(state_, page_, reference, resolved);
  }

 private:
  Crawl& crawl_;
  BuildState& state_;
  size_t page_;
};

bool IsStylesheet(const std::string& name) { return AsciiUpper(Trim(ExtensionOf(name))) == ".CSS"; }

// Runs the six attribute passes, or the stylesheet rewrite for a ".CSS" file, numbering
// entries as it goes. Gives false when a check point stopped it.
bool Crawl::RewritePage(size_t page, std::string& text) {
  NumberingSink sink(*this, build_, page);
  ReferenceContext context = ContextOf(build_);
  PageRewrite rewrite{context, sink, &build_.host, {}, {}};
  if (IsStylesheet(build_.Entries.Numbered(page).name)) {
    text = RewriteStyleText(text, rewrite);
    return true;
  }
  return RewriteHtmlPage(text, rewrite, [this] { return build_.CheckPoint(); });
}

// Numbers the references of a page scanned ahead, in the order the scan met them, and
// puts the numbers in place of the stand-ins.
std::string Crawl::NumberPrescan(PagePrescan& scan) {
  std::vector<size_t> numbers;
  numbers.reserve(scan.packed.size());
  for (const PagePrescan::Packed& packed : scan.packed) {
    numbers.push_back(NumberPacked(scan.page, scan.files[packed.file], packed.page_to_scan));
  }
  for (const PagePrescan::Outside& outside : scan.outside) {
    build_.ReportOutside(scan.page, outside.reference, outside.reason, outside.extension, outside.web_links_would_find);
  }
  // A page without packed references is written as it was read.
  if (scan.stand_ins.empty()) return std::move(scan.text);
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

// Whether the page at `file` is scanned in less time than handing it to a worker and
// back takes: such a page the crawl scans itself in its turn.
bool IsSmallPage(const std::string& file) {
  constexpr off_t kSmallPage = 8192;
  struct stat info {};
  return ::stat(file.c_str(), &info) == 0 && info.st_size <= kSmallPage;
}

// Starts scanning ahead the next pages of the work list on the workers.
void Crawl::StartPrescans() {
  EntryPipeline& pipeline = output_.pipeline();
  if (pipeline.workers() == 0) return;
  constexpr size_t kPagesAhead = 8;
  for (size_t i = 0; i < WorkList.size() && i < kPagesAhead; ++i) {
    size_t page = WorkList[i];
    const BuildEntry& entry = build_.Entries.Numbered(page);
    // Pages join the work list in entry-number order; each is looked at once.
    if (page <= LastPrescanLookedAt) continue;
    LastPrescanLookedAt = page;
    if (IsStylesheet(entry.name) || IsSmallPage(entry.file)) continue;
    auto scan = std::make_shared<PagePrescan>(page, entry.name, entry.file, build_.StartFolder, build_.AdmittedTypes,
                                              build_.WebLinks, build_.Site);
    Prescans.emplace(page, scan);
    pipeline.StartTask(scan);
  }
}

// The scan of this page made ahead, once it is done; nothing when there is none, or
// when the page must be scanned here after all.
std::shared_ptr<PagePrescan> Crawl::TakePrescan(size_t page) {
  auto it = Prescans.find(page);
  if (it == Prescans.end()) return nullptr;
  std::shared_ptr<PagePrescan> scan = std::move(it->second);
  Prescans.erase(it);
  // A scan that no worker has begun is taken back: the crawl scans the page itself
  // rather than wait.
  if (output_.pipeline().Withdraw(*scan)) return nullptr;
  if (!output_.pipeline().Wait(*scan, [this] { return build_.CheckPoint(); })) return nullptr;
  if (scan->error) std::rethrow_exception(scan->error);
  if (scan->cannot_scan_ahead || scan->stopped) return nullptr;
  return scan;
}

// Writes every entry from NextEntry up to this page (or up to the last entry when
// the work list has run empty).
void Crawl::WriteOut(size_t page, std::string text, std::time_t mtime) {
  size_t last = WorkList.empty() ? build_.Entries.size() : page;
  for (size_t n = NextEntry; n <= last; ++n) {
    if (build_.CheckPoint()) return;
    if (n == page) {
      output_.WriteTextEntry(n, std::move(text), mtime);
    } else {
      output_.WriteFileEntry(n);
    }
    if (build_.BuildCancelled) return;
  }
  if (WorkList.empty()) {
    output_.AppendFinishedEntries(true);
    if (build_.ShouldStop()) return;
    ShowOutputSize(build_.host, output_.size());
  }
  NextEntry = page + 1;
}

// Scans the first page of the work list and writes every entry up to it.
void Crawl::ScanPage() {
  try {
    if (build_.CheckPoint()) return;
    size_t page = WorkList.front();
    WorkList.pop_front();
    StartPrescans();
    std::shared_ptr<PagePrescan> scan = TakePrescan(page);
    if (build_.ShouldStop()) return;
    const std::string file = build_.Entries.Numbered(page).file;  // a copy: the scan adds entries

    // A page that vanished since it was found, or that is no regular file any more, is
    // written empty, so the output stays complete; without its start page there is no
    // output.
    std::string text;
    PageFileState found = scan ? scan->file_state : ReadPageFile(file, text);
    if (found == PageFileState::kNotRegular) {
      if (page == kStartEntry) {
        ShowFileError(build_.host, kFileErrorStream, "The start page " + file + " is not a regular file");
        RefuseBuild(build_);
        return;
      }
      build_.ReportNotRegularEntry(page);
    }
    if (found == PageFileState::kRead) {
      const std::string& name = build_.Entries.Numbered(page).name;
      ShowPanelPath(build_, BuildHost::Panel::kCurrentFile, AsciiLower(name));
      build_.CurrentFolder = FolderOf(name);
      if (scan) {
        text = NumberPrescan(*scan);
      } else if (!RewritePage(page, text)) {
        return;
      }
    }
    WriteOut(page, std::move(text), found == PageFileState::kRead ? ModificationTime(file) : kPlaceholderTime);
  } catch (...) {
    HandleBuildError(build_, {kPointScanPage, false});
  }
}

void Crawl::Run(const std::string& start) {
  AddFixedEntry(build_.settings.Projekt.LeistenBrandmarke);
  if (build_.ShouldStop()) return;
  AddFixedEntry(build_.host.ProgramFolder() + kExpiryPageName);
  if (build_.ShouldStop()) return;
  size_t start_entry = build_.Entries.Add(AsciiUpper(start), start);
  NextEntry = start_entry;
  WorkList = {start_entry};

  while (!WorkList.empty()) {
    ScanPage();
    if (build_.ShouldStop()) return;
  }
  if (build_.ShouldStop()) return;
  output_.WriteDirectory();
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

namespace {

// Sets the site's boundary for the start page found at `start`; gives why the build
// cannot start from there, or nothing when it can.
std::string SetSiteBoundary(BuildState& state, const std::string& start) {
  std::string real_root;
  if (!state.SiteRoot.empty()) {
    FileLookup::Found root = state.Files.Resolve(state.SiteRoot);
    if (root.kind == FileLookup::Kind::kFolder) real_root = state.Files.RealPath(root.path);
    if (real_root.empty()) return "The site root " + state.SiteRoot + " is not a folder";
  }
  state.Site = MakeSiteBoundary(state.Files, FolderOf(start), real_root, !real_root.empty());
  switch (PlaceOf(state.Files, state.Site, start)) {
    case FilePlace::kInside: return "";
    case FilePlace::kKernelFolder:
      return "The start page " + start + " lies in /proc, /sys or /dev, which a build never reads";
    case FilePlace::kLinkLeadsOutside:
      return "The start page " + start + " is a symbolic link that leads outside the site";
    case FilePlace::kOutside:
    case FilePlace::kOutsideSite: return "The start page " + start + " lies outside the site root " + state.SiteRoot;
  }
  return "";
}

}  // namespace

void CrawlProject(BuildState& state) {
  const std::string& start_page = state.settings.Projekt.Startdatei;
  std::string problem = StartPageProblem(state.Files, start_page);
  std::string start = problem.empty() ? *state.Files.FindFile(start_page) : std::string();
  if (problem.empty()) problem = SetSiteBoundary(state, start);
  if (!problem.empty()) {
    ShowFileError(state.host, kFileErrorStream, problem);
    RefuseBuild(state);
    return;
  }
  state.StartFolder = FolderOf(AsciiUpper(start));
  Crawl(state).Run(start);
}

}  // namespace tavrin
