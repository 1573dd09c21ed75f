#include "reader/search_words.h"

#include <array>

namespace tavrin {

namespace {

// Code point ranges above Latin-1 that hold no letters: general punctuation to the
// miscellaneous symbols and arrows, supplemental punctuation, CJK punctuation, the
// private use area, variation selectors, the byte order mark and specials, and the
// pictographs and emoji.
struct Range {
  char32_t first;
  char32_t last;
};
constexpr std::array<Range, 8> kSeparatorRanges = {{{0x2000, 0x2BFF},
                                                    {0x2E00, 0x2E7F},
                                                    {0x3000, 0x303F},
                                                    {0xE000, 0xF8FF},
                                                    {0xFE00, 0xFE0F},
                                                    {0xFEFF, 0xFEFF},
                                                    {0xFFF0, 0xFFFF},
                                                    {0x1F000, 0x1FAFF}}};

// For each ASCII byte: its lower case when it belongs to words, else 0.
constexpr std::array<char, 128> kAsciiWordFold = [] {
  std::array<char, 128> table{};
  for (int c = '0'; c <= '9'; ++c) table[c] = static_cast<char>(c);
  for (int c = 'a'; c <= 'z'; ++c) table[c] = static_cast<char>(c);
  for (int c = 'A'; c <= 'Z'; ++c) table[c] = static_cast<char>(c - 'A' + 'a');
  return table;
}();

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

bool IsWordCodePoint(char32_t c) {
  if (c < 0x80) return kAsciiWordFold[c] != 0;
  if (c < 0xC0) return c == 0xAA || c == 0xB5 || c == 0xBA;
  if (c <= 0xFF) return c != 0xD7 && c != 0xF7;
  for (const Range& range : kSeparatorRanges) {
    if (c >= range.first && c <= range.last) return false;
  }
  return true;
}

char32_t FoldCodePoint(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 0x20 : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  return c;
}

size_t Utf8SequenceAt(std::string_view text, size_t at, char32_t* code_point) {
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    *code_point = lead;
    return 1;
  }
  size_t length;
  char32_t value;
  unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    value = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    value = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    value = lead & 0x07;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
  } else {
    return 0;
  }
  if (text.size() - at < length) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (size_t k = 1; k < length; ++k) {
    if (!IsContinuation(byte(k))) return 0;
    value = (value << 6) | (byte(k) & 0x3F);
  }
  *code_point = value;
  return length;
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

size_t WordCursor::CodePointAt(size_t at, char32_t* code_point) const {
  const size_t length = Utf8SequenceAt(text_, at, code_point);
  if (length > 0) return length;
  *code_point = 0xFFFF;  // a separator
  return 1;
}

bool WordCursor::Next() {
  folded_.clear();
  const size_t size = text_.size();
  // Skip to the start of a word.
  while (at_ < size) {
    const auto byte = static_cast<unsigned char>(text_[at_]);
    if (byte < 0x80) {
      if (kAsciiWordFold[byte]) break;
      ++at_;
      continue;
    }
    char32_t c;
    const size_t length = CodePointAt(at_, &c);
    if (IsWordCodePoint(c)) break;
    at_ += length;
  }
  if (at_ == size) return false;
  begin_ = at_;
  bool full = false;  // the folded word has reached its length; the rest is not kept
  while (at_ < size) {
    const auto byte = static_cast<unsigned char>(text_[at_]);
    if (byte < 0x80) {
      const char folded = kAsciiWordFold[byte];
      if (!folded) break;
      full = full || folded_.size() == kMaxWordBytes;
      if (!full) folded_ += folded;
      ++at_;
      continue;
    }
    char32_t c;
    const size_t length = CodePointAt(at_, &c);
    if (!IsWordCodePoint(c)) break;
    // Folding keeps a Latin-1 letter's length, so the cut falls where it would unfolded.
    full = full || folded_.size() + length > kMaxWordBytes;
    if (!full) AppendUtf8(folded_, FoldCodePoint(c));
    at_ += length;
  }
  end_ = at_;
  return true;
}

}  // namespace tavrin
