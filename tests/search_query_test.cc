/*
 * Tests the pieces the search index builds on. ParseQuery turns a query into terms of lower-cased
 * words, and FindTerm gives the byte span of a term's first occurrence in a text. MakeSnippet cuts
 * a text around such a span to a given length, marking the cut ends.
 */
#include "reader/search_query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text_decoding.h"
#include "reader/snippet.h"

namespace tavrin {
namespace {

using Terms = std::vector<std::vector<std::string>>;

Terms TermsOf(std::string_view query) {
  Terms terms;
  // Only each term's words are compared.
  for (const QueryTerm& term : ParseQuery(query)) terms.push_back(term.words);
  return terms;
}

TEST(ParseQueryTest, WordsPhrasesAndPieces) {
  struct Case {
    const char* query;
    Terms terms;
  };
  // Duplicate words drop out, and punctuation inside a word splits it into a phrase. An unclosed
  // quote runs to the end of the query. A query that is not valid UTF-8 is read as Latin-1 and
  // folded into UTF-8 lower case.
  const Case cases[] = {
      {"Pack  MULES\t", {{"pack"}, {"mules"}}},
      {"\"red apple\" pie", {{"red", "apple"}, {"pie"}}},
      {"os.path join", {{"os", "path"}, {"join"}}},
      {"pie \"unclosed phrase", {{"pie"}, {"unclosed", "phrase"}}},
      {"a\"b c\"", {{"a"}, {"b", "c"}}},
      {"pack Pack PACK", {{"pack"}}},
      {"M\xC3\x9CNCHEN", {{"m\xC3\xBCnchen"}}},
      {"M\xDCNCHEN", {{"m\xC3\xBCnchen"}}},  // not UTF-8: Latin-1
      {"", {}},
      {" \" \" -- ... ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(TermsOf(c.query), c.terms) << c.query;
}

TEST(FindTermTest, FirstOccurrenceOfWordsAndPhrases) {
  struct Case {
    const char* text;
    const char* query;
    std::optional<std::pair<size_t, size_t>> span;
  };
  // Spans are begin and end byte offsets. A word matches only where it begins a page word, so
  // "unpack" is skipped and "packing" is covered whole, from 11 to 18. A phrase restarts its
  // search after a partial match, so "a a b" is found at 2.
  const Case cases[] = {
      {"unpack the packing list", "pack", std::pair<size_t, size_t>{11, 18}},  // a prefix, not inside a word
      {"red apples and red apple", "\"red apple\"", std::pair<size_t, size_t>{0, 10}},
      {"apple red, red-apple", "\"red apple\"", std::pair<size_t, size_t>{11, 20}},
      {"a a b", "\"a b\"", std::pair<size_t, size_t>{2, 5}},  // a phrase that restarts inside a partial match
      {"red green apple", "\"red apple\"", std::nullopt},
      {"nothing here", "pack", std::nullopt},
  };
  for (const Case& c : cases) {
    const std::vector<QueryTerm> terms = ParseQuery(c.query);
    ASSERT_EQ(terms.size(), 1u) << c.query;
    const std::optional<TextSpan> found = FindTerm(c.text, terms[0]);
    ASSERT_EQ(found.has_value(), c.span.has_value()) << c.text;
    if (found) {
      EXPECT_EQ(std::make_pair(found->begin, found->end), *c.span) << c.text;
    }
  }
}

TEST(SnippetTest, ShowsTheMatchInContext) {
  const std::string text =
      "Lorem ipsum dolor sit amet, consectetur adipiscing elit, sed do eiusmod tempor "
      "incididunt ut labore et dolore magna aliqua. Ut enim ad minim veniam, quis nostrud "
      "exercitation ullamco laboris nisi ut aliquip ex ea commodo consequat.";
  const size_t at = text.find("magna");
  const Snippet snippet = MakeSnippet(text, TextSpan{at, at + 5}, 60);
  // At length 60 the cuts fall on spaces around the match, with a marker at each cut end.
  EXPECT_EQ(snippet.text,
            "\xE2\x80\xA6"
            "et dolore magna aliqua. Ut enim ad minim veniam, quis\xE2\x80\xA6");
  EXPECT_EQ(snippet.text.substr(snippet.match_offset, snippet.match_size), "magna");

  const Snippet start = MakeSnippet(text, std::nullopt, 20);
  EXPECT_EQ(start.text, "Lorem ipsum dolor\xE2\x80\xA6");
  EXPECT_EQ(start.match_size, 0u);

  const Snippet whole = MakeSnippet("short text", TextSpan{6, 10}, 60);
  EXPECT_EQ(whole.text, "short text");
  // match_offset counts within the snippet, so it stays 6 when nothing is cut.
  EXPECT_EQ(whole.match_offset, 6u);
}

TEST(SnippetTest, NeverCutsACharacter) {
  // No spaces to cut at: the cut falls at a character's start.
  std::string text;
  for (int i = 0; i < 100; ++i) text += "\xC3\xA4";
  for (size_t length : {7u, 8u, 9u}) {
    for (size_t at : {0u, 50u, 99u}) {
      const Snippet snippet = MakeSnippet(text, TextSpan{at * 2, at * 2 + 2}, length);
      EXPECT_TRUE(IsValidUtf8(snippet.text)) << length << " " << at;
      // The bound is the length plus room for one two-byte character and the two three-byte
      // markers.
      EXPECT_LE(snippet.text.size(), length + 2 + 2 * 3);
    }
  }
}

}  // namespace
}  // namespace tavrin
