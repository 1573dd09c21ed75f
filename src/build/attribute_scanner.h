// The lexical page scanner: one pass over a page's text finds every value of one
// attribute name inside tags. It knows nothing of HTML beyond "<", ">", tag names
// and attribute values: quotes of other attributes are not tracked, comments and
// scripts are scanned like any other text, and text between tags is never examined.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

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

// Runs one pass over `text`, replacing values as `handle` says. Gives false when a
// check point stopped it (the text is then left as it was). `replaced`, when given,
// receives every replacement text.
bool RunAttributePass(std::string& text, AttributePass pass, const ValueHandler& handle,
                      const ScanCheckPoint& check_point, std::string* replaced = nullptr);

// Runs the six passes in their order, each over the result of the one before, with
// the handler `handler_for` gives for it. A pass whose attribute name occurs neither in
// the page nor in a text an earlier pass put in could find nothing, so it is skipped.
using HandlerForPass = std::function<ValueHandler(AttributePass)>;
bool RunAttributePasses(std::string& text, const HandlerForPass& handler_for, const ScanCheckPoint& check_point);

}  // namespace tavrin
