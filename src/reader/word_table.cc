#include "reader/word_table.h"

namespace tavrin {

namespace {

constexpr size_t kInitialSlots = 1024;

// FNV-1a: words are short, and it spreads them well enough for linear probing.
uint32_t HashOf(std::string_view word) {
  uint32_t hash = 2166136261u;
  for (char c : word) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  return hash;
}

}  // namespace

WordTable::WordTable() : slots_(kInitialSlots), starts_{0} {}

uint32_t WordTable::Add(std::string_view word, bool* added) {
  const uint32_t hash = HashOf(word);
  const size_t mask = slots_.size() - 1;
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.number_plus_one == 0) {
      const auto number = static_cast<uint32_t>(size());
      slot = Slot{hash, number + 1};
      text_.append(word);
      starts_.push_back(static_cast<uint32_t>(text_.size()));
      *added = true;
      if (size() * 2 > slots_.size()) Grow();
      return number;
    }
    if (slot.hash == hash && Word(slot.number_plus_one - 1) == word) {
      *added = false;
      return slot.number_plus_one - 1;
    }
  }
}

void WordTable::Grow() {
  std::vector<Slot> old(slots_.size() * 2);
  old.swap(slots_);
  const size_t mask = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.number_plus_one == 0) continue;
    size_t i = slot.hash & mask;
    while (slots_[i].number_plus_one != 0) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

}  // namespace tavrin
