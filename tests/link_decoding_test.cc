/*
 * Checks the text-decoding helpers used when links are read: percent escapes, HTML character
 * references, whole links, UTF-8 checks, and the list of admitted file types with its wildcard
 * matching. Each test runs a table of inputs through one helper and compares the results, so a
 * failing case prints its own input. The admitted-types test builds its list from a
 * slash-separated string and then uses that list for extension lookups, so the two helpers are
 * checked together.
 */
#include "pack/link_decoding.h"
#include "platform/text_decoding.h"

#include <gtest/gtest.h>

#include "pack/admitted_types.h"
#include "project/file_kinds.h"

namespace tavrin {
namespace {

// One input and its expected output; the percent, entity and link tables all use it.
struct DecodeCase {
  const char* input;
  const char* expected;
};

// Decoding repeats while an escape produces a new "%": "x%252541" becomes "x%2541", then "x%41",
// then "xA". Hex digits may be either case, and the bytes are not checked as UTF-8.
TEST(DecodePercentTest, FollowsTheFirstPercentRule) {
  const DecodeCase cases[] = {
      {"my%20page.htm", "my page.htm"},
      {"%41bc.htm", "%41bc.htm"},  // a "%" in the first position stops everything
      {"x%41bc.htm", "xAbc.htm"},
      {"x%zz%41.htm", "x%zz%41.htm"},  // an invalid escape stops the rest too
      {"x%2541.htm", "xA.htm"},        // the produced "%" is decoded again
      {"x%252541", "xA"},              // and again
      {"a%4", "a%4"},
      {"a%", "a%"},
      {"a%c3%A9", "a\xC3\xA9"},
      {"", ""},
  };
  for (const DecodeCase& c : cases) EXPECT_EQ(DecodePercent(c.input), c.expected) << c.input;
}

// The output is Latin-1 bytes ("&eacute;" gives byte E9), not UTF-8. Numbers below 32 decode only
// for tab and line feed, so "&#31;" stays. The hex form stays, and so does a reference without its
// ";".
TEST(DecodeEntitiesTest, NumericAndLatin1Names) {
  const DecodeCase cases[] = {
      {"caf&eacute;.htm", "caf\xE9.htm"},
      {"&Eacute;", "\xC9"},
      {"a&amp;b", "a&amp;b"},          // only the 96 Latin-1 names are known
      {"&EACUTE;", "&EACUTE;"},        // names are case-sensitive
      {"&#38;amp;", "&amp;"},          // an inserted character is not examined again
      {"&#8364;", "&#8364;"},          // above 255
      {"&#0065;", "A"},                // leading zeros count among the digits
      {"&#00000065;", "&#00000065;"},  // more than seven digits
      {"&#x41;", "&#x41;"},
      {"&#65", "&#65"},
      {"&#9;&#10;&#31;", "\t\n&#31;"},
      {"&nbsp;&yuml;&frac12;", "\xA0\xFF\xBD"},
      {"&", "&"},
      {"&verylongnamexx;", "&verylongnamexx;"},
  };
  for (const DecodeCase& c : cases) EXPECT_EQ(DecodeEntities(c.input), c.expected) << c.input;
}

TEST(DecodeLinkTest, FileUrlsAndSlashes) {
  const DecodeCase cases[] = {
      {"file:///home/Site/Img/Logo.GIF", "/home/site/img/logo.gif"},
      {"file://C|/site/a.gif", "c:/site/a.gif"},
      {"Img/A.gif", "img/a.gif"},
      {"Img\\A.gif", "Img\\A.gif"},  // without "/" the case and "|" stay
      {"a|b.htm", "a|b.htm"},
      {"Sub%2FPage.htm", "sub/page.htm"},
  };
  for (const DecodeCase& c : cases) EXPECT_EQ(DecodeLink(c.input), c.expected) << c.input;
}

// "\xC3" alone is a truncated two-byte sequence, so it fails.
TEST(Utf8Test, ValidityAndLatin1Conversion) {
  EXPECT_TRUE(IsValidUtf8("caf\xC3\xA9"));
  EXPECT_FALSE(IsValidUtf8("caf\xE9"));
  EXPECT_FALSE(IsValidUtf8("\xC3"));
  EXPECT_EQ(Latin1ToUtf8("caf\xE9"), "caf\xC3\xA9");
}

TEST(AdmittedTypesTest, FixedPatternsThenEnabledExtras) {
  // The nine fixed patterns come first. Then each "/" entry is read: a leading 1 enables it and 0
  // disables it. The empty entry and "x1" are dropped, " mp? " is trimmed, uppercased and given a
  // dot, and a bare "1" gives ".".
  std::vector<std::string> types = BuildAdmittedTypes("1WAV/0TXT//1 mp? /x1/1");
  std::vector<std::string> expected = {".HTM", ".HTML", ".GIF", ".JPG", ".JPEG", ".JPE",
                                       ".PNG", ".BMP",  ".CSS", ".WAV", ".MP?",  "."};
  EXPECT_EQ(types, expected);
  EXPECT_TRUE(IsAdmittedExtension(".gif", types));
  // The lookup ignores case, and "?" in ".MP?" matches the "3".
  EXPECT_TRUE(IsAdmittedExtension(".Mp3", types));
  EXPECT_FALSE(IsAdmittedExtension(".txt", types));
  // An empty extension matches none of the fixed patterns.
  EXPECT_FALSE(IsAdmittedExtension("", BuildAdmittedTypes("")));
}

TEST(MatchWildcardTest, Rules) {
  struct Case {
    const char* text;
    const char* pattern;
    bool matches;
  };
  // The text must match the whole pattern ("ABC" vs "A*B" fails), and "?" needs exactly one
  // character. A doubled star fails where a single one matches.
  const Case cases[] = {
      {".MP3", ".MP?", true}, {".MP3", ".*", true},  {".MP3", ".M*", true}, {".MP3", ".MP", false},
      {"", "", true},         {"", "*", true},       {"", "**", false},     {"", "?", false},
      {".A", ".A*", true},    {".A", ".A**", false}, {"ABC", "*C", true},   {"ABC", "A*B", false},
      {"AXXB", "A*B", true},  {"A", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchWildcard(c.text, c.pattern), c.matches) << c.text << " ~ " << c.pattern;
}

// Extensions are compared without case, a trailing blank is ignored, and a name needs a dot: "htm"
// alone is not HTML.
TEST(FileKindsTest, HtmlAndImageExtensions) {
  EXPECT_TRUE(IsHtmlFile("/a/b.PHTML"));
  EXPECT_TRUE(IsHtmlFile("x.shtm "));
  EXPECT_FALSE(IsHtmlFile("x.css"));
  EXPECT_FALSE(IsHtmlFile("htm"));
  EXPECT_TRUE(IsImageFile("C:\\A\\B.JPE"));
  EXPECT_FALSE(IsImageFile("b.svg"));
}

}  // namespace
}  // namespace tavrin
