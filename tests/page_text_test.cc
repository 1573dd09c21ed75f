/*
 * Tests ExtractPageText, which turns an HTML page into its visible text and a title, and
 * WordCursor, which splits text into folded words with their byte positions. Each table pairs an
 * input page with the expected result, and its loop runs every row through ExtractPageText and
 * compares one field of the result. The word tests build on the Words helper and then check the
 * byte limit of one word directly.
 */
#include "reader/page_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "reader/search_words.h"

namespace tavrin {
namespace {

// One input page and the text expected from it; the same struct serves as the expected body text
// or the expected title, depending on the test.
struct TextCase {
  const char* html;
  const char* text;
};

// Comments, script, style and noscript contents vanish, and so does anything after one that is
// never closed. Runs of white space become one space and the ends are trimmed. A "<" that opens no
// tag stays as text. The title element and an SVG title are not body text, but SVG text is.
TEST(PageTextTest, KeepsOnlyTheVisibleText) {
  const TextCase cases[] = {
      {"<p>one</p><p>two</p>", "one two"},
      {"<b>Haupt</b>bahnhof<br>next", "Hauptbahnhof next"},  // inline tags join, others separate
      {"a <!-- hidden --> b", "a b"},
      {"a <script>var x = '<p>hidden</p>';</script> b", "a b"},
      {"a <SCRIPT type=x>hidden</Script > b", "a b"},
      {"a <style>p { color: red }</style> b <noscript>hidden</noscript> c", "a b c"},
      {"<a title='x > y' href=\"?3\">in</a> out", "in out"},  // ">" inside a quoted value
      {"a < b and a<3", "a < b and a<3"},                     // "<" that opens no tag
      {"<!DOCTYPE html><?xml x?>text", "text"},
      {"  lots \n\t of   space  ", "lots of space"},
      {"a <!-- never closed", "a"},
      {"a <script>never closed", "a"},
      {"<svg><title>icon</title><text>drawn</text></svg>", "drawn"},
      {"<title>Title</title><p>body", "body"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(ExtractPageText(c.html).text, c.text) << c.html;
}

// Names and decimal or hex numbers decode to UTF-8. A soft hyphen vanishes and a no-break space
// becomes a plain space. An unknown name is removed, while text without a closing semicolon or
// without digits stays as written. Zero, overflowing or out-of-range numbers become U+FFFD.
TEST(PageTextTest, DecodesCharacterReferences) {
  const TextCase cases[] = {
      {"caf&eacute; &Auml;", "caf\xC3\xA9 \xC3\x84"},
      {"&lt;p&gt; &quot;q&quot; &apos;a&apos; fish&amp;chips", "<p> \"q\" 'a' fish&chips"},
      {"&#233;t&#xE9; &#XE9;", "\xC3\xA9t\xC3\xA9 \xC3\xA9"},
      {"&#8212; &mdash; &hellip;", "\xE2\x80\x94 \xE2\x80\x94 \xE2\x80\xA6"},
      {"&#150; &#128;", "\xE2\x80\x93 \xE2\x82\xAC"},  // as Windows-1252
      {"Haupt&shy;bahnhof", "Hauptbahnhof"},
      {"a&nbsp;b &#160; c", "a b c"},
      {"x &unknownname; y", "x y"},
      {"AT&T &amp x &#; &#0;", "AT&T &amp x &#; \xEF\xBF\xBD"},
      {"&#123456789012;x &#x110000;", "\xEF\xBF\xBDx \xEF\xBF\xBD"},
  };
  for (const TextCase& c : cases) EXPECT_EQ(ExtractPageText(c.html).text, c.text) << c.html;
}

// Bytes that are valid UTF-8 are kept. Otherwise the page is read as Latin-1, with 0x80–0x9F taken
// as Windows-1252. Text that is mostly UTF-8 stays UTF-8, and its stray byte becomes U+FFFD. Bytes
// inside tag attributes play no part in the choice.
TEST(PageTextTest, ReadsPagesThatAreNotUtf8AsLatin1) {
  const TextCase cases[] = {
      {"M\xC3\xBCnchen", "M\xC3\xBCnchen"},                                    // UTF-8
      {"M\xFCnchen \xC4rger", "M\xC3\xBCnchen \xC3\x84rger"},                  // Latin-1
      {"\x93quoted\x94 \x80", "\xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x82\xAC"},  // Windows-1252
      {"\xC3\xBC \xC3\xA4 \xE4", "\xC3\xBC \xC3\xA4 \xEF\xBF\xBD"},            // mostly UTF-8: a stray byte is damage
      {"<p title='\xE4'>\xC3\xBC</p>", "\xC3\xBC"},                            // only the text decides
  };
  for (const TextCase& c : cases) EXPECT_EQ(ExtractPageText(c.html).text, c.text) << c.html;
}

// The title is collapsed and trimmed like body text. A blank title, or one inside SVG, falls back
// to the first heading in document order, whatever its level and with inline tags joined. A
// heading that is never closed still counts, and with neither the result is empty.
TEST(PageTextTest, TitleIsTheTitleElementElseTheFirstHeading) {
  const TextCase cases[] = {
      {"<title>\n  A  &amp;\tB </title><h1>Heading</h1>", "A & B"},
      {"<h2>First <b>bold</b></h2><h1>Second</h1>", "First bold"},
      {"<title> </title><h3>Heading</h3>", "Heading"},
      {"<svg><title>icon</title></svg><h1>Heading</h1>", "Heading"},
      {"<title>\xDC"
       "bersicht</title>",
       "\xC3\x9C"
       "bersicht"},
      {"<h1>Never closed", "Never closed"},
      {"<p>no title</p>", ""},
  };
  for (const TextCase& c : cases) EXPECT_EQ(ExtractPageText(c.html).title, c.text) << c.html;
}

// The words WordCursor reads from a text, folded.
std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  // Collects the folded form of each word until Next reports no more.
  for (WordCursor cursor(text); cursor.Next();) words.push_back(cursor.folded());
  return words;
}

// Dots, underscores and brackets split words, and so do ×, the em dash and the no-break space.
// ASCII and Latin capitals fold to lower case, while ß and the Greek letters here come back as
// given. Invalid bytes and a truncated sequence at the end are dropped.
TEST(WordCursorTest, SplitsAndFolds) {
  using Words_ = std::vector<std::string>;
  EXPECT_EQ(Words("Pack os.path_join(x2)"), (Words_{"pack", "os", "path", "join", "x2"}));
  EXPECT_EQ(Words("\xC3\x84RGER \xC3\x9C"
                  "ber Stra\xC3\x9F"
                  "e"),
            (Words_{"\xC3\xA4rger",
                    "\xC3\xBC"
                    "ber",
                    "stra\xC3\x9F"
                    "e"}));
  EXPECT_EQ(Words("a\xC3\x97"
                  "b \xE2\x80\x94 c\xC2\xA0"
                  "d"),
            (Words_{"a", "b", "c", "d"}));  // × — and no-break space
  EXPECT_EQ(Words("\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1"), (Words_{"\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1"}));
  EXPECT_EQ(Words("bad\xFF"
                  "byte \xC3"),
            (Words_{"bad", "byte"}));
  EXPECT_EQ(Words(""), Words_{});

  const std::string long_word = " " + std::string(70, 'x');
  WordCursor cursor(long_word);
  ASSERT_TRUE(cursor.Next());
  // Only the folded copy is cut to kMaxWordBytes; begin and end still span all 70 letters, from 1
  // after the leading space to 71.
  EXPECT_EQ(cursor.folded(), std::string(kMaxWordBytes, 'x'));
  EXPECT_EQ(cursor.begin(), 1u);
  EXPECT_EQ(cursor.end(), 71u);
  // A two-byte letter that would cross the limit is left out whole, and nothing after it is kept.
  const std::string crossing = std::string(63, 'x') + "\xC3\x84yz";
  WordCursor umlauts(crossing);
  ASSERT_TRUE(umlauts.Next());
  EXPECT_EQ(umlauts.folded(), std::string(63, 'x'));
}

}  // namespace
}  // namespace tavrin
