#include "reader/word_index.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "support/colliding_words.h"

namespace tavrin {
namespace {

// The weight per page of the words beginning with `prefix`.
std::vector<uint64_t> Weights(const WordIndex& index, std::string_view prefix, size_t pages) {
  std::vector<uint64_t> weights(pages, 0);
  index.AddWeights(prefix, weights);
  return weights;
}

struct IndexedPage {
  std::string text;
  std::string title;
};

const std::vector<IndexedPage> kPages = {
    {"pack pack mule", "Packing"},
    {"mule list", ""},
    {"list pack \xC3\xA4rger", "Mule"},
    {"zebra", "pack"},
};

TEST(WordIndexTest, MergedPartsAnswerAsOneIndex) {
  std::vector<PartialIndex> whole(1);
  for (size_t page = 0; page < kPages.size(); ++page) {
    whole[0].AddPage(static_cast<uint32_t>(page), kPages[page].text, kPages[page].title);
  }
  // Two threads' shares, each in page order, their words and pages interleaved.
  std::vector<PartialIndex> parts(2);
  for (size_t page : {0u, 3u}) parts[0].AddPage(static_cast<uint32_t>(page), kPages[page].text, kPages[page].title);
  for (size_t page : {1u, 2u}) parts[1].AddPage(static_cast<uint32_t>(page), kPages[page].text, kPages[page].title);

  const WordIndex one(whole), merged(parts);
  struct Case {
    const char* prefix;
    std::vector<uint64_t> weights;
  };
  const Case cases[] = {
      {"pack", {2 + kTitleWeight, 0, 1, kTitleWeight}},  // "pack" and "packing"
      {"packing", {kTitleWeight, 0, 0, 0}},
      {"mule", {1, 1, kTitleWeight, 0}},
      {"l", {0, 1, 1, 0}},
      {"\xC3\xA4", {0, 0, 1, 0}},
      {"zebras", {0, 0, 0, 0}},
      {"", {3 + kTitleWeight, 2, 3 + kTitleWeight, 1 + kTitleWeight}},
      {"\xFF", {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Weights(merged, c.prefix, kPages.size()), c.weights) << c.prefix;
    EXPECT_EQ(Weights(one, c.prefix, kPages.size()), c.weights) << c.prefix;
  }
  EXPECT_EQ(merged.WordCount(), 6u);  // pack packing mule list ärger zebra
  EXPECT_EQ(merged.PostingCount(), one.PostingCount());
}

TEST(WordTableTest, NumbersWordsInTheOrderTheyCome) {
  WordTable table;
  bool added = false;
  std::vector<std::string> words;
  for (int i = 0; i < 3000; ++i) words.push_back("w" + std::to_string(i));  // enough to grow the table
  for (size_t i = 0; i < words.size(); ++i) {
    EXPECT_EQ(table.Add(words[i], &added), i);
    EXPECT_TRUE(added);
  }
  for (size_t i = 0; i < words.size(); i += 7) {
    EXPECT_EQ(table.Add(words[i], &added), i);
    EXPECT_FALSE(added);
    EXPECT_EQ(table.Word(static_cast<uint32_t>(i)), words[i]);
  }
  EXPECT_EQ(table.Add("", &added), words.size());
  EXPECT_TRUE(added);
  EXPECT_EQ(table.size(), words.size() + 1);
}

// Words whose hashes share their low bits under the table's former hash (FNV-1a, the
// slot taken from the low bits) each went into the same run of slots, so that every
// new word walked past all the words before it. They are found as any others, and no
// word lies much farther from its own slot than among random words.
TEST(WordTableTest, WordsMadeToCollideAreFoundAndSpreadOut) {
  constexpr size_t kWords = 20000;  // a table of 65536 slots, whose slot is the low 16 bits
  const std::vector<std::string> colliding = test::WordsCollidingInLowBits(kWords, 16, 1);
  ASSERT_EQ(std::set<std::string>(colliding.begin(), colliding.end()).size(), kWords);
  for (const std::string& word : colliding) ASSERT_EQ(test::Fnv1a(word) & 0xFFFF, 0u) << word;

  for (const auto& [what, words] : {std::pair{"colliding", colliding}, {"random", test::RandomWords(kWords, 1)}}) {
    SCOPED_TRACE(what);
    WordTable table;
    bool added = false;
    for (size_t i = 0; i < words.size(); ++i) {
      ASSERT_EQ(table.Add(words[i], &added), i);
      ASSERT_TRUE(added);
    }
    for (size_t i = 0; i < words.size(); ++i) {
      ASSERT_EQ(table.Add(words[i], &added), i);
      ASSERT_FALSE(added);
      ASSERT_EQ(table.Word(static_cast<uint32_t>(i)), words[i]);
    }
    // Random words at this load lie at most a few dozen slots from their own; the old
    // hash put the last colliding word 19,999 slots from it.
    EXPECT_LT(table.LongestProbe(), 100u);
  }
}

TEST(WordIndexTest, WordsMadeToCollideAreEachFound) {
  const std::vector<std::string> words = test::WordsCollidingInLowBits(5000, 16, 2);
  std::string text;
  for (const std::string& word : words) text += word + " ";
  std::vector<PartialIndex> parts(2);
  parts[0].AddPage(0, text, "");
  parts[1].AddPage(1, text.substr(0, text.size() / 2), words.back());
  const WordIndex index(parts);
  EXPECT_EQ(index.WordCount(), words.size());
  for (size_t i = 0; i < words.size(); ++i) {
    const uint64_t in_second = i < words.size() / 2 ? 1 : i + 1 == words.size() ? kTitleWeight : 0;
    ASSERT_EQ(Weights(index, words[i], 2), (std::vector<uint64_t>{1, in_second})) << words[i];
  }
}

// The reference values of SipHash-2-4 (key 00 01 .. 0f, message 00 01 .. of each length).
TEST(SipHashTest, GivesTheReferenceValues) {
  const uint64_t key[2] = {0x0706050403020100u, 0x0F0E0D0C0B0A0908u};
  std::string message;
  for (char c = 0; c < 15; ++c) message += c;
  EXPECT_EQ(SipHash24(key, ""), 0x726FDB47DD0E0E31u);
  EXPECT_EQ(SipHash24(key, message.substr(0, 1)), 0x74F839C593DC67FDu);
  EXPECT_EQ(SipHash24(key, message.substr(0, 8)), 0x93F5F5799A932462u);
  EXPECT_EQ(SipHash24(key, message), 0xA129CA6149BE45E5u);
}

}  // namespace
}  // namespace tavrin
