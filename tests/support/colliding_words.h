// Words made to collide in a hash table that hashes them with 32-bit FNV-1a and takes
// the hash's low bits for the slot, as the search's word table once did: a page of
// them turned every lookup into a walk past all the words before it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::test {

// 32-bit FNV-1a of `word`.
uint32_t Fnv1a(std::string_view word);

// `count` different words of twelve lower-case letters whose Fnv1a hashes all have their
// low `bits` bits zero (1 <= bits <= 24), from a generator seeded with `seed`.
std::vector<std::string> WordsCollidingInLowBits(size_t count, int bits, uint32_t seed);

// `count` words of twelve random lower-case letters, for comparison.
std::vector<std::string> RandomWords(size_t count, uint32_t seed);

}  // namespace tavrin::test
