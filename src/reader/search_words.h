// Words as the full-text search sees them, the same for the pages it indexes and for
// the queries it answers: runs of letters and digits of UTF-8 text, folded to lower
// case so that "Pack", "PACK" and "pack" are one word, and "Ä" and "ä" one letter.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavrin {

// Words are indexed and looked up by their first 64 bytes at most (cut at a character's
// start), which keeps base64 runs and the like from filling the index.
inline constexpr size_t kMaxWordBytes = 64;

// True for the code points that make up words: ASCII letters and digits, the Latin-1
// letters (with ª µ º), and everything above Latin-1 except the blocks of punctuation,
// symbols, arrows and pictographs.
bool IsWordCodePoint(char32_t code_point);

// Lower case for ASCII and Latin-1 letters ("Ä" gives "ä"); other code points stay.
char32_t FoldCodePoint(char32_t code_point);

// The length of the well-formed UTF-8 sequence at `at` (1 to 4), or 0 when the bytes
// there are not one (a stray continuation byte, an overlong form, a surrogate, a cut
// sequence). Stores its code point in `*code_point` when there is one.
size_t Utf8SequenceAt(std::string_view text, size_t at, char32_t* code_point);

// Appends the UTF-8 form of `code_point` (which must be at most U+10FFFF).
void AppendUtf8(std::string& out, char32_t code_point);

// Walks through the words of UTF-8 text in order. Bytes that are not well-formed UTF-8
// separate words like punctuation does. Works on a view: the text must outlive it.
//
//   for (WordCursor words(text); words.Next();) Use(words.folded(), words.begin());
class WordCursor {
 public:
  explicit WordCursor(std::string_view text) : text_(text) {}

  // Moves to the next word; false when there is none.
  bool Next();

  // The current word, folded and cut to kMaxWordBytes.
  const std::string& folded() const { return folded_; }
  // Where the current word lies in the text, whole (before cutting).
  size_t begin() const { return begin_; }
  size_t end() const { return end_; }

 private:
  // The code point at `at` and its length in bytes; a byte that starts no well-formed
  // sequence is a length-1 separator.
  size_t CodePointAt(size_t at, char32_t* code_point) const;

  std::string_view text_;
  size_t at_ = 0;
  size_t begin_ = 0;
  size_t end_ = 0;
  std::string folded_;
};

}  // namespace tavrin
