/*
 * Tests the CSS tokenizer and grouper (TCSSParser, TCSSPart), the escape helpers, and the url(...)
 * and @import rewriting built on them. Most tests are tables of inputs and expected results. Shape
 * prints a parsed tree compactly, so one table row can state a whole tree. FakeResolver stands in
 * for the entry lookup and records each value it is asked for, so a test can check both the
 * rewritten text and which values reached the resolver. The random and all-byte tests check that
 * parsing and an identity rewrite return any input byte for byte, and that the tree keeps its
 * grouping rules.
 */
#include "pack/css_parser.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrin {
namespace {

using std::string_literals::operator""s;

// Short names used in Shape's output. "?" is returned only for a value that matches none of the
// listed enumerators.
const char* KindName(TCSSPartKind kind) {
  switch (kind) {
    case TCSSPartKind::pkRoot: return "root";
    case TCSSPartKind::pkCdo: return "cdo";
    case TCSSPartKind::pkCdc: return "cdc";
    case TCSSPartKind::pkSpace: return "sp";
    case TCSSPartKind::pkBlock: return "blk";
    case TCSSPartKind::pkOpen: return "open";
    case TCSSPartKind::pkClose: return "close";
    case TCSSPartKind::pkDelim: return "delim";
    case TCSSPartKind::pkString: return "str";
    case TCSSPartKind::pkComment: return "com";
    case TCSSPartKind::pkWord: return "word";
  }
  return "?";
}

// The tree written out: a token as kind<text>, the root and groups as [children].
std::string Shape(const TCSSPart& part) {
  // Tokens have no children, so only the root and groups recurse. The recursion goes as deep as
  // the tree, which suits the shallow trees in the tables; the deep nesting test walks its tree
  // with a loop instead.
  if (part.Kind != TCSSPartKind::pkRoot && part.Kind != TCSSPartKind::pkBlock) {
    return std::string(KindName(part.Kind)) + "<" + part.Text + ">";
  }
  // A group prints as blk[...] and the root as a bare [...]. For example, "url(a)" gives
  // [word<url> blk[open<(> word<a> close<)>]].
  std::string shape = part.Kind == TCSSPartKind::pkBlock ? "blk[" : "[";
  for (std::size_t i = 0; i < part.Count(); ++i) {
    if (i > 0) shape += ' ';
    shape += Shape(*part.Part(i));
  }
  return shape + "]";
}

// Uses a fresh parser each time. SetText must come before Parse, and Root stays null until Parse
// has run.
std::string ParsedShape(const std::string& text) {
  TCSSParser parser;
  parser.SetText(text);
  parser.Parse();
  return Shape(*parser.Root());
}

// Maps a few known values to entry references and leaves every other value as it is,
// remembering what it was asked.
struct FakeResolver {
  // Keys are values as the resolver receives them: already unescaped and without quotes. For
  // example, url(a\(b\).gif) arrives as "a(b).gif".
  std::map<std::string, std::string> known{
      {"img/a.gif", "?7"}, {"a b.gif", "?8"}, {"a.gif", "?9"}, {"a(b).gif", "?10"}};
  std::vector<std::string> asked;

  // The returned function captures this, so the FakeResolver must outlive every copy of it. The
  // asked list grows across all calls, which the @import test relies on when one resolver serves
  // several cases.
  StyleUrlResolver AsFunction() {
    return [this](const std::string& value) {
      asked.push_back(value);
      auto found = known.find(value);
      return found == known.end() ? value : found->second;
    };
  }
};

class CountingHost : public BuildHost {
 public:
  // Counts each checkpoint. Returning false lets the work go on, which the test needs in order to
  // get the full rewritten text back.
  bool CheckPoint() override {
    ++calls;
    return false;
  }
  std::string ProgramFolder() const override { return "/"; }
  int calls = 0;
};

TEST(TCSSPartTest, HoldsItsChildrenInOrder) {
  TCSSPart block(TCSSPartKind::pkBlock);
  EXPECT_EQ(block.Count(), 0u);
  // Part with an index out of range returns nullptr rather than throwing, both on an empty group
  // and one past the last child.
  EXPECT_EQ(block.Part(0), nullptr);
  block.Add(std::make_unique<TCSSPart>(TCSSPartKind::pkOpen, "("));
  block.Add(std::make_unique<TCSSPart>(TCSSPartKind::pkWord, "a"));
  ASSERT_EQ(block.Count(), 2u);
  EXPECT_EQ(block.Part(1)->Text, "a");
  EXPECT_EQ(block.Part(2), nullptr);
  // A null child is refused with invalid_argument, and the count stays as it was.
  EXPECT_THROW(block.Add(nullptr), std::invalid_argument);
  EXPECT_EQ(block.Count(), 2u);
}

TEST(ClosingPartnerTest, GivesTheOpenerOrASpace) {
  EXPECT_EQ(ClosingPartner('}'), '{');
  EXPECT_EQ(ClosingPartner(')'), '(');
  EXPECT_EQ(ClosingPartner(']'), '[');
  // Openers and every other byte, NUL and 0xff included, map to a blank. This lets
  // ExpectWellFormed compare the partner of any closer's text with a group's opener without first
  // checking its kind.
  for (char c : {'{', '(', '[', 'a', '\0', '>', '\xff'}) EXPECT_EQ(ClosingPartner(c), ' ') << c;
}

TEST(UnescapeCssTest, ReplacesTheThreeEscapeFormsOnly) {
  struct Case {
    std::string text, expected;
  };
  // The three forms are: a backslash before one of the listed punctuation characters; two hex
  // digits followed by one blank, which is consumed; and six hex digits, of which the last two
  // give the byte. So \0000e9z becomes byte 0xe9 followed by z, and \00263A becomes ':'. \00 gives
  // a NUL byte, hence the s literal. A backslash that starts none of these forms, such as one
  // before four digits or a non-hex letter, is kept as written.
  const std::vector<Case> cases = {
      {R"(a\(b\).gif)", "a(b).gif"},
      {R"("x\"y\'z")", R"("x"y'z")"},
      {R"(\[\]\{\}\\)", R"([]{}\)"},
      {R"(\41 b)", "Ab"},  // two digits and a blank
      {R"(\e9 )", "\xe9"},
      {R"(\0000e9z)", "\xe9z"},  // six digits: the last two give the byte
      {R"(\00263A)", ":"},
      {R"(\00 )", "\0"s},
      {R"(\41x)", R"(\41x)"},  // neither form: the backslash stays
      {R"(\4)", R"(\4)"},
      {R"(\g\n)", R"(\g\n)"},
      {R"(\00e9)", R"(\00e9)"},
      {R"(\00000g1)", R"(\00000g1)"},
      {R"(a\)", R"(a\)"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(UnescapeCss(c.text), c.expected) << c.text;
}

TEST(TCSSParserTest, NextUnitIsACharacterOrAnEscape) {
  struct Case {
    std::string text, unit;
  };
  // NextUnit reads one character, or a whole escape in one of UnescapeCss's forms. When the
  // backslash starts no valid form, as in \41x, the unit is the backslash alone. An empty text
  // gives an empty unit.
  const std::vector<Case> cases = {
      {"ab", "a"},
      {R"(\"x)", R"(\")"},
      {R"(\\x)", R"(\\)"},
      {R"(\41 x)", R"(\41 )"},
      {R"(\41x)", R"(\)"},
      {R"(\0000e9z)", R"(\0000e9)"},
      {R"(\00e9)", R"(\)"},
      {R"(\)", R"(\)"},
      {"", ""},
      {R"(\00000g1)", R"(\)"},
      {"\xff", "\xff"},
  };
  for (const Case& c : cases) {
    TCSSParser parser;
    parser.SetText(c.text);
    // Positions count from 1, so a fresh text starts at 1, even an empty one.
    EXPECT_EQ(parser.Position(), 1u);
    EXPECT_EQ(parser.NextUnit(), c.unit) << c.text;
  }
}

TEST(TCSSParserTest, ParseConsumesTheTextAndSetTextStartsAfresh) {
  TCSSParser parser;
  EXPECT_EQ(parser.Root(), nullptr);
  parser.SetText("a { b }");
  parser.Parse();
  ASSERT_NE(parser.Root(), nullptr);
  // The position is one past the seven characters: the whole text was consumed, so NextUnit has
  // nothing left to read.
  EXPECT_EQ(parser.Position(), 8u);
  EXPECT_EQ(parser.NextUnit(), "");
  EXPECT_EQ(parser.Text(), "a { b }");
  parser.Parse();  // nothing left to read: the tree stays as it is
  EXPECT_EQ(PartSource(*parser.Root()), "a { b }");

  // SetText drops the old tree and resets the position, so the next Parse builds a new tree from
  // the new text.
  parser.SetText("x");
  EXPECT_EQ(parser.Root(), nullptr);
  EXPECT_EQ(parser.Position(), 1u);
  parser.Parse();
  EXPECT_EQ(Shape(*parser.Root()), "[word<x>]");
}

TEST(TCSSParserTest, TokensAndGroupsTakeTheirShape) {
  struct Case {
    std::string text, shape;
  };
  // "<!--" and "-->" are split out only where a token begins. Inside a word, as in a<!--b and
  // a-->b, they stay part of the word.
  const std::vector<Case> cases = {
      {"a:b,c;d", "[word<a> delim<:> word<b> delim<,> word<c> delim<;> word<d>]"},
      {" \t\r\n\fa", "[sp< \t\r\n\f> word<a>]"},
      {"url(a)", "[word<url> blk[open<(> word<a> close<)>]]"},
      // A closer for an outer group ends the inner group, which gets no closing child.
      {"{ a ( b }", "[blk[open<{> sp< > word<a> sp< > blk[open<(> sp< > word<b> sp< >] close<}>]]"},
      {"[(])", "[blk[open<[> blk[open<(>] close<]>] close<)>]"},
      // A closer that matches no open group stays where it stands.
      {"{a]b}", "[blk[open<{> word<a> close<]> word<b> close<}>]]"},
      {")]}", "[close<)> close<]> close<}>]"},
      {"((]", "[blk[open<(> blk[open<(> close<]>]]]"},
      {"(((", "[blk[open<(> blk[open<(> blk[open<(>]]]]"},
      // "<!--" and "-->" end every open group and stand at the top level.
      {"{a <!--b}", "[blk[open<{> word<a> sp< >] cdo<<!--> word<b> close<}>]"},
      {"((a-->b -->", "[blk[open<(> blk[open<(> word<a-->b> sp< >]] cdc<-->>]"},
      {"<!---->", "[cdo<<!--> cdc<-->>]"},
      {"a<!--b", "[word<a<!--b>]"},
      // Strings: escaped quotes stay inside, a comment splits them, the end leaves them open.
      {R"('a\'b' "c)", R"([str<'a\'b'> sp< > str<"c>])"},
      {R"("a/*c*/b"x)", R"([str<"a> com</*c*/> str<b"> word<x>])"},
      {R"("x/*a*//*b*/y")", R"([str<"x> com</*a*/> str<> com</*b*/> str<y">])"},
      {R"("a(}b")", R"([str<"a(}b">])"},
      {"/*/ x", "[com</*/> sp< > word<x>]"},
      {"/* open", "[com</* open>]"},
      {"a/**/b", "[word<a> com</**/> word<b>]"},
      // Escapes are units of a word: escaped brackets and the blank of "\41 " do not end it.
      {R"(a\(b\)c\41 d\00004Ee\)", R"([word<a\(b\)c\41 d\00004Ee\>])"},
      {R"(\"a)", R"([word<\"a>])"},
  };
  for (const Case& c : cases) EXPECT_EQ(ParsedShape(c.text), c.shape) << c.text;
}

TEST(RewriteStylesheetTest, RewritesUrlValuesOfValidShape) {
  struct Case {
    std::string text, expected;
    std::vector<std::string> asked;
  };
  // The url name matches in any letter case. Quotes and surrounding blanks are dropped before the
  // resolver is asked, and escapes are undone, so url(\69 mg/a.gif) asks for img/a.gif. The
  // replacement is written unquoted in place of the whole value. A comment inside a quoted value
  // is moved out to follow the replacement.
  const std::vector<Case> cases = {
      {"body{background:url(img/a.gif)}", "body{background:url(?7)}", {"img/a.gif"}},
      {R"(url("img/a.gif"))", "url(?7)", {"img/a.gif"}},
      {"url('img/a.gif')", "url(?7)", {"img/a.gif"}},
      {"url(  img/a.gif\t)", "url(?7)", {"img/a.gif"}},
      {"url( 'a b.gif' )", "url(?8)", {"a b.gif"}},
      {"x URL(a.gif) Url(a.gif)", "x URL(?9) Url(?9)", {"a.gif", "a.gif"}},
      {R"(url(a\(b\).gif))", "url(?10)", {"a(b).gif"}},
      {R"(url(\69 mg/a.gif))", "url(?7)", {"img/a.gif"}},
      {R"(url(\000069mg/a.gif))", "url(?7)", {"img/a.gif"}},
      // Comments keep their place; the value around them is collected.
      {"url(img/a.gif /* note */)", "url(?7/* note */)", {"img/a.gif"}},
      {"url(/**/img/a.gif)", "url(/**/?7)", {"img/a.gif"}},
      {R"(url("img/a/*x*/.gif"))", "url(?7/*x*/)", {"img/a.gif"}},
      {"url/* c */(img/a.gif)", "url/* c */(?7)", {"img/a.gif"}},
      // At any depth, one after the other.
      {"@media x{a{b:url(img/a.gif)url(a.gif)}}", "@media x{a{b:url(?7)url(?9)}}", {"img/a.gif", "a.gif"}},
      {"url url(a.gif)", "url url(?9)", {"a.gif"}},
      // Values the resolver leaves alone come back as written.
      {"url( other.gif )", "url( other.gif )", {"other.gif"}},
      {R"(url("http://x/y.gif"))", R"(url("http://x/y.gif"))", {"http://x/y.gif"}},
      {R"(url("img/a\".gif"))", R"(url("img/a\".gif"))", {"img/a\".gif"}},
  };
  for (const Case& c : cases) {
    FakeResolver resolver;
    EXPECT_EQ(RewriteStylesheet(c.text, resolver.AsFunction(), nullptr), c.expected) << c.text;
    EXPECT_EQ(resolver.asked, c.asked) << c.text;
  }
}

TEST(RewriteStylesheetTest, LeavesOtherShapesAloneWithoutAskingTheResolver) {
  // A rewrite needs url directly followed by "(" and a group closed by its own ")". That group
  // must hold one non-empty value: a single word or a single string, with only blanks and comments
  // around it. Anything else leaves the text as written and the resolver unasked.
  const std::vector<std::string> cases = {
      "url(http://x/y.gif)",  // a separator inside
      "url(img/a.gif, b)",
      R"(url("img/a.gif" "b"))",  // a second string
      R"(url("img/a.gif"x))",     // a word after a quoted part
      R"(url(x"img/a.gif"))",     // a string after a one-character value
      "url([img/a.gif])",         // a group inside
      "url(<!--img/a.gif)",       // "<!--" ends the group before its ")"
      "url(img/a.gif",            // never closed
      "url{img/a.gif}",
      "url[img/a.gif]",
      "url()",
      "url (img/a.gif)",
      "url(/* only a comment */)",
      "url( )",  // empty values name no file
      R"(url(""))",
      "url( '' )",
      "a{b:c} url",
      "url",
      "url/**/",
      "url;img/a.gif",
      "urls(img/a.gif) u-url(img/a.gif)",
  };
  for (const std::string& text : cases) {
    FakeResolver resolver;
    EXPECT_EQ(RewriteStylesheet(text, resolver.AsFunction(), nullptr), text);
    // The message, and so front(), is evaluated only when the check fails, which means only when
    // asked is non-empty.
    EXPECT_TRUE(resolver.asked.empty()) << text << " asked " << resolver.asked.front();
  }
}

TEST(RewriteStyleUrlsTest, ReplacesOnlyTheValueTokensInTheTree) {
  TCSSParser parser;
  parser.SetText("a{b:url( 'img/a.gif' )}");
  parser.Parse();
  FakeResolver resolver;
  RewriteStyleUrls(*parser.Root(), resolver.AsFunction(), nullptr);
  // The first value token takes the whole replacement and every other value token in the group is
  // emptied. The tree's source therefore reads url(?7), while the opener and closer stay as they
  // were.
  EXPECT_EQ(Shape(*parser.Root()),
            "[word<a> blk[open<{> word<b> delim<:> word<url> "
            "blk[open<(> sp<?7> str<> sp<> close<)>] close<}>]]");
}

TEST(RewriteStylesheetTest, PassesCheckPointsToTheHost) {
  CountingHost host;
  FakeResolver resolver;
  EXPECT_EQ(RewriteStylesheet("a{b:url(a.gif)}", resolver.AsFunction(), &host), "a{b:url(?9)}");
  // The input parses into nine tokens and two groups.
  EXPECT_GE(host.calls, 10);  // at least once per token and group while parsing
}

TEST(TCSSParserTest, DeepNestingNeedsNoDeepStack) {
  // Deep enough that handling each level with its own recursive call could exhaust the stack.
  const std::size_t depth = 100000;
  const std::string opened(depth, '(');
  TCSSParser parser;
  parser.SetText(opened);
  parser.Parse();
  std::size_t levels = 0;
  // Each unclosed group holds only its opener at index 0 and the next group at index 1. Following
  // Part(1) therefore walks down level by level until the innermost group, which has no second
  // child.
  for (const TCSSPart* part = parser.Root()->Part(0); part != nullptr; part = part->Part(1)) {
    ASSERT_EQ(part->Kind, TCSSPartKind::pkBlock);
    ++levels;
  }
  EXPECT_EQ(levels, depth);
  EXPECT_EQ(PartSource(*parser.Root()), opened);

  // One closing brace ends every group inside the brace group.
  const std::string braced = "{" + opened + "}";
  parser.SetText(braced);
  parser.Parse();
  ASSERT_EQ(parser.Root()->Count(), 1u);
  // The brace group holds its opener, the outermost "(" group and the closing brace. The single
  // "}" ends all 100000 inner groups at once.
  EXPECT_EQ(parser.Root()->Part(0)->Count(), 3u);
  EXPECT_EQ(parser.Root()->Part(0)->Part(2)->Text, "}");

  const std::string nested =
      std::string(depth, 'a') + std::string(depth, '(') + "url(img/a.gif)" + std::string(depth, ')');
  std::string expected = nested;
  expected.replace(nested.find("img/a.gif"), 9, "?7");
  FakeResolver resolver;
  EXPECT_EQ(RewriteStylesheet(nested, resolver.AsFunction(), nullptr), expected);
}

// Checks what the grouping guarantees for any input: every group starts with its opener,
// a closer that matches its group's opener is the group's last child, tokens hold
// characters of their kind and no children.
void ExpectWellFormed(const TCSSPart& part, const std::string& input) {
  // An explicit stack is used instead of recursion, so the depth of the tree never grows the call
  // stack. Strings may have empty text because a comment can split a string into empty pieces such
  // as str<>.
  std::vector<const TCSSPart*> pending{&part};
  while (!pending.empty()) {
    const TCSSPart* node = pending.back();
    pending.pop_back();
    if (node->Kind == TCSSPartKind::pkRoot || node->Kind == TCSSPartKind::pkBlock) {
      ASSERT_TRUE(node->Text.empty()) << input;
    } else {
      ASSERT_EQ(node->Count(), 0u) << input;
      ASSERT_TRUE(!node->Text.empty() || node->Kind == TCSSPartKind::pkString) << input;
    }
    if (node->Kind == TCSSPartKind::pkSpace) {
      ASSERT_EQ(node->Text.find_first_not_of(" \t\n\r\f"), std::string::npos) << input;
    }
    if (node->Kind == TCSSPartKind::pkDelim) {
      ASSERT_TRUE(node->Text == ":" || node->Text == ";" || node->Text == ",") << input;
    }
    if (node->Kind == TCSSPartKind::pkBlock) {
      ASSERT_GE(node->Count(), 1u) << input;
      ASSERT_EQ(node->Part(0)->Kind, TCSSPartKind::pkOpen) << input;
      const char opener = node->Part(0)->Text.at(0);
      // Only children between the opener and the last child are checked. The last child may be the
      // matching closer, but neither a matching closer nor another opener may appear before it.
      for (std::size_t i = 1; i + 1 < node->Count(); ++i) {
        const TCSSPart* child = node->Part(i);
        ASSERT_NE(child->Kind, TCSSPartKind::pkOpen) << input;
        ASSERT_FALSE(child->Kind == TCSSPartKind::pkClose && ClosingPartner(child->Text.at(0)) == opener) << input;
      }
    }
    for (std::size_t i = 0; i < node->Count(); ++i) pending.push_back(node->Part(i));
  }
}

std::string RandomStylesheet(std::mt19937& random) {
  // The s suffix keeps the embedded NUL in the alphabet; without it, the string would end at the
  // NUL. The alphabet covers the letters of url in both cases, blanks, hex digits, and every
  // bracket, quote and comment character.
  static const std::string alphabet = "(){}[]\"'\\/*<!->,:;  \t\n\r\fauUrRlL.09aAfF\0\x80\xe9\xff"s;
  // Fragments supply whole the sequences that random single characters rarely form: url openers,
  // comment marks, CDO and CDC, escapes, known file values and runs of brackets.
  static const std::vector<std::string> fragments = {
      "url(",      "URL(",  "url( '",         "/*", "*/", "<!--", "-->", "\\", "\\41 ",    "\\0000e9", "\\\"", "\\(",
      "img/a.gif", "a.gif", "http://x/y.gif", "\"", "'",  ")",    "}",   "]",  "((((((((", "}}}}",     "url"};
  std::string text;
  // The target length is below 120, but a last fragment can overshoot it by up to its own size.
  const std::size_t length = random() % 120;
  while (text.size() < length) {
    if (random() % 4 == 0) {
      text += fragments[random() % fragments.size()];
    } else {
      text += alphabet[random() % alphabet.size()];
    }
  }
  // One text in eight ends in a lone backslash, an escape cut off by the end of the input.
  if (random() % 8 == 0) text += '\\';
  return text;
}

TEST(RewriteStylesheetTest, EveryInputSurvivesParsingByteForByte) {
  // A fixed seed, so a failing input comes back on every run.
  std::mt19937 random(20240611);
  StyleUrlResolver unchanged = [](const std::string& value) { return value; };
  for (int round = 0; round < 4000; ++round) {
    const std::string text = RandomStylesheet(random);
    TCSSParser parser;
    parser.SetText(text);
    parser.Parse();
    ASSERT_EQ(PartSource(*parser.Root()), text);
    ExpectWellFormed(*parser.Root(), text);
    // With an identity resolver, any url(...) value found is written back as given, so the whole
    // text must come back unchanged.
    ASSERT_EQ(RewriteStylesheet(text, unchanged, nullptr), text);
  }
}

TEST(RewriteStylesheetTest, EveryByteValueSurvives) {
  std::string all;
  // All 256 byte values in order. The text is doubled below so the run continues from byte 255
  // straight into byte 0.
  for (int i = 0; i < 256; ++i) all += static_cast<char>(i);
  StyleUrlResolver unchanged = [](const std::string& value) { return value; };
  EXPECT_EQ(RewriteStylesheet(all + all, unchanged, nullptr), all + all);
}

}  // namespace
}  // namespace tavrin

namespace tavrin {
namespace {

// @import strings go to their own resolver, only when one is given; url(...) forms of
// @import stay with the url resolver.
TEST(RewriteStylesheetTest, ImportStringsGoToTheirResolverWhenOneIsGiven) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"@import \"a.gif\";", "@import \"?9\";"},
      {"@import 'a.gif' screen;", "@import '?9' screen;"},
      {"@IMPORT/*c*/\"a.gif\";", "@IMPORT/*c*/\"?9\";"},
      {"@import\"a\\(b\\).gif\";", "@import\"?10\";"},
      {"@import url(a.gif);", "@import url(?9);"},
      {"@import \"to\\\\out.css\";", "@import \"..\\\\\\\"out.css\";"},  // escaped as a string
      {"@import \"a.gif", "@import \"a.gif"},                            // not closed
      {"@import \"a.gif\\\"", "@import \"a.gif\\\""},                    // the quote is escaped
      {"@import \"\";", "@import \"\";"},
      {"p { content: \"a.gif\" }", "p { content: \"a.gif\" }"},  // a string elsewhere names nothing
      {"@import", "@import"},
  };
  FakeResolver urls;
  FakeResolver imports;
  // The result ..\"out.css is escaped when written back into the string: its backslash and its
  // quote each gain a backslash.
  imports.known["to\\out.css"] = "..\\\"out.css";
  StyleUrlResolver import_strings = imports.AsFunction();
  for (const Case& c : cases) {
    EXPECT_EQ(RewriteStylesheet(c.text, urls.AsFunction(), nullptr, &import_strings), c.expected) << c.text;
    // Without the import resolver, only the url form is rewritten, so any case not containing
    // "url(" must come back unchanged.
    EXPECT_EQ(RewriteStylesheet(c.text, urls.AsFunction(), nullptr),
              c.text.find("url(") == std::string::npos ? c.text : "@import url(?9);")
        << "without the import resolver: " << c.text;
  }
  // One resolver serves the whole table, so asked lists every import string across all cases. The
  // unclosed, escaped-quote and empty strings never reach it, nor do the non-import string and the
  // url form.
  EXPECT_EQ(imports.asked, (std::vector<std::string>{"a.gif", "a.gif", "a.gif", "a(b).gif", "to\\out.css"}));
}

}  // namespace
}  // namespace tavrin
