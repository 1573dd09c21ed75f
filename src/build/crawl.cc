#include "build/crawl.h"

#include <sys/stat.h>

#include "build/attribute_scanner.h"
#include "build/build_driver.h"
#include "build/build_errors.h"
#include "build/css_parser.h"
#include "build/file_kinds.h"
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

size_t FindCaseInsensitive(std::string_view text, std::string_view word, size_t from = 0) {
  for (size_t i = from; i + word.size() <= text.size(); ++i) {
    if (EqualsIgnoringCase(text.substr(i, word.size()), word)) return i;
  }
  return std::string_view::npos;
}

// An address that names a file on another host: http, https or ftp, or "//host/...".
bool IsOtherHostAddress(std::string_view reference) {
  std::string lower = AsciiLower(reference.substr(0, 8));
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0 || lower.rfind("ftp://", 0) == 0 ||
         (reference.size() > 2 && IsPathSeparator(reference[0]) && IsPathSeparator(reference[1]));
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

// Rewrites the url(...) values of a stylesheet text against the current folder.
std::string RewriteStyleText(BuildState& state, size_t page, std::string_view text) {
  StyleUrlResolver resolve = [&state, page](const std::string& value) -> std::string {
    ResolvedReference resolved = ResolveReference(state, value, ReferenceForm::kStylesheet);
    switch (resolved.kind) {
      case ResolvedReference::Kind::kPacked:
        if (resolved.is_new) PackFileAhead(state, resolved.entry);
        return "?" + std::to_string(resolved.entry);
      case ResolvedReference::Kind::kRelative:
        RecordOutside(state, page, value, resolved);
        return resolved.text;
      case ResolvedReference::Kind::kUnchanged:
        RecordOutside(state, page, value, resolved);
        break;
    }
    return value;
  };
  return RewriteStylesheet(text, resolve, &state.host);
}

// Decides what one attribute value of a page becomes.
class ValueRewriter {
 public:
  ValueRewriter(BuildState& state, size_t page, AttributePass pass) : state_(state), page_(page), pass_(pass) {}

  std::optional<Replacement> operator()(const FoundValue& value) {
    if (value.tag == "EMBED") return std::nullopt;
    if (pass_ == AttributePass::kStyle) {
      if (value.tag == "META" || value.link_value.empty()) return std::nullopt;
      return Replacement{0, RewriteStyleText(state_, page_, value.link_value)};
    }
    const std::string& link = value.link_value;
    if (link.empty() || link.front() == '#') return std::nullopt;
    size_t anchor_start = AnchorStart(link);
    std::string reference = link.substr(0, anchor_start);
    std::string anchor = anchor_start < link.size() ? link.substr(anchor_start) : "";

    size_t replaced_from = 0;
    bool refresh = false;
    if (pass_ == AttributePass::kContent) {
      std::optional<size_t> target = RefreshTargetStart(reference);
      if (target) {
        // The same cut in the page's own characters, where the replacement goes.
        bool after_equals = reference[*target - 1] == '=';
        size_t url = FindCaseInsensitive(value.span, "URL");
        size_t equals = url == std::string_view::npos ? url : value.span.find('=', url + 3);
        if (url != std::string_view::npos && (!after_equals || equals != std::string_view::npos)) {
          refresh = true;
          replaced_from = after_equals ? equals + 1 : url + 3;
          reference = Trim(std::string_view(reference).substr(*target));
        }
      }
    }
    if (value.tag == "META" && !refresh) return std::nullopt;
    if (pass_ == AttributePass::kAction && value.tag != "FORM") return std::nullopt;

    ResolvedReference resolved = ResolveReference(state_, reference, ReferenceForm::kPage);
    switch (resolved.kind) {
      case ResolvedReference::Kind::kPacked:
        if (resolved.is_new) {
          if (ShouldQueue(resolved.read_as_web_server ? resolved.web_reference : reference, value.tag)) {
            state_.WorkList.push_back(resolved.entry);
          } else {
            PackFileAhead(state_, resolved.entry);
          }
        }
        return Replacement{replaced_from, "?" + std::to_string(resolved.entry) + anchor};
      case ResolvedReference::Kind::kRelative:
        RecordOutside(state_, page_, reference, resolved);
        return Replacement{replaced_from, resolved.text + anchor};
      case ResolvedReference::Kind::kUnchanged:
        RecordOutside(state_, page_, reference, resolved);
        break;
    }
    return std::nullopt;
  }

 private:
  // Pages are queued for scanning, and so are stylesheets named by a LINK tag's HREF.
  bool ShouldQueue(const std::string& reference, std::string_view tag) const {
    if (IsHtmlFile(reference)) return true;
    return tag == "LINK" && pass_ == AttributePass::kHref && AsciiUpper(Trim(ExtensionOf(reference))) == ".CSS";
  }

  BuildState& state_;
  size_t page_;
  AttributePass pass_;
};

// Runs the six attribute passes, or the stylesheet rewrite for a ".CSS" file. Gives
// false when a check point stopped it.
bool RewritePage(BuildState& state, size_t page, std::string& text) {
  if (AsciiUpper(Trim(ExtensionOf(state.EntryNames[page - 1]))) == ".CSS") {
    text = RewriteStyleText(state, page, text);
    return true;
  }
  ScanCheckPoint check_point = [&state] { return state.CheckPoint(); };
  HandlerForPass handler_for = [&state, page](AttributePass pass) -> ValueHandler {
    return ValueRewriter(state, page, pass);
  };
  return RunAttributePasses(text, handler_for, check_point);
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

size_t AnchorStart(std::string_view value) {
  size_t p = value.find('#');
  while (p != std::string_view::npos && p > 0 && value[p - 1] == '&') {
    size_t digits = p + 1;
    while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9') ++digits;
    if (digits == p + 1 || digits >= value.size() || value[digits] != ';') break;
    p = value.find('#', digits);
  }
  return p == std::string_view::npos ? value.size() : p;
}

std::optional<size_t> RefreshTargetStart(std::string_view value) {
  if (value.empty() || value.front() < '0' || value.front() > '9' || value.find(';') == std::string_view::npos) {
    return std::nullopt;
  }
  size_t url = FindCaseInsensitive(value, "URL");
  if (url == std::string_view::npos) return std::nullopt;
  size_t start = url + 3;
  size_t equals = value.find('=', start);
  return equals == std::string_view::npos ? start : equals + 1;
}

void ScanPage(BuildState& state) {
  try {
    if (state.CheckPoint()) return;
    size_t page = state.WorkList.front();
    state.WorkList.pop_front();
    const std::string& file = state.EntryFiles[page - 1];

    // A page that vanished since it was found is written empty, so the output stays
    // complete.
    std::string text;
    struct stat info {};
    bool exists = ::stat(file.c_str(), &info) == 0 && S_ISREG(info.st_mode);
    if (exists) {
      ShowPanelPath(state, BuildHost::Panel::kCurrentFile, AsciiLower(state.EntryNames[page - 1]));
      state.CurrentFolder = FolderOf(state.EntryNames[page - 1]);
      text = ReadWholeFile(file);
      if (!RewritePage(state, page, text)) return;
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
