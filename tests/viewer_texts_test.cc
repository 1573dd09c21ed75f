/*
 * Checks the reader's own text table. Every key in every language must be a non-empty, well-formed
 * UTF-8 text with no '&' and no newline, and must hold exactly the '%s' placeholders its key calls
 * for. No two languages may share too many texts, and an unknown language number must fall back to
 * language 0. The language menu must name ten distinct languages, and the stored language field
 * must parse to a small number or else 0. AllKeys, CountOf and IsUtf8 are the helpers all tests
 * share.
 */
#include "reader/viewer_texts.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "i18n/message_catalog.h"

namespace tavrin {
namespace {

// The keys whose texts name something and so hold exactly one "%s".
const std::set<ViewerText> kKeysWithPlaceholder{
    ViewerText::PasswordWrong, ViewerText::OpenExternalQuestion, ViewerText::OpenFileQuestion, ViewerText::FileNotFound,
    ViewerText::NotAnOutput,   ViewerText::CannotOpen,           ViewerText::PageTooLarge,     ViewerText::NotAPage,
    ViewerText::AboutText,     ViewerText::DocumentCode,         ViewerText::NoProgramToOpen,  ViewerText::SaveImageFailed,
    ViewerText::LauncherRefused};

// Casts each integer below kViewerTextCount to a key, so these tests only see the enum values 0 to
// kViewerTextCount-1.
std::vector<ViewerText> AllKeys() {
  std::vector<ViewerText> keys;
  for (int i = 0; i < kViewerTextCount; ++i) keys.push_back(static_cast<ViewerText>(i));
  return keys;
}

// Counts non-overlapping matches: each search resumes after the whole match. So CountOf("%%s",
// "%") is 2 and CountOf("aaa", "aa") is 1.
size_t CountOf(const std::string& text, const std::string& part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++count;
  return count;
}

// True when `text` is well-formed UTF-8 (no stray continuation bytes, no truncated
// or overlong sequences).
bool IsUtf8(const std::string& text) {
  // Steps forward by one whole sequence per round, never by single bytes inside a sequence.
  for (size_t i = 0; i < text.size();) {
    unsigned char lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the length: 0xxxxxxx is 1, 110xxxxx is 2, 1110xxxx is 3, 11110xxx is 4.
    // A continuation byte 10xxxxxx, or 0xF8 and above, gives 0. For example, 0xC3 >> 5 is 0x6, so
    // its length is 2.
    size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // Fails on a bad lead byte and on a sequence cut off by the end of the text. It also fails on
    // 0xC0 and 0xC1, which could only start a two-byte form of an ASCII character.
    if (length == 0 || i + length > text.size() || (length == 2 && lead < 0xC2)) return false;
    for (size_t k = 1; k < length; ++k) {
      // Every byte after the lead must be a continuation byte 10xxxxxx.
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

TEST(ViewerTextsTest, EveryKeyHasAWellFormedTextInEveryLanguage) {
  for (int language = 0; language < kViewerLanguageCount; ++language) {
    for (ViewerText key : AllKeys()) {
      std::string text = ViewerTextIn(key, language);
      // The trace adds the language, the key's number and the text itself to any failure inside
      // this loop.
      SCOPED_TRACE("language " + std::to_string(language) + ", key " + std::to_string(static_cast<int>(key)) + ": " +
                   text);
      EXPECT_FALSE(text.empty());
      EXPECT_TRUE(IsUtf8(text));
      EXPECT_EQ(text.find('&'), std::string::npos) << "menu mnemonics are left to the window";
      EXPECT_EQ(text.find('\n'), std::string::npos);
    }
  }
}

TEST(ViewerTextsTest, PlaceholdersSurviveEveryTranslationAndFillIn) {
  for (int language = 0; language < kViewerLanguageCount; ++language) {
    for (ViewerText key : AllKeys()) {
      std::string text = ViewerTextIn(key, language);
      SCOPED_TRACE("language " + std::to_string(language) + ": " + text);
      // set::count gives 1 for the keys listed in kKeysWithPlaceholder and 0 for every other key,
      // which is the number of "%s" the text must hold.
      size_t expected = kKeysWithPlaceholder.count(key);
      EXPECT_EQ(CountOf(text, "%s"), expected);
      // Counting bare '%' with the same expected number means the single "%s" is the only '%' in
      // the text.
      EXPECT_EQ(CountOf(text, "%"), expected) << "a stray % would confuse the filling";
      if (expected == 1) {
        // The value holds a slash and a space; it must appear verbatim, and no "%s" may be left
        // afterwards.
        std::string filled = FillPlaceholders(text, {"/tmp/a b.tvx"});
        EXPECT_NE(filled.find("/tmp/a b.tvx"), std::string::npos);
        EXPECT_EQ(filled.find("%s"), std::string::npos);
      }
    }
  }
}

TEST(ViewerTextsTest, EachLanguageIsItsOwnTranslation) {
  // A column copied from another language would pass every other test.
  for (int language = 1; language < kViewerLanguageCount; ++language) {
    // Compares each pair of languages once, the later one against every earlier one.
    for (int other = 0; other < language; ++other) {
      int same = 0;
      for (ViewerText key : AllKeys()) same += ViewerTextIn(key, language) == ViewerTextIn(key, other);
      // Fewer than a quarter of the keys may match, which leaves room for a few shared words. With
      // 100 keys, integer division gives a limit of 25, so 24 matches pass and 25 fail.
      EXPECT_LT(same, kViewerTextCount / 4) << "languages " << other << " and " << language;
    }
  }
  // Spot checks that fix which language number is which: 0 must give English words, 1 German ones,
  // and 9 the word "Arkiv".
  EXPECT_EQ(ViewerTextIn(ViewerText::ActionBack, 0), "Back");
  EXPECT_EQ(ViewerTextIn(ViewerText::ActionBack, 1), "Zurück");
  EXPECT_EQ(ViewerTextIn(ViewerText::MenuFile, 9), "Arkiv");
  EXPECT_EQ(ViewerTextIn(ViewerText::PasswordPrompt, 0), "Please enter the password:");
}

TEST(ViewerTextsTest, AnUnknownLanguageGivesEnglish) {
  // Covers numbers just past the top (10, 11), far above it, -1 and INT_MIN. INT_MIN is written as
  // -2147483647 - 1 because 2147483648 is not an int literal.
  for (int language : {-1, 10, 11, 99, -2147483647 - 1}) {
    SCOPED_TRACE(language);
    for (ViewerText key : AllKeys()) EXPECT_EQ(ViewerTextIn(key, language), ViewerTextIn(key, 0));
    // The menu names also fall back to those of language 0.
    EXPECT_EQ(ViewerLanguageNames(language), ViewerLanguageNames(0));
  }
}

TEST(ViewerTextsTest, LanguageMenuNamesTenDistinctLanguagesInEveryLanguage) {
  for (int language = 0; language < kViewerLanguageCount; ++language) {
    SCOPED_TRACE(language);
    std::vector<std::string> names = ViewerLanguageNames(language);
    // ASSERT stops this round before names[6] could index past a shorter list.
    ASSERT_EQ(names.size(), 10u);
    std::set<std::string> distinct(names.begin(), names.end());
    EXPECT_EQ(distinct.size(), 10u);
    for (const std::string& name : names) {
      EXPECT_FALSE(name.empty());
      EXPECT_TRUE(IsUtf8(name));
    }
    // Index 6 must begin with "Esp" in every language, which pins that slot of the menu order.
    EXPECT_EQ(names[6].substr(0, 3), "Esp") << "Esperanto keeps its place";
  }
}

TEST(ViewerTextsTest, EnglishAndGermanNamesAreThoseOfTheOptionsDialog) {
  // The options dialog lists the output languages from Msg::kOutputLanguageNames; the reader's menu
  // must name them alike, in the same order.
  for (int language : {0, 1}) {
    std::vector<std::string> lines;
    // The options dialog's names come as one text; getline splits it at each newline so it can be
    // compared to the reader's vector, name for name and in order.
    std::istringstream in(MessageTextIn(Msg::kOutputLanguageNames, language));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_EQ(ViewerLanguageNames(language), lines) << "language " << language;
  }
}

TEST(ViewerTextsTest, LanguageOfTheStoredField) {
  struct Case {
    std::string field;
    int language;
  };
  // A field is accepted only when it holds one or two digits, optionally padded with spaces, that
  // give a value below 10: "01" and " 9" pass. "10" and "99" are out of range and "123" is too
  // long. "", blanks, "-1", "x" and "1a" fall back to 0.
  const Case cases[] = {
      {"00", 0}, {"01", 1}, {"1", 1},  {" 9", 9}, {"9 ", 9}, {"07", 7}, {"10", 0},
      {"99", 0}, {"", 0},   {"  ", 0}, {"-1", 0}, {"x", 0},  {"1a", 0}, {"123", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ViewerLanguageOf(c.field), c.language) << "\"" << c.field << "\"";
}

}  // namespace
}  // namespace tavrin
