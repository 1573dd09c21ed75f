#include "pack/attribute_scanner.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/text.h"

namespace tavrin {
namespace {

// What a pass reported: every value it was handed, then its result.
struct PassRecord {
  std::vector<std::string> values;  // tag, span, where it began and the link value, one line each
  std::string result;
  bool operator==(const PassRecord&) const = default;
};

std::string Describe(const FoundValue& value) {
  return std::string(value.tag) + "|" + std::string(value.span) + "|" + std::to_string(value.span_begin) + "|" +
         value.link_value;
}

// Replaces some values, so that the scan goes on past a replacement: every third value
// becomes "?7" plus a letter, from its second character on when it has one.
class SomeReplaced {
 public:
  std::optional<Replacement> operator()(const FoundValue& value) {
    if (++count_ % 3 != 0) return std::nullopt;
    return Replacement{value.span.empty() ? 0u : 1u, "?7" + std::string(1, static_cast<char>('a' + count_ % 26))};
  }

 private:
  int count_ = 0;
};

// The lexical rules of one pass, character by character and nothing skipped: the
// meaning that every faster scan must keep.
PassRecord PlainPass(const std::string& text, AttributePass pass) {
  const std::string name(AttributeName(pass));
  PassRecord record;
  SomeReplaced replace;
  bool in_tag = false, reading_name = false;
  enum { kNone, kName, kNameEquals } match = kNone;
  std::string tag, out;
  size_t copied = 0, p = 0;
  while (p < text.size()) {
    char c = AsciiUpper(text[p]);
    if (!in_tag && c != '<') {
      match = kNone;
      tag.clear();
      ++p;
      continue;
    }
    if (c == '<') {
      in_tag = true;
      reading_name = true;
    } else if (c == '>') {
      in_tag = false;
      reading_name = false;
      match = kNone;
      tag.clear();
      ++p;
      continue;
    }
    if (c >= 'A' && c <= 'Z' && reading_name) {
      tag += c;
    } else if (c != '<') {
      reading_name = false;
    }
    if (match == kName && c == '=') {
      match = kNameEquals;
      ++p;
      continue;
    }
    if (match != kNone && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) {
      ++p;
      continue;
    }
    if (match == kNameEquals) {
      match = kNone;
      size_t begin, end, resume;
      if (text[p] == '"' || text[p] == '\'') {
        begin = p + 1;
        size_t close = text.find(text[p], begin);
        end = close == std::string::npos ? text.size() : close;
        resume = close == std::string::npos ? text.size() : close + 1;
      } else {
        begin = p;
        end = std::min(text.find_first_of(" >", begin), text.size());
        resume = end;
      }
      FoundValue value{tag, std::string_view(text).substr(begin, end - begin), begin, {}};
      for (char v : value.span) {
        if (v != '>' && (pass == AttributePass::kStyle || pass == AttributePass::kSrcset ||
                         (v != '\t' && v != '\r' && v != '\n'))) {
          value.link_value += v;
        }
      }
      value.link_value = Trim(value.link_value);
      record.values.push_back(Describe(value));
      if (std::optional<Replacement> replacement = replace(value)) {
        out += text.substr(copied, begin + replacement->from - copied) + replacement->text;
        copied = end;
      }
      p = resume;
      continue;
    }
    if (c == name[0] && EqualsIgnoringCase(std::string_view(text).substr(p, name.size()), name)) {
      match = kName;
      p += name.size();
      continue;
    }
    if (c != name[0]) match = kNone;
    ++p;
  }
  record.result = out + text.substr(copied);
  return record;
}

PassRecord ScannerPass(std::string text, AttributePass pass) {
  PassRecord record;
  SomeReplaced replace;
  ValueHandler handle = [&](const FoundValue& value) {
    record.values.push_back(Describe(value));
    return replace(value);
  };
  EXPECT_TRUE(RunAttributePass(text, pass, handle, [] { return false; }));
  record.result = text;
  return record;
}

// Pieces that meet the scanner's corner cases: names in either case, cut short, run
// together or inside values and text; brackets inside values and tags; blanks and
// line breaks around "="; quotes left open; tag names the rewrite looks at.
const std::vector<std::string> kPieces = {
    "<",
    ">",
    "<",
    ">",
    "=",
    "=",
    " ",
    "  ",
    "\t",
    "\n",
    "\r",
    "\"",
    "'",
    "x",
    "1",
    "#",
    "/",
    "?0",
    "&#35;",
    "href",
    "HREF",
    "hReF",
    "hre",
    "h",
    "hrefhref",
    "src",
    "SRC",
    "sr",
    "background",
    "BACKGROUND",
    "back",
    "content",
    "CONTENT",
    "conten",
    "action",
    "ACTION",
    "act",
    "style",
    "STYLE",
    "styl",
    "a",
    "img",
    "META",
    "meta",
    "embed",
    "EMBED",
    "form",
    "link",
    "LINK",
    "p",
    "url(",
    ")",
    "page.htm",
    "b.gif",
    "5; URL=",
    "<a ",
    "<img ",
    "<meta ",
    "<form ",
    "<embed ",
    "<link ",
    " href=",
    " src=\"",
    " style='",
    " content=\"",
    " action=",
    " background=",
    "<!-- ",
    " -->",
    "<script>",
    "</script>",
    "<<",
    ">>",
    "<a<b ",
    "<stylehref=",
    "<hrefsrc=",
    " srcset=\"",
    " imagesrcset=",
    "<video poster=",
    "<object data='",
    " data-src=",
};

// The passes of every build, then those of a build that reads pages as a browser does.
std::vector<AttributePass> AllPasses() {
  std::vector<AttributePass> passes(std::begin(kAttributePasses), std::end(kAttributePasses));
  passes.insert(passes.end(), std::begin(kBrowserPasses), std::end(kBrowserPasses));
  return passes;
}

std::string RandomPage(std::mt19937& random, size_t pieces) {
  std::uniform_int_distribution<size_t> pick(0, kPieces.size() - 1);
  std::string page;
  for (size_t i = 0; i < pieces; ++i) page += kPieces[pick(random)];
  return page;
}

// Each pass finds the same values in the same tags, and writes the same text, as the
// plain character-by-character rules do, over many pages built of awkward pieces.
TEST(AttributeScannerTest, EveryPassKeepsThePlainLexicalRules) {
  std::mt19937 random(17);
  for (int round = 0; round < 3000; ++round) {
    std::string page = RandomPage(random, 1 + static_cast<size_t>(round % 120));
    for (AttributePass pass : AllPasses()) {
      PassRecord expected = PlainPass(page, pass);
      PassRecord found = ScannerPass(page, pass);
      ASSERT_EQ(found, expected) << "pass " << AttributeName(pass) << " over:\n" << page;
    }
  }
}

// Long stretches without the name, where the scan jumps, between values it must find;
// names at the very end of the text, cut short or whole.
TEST(AttributeScannerTest, JumpsOverLongTextAndTagsKeepTheRules) {
  const std::vector<std::string> pages = {
      std::string(5000, 'x') + "<a href=one.htm>" + std::string(70, 'y') + "<img\nsrc=a.gif>",
      "<a " + std::string(300, 'b') + " href='q.htm'>" + std::string(1000, '<') + "href=z",
      "<" + std::string(200, 'A') + "<" + std::string(100, 'M') + " href=x>",
      "<a title='" + std::string(129, '>') + "' href=\"x.htm\">",
      "<a href",
      "<a href=",
      "<a hre",
      "href=x",
      "<p style=\"a href=b.htm\">",
      "<table background=bg.gif><td BACKGROUND = 'c.gif'>",
  };
  for (const std::string& page : pages) {
    for (AttributePass pass : AllPasses()) {
      EXPECT_EQ(ScannerPass(page, pass), PlainPass(page, pass)) << "pass " << AttributeName(pass) << " over:\n" << page;
    }
  }
}

// A check point that says stop ends the pass and leaves the text as it was, even with
// values already replaced.
TEST(AttributeScannerTest, AStoppedPassLeavesTheTextAsItWas) {
  std::string page;
  for (int i = 0; i < 4000; ++i) page += "<a href=p" + std::to_string(i) + ".htm>" + std::string(50, 'x');
  const std::string before = page;
  int asked = 0;
  ValueHandler replace_all = [](const FoundValue&) { return Replacement{0, "?9"}; };
  EXPECT_FALSE(RunAttributePass(page, AttributePass::kHref, replace_all, [&] { return ++asked == 40; }));
  EXPECT_EQ(page, before);
  EXPECT_EQ(asked, 40);
}

}  // namespace
}  // namespace tavrin
