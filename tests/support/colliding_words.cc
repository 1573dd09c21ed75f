#include "support/colliding_words.h"

#include <random>
#include <stdexcept>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace tavrin::test {

namespace {

constexpr uint32_t kFnvPrime = 16777619u;
constexpr uint32_t kFnvBasis = 2166136261u;
constexpr size_t kPrefixLetters = 6;

// The prime's inverse modulo 2^32, by Newton's iteration.
constexpr uint32_t InversePrime() {
  uint32_t inverse = kFnvPrime;
  for (int i = 0; i < 5; ++i) inverse *= 2 - kFnvPrime * inverse;
  return inverse;
}
static_assert(kFnvPrime * InversePrime() == 1);

uint32_t Step(uint32_t state, char letter) { return (state ^ static_cast<unsigned char>(letter)) * kFnvPrime; }
uint32_t StepBack(uint32_t state, char letter) { return (state * InversePrime()) ^ static_cast<unsigned char>(letter); }

// Every three-letter text, "aaa" to "zzz".
std::vector<std::string> Triples() {
  std::vector<std::string> triples;
  for (char a = 'a'; a <= 'z'; ++a) {
    for (char b = 'a'; b <= 'z'; ++b) {
      for (char c = 'a'; c <= 'z'; ++c) triples.push_back({a, b, c});
    }
  }
  return triples;
}

std::string RandomLetters(std::mt19937& random, size_t count) {
  std::string letters;
  for (size_t i = 0; i < count; ++i) letters += static_cast<char>('a' + random() % 26);
  return letters;
}

}  // namespace

uint32_t Fnv1a(std::string_view word) {
  uint32_t hash = kFnvBasis;
  for (char c : word) hash = Step(hash, c);
  return hash;
}

// Meets in the middle: a random six-letter prefix, then three letters forward from its
// state and three letters backward from zero; wherever the two meet (in the low bits,
// which depend on nothing above them), the twelve letters hash to zero there.
std::vector<std::string> WordsCollidingInLowBits(size_t count, int bits, uint32_t seed) {
  if (bits < 1 || bits > 24) throw std::invalid_argument("bits must be from 1 to 24");
  const uint32_t mask = (uint32_t{1} << bits) - 1;
  const std::vector<std::string> triples = Triples();
  // The state (low bits) from which each last triple leads to zero.
  std::unordered_map<uint32_t, const std::string*> to_zero;
  for (const std::string& triple : triples) {
    uint32_t state = 0;
    for (auto letter = triple.rbegin(); letter != triple.rend(); ++letter) state = StepBack(state, *letter);
    to_zero.emplace(state & mask, &triple);
  }
  std::mt19937 random(seed);
  std::vector<std::string> words;
  std::unordered_set<std::string> prefixes;
  while (words.size() < count) {
    const std::string prefix = RandomLetters(random, kPrefixLetters);
    if (!prefixes.insert(prefix).second) continue;  // its words are there already
    const uint32_t start = Fnv1a(prefix);
    for (const std::string& middle : triples) {
      uint32_t state = start;
      for (char letter : middle) state = Step(state, letter);
      const auto last = to_zero.find(state & mask);
      if (last == to_zero.end()) continue;
      words.push_back(prefix + middle + *last->second);
      if (words.size() == count) break;
    }
  }
  return words;
}

std::vector<std::string> RandomWords(size_t count, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::string> words;
  for (size_t i = 0; i < count; ++i) words.push_back(RandomLetters(random, 2 * kPrefixLetters));
  return words;
}

}  // namespace tavrin::test
