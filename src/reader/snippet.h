// The short piece of a page's text that a search hit shows.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "reader/search_query.h"

namespace tavrin {

struct Snippet {
  std::string text;         // UTF-8, with "…" where the page's text goes on
  size_t match_offset = 0;  // where the match lies in `text`, in bytes
  size_t match_size = 0;    // 0 when there is no match to show
};

// About `length` bytes of `text` (UTF-8, single spaces as ExtractPageText gives it)
// around `match`: a little before it, the rest after it, cut at spaces where there
// are any and never inside a character. Without a match, the text's beginning.
Snippet MakeSnippet(std::string_view text, std::optional<TextSpan> match, size_t length = 160);

}  // namespace tavrin
