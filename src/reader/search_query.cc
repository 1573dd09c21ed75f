#include "reader/search_query.h"

#include <algorithm>

#include "platform/text_decoding.h"
#include "reader/search_words.h"

namespace tavrin {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// The words of a piece of the query as one term; nothing when it holds none.
void AddTerm(std::string_view piece, std::vector<QueryTerm>& terms) {
  QueryTerm term;
  for (WordCursor words(piece); words.Next();) term.words.push_back(words.folded());
  if (term.words.empty() || std::find(terms.begin(), terms.end(), term) != terms.end()) return;
  terms.push_back(std::move(term));
}

bool WordMatches(std::string_view word, std::string_view query_word) { return word.starts_with(query_word); }

}  // namespace

std::vector<QueryTerm> ParseQuery(std::string_view query) {
  const std::string text = IsValidUtf8(query) ? std::string(query) : Latin1ToUtf8(query);
  std::vector<QueryTerm> terms;
  size_t p = 0;
  while (p < text.size()) {
    if (IsBlank(text[p])) {
      ++p;
      continue;
    }
    size_t end;
    if (text[p] == '"') {
      // A phrase runs to the closing quote, or to the end of an unclosed one.
      ++p;
      end = std::min(text.find('"', p), text.size());
      AddTerm(std::string_view(text).substr(p, end - p), terms);
      p = std::min(end + 1, text.size());
      continue;
    }
    end = p;
    while (end < text.size() && !IsBlank(text[end]) && text[end] != '"') ++end;
    AddTerm(std::string_view(text).substr(p, end - p), terms);
    p = end;
  }
  return terms;
}

std::optional<TextSpan> FindTerm(std::string_view text, const QueryTerm& term) {
  const size_t count = term.words.size();
  // The phrases begun so far: where each starts and how many of its words have matched.
  // Query words may begin one another ("a a"), so several can be under way at once.
  struct Begun {
    size_t start;
    size_t matched;
  };
  std::vector<Begun> begun, still;
  for (WordCursor words(text); words.Next();) {
    still.clear();
    begun.push_back(Begun{words.begin(), 0});
    for (Begun phrase : begun) {
      if (!WordMatches(words.folded(), term.words[phrase.matched])) continue;
      if (++phrase.matched == count) return TextSpan{phrase.start, words.end()};
      still.push_back(phrase);
    }
    begun.swap(still);
  }
  return std::nullopt;
}

}  // namespace tavrin
