// What a full-text query asks for, and where it matches in a page's text.
//
// A query is words separated by blanks; a page must hold all of them. A query word
// matches any word it begins ("pack" matches "packing"), letter case and the case of
// Latin-1 letters aside. Text in double quotes is a phrase: its words must stand in a
// row, each matching as a query word does. A blank-free piece that holds several words
// ("os.path", "e-mail") is a phrase as well. Words are as WordCursor reads them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// One thing a page must hold: a word, or a phrase of several words in a row.
struct QueryTerm {
  std::vector<std::string> words;  // folded, as WordCursor gives them; never empty
  bool operator==(const QueryTerm&) const = default;
};

// The terms of a query, each once, in the query's order. A query that is not
// well-formed UTF-8 is read as Latin-1. Empty when the query holds no word.
std::vector<QueryTerm> ParseQuery(std::string_view query);

// A range of bytes of a text.
struct TextSpan {
  size_t begin = 0;
  size_t end = 0;
};

// Where `term` first occurs in `text` (UTF-8): from the start of its first word to the
// end of its last.
std::optional<TextSpan> FindTerm(std::string_view text, const QueryTerm& term);

}  // namespace tavrin
