// The help files that the build packs beside the programs: sound outputs that hold
// every topic page the programs ask for, with every anchor their F1 keys name, and no
// link that leads nowhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "format/output_reader.h"
#include "platform/text.h"
#include "reader/viewer_texts.h"

namespace tavrin {
namespace {

// One packed help file, with the viewer language its stored settings must name: 0 for the English
// file, 1 for the German one.
struct HelpFile {
  std::string name;
  int language;  // the reader language it asks for
};

// Lets gtest print the file's name for a parameter, instead of its raw bytes.
void PrintTo(const HelpFile& file, std::ostream* out) { *out << file.name; }

const HelpFile kHelpFiles[] = {{"HELP.TVX", 0}, {"HILFE.TVX", 1}};

// Each topic the programs open, with the anchors they open it at.
const std::map<int, std::vector<std::string>> kTopicAnchors = {
    {4, {}},
    {20, {"laschestartausgabedatei", "laschefenster", "lascheeinschraenkungen", "laschedateitypen", "neu"}},
    {22,
     {"willkommen", "startdatei", "ausgabedatei", "fenster", "leisten", "einschraenkungen", "volltextsuche",
      "passwortschutzablaufdatum", "sprache", "letzterschritt"}},
};

// Both help files are expected in the folder that holds the tvx binary.
std::string HelpPath(const std::string& name) {
  return (std::filesystem::path(TVX_BINARY).parent_path() / name).string();
}

// The number of the entry named `name`, compared as the reader compares it.
std::optional<size_t> EntryNamed(const OutputReader& reader, const std::string& name) {
  // Names are compared ignoring case, so "topic20.htm" matches "TOPIC20.HTM". Gives the number of
  // the first match, or nullopt when no entry has the name.
  for (const OutputEntry& entry : reader.Entries()) {
    if (EqualsIgnoringCase(entry.name, name)) return entry.number;
  }
  return std::nullopt;
}

std::set<std::string> AnchorsOf(const std::string& page) {
  // Captures only double-quoted id or name values, in any letter case. A set drops anchors that
  // occur twice.
  static const std::regex kAnchor(R"re(\b(?:id|name)="([^"]+)")re", std::regex::icase);
  std::set<std::string> anchors;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), kAnchor); it != std::sregex_iterator(); ++it) {
    anchors.insert((*it)[1].str());
  }
  return anchors;
}

std::vector<std::string> ReferencesOf(const std::string& page) {
  // Also captures empty values, and keeps order and duplicates. An empty href then fails the
  // packed-entry check below.
  static const std::regex kReference(R"re(\b(?:href|src)="([^"]*)")re", std::regex::icase);
  std::vector<std::string> references;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), kReference); it != std::sregex_iterator(); ++it) {
    references.push_back((*it)[1].str());
  }
  return references;
}

class HelpFilesTest : public testing::TestWithParam<HelpFile> {
 protected:
  // An ASSERT here ends the test before its body, so no test runs against a file that is missing
  // or cannot be opened.
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(HelpPath(GetParam().name))) << "the build packs it beside tvx";
    ASSERT_TRUE(reader_.Open(HelpPath(GetParam().name))) << reader_.errorString();
  }

  std::string Content(size_t number) {
    std::optional<std::string> content = reader_.ReadEntry(number);
    // A failed read is recorded, but an empty page is returned so the caller can go on. That page
    // then holds no anchors.
    EXPECT_TRUE(content.has_value()) << reader_.errorString();
    return content.value_or("");
  }

  OutputReader reader_;
};

TEST_P(HelpFilesTest, IsASoundOutputInItsOwnLanguage) {
  VerifyReport report = reader_.Verify();
  // Only the first problem is printed; report.ok() decides the result.
  EXPECT_TRUE(report.ok()) << (report.problems.empty() ? "" : report.problems.front());
  EXPECT_EQ(ViewerLanguageOf(reader_.Settings().SpracheAuswahl.str()), GetParam().language);
  EXPECT_FALSE(reader_.isExecutable());
}

TEST_P(HelpFilesTest, EveryTopicPageHoldsTheAnchorsItIsOpenedAt) {
  // Topic 20 is looked up as "TOPIC20.HTM". Topic 4 lists no anchors, so it only has to exist.
  for (const auto& [topic, anchors] : kTopicAnchors) {
    std::string name = "TOPIC" + std::to_string(topic) + ".HTM";
    std::optional<size_t> number = EntryNamed(reader_, name);
    ASSERT_TRUE(number.has_value()) << name;
    std::set<std::string> found = AnchorsOf(Content(*number));
    for (const std::string& anchor : anchors) EXPECT_TRUE(found.count(anchor)) << name << "#" << anchor;
  }
}

TEST_P(HelpFilesTest, EveryLinkLeadsToAPackedPageAndAnAnchorOnIt) {
  // The build rewrites a reference to a packed file as "?N" or "?N#anchor"; anything
  // else left in a page is a link to a file the crawl did not find.
  std::map<size_t, std::set<std::string>> anchors;
  std::map<size_t, std::vector<std::string>> references;
  for (const OutputEntry& entry : reader_.Entries()) {
    // Takes the text after the last '.'. A name with no dot gives npos + 1, which is 0, so the
    // whole name is compared with "HTM". A ".HTML" entry is skipped.
    if (!EqualsIgnoringCase(entry.name.substr(entry.name.find_last_of('.') + 1), "HTM")) continue;
    std::string page = Content(entry.number);
    anchors[entry.number] = AnchorsOf(page);
    references[entry.number] = ReferencesOf(page);
  }
  // Four pages: index.htm plus the three topics.
  ASSERT_EQ(references.size(), 1 + kTopicAnchors.size()) << "index.htm and the topic pages";
  // Matches "?12" or "?12#neu". Group 1 is the entry number and group 2 the anchor.
  static const std::regex kPacked(R"(\?([0-9]+)(?:#(.+))?)");
  for (const auto& [page, refs] : references) {
    for (const std::string& ref : refs) {
      SCOPED_TRACE("entry " + std::to_string(page) + ": " + ref);
      std::smatch match;
      // A bare "#x" names an anchor on the same page.
      if (!ref.empty() && ref[0] == '#') {
        EXPECT_TRUE(anchors[page].count(ref.substr(1)));
      } else if (std::regex_match(ref, match, kPacked)) {
        size_t target = std::stoul(match[1].str());
        // Entry numbers run from 1 to the entry count.
        ASSERT_TRUE(target >= 1 && target <= reader_.Entries().size());
        if (match[2].matched) {
          // operator[] yields an empty set for a target that is not an HTM page, so an anchor into
          // any other entry fails.
          EXPECT_TRUE(anchors[target].count(match[2].str()));
        }
      } else {
        ADD_FAILURE() << "not a packed entry";
      }
    }
  }
}

TEST_P(HelpFilesTest, TheStartPageLinksEveryTopic) {
  std::optional<size_t> index = EntryNamed(reader_, "INDEX.HTM");
  ASSERT_TRUE(index.has_value());
  std::vector<std::string> refs = ReferencesOf(Content(*index));
  for (const auto& [topic, anchors] : kTopicAnchors) {
    // The index must link each topic as a bare "?N". A link with an anchor added does not count.
    std::string target = "?" + std::to_string(*EntryNamed(reader_, "TOPIC" + std::to_string(topic) + ".HTM"));
    EXPECT_NE(std::find(refs.begin(), refs.end(), target), refs.end()) << "topic " << topic;
  }
}

// Names each instance English or German after its language number.
INSTANTIATE_TEST_SUITE_P(EnglishAndGerman, HelpFilesTest, testing::ValuesIn(kHelpFiles),
                         [](const testing::TestParamInfo<HelpFile>& info) {
                           return info.param.language == 0 ? std::string("English") : std::string("German");
                         });

}  // namespace
}  // namespace tavrin
