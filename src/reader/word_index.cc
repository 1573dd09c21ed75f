/*
 * Builds the full-text search's word index in two stages. Each thread feeds pages, in increasing
 * order, to its own PartialIndex, which numbers words through a WordTable and adds one posting per
 * word per page. The WordIndex constructor then merges every part into the first, sorts the words
 * by bytes and flattens them into four arrays, emptying the parts as it goes. AddWeights answers a
 * prefix with two binary searches.
 */
#include "reader/word_index.h"

#include <algorithm>

#include "reader/search_words.h"

namespace tavrin {

// Postings are written only after both text and title are counted, so a word in both gets one
// posting: twice in the text and once in the title gives 2 + 10 = 12.
void PartialIndex::AddPage(uint32_t page, std::string_view text, std::string_view title) {
  Count(text, 1);
  Count(title, kTitleWeight);
  for (uint32_t word : touched_) {
    postings_[word].push_back(Posting{page, weights_[word]});
    weights_[word] = 0;
  }
  touched_.clear();
}

void PartialIndex::Count(std::string_view text, uint32_t weight) {
  for (WordCursor cursor(text); cursor.Next();) {
    bool added;
    const uint32_t word = words_.Add(cursor.folded(), &added);
    if (added) {
      postings_.emplace_back();
      weights_.push_back(0);
    }
    // Every addition is at least 1, so a zero weight means the word is new to this page, and
    // touched_ lists each word once per page.
    if (weights_[word] == 0) touched_.push_back(word);
    weights_[word] += weight;
  }
}

WordIndex::WordIndex(std::vector<PartialIndex>& parts) {
  if (parts.empty()) return;
  PartialIndex& all = parts[0];
  for (size_t p = 1; p < parts.size(); ++p) {
    PartialIndex& part = parts[p];
    for (uint32_t word = 0; word < part.words_.size(); ++word) {
      std::vector<Posting>& from = part.postings_[word];
      bool added;
      const uint32_t into_word = all.words_.Add(part.words_.Word(word), &added);
      if (added) {
        all.postings_.push_back(std::move(from));
        continue;
      }
      std::vector<Posting>& into = all.postings_[into_word];
      // Parts hold different pages and each list is in page order, so merging by page keeps the
      // result in page order.
      std::vector<Posting> merged(into.size() + from.size());
      std::merge(into.begin(), into.end(), from.begin(), from.end(), merged.begin(),
                 [](const Posting& a, const Posting& b) { return a.page < b.page; });
      into = std::move(merged);
    }
    // Emptying each part once merged frees its memory before the next is merged.
    part = PartialIndex{};
  }

  // The byte order puts all the words that share a prefix side by side.
  std::vector<uint32_t> order(all.words_.size());
  for (uint32_t word = 0; word < order.size(); ++word) order[word] = word;
  std::sort(order.begin(), order.end(),
            [&all](uint32_t a, uint32_t b) { return all.words_.Word(a) < all.words_.Word(b); });
  size_t text_size = 0, posting_count = 0;
  for (uint32_t word : order) {
    text_size += all.words_.Word(word).size();
    posting_count += all.postings_[word].size();
  }
  words_.reserve(text_size);
  word_starts_.reserve(order.size() + 1);
  posting_starts_.reserve(order.size() + 1);
  postings_.reserve(posting_count);
  for (uint32_t word : order) {
    words_.append(all.words_.Word(word));
    word_starts_.push_back(static_cast<uint32_t>(words_.size()));
    postings_.insert(postings_.end(), all.postings_[word].begin(), all.postings_[word].end());
    posting_starts_.push_back(static_cast<uint32_t>(postings_.size()));
  }
  all = PartialIndex{};
}

size_t WordIndex::Bytes() const {
  return words_.capacity() + (word_starts_.capacity() + posting_starts_.capacity()) * sizeof(uint32_t) +
         postings_.capacity() * sizeof(Posting);
}

void WordIndex::AddWeights(std::string_view prefix, std::vector<uint64_t>& weights) const {
  // The words beginning with `prefix` are those from the first one not less than it,
  // up to the first one after that which does not begin with it.
  size_t low = 0, high = WordCount();
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if (Word(middle) < prefix)
      low = middle + 1;
    else
      high = middle;
  }
  // The second search starts at the first word not less than the prefix, because the words
  // beginning with it form one run there. With car, cart and cat and the prefix car, the run is
  // words 0 to 1; an empty prefix takes every word.
  const size_t first = low;
  high = WordCount();
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if (Word(middle).starts_with(prefix))
      low = middle + 1;
    else
      high = middle;
  }
  for (uint32_t p = posting_starts_[first]; p < posting_starts_[low]; ++p) {
    weights[postings_[p].page] += postings_[p].weight;
  }
}

}  // namespace tavrin
