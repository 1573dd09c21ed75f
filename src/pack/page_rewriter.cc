#include "pack/page_rewriter.h"

#include "pack/css_parser.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "project/file_kinds.h"

namespace tavrin {

namespace {

size_t FindCaseInsensitive(std::string_view text, std::string_view word, size_t from = 0) {
  for (size_t i = from; i + word.size() <= text.size(); ++i) {
    if (EqualsIgnoringCase(text.substr(i, word.size()), word)) return i;
  }
  return std::string_view::npos;
}

// Decides what one attribute value of a page becomes.
class ValueRewriter {
 public:
  ValueRewriter(PageRewrite& rewrite, AttributePass pass) : rewrite_(rewrite), pass_(pass) {}

  bool last_packed() const { return last_packed_; }

  std::optional<Replacement> operator()(const FoundValue& value) {
    last_packed_ = false;
    if (value.tag == "EMBED") return std::nullopt;
    if (value.too_long()) {
      ReportTooLong(value);
      return std::nullopt;
    }
    if (pass_ == AttributePass::kStyle) {
      if (value.tag == "META" || value.link_value.empty()) return std::nullopt;
      return Replacement{0, RewriteStyleText(value.link_value, rewrite_)};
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

    ResolvedReference resolved = LookUpReference(rewrite_.references, reference, ReferenceForm::kPage);
    switch (resolved.kind) {
      case ResolvedReference::Kind::kPacked: {
        bool scan = IsPageToScan(resolved.read_as_web_server ? resolved.web_reference : reference, value.tag);
        last_packed_ = true;
        return Replacement{replaced_from, rewrite_.sink.Packed(resolved, scan, false) + anchor};
      }
      case ResolvedReference::Kind::kRelative:
        rewrite_.sink.Outside(reference, resolved);
        return Replacement{replaced_from, resolved.text + anchor};
      case ResolvedReference::Kind::kUnchanged: rewrite_.sink.Outside(reference, resolved); break;
    }
    return std::nullopt;
  }

 private:
  // A value too long to name a file stays as it is. Where it would have been looked up
  // it is reported as missing, under its first characters.
  void ReportTooLong(const FoundValue& value) {
    if (pass_ == AttributePass::kStyle || value.tag == "META") return;
    if (pass_ == AttributePass::kAction && value.tag != "FORM") return;
    std::string_view span = value.span;
    while (!span.empty() && IsTrimmable(span.front())) span.remove_prefix(1);
    if (span.empty() || span.front() == '#') return;
    ResolvedReference resolved;
    if (span.find(':', 1) == std::string_view::npos && span.front() != '*') resolved.outside = OutsideReason::kMissing;
    constexpr size_t kShown = 256;
    rewrite_.sink.Outside(std::string(span.substr(0, kShown)) + "...", resolved);
  }

  // Pages are scanned, and so are stylesheets named by a LINK tag's HREF.
  bool IsPageToScan(const std::string& reference, std::string_view tag) const {
    if (IsHtmlFile(reference)) return true;
    return tag == "LINK" && pass_ == AttributePass::kHref && AsciiUpper(Trim(ExtensionOf(reference))) == ".CSS";
  }

  PageRewrite& rewrite_;
  AttributePass pass_;
  bool last_packed_ = false;
};

}  // namespace

bool RewriteHtmlPage(std::string& text, PageRewrite& rewrite, const ScanCheckPoint& check_point,
                     const EditHandler& on_edit, const std::function<void()>& after_pass) {
  HandlerForPass handler_for = [&rewrite](AttributePass pass) -> ValueHandler {
    return [&rewrite, rewriter = ValueRewriter(rewrite, pass)](const FoundValue& value) mutable {
      if (rewrite.on_value) rewrite.on_value(value);
      std::optional<Replacement> replacement = rewriter(value);
      rewrite.last_replacement_packed = replacement && rewriter.last_packed();
      return replacement;
    };
  };
  return RunAttributePasses(text, handler_for, check_point, on_edit, after_pass);
}

std::string RewriteStyleText(std::string_view text, PageRewrite& rewrite) {
  StyleUrlResolver resolve = [&rewrite](const std::string& value) -> std::string {
    ResolvedReference resolved = LookUpReference(rewrite.references, value, ReferenceForm::kStylesheet);
    switch (resolved.kind) {
      case ResolvedReference::Kind::kPacked: return rewrite.sink.Packed(resolved, false, true);
      case ResolvedReference::Kind::kRelative: rewrite.sink.Outside(value, resolved); return resolved.text;
      case ResolvedReference::Kind::kUnchanged: rewrite.sink.Outside(value, resolved); break;
    }
    return value;
  };
  return RewriteStylesheet(text, resolve, rewrite.host);
}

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

std::optional<OutsideReason> OutsideReasonOf(std::string_view reference, const ResolvedReference& resolved) {
  if (resolved.kind == ResolvedReference::Kind::kPacked) return std::nullopt;
  if (IsOtherHostAddress(reference)) return OutsideReason::kOtherHost;
  return resolved.outside;
}

bool IsOtherHostAddress(std::string_view reference) {
  std::string lower = AsciiLower(reference.substr(0, 8));
  return lower.rfind("http://", 0) == 0 || lower.rfind("https://", 0) == 0 || lower.rfind("ftp://", 0) == 0 ||
         (reference.size() > 2 && IsPathSeparator(reference[0]) && IsPathSeparator(reference[1]));
}

}  // namespace tavrin
