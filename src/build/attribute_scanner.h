// The lexical page scanner: one pass over a page's text finds every value of one
// attribute name inside tags. It knows nothing of HTML beyond "<", ">", tag names
// and attribute values: quotes of other attributes are not tracked, comments and
// scripts are scanned like any other text, and text between tags is never examined.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// The attribute names, one pass each, in the order the build runs them.
enum class AttributePass { kHref, kSrc, kBackground, kContent, kAction, kStyle };
inline constexpr AttributePass kAttributePasses[] = {AttributePass::kHref,    AttributePass::kSrc,
                                                     AttributePass::kBackground, AttributePass::kContent,
                                                     AttributePass::kAction,  AttributePass::kStyle};
std::string_view AttributeName(AttributePass pass);

// One attribute value found by a pass.
struct FoundValue {
  std::string_view tag;   // the run of letters right after "<", upper-cased ("A", "IMG", "META")
  std::string_view span;  // the value's characters as they stand in the page, between its delimiters
  size_t span_begin = 0;  // where the span begins in the text of this pass
  std::string link_value;  // the value without ">" (and, except in the STYLE pass, without TAB, CR and
                           // LF), trimmed
};

// What replaces a value: the span from `from` on becomes `text`.
struct Replacement {
  size_t from = 0;
  std::string text;
};

using ValueHandler = std::function<std::optional<Replacement>(const FoundValue&)>;
// The check point of the scan, asked every few dozen characters; true stops the pass.
using ScanCheckPoint = std::function<bool()>;

// What one pass changed.
struct PassLog {
  struct Edit {
    size_t in_begin, in_end;     // the replaced characters in the text before the pass
    size_t out_begin, out_size;  // their replacement in the text after it
  };
  std::vector<Edit> edits;     // in text order
  std::string replaced_texts;  // every replacement text, each followed by a line feed
};

// Runs one pass over `text`, replacing values as `handle` says. Gives false when a
// check point stopped it (the text is then left as it was). `log`, when given, is
// filled with what the pass changed.
bool RunAttributePass(std::string& text, AttributePass pass, const ValueHandler& handle,
                      const ScanCheckPoint& check_point, PassLog* log = nullptr);

// Runs the six passes in their order, each over the result of the one before, with
// the handler `handler_for` gives for it, and calls `after_pass` with what each pass
// changed. A pass whose attribute name occurs neither in the page nor in a text an
// earlier pass put in could find nothing, so it is skipped.
using HandlerForPass = std::function<ValueHandler(AttributePass)>;
bool RunAttributePasses(std::string& text, const HandlerForPass& handler_for, const ScanCheckPoint& check_point,
                        const std::function<void(const PassLog&)>& after_pass = {});

}  // namespace tavrin
