#include "reader/word_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
}  // namespace tavrin
