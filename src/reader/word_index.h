// The word index of the full-text search: for every word, the pages that hold it and
// how often. Built page by page into partial indexes, one per thread, then merged into
// a WordIndex, which keeps the words in byte order so that all the words beginning
// with a query word lie side by side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "reader/word_table.h"

namespace tavrin {

// How much more a word in a page's title counts than one in its text.
inline constexpr uint32_t kTitleWeight = 10;

// A page that holds a word.
struct Posting {
  uint32_t page;    // the page's number among the indexed pages
  uint32_t weight;  // occurrences in its text, plus kTitleWeight for each in its title
};

// The words of some pages, as one thread gathers them.
class PartialIndex {
 public:
  // Adds the words of a page's text and title (UTF-8). Pages come in increasing order.
  void AddPage(uint32_t page, std::string_view text, std::string_view title);

 private:
  friend class WordIndex;
  void Count(std::string_view text, uint32_t weight);

  WordTable words_;
  std::vector<std::vector<Posting>> postings_;  // by word number, in page order
  std::vector<uint32_t> weights_;               // by word number, for the page being added
  std::vector<uint32_t> touched_;               // the word numbers of the page being added
};

class WordIndex {
 public:
  WordIndex() = default;
  // Merges partial indexes of different pages (and empties them).
  explicit WordIndex(std::vector<PartialIndex>& parts);

  size_t WordCount() const { return word_starts_.size() - 1; }
  size_t PostingCount() const { return postings_.size(); }
  // The memory it holds.
  size_t Bytes() const;

  // Adds to weights[page] the weight of every word beginning with `prefix` (folded as
  // WordCursor folds words). `weights` has an element for every page.
  void AddWeights(std::string_view prefix, std::vector<uint64_t>& weights) const;

 private:
  std::string_view Word(size_t i) const {
    return std::string_view(words_).substr(word_starts_[i], word_starts_[i + 1] - word_starts_[i]);
  }

  std::string words_;                        // the words in byte order, back to back
  std::vector<uint32_t> word_starts_{0};     // word i is words_[word_starts_[i], word_starts_[i + 1])
  std::vector<uint32_t> posting_starts_{0};  // its postings: postings_[posting_starts_[i], posting_starts_[i + 1])
  std::vector<Posting> postings_;
};

}  // namespace tavrin
