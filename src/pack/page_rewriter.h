// What the references of one page or stylesheet become: the six attribute passes over
// a page, or the url(...) rewrite of a stylesheet file, with every reference looked up
// in a ReferenceContext and handed to a ReferenceSink, which decides its entry number.
// The crawl's sink numbers entries as it goes; a page scanned ahead on a worker uses a
// sink that only records, and the crawl numbers its references later, in order.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pack/attribute_scanner.h"
#include "pack/build_host.h"
#include "pack/reference_resolver.h"

namespace tavrin {

class ReferenceSink {
 public:
  virtual ~ReferenceSink() = default;
  // A reference to a packed file. `page_to_scan` says whether a new entry of it is a
  // page (or a stylesheet) to queue for scanning; `inside_value` that the text it gives
  // goes somewhere inside a longer replacement (a url(...) of a style, one candidate of
  // a SRCSET) rather than at its start. Gives the text that stands for it ("?" + entry
  // number).
  virtual std::string Packed(ResolvedReference& resolved, bool page_to_scan, bool inside_value) = 0;
  // A reference that stays outside the output (relative or unchanged).
  virtual void Outside(std::string_view reference, const ResolvedReference& resolved) = 0;
};

// The page's own details for a rewrite.
struct PageRewrite {
  const ReferenceContext& references;
  ReferenceSink& sink;
  BuildHost* host = nullptr;  // for the stylesheet parser's check points
  // Called with every attribute value before it is handled.
  std::function<void(const FoundValue&)> on_value;
  // Whether the replacement made last stands for a packed file (its text then begins
  // with what ReferenceSink::Packed gave); set before the pass tells of the edit.
  bool last_replacement_packed = false;
  ReferenceLookups lookups{references};
};

// Rewrites a page's text through the six attribute passes; `on_edit` and `after_pass`
// as RunAttributePasses calls them. When the references are read as a browser reads
// them (web links), the browser's passes follow, and then the contents of every STYLE
// element are rewritten as a stylesheet (`on_value` hears of each, `on_edit` of each
// one changed, and `after_pass` follows). Gives false when a check point stopped it.
bool RewriteHtmlPage(std::string& text, PageRewrite& rewrite, const ScanCheckPoint& check_point,
                     const EditHandler& on_edit = {}, const std::function<void()>& after_pass = {});

// Rewrites the url(...) values of a stylesheet text. When the references are read as a
// browser reads them, a stylesheet it names (an @import, in url(...) or string form) is
// scanned in its turn.
std::string RewriteStyleText(std::string_view text, PageRewrite& rewrite);

// A list of picture candidates (SRCSET, IMAGESRCSET) cut as a browser cuts it: each
// candidate's address, by where it stands in `value`. An address may hold commas, but
// not end with one.
struct SrcsetCandidate {
  size_t begin = 0;
  size_t size = 0;
};
std::vector<SrcsetCandidate> SrcsetCandidates(std::string_view value);

// The index of the first "#" that begins an anchor: a "#" right after "&" that
// begins a numeric character reference ("&#" + digits + ";") does not.
size_t AnchorStart(std::string_view value);

// The target of a refresh value ("5; URL=next.htm"): the position in `value` where
// the replaced part begins, or nothing when `value` is not of that form.
std::optional<size_t> RefreshTargetStart(std::string_view value);

// An address that names a file on another host: http, https or ftp, or "//host/...".
bool IsOtherHostAddress(std::string_view reference);

// Why a reference that is not packed stays outside, for the link report; nothing for
// references that name no file (mailto:, javascript: and the like).
std::optional<OutsideReason> OutsideReasonOf(std::string_view reference, const ResolvedReference& resolved);

}  // namespace tavrin
