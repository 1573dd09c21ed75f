// Numbers for words: the first word added is 0, the next new one 1, and so on. The
// words are kept back to back in one string, and looked up by open addressing, so a
// table of many short words costs little more than their bytes.
//
// The words come from pages that anyone may have written, so they are hashed with a
// key drawn at random for each table (SipHash): no page can choose words that crowd
// into one run of slots and make every lookup walk it, whatever it knows of this code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

class WordTable {
 public:
  WordTable();

  // The number of `word`, added when it is new; `*added` tells which.
  uint32_t Add(std::string_view word, bool* added);
  size_t size() const { return starts_.size() - 1; }
  std::string_view Word(uint32_t number) const {
    return std::string_view(text_).substr(starts_[number], starts_[number + 1] - starts_[number]);
  }

  // How many slots past its own the farthest word lies: what the slowest lookup walks.
  // For tests and measurements; it looks at every slot.
  size_t LongestProbe() const;

 private:
  struct Slot {
    uint32_t hash = 0;
    uint32_t number_plus_one = 0;  // 0 for an empty slot
  };
  uint32_t HashOf(std::string_view word) const;
  void Grow();

  uint64_t key_[2];               // the hash's key, this table's own
  std::vector<Slot> slots_;       // a power of two of them, at most half in use
  std::string text_;              // the words, back to back
  std::vector<uint32_t> starts_;  // word n is text_[starts_[n], starts_[n + 1])
};

// SipHash-2-4 of `bytes` under the 128-bit key (key[0] the first eight bytes of the key,
// little-endian).
uint64_t SipHash24(const uint64_t key[2], std::string_view bytes);

}  // namespace tavrin
