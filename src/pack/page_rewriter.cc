/*
 * Turns each reference in a page or stylesheet into the text the output holds, and tells a
 * ReferenceSink of each one. RewriteHtmlPage runs the attribute passes through RunAttributePasses
 * and gives each pass its own ValueRewriter. That rewriter filters values by tag and pass, cuts
 * off anchors and refresh prefixes, and resolves the rest through the rewrite's cached lookups.
 * With web links, the browser passes and the STYLE elements follow. All stylesheet text, whether a
 * STYLE value, a STYLE element or a file, goes through RewriteStyleText. Each value reaches
 * on_value before it is handled, and last_replacement_packed is set before the pass reports the
 * value's edit.
 */
#include "pack/page_rewriter.h"

#include <algorithm>

#include "pack/css_parser.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "project/file_kinds.h"

namespace tavrin {

namespace {

// Tries every start from `from` in turn; gives npos when `word` is longer than what is left, so a
// `from` past the end finds nothing.
size_t FindCaseInsensitive(std::string_view text, std::string_view word, size_t from = 0) {
  for (size_t i = from; i + word.size() <= text.size(); ++i) {
    if (EqualsIgnoringCase(text.substr(i, word.size()), word)) return i;
  }
  return std::string_view::npos;
}

// The trimmed extension is compared in upper case, so "a.Css" counts as a stylesheet.
bool IsStylesheetFile(std::string_view name) { return AsciiUpper(Trim(ExtensionOf(name))) == ".CSS"; }

// The tags a browser's pass reads its attribute in; any tag for the other passes.
bool IsPassTag(AttributePass pass, std::string_view tag) {
  switch (pass) {
    case AttributePass::kSrcset: return tag == "IMG" || tag == "SOURCE" || tag == "LINK";
    case AttributePass::kPoster: return tag == "VIDEO";
    case AttributePass::kData: return tag == "OBJECT";
    default: return true;
  }
}

// A relative path put into a list of candidates, where a blank or a comma would cut it.
std::string ForCandidateList(const std::string& path) {
  // Only blanks and commas are escaped: "my pics/a,b.png" becomes "my%20pics/a%2Cb.png"; every
  // other character, '%' included, passes unchanged.
  std::string escaped;
  for (char c : path) {
    if (c == ' ') {
      escaped += "%20";
    } else if (c == ',') {
      escaped += "%2C";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

// Decides what one attribute value of a page becomes.
class ValueRewriter {
 public:
  // One is made per pass and kept inside that pass's handler, so last_packed_ tells of the value
  // that handler saw last.
  ValueRewriter(PageRewrite& rewrite, AttributePass pass) : rewrite_(rewrite), pass_(pass) {}

  // True when the value just handled resolved to a packed file; for a SRCSET list, when any of its
  // candidates did.
  bool last_packed() const { return last_packed_; }

  std::optional<Replacement> operator()(const FoundValue& value) {
    // Reset first, so a value that returns early never keeps the previous value's packed mark.
    last_packed_ = false;
    // EMBED values stay as written in every pass, and the tag test keeps each browser pass to the
    // tags that carry its attribute.
    if (value.tag == "EMBED" || !IsPassTag(pass_, value.tag)) return std::nullopt;
    // A value too long to name a file is only reported, never rewritten.
    if (value.too_long()) {
      ReportTooLong(value);
      return std::nullopt;
    }
    // A STYLE attribute is rewritten whole as stylesheet text, replaced from its first character;
    // a META content value is never taken as one.
    if (pass_ == AttributePass::kStyle) {
      if (value.tag == "META" || value.link_value.empty()) return std::nullopt;
      return Replacement{0, RewriteStyleText(value.link_value, rewrite_)};
    }
    if (pass_ == AttributePass::kSrcset) return RewriteCandidates(value.link_value);
    const std::string& link = value.link_value;
    // An empty link, or one that is only an anchor within this page, stays as written.
    if (link.empty() || link.front() == '#') return std::nullopt;
    // The anchor is cut off before the lookup and put back after the rewritten text, so
    // "b.htm#top" becomes the sink's text followed by "#top".
    size_t anchor_start = AnchorStart(link);
    std::string reference = link.substr(0, anchor_start);
    std::string anchor = anchor_start < link.size() ? link.substr(anchor_start) : "";

    size_t replaced_from = 0;
    bool refresh = false;
    // A refresh keeps its delay and "URL=" part. The target is found in the decoded value to
    // resolve it, and again in the raw span to learn where the replacement starts. For "5;
    // URL=next.htm" both give 7, the reference becomes "next.htm", and the first seven characters
    // stay.
    if (pass_ == AttributePass::kContent) {
      std::optional<size_t> target = RefreshTargetStart(reference);
      if (target) {
        // The same cut in the page's own characters, where the replacement goes.
        bool after_equals = reference[*target - 1] == '=';
        size_t url = FindCaseInsensitive(value.span, "URL");
        size_t equals = url == std::string_view::npos ? url : value.span.find('=', url + 3);
        // When the raw span lacks "URL", or lacks the '=' the decoded target followed, the value
        // is not treated as a refresh.
        if (url != std::string_view::npos && (!after_equals || equals != std::string_view::npos)) {
          refresh = true;
          replaced_from = after_equals ? equals + 1 : url + 3;
          reference = Trim(std::string_view(reference).substr(*target));
        }
      }
    }
    // Outside a refresh a META value is never a reference, and an ACTION counts only on a FORM.
    if (value.tag == "META" && !refresh) return std::nullopt;
    if (pass_ == AttributePass::kAction && value.tag != "FORM") return std::nullopt;

    // inside_value is false because the text given is placed at replaced_from, the start of what
    // is replaced.
    std::optional<std::string> text = RewriteReference(reference, value.tag, false);
    if (!text) return std::nullopt;
    return Replacement{replaced_from, *text + anchor};
  }

 private:
  // What `reference` becomes: the stand-in of a packed file, a relative path, or
  // nothing when it stays as written. Tells the sink.
  std::optional<std::string> RewriteReference(const std::string& reference, std::string_view tag, bool inside_value) {
    // The cached result is copied, so the sink, which takes it by non-const reference, changes
    // only this copy.
    ResolvedReference resolved = rewrite_.lookups.LookUp(reference, ReferenceForm::kPage);
    switch (resolved.kind) {
      case ResolvedReference::Kind::kPacked: {
        // When the file was found by the web server's reading, that reading decides scanning, so
        // an index page found for a folder's address is judged by its own name.
        bool scan = IsPageToScan(resolved.read_as_web_server ? resolved.web_reference : reference, tag);
        last_packed_ = true;
        return rewrite_.sink.Packed(resolved, scan, inside_value);
      }
      // A relative path is both reported and written; an unchanged reference is only reported, and
      // nullopt leaves the value as written.
      case ResolvedReference::Kind::kRelative: rewrite_.sink.Outside(reference, resolved); return resolved.text;
      case ResolvedReference::Kind::kUnchanged: rewrite_.sink.Outside(reference, resolved); break;
    }
    return std::nullopt;
  }

  // Rewrites each candidate's address of a SRCSET list; the descriptors stay.
  std::optional<Replacement> RewriteCandidates(const std::string& list) {
    // The new list is built only as candidates change: text between rewritten addresses is copied
    // from `copied`, and the value is replaced from its start only if some candidate changed.
    std::string rewritten;
    size_t copied = 0;
    bool changed = false;
    for (const SrcsetCandidate& candidate : SrcsetCandidates(list)) {
      std::string link = list.substr(candidate.begin, candidate.size);
      // A candidate that is only an anchor stays.
      if (link.front() == '#') continue;
      size_t anchor_start = AnchorStart(link);
      // Every candidate is resolved with inside_value true and the tag IMG, so among them only a
      // page file is queued for scanning, never a stylesheet.
      std::optional<std::string> text = RewriteReference(link.substr(0, anchor_start), "IMG", true);
      if (!text) continue;
      rewritten.append(list, copied, candidate.begin - copied);
      // The rewritten path is escaped so a blank or comma in it cannot split the candidate; its
      // anchor follows unescaped.
      rewritten += ForCandidateList(*text) + link.substr(anchor_start);
      copied = candidate.begin + candidate.size;
      changed = true;
    }
    if (!changed) return std::nullopt;
    rewritten.append(list, copied, std::string::npos);
    return Replacement{0, std::move(rewritten)};
  }

  // A value too long to name a file stays as it is. Where it would have been looked up
  // it is reported as missing, under its first characters.
  void ReportTooLong(const FoundValue& value) {
    // Skips the same values operator() never looks up, so only a value that would have been a
    // reference is reported.
    if (pass_ == AttributePass::kStyle || value.tag == "META") return;
    if (pass_ == AttributePass::kAction && value.tag != "FORM") return;
    std::string_view span = value.span;
    while (!span.empty() && IsTrimmable(span.front())) span.remove_prefix(1);
    if (span.empty() || span.front() == '#') return;
    ResolvedReference resolved;
    // Marked missing only when it could be a path, with no ':' after its first character and no
    // leading '*'; LookUpReference uses the same test to keep a reference unchanged.
    if (span.find(':', 1) == std::string_view::npos && span.front() != '*') resolved.outside = OutsideReason::kMissing;
    constexpr size_t kShown = 256;
    // At most 256 characters are shown, with "..." appended.
    rewrite_.sink.Outside(std::string(span.substr(0, kShown)) + "...", resolved);
  }

  // Pages are scanned, and so are stylesheets named by a LINK tag's HREF.
  bool IsPageToScan(const std::string& reference, std::string_view tag) const {
    // Among attribute values, only a LINK tag's HREF gets a stylesheet queued; a stylesheet named
    // in any other attribute is packed without being scanned.
    if (IsHtmlFile(reference)) return true;
    return tag == "LINK" && pass_ == AttributePass::kHref && IsStylesheetFile(reference);
  }

  PageRewrite& rewrite_;
  AttributePass pass_;
  bool last_packed_ = false;
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Where the next tag named `upper_name` ("<STYLE", "</STYLE") at or after `from`
// begins (letter case ignored, the name whole); npos when there is none. Only the "<"
// are visited, so a page is read about as fast as memchr reads it.
size_t FindTag(std::string_view text, size_t from, std::string_view upper_name) {
  // Only a whole name matches: "<STYLE>", "<style " and "<STYLE/" do, "<STYLESHEET" does not.
  for (size_t p = text.find('<', from); p != std::string_view::npos; p = text.find('<', p + 1)) {
    if (!EqualsIgnoringCase(text.substr(p, upper_name.size()), upper_name)) continue;
    size_t after = p + upper_name.size();
    if (after == text.size() || IsBlank(text[after]) || text[after] == '>' || text[after] == '/') return p;
  }
  return std::string_view::npos;
}

// Rewrites the contents of every STYLE element as a stylesheet: from the ">" that ends
// its tag to the next "</STYLE" (or the end of the page).
bool RewriteStyleElements(std::string& text, PageRewrite& rewrite, const ScanCheckPoint& check_point,
                          const EditHandler& on_edit) {
  // `out` is started only at the first changed element; until then `text` is left alone and
  // nothing is copied.
  std::string out;
  size_t copied = 0;
  bool changed = false;
  // Each search resumes at the end of the contents just handled, so a "<STYLE" written inside them
  // is never taken as a new element.
  for (size_t tag = FindTag(text, 0, "<STYLE"); tag != std::string::npos; tag = FindTag(text, tag, "<STYLE")) {
    // When a check point stops the rewrite, `text` is still unchanged, since it is replaced only
    // after the loop.
    if (check_point()) return false;
    size_t tag_end = text.find('>', tag);
    // A tag with no closing '>' ends the search, and everything after it stays as it is.
    if (tag_end == std::string::npos) break;
    size_t begin = tag_end + 1;
    // Without a "</STYLE" the contents run to the end of the page.
    size_t end = std::min(FindTag(text, begin, "</STYLE"), text.size());
    // The span views `text`, which is not changed until the loop ends, so the view stays valid.
    FoundValue contents{"STYLE", std::string_view(text).substr(begin, end - begin), begin, {}};
    if (rewrite.on_value) rewrite.on_value(contents);
    std::string rewritten = RewriteStyleText(contents.span, rewrite);
    if (rewritten != contents.span) {
      // Space is reserved once, at the first change, for the page plus an eighth.
      if (!changed) out.reserve(text.size() + text.size() / 8);
      out.append(text, copied, begin - copied);
      // The edit is reported before the rewritten contents are appended, so out.size() is where
      // they begin in the result; begin and end are places in the text as read.
      if (on_edit) on_edit({begin, end, out.size(), rewritten.size()}, rewritten);
      out += rewritten;
      copied = end;
      changed = true;
    }
    tag = end;
  }
  // Only a changed page is replaced, after the tail following the last edit is copied.
  if (changed) {
    out.append(text, copied, std::string::npos);
    text = std::move(out);
  }
  return true;
}

}  // namespace

bool RewriteHtmlPage(std::string& text, PageRewrite& rewrite, const ScanCheckPoint& check_point,
                     const EditHandler& on_edit, const std::function<void()>& after_pass) {
  // Each pass gets a fresh ValueRewriter, captured by value in a mutable handler that lives as
  // long as the pass's handler.
  HandlerForPass handler_for = [&rewrite](AttributePass pass) -> ValueHandler {
    return [&rewrite, rewriter = ValueRewriter(rewrite, pass)](const FoundValue& value) mutable {
      if (rewrite.on_value) rewrite.on_value(value);
      std::optional<Replacement> replacement = rewriter(value);
      // Set after the rewriter runs and before the pass reports this value's edit, which is the
      // order PageRewrite requires.
      rewrite.last_replacement_packed = replacement && rewriter.last_packed();
      return replacement;
    };
  };
  if (!RunAttributePasses(text, kAttributePasses, handler_for, check_point, on_edit, after_pass)) return false;
  // Without web links the page gets only the attribute passes: no browser passes, no STYLE
  // elements, and after_pass only as RunAttributePasses calls it.
  if (!rewrite.references.web_links) return true;
  if (!RunAttributePasses(text, kBrowserPasses, handler_for, check_point, on_edit, after_pass)) return false;
  if (!RewriteStyleElements(text, rewrite, check_point, on_edit)) return false;
  // The STYLE elements count as one more pass, and this call closes it.
  if (after_pass) after_pass();
  return true;
}

std::string RewriteStyleText(std::string_view text, PageRewrite& rewrite) {
  // With web links, a packed stylesheet named by url(...) is queued for scanning; without them, no
  // file packed from stylesheet text is queued.
  const bool as_browser = rewrite.references.web_links;
  StyleUrlResolver resolve = [&rewrite, as_browser](const std::string& value) -> std::string {
    ResolvedReference resolved = rewrite.lookups.LookUp(value, ReferenceForm::kStylesheet);
    switch (resolved.kind) {
      case ResolvedReference::Kind::kPacked:
        // inside_value is true because a url(...) sits inside longer stylesheet text.
        return rewrite.sink.Packed(resolved, as_browser && IsStylesheetFile(resolved.file), true);
      case ResolvedReference::Kind::kRelative: rewrite.sink.Outside(value, resolved); return resolved.text;
      case ResolvedReference::Kind::kUnchanged: rewrite.sink.Outside(value, resolved); break;
    }
    // An unchanged url(...) gives back its own value, so the stylesheet keeps it as written.
    return value;
  };
  // An @import string names a stylesheet only for a browser; a path that stays outside
  // keeps its own form there.
  StyleUrlResolver import_string = [&rewrite](const std::string& value) -> std::string {
    ResolvedReference resolved = rewrite.lookups.LookUp(value, ReferenceForm::kStylesheet);
    // A string @import is either packed or left exactly as written; unlike url(...), it never
    // becomes a relative path.
    if (resolved.kind == ResolvedReference::Kind::kPacked) {
      return rewrite.sink.Packed(resolved, IsStylesheetFile(resolved.file), true);
    }
    rewrite.sink.Outside(value, resolved);
    return value;
  };
  // Without web links no import handler is passed, so string @imports are not looked up.
  return RewriteStylesheet(text, resolve, rewrite.host, as_browser ? &import_string : nullptr);
}

// "a.png 1x, b.png 2x" gives (0,5) and (10,5). "a.png,b.png 2x" gives one address, (0,11), because
// a comma ends an address only when it is the address's last character.
std::vector<SrcsetCandidate> SrcsetCandidates(std::string_view value) {
  std::vector<SrcsetCandidate> candidates;
  size_t p = 0;
  while (p < value.size()) {
    while (p < value.size() && (IsBlank(value[p]) || value[p] == ',')) ++p;
    if (p == value.size()) break;
    size_t begin = p;
    while (p < value.size() && !IsBlank(value[p])) ++p;
    size_t end = p;
    bool ended_by_comma = false;
    // Trailing commas are cut from the address and end the candidate with no descriptors, so
    // "a.png, b.png" gives two addresses.
    while (end > begin && value[end - 1] == ',') {
      --end;
      ended_by_comma = true;
    }
    // An address made only of commas gives no candidate.
    if (end > begin) candidates.push_back({begin, end - begin});
    if (ended_by_comma) continue;
    // The descriptors run to the next comma outside parentheses.
    int depth = 0;
    for (; p < value.size(); ++p) {
      if (value[p] == '(') ++depth;
      if (value[p] == ')' && depth > 0) --depth;
      if (value[p] == ',' && depth == 0) break;
    }
  }
  return candidates;
}

// In "a&#35;b#top" the '#' at 2 begins "&#35;", so the search resumes after its ';' and the anchor
// starts at 7. A hexadecimal reference such as "&#x23;" is not skipped. Gives value.size() when
// there is no anchor.
size_t AnchorStart(std::string_view value) {
  size_t p = value.find('#');
  while (p != std::string_view::npos && p > 0 && value[p - 1] == '&') {
    size_t digits = p + 1;
    while (digits < value.size() && value[digits] >= '0' && value[digits] <= '9') ++digits;
    // A '#' after '&' that lacks digits or a closing ';' does begin the anchor.
    if (digits == p + 1 || digits >= value.size() || value[digits] != ';') break;
    p = value.find('#', digits);
  }
  return p == std::string_view::npos ? value.size() : p;
}

std::optional<size_t> RefreshTargetStart(std::string_view value) {
  // Only a value that starts with a digit and holds a ';' can be a refresh. Its target follows
  // "URL", and follows the next '=' when there is one. "5; URL=next.htm" gives 7; "5;URL next.htm"
  // gives 5, just before the blank the caller trims.
  if (value.empty() || value.front() < '0' || value.front() > '9' || value.find(';') == std::string_view::npos) {
    return std::nullopt;
  }
  size_t url = FindCaseInsensitive(value, "URL");
  if (url == std::string_view::npos) return std::nullopt;
  size_t start = url + 3;
  size_t equals = value.find('=', start);
  return equals == std::string_view::npos ? start : equals + 1;
}

std::optional<OutsideReason> OutsideReasonOf(std::string_view reference, const ResolvedReference& resolved) {
  if (resolved.kind == ResolvedReference::Kind::kPacked) return std::nullopt;
  // Another host overrides any lookup result; otherwise the resolver's reason stands, and the
  // resolver sets one only for references it makes relative.
  if (IsOtherHostAddress(reference)) return OutsideReason::kOtherHost;
  return resolved.outside;
}

bool IsOtherHostAddress(std::string_view reference) {
  std::string lower = AsciiLower(reference.substr(0, 8));
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0 || lower.rfind("ftp://", 0) == 0 ||
         (reference.size() > 2 && IsPathSeparator(reference[0]) && IsPathSeparator(reference[1]));
}

}  // namespace tavrin
