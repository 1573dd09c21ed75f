#include "reader/snippet.h"

#include <algorithm>

namespace tavrin {

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // …

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The start of the piece: the first word that begins at or after `at`, as long as
// that is no later than `latest`; else the character start at or after `at`.
size_t StartAt(std::string_view text, size_t at, size_t latest) {
  if (at == 0) return 0;
  const size_t space = text.find(' ', at - 1);
  if (space != std::string_view::npos && space + 1 <= latest) return space + 1;
  while (at < text.size() && IsContinuation(text[at])) ++at;
  return at;
}

// The end of the piece: the last space at or before `at` that is no earlier than
// `earliest`; else the character start at or before `at`.
size_t EndAt(std::string_view text, size_t at, size_t earliest) {
  if (at >= text.size()) return text.size();
  const size_t space = text.rfind(' ', at);
  if (space != std::string_view::npos && space >= earliest) return space;
  while (at > 0 && IsContinuation(text[at])) --at;
  return at;
}

}  // namespace

Snippet MakeSnippet(std::string_view text, std::optional<TextSpan> match, size_t length) {
  const TextSpan span = match.value_or(TextSpan{});
  // A quarter of the piece goes before the match, so the match is seen in context.
  const size_t lead = length / 4;
  const size_t start = StartAt(text, span.begin > lead ? span.begin - lead : 0, span.begin);
  const size_t match_end = std::min(span.end, start + length);
  const size_t end = std::max(EndAt(text, start + length, match_end), start);

  Snippet snippet;
  if (start > 0) snippet.text = kEllipsis;
  snippet.text.append(text.substr(start, end - start));
  if (end < text.size()) snippet.text.append(kEllipsis);
  if (match) {
    snippet.match_offset = (start > 0 ? kEllipsis.size() : 0) + (span.begin - start);
    snippet.match_size = std::min(span.end, end) - span.begin;
  }
  return snippet;
}

}  // namespace tavrin
