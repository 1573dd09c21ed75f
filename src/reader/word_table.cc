/*
 * Gives words dense numbers through an open-addressing table hashed with SipHash under a random
 * key. Add probes linearly from the slot the word's hash picks, either finding the word or
 * appending it to text_ and starts_. Once more than half the slots are in use, Grow doubles them
 * and reinserts by the stored hashes, so word numbers never change.
 */
#include "reader/word_table.h"

#include <algorithm>
#include <random>

namespace tavrin {

namespace {

constexpr size_t kInitialSlots = 1024;

uint64_t RotateLeft(uint64_t x, int bits) { return (x << bits) | (x >> (64 - bits)); }

uint64_t Load64(const char* bytes, size_t count) {
  uint64_t value = 0;
  // Little-endian: byte i fills bits 8i to 8i+7, and bits past `count` bytes stay zero.
  for (size_t i = 0; i < count; ++i) value |= uint64_t{static_cast<unsigned char>(bytes[i])} << (8 * i);
  return value;
}

struct SipState {
  uint64_t v0, v1, v2, v3;

  void Round() {
    v0 += v1;
    v1 = RotateLeft(v1, 13);
    v1 ^= v0;
    v0 = RotateLeft(v0, 32);
    v2 += v3;
    v3 = RotateLeft(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = RotateLeft(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = RotateLeft(v1, 17);
    v1 ^= v2;
    v2 = RotateLeft(v2, 32);
  }
  void Take(uint64_t block) {
    v3 ^= block;
    Round();
    Round();
    v0 ^= block;
  }
};

}  // namespace

uint64_t SipHash24(const uint64_t key[2], std::string_view bytes) {
  SipState state{key[0] ^ 0x736f6d6570736575u, key[1] ^ 0x646f72616e646f6du, key[0] ^ 0x6c7967656e657261u,
                 key[1] ^ 0x7465646279746573u};
  const size_t whole = bytes.size() / 8 * 8;
  for (size_t at = 0; at < whole; at += 8) state.Take(Load64(bytes.data() + at, 8));
  // The last block carries the 0 to 7 leftover bytes with the length's low byte on top: 11 bytes
  // give one whole block, then a block of 3 bytes with 11 in its top byte.
  state.Take(Load64(bytes.data() + whole, bytes.size() - whole) | (uint64_t{bytes.size() & 0xFF} << 56));
  state.v2 ^= 0xFF;
  for (int i = 0; i < 4; ++i) state.Round();
  return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

WordTable::WordTable() : slots_(kInitialSlots), starts_{0} {
  std::random_device random;
  for (uint64_t& half : key_) half = (uint64_t{random()} << 32) ^ random();
}

// Only the low 32 bits are kept, since each slot stores a 32-bit hash.
uint32_t WordTable::HashOf(std::string_view word) const { return static_cast<uint32_t>(SipHash24(key_, word)); }

uint32_t WordTable::Add(std::string_view word, bool* added) {
  const uint32_t hash = HashOf(word);
  const size_t mask = slots_.size() - 1;
  // The slot count is a power of two, so masking wraps the probe; with at most half the slots in
  // use, an empty slot always ends it.
  for (size_t i = hash & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (slot.number_plus_one == 0) {
      const auto number = static_cast<uint32_t>(size());
      slot = Slot{hash, number + 1};
      text_.append(word);
      starts_.push_back(static_cast<uint32_t>(text_.size()));
      *added = true;
      // The 513th word in 1024 slots makes 1026 > 1024 and doubles them; the number is taken
      // first, and Grow leaves it as it is.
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

size_t WordTable::LongestProbe() const {
  const size_t mask = slots_.size() - 1;
  size_t longest = 0;
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (slots_[i].number_plus_one == 0) continue;
    // Masking makes the distance wrap: in 1024 slots, a word whose home is 1023 and that lies in
    // slot 1 is 2 past its own.
    longest = std::max(longest, (i - (slots_[i].hash & mask)) & mask);
  }
  return longest;
}

}  // namespace tavrin
