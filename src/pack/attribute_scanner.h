// The lexical page scanner: one pass over a page's text finds every value of one
// attribute name inside tags. It knows nothing of HTML beyond "<", ">", tag names
// and attribute values: quotes of other attributes are not tracked, comments and
// scripts are scanned like any other text, and text between tags is never examined.
// A pass costs little more than a search for its attribute name: a page that never
// spells the name is read once, quickly, and left as it is.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// The attribute names, one pass each, in the order the build runs them.
enum class AttributePass { kHref, kSrc, kBackground, kContent, kAction, kStyle, kSrcset, kPoster, kData };
inline constexpr AttributePass kAttributePasses[] = {AttributePass::kHref,       AttributePass::kSrc,
                                                     AttributePass::kBackground, AttributePass::kContent,
                                                     AttributePass::kAction,     AttributePass::kStyle};
// The passes a build that reads pages as a browser does runs after those: picture
// candidates (SRCSET, and IMAGESRCSET, which holds the name), video posters and
// embedded objects.
inline constexpr AttributePass kBrowserPasses[] = {AttributePass::kSrcset, AttributePass::kPoster,
                                                   AttributePass::kData};
std::string_view AttributeName(AttributePass pass);
// Whether the pass's link values keep their TAB, CR and LF: in a style or a list of
// candidates they separate words.
bool KeepsLineBreaks(AttributePass pass);

// Values longer than this are handed over without their link value: no file can be
// named by one, and copying it a few times over would cost more memory than its page.
inline constexpr size_t kLongestLinkValue = 1 << 20;

// One attribute value found by a pass.
struct FoundValue {
  std::string_view tag;    // the run of letters right after "<", upper-cased ("A", "IMG", "META")
  std::string_view span;   // the value's characters as they stand in the page, between its delimiters
  size_t span_begin = 0;   // where the span begins in the text of this pass
  std::string link_value;  // the value without ">" (and, unless KeepsLineBreaks, without TAB, CR and
                           // LF), trimmed; empty for a span longer than kLongestLinkValue
  bool too_long() const { return span.size() > kLongestLinkValue; }
};

// What replaces a value: the span from `from` on becomes `text`.
struct Replacement {
  size_t from = 0;
  std::string text;
};

using ValueHandler = std::function<std::optional<Replacement>(const FoundValue&)>;
// The check point of the scan, asked every few dozen characters; true stops the pass.
using ScanCheckPoint = std::function<bool()>;

// One replacement a pass made.
struct PassEdit {
  size_t in_begin, in_end;     // the replaced characters in the text before the pass
  size_t out_begin, out_size;  // their replacement in the text after it
};
// Told of every replacement as the pass makes it, in text order, with its text.
using EditHandler = std::function<void(const PassEdit&, std::string_view replacement)>;

// Runs one pass over `text`, replacing values as `handle` says. Gives false when a
// check point stopped it (the text is then left as it was).
bool RunAttributePass(std::string& text, AttributePass pass, const ValueHandler& handle,
                      const ScanCheckPoint& check_point, const EditHandler& on_edit = {});

// Runs `passes` in their order, each over the result of the one before, with the
// handler `handler_for` gives for it; `on_edit` hears of every replacement and
// `after_pass` is called after each pass.
using HandlerForPass = std::function<ValueHandler(AttributePass)>;
bool RunAttributePasses(std::string& text, std::span<const AttributePass> passes, const HandlerForPass& handler_for,
                        const ScanCheckPoint& check_point, const EditHandler& on_edit = {},
                        const std::function<void()>& after_pass = {});

}  // namespace tavrin
