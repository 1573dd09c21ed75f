#include "pack/attribute_scanner.h"

#include <algorithm>

#include "platform/text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavrin {

namespace {

// The check point is asked once per this many characters. What it observes (the cancel
// flag, the host's events) changes only inside the check point itself, so asking less
// often changes nothing but the cost.
constexpr size_t kCheckPointSpacing = 4096;

bool IsBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }
bool IsLetter(char c) {
  char upper = AsciiUpper(c);
  return upper >= 'A' && upper <= 'Z';
}

// The first place in [from, end) where `upper_name` (upper case, at least two letters)
// begins, letter case ignored; the name may run on past `end`. `end` when there is none.
size_t FindName(std::string_view text, size_t from, size_t end, std::string_view upper_name) {
  const size_t none = end;
  const size_t last_start = text.size() >= upper_name.size() ? text.size() - upper_name.size() + 1 : 0;
  end = std::min(end, last_start);
  // A letter with 0x20 set is its lower-case form, and only that letter and its upper
  // case give it, so two compares find each pair of first letters in either case.
  const char first = AsciiLower(upper_name[0]), second = AsciiLower(upper_name[1]);
  size_t p = from;
#if defined(__SSE2__)
  const __m128i case_bit = _mm_set1_epi8(0x20), v1 = _mm_set1_epi8(first), v2 = _mm_set1_epi8(second);
  for (; p + 17 <= text.size() && p < end; p += 16) {
    __m128i a = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + p)), case_bit);
    __m128i b = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + p + 1)), case_bit);
    unsigned mask =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(a, v1), _mm_cmpeq_epi8(b, v2))));
    while (mask != 0) {
      size_t at = p + static_cast<size_t>(__builtin_ctz(mask));
      if (at >= end) return none;
      if (EqualsIgnoringCase(text.substr(at, upper_name.size()), upper_name)) return at;
      mask &= mask - 1;
    }
  }
#endif
  for (; p < end; ++p) {
    if ((text[p] | 0x20) == first && EqualsIgnoringCase(text.substr(p, upper_name.size()), upper_name)) return p;
  }
  return none;
}

std::string LinkValueOf(std::string_view span, bool keep_line_breaks) {
  std::string value;
  value.reserve(span.size());
  for (char c : span) {
    if (c == '>') continue;
    if (!keep_line_breaks && (c == '\t' || c == '\r' || c == '\n')) continue;
    value += c;
  }
  return Trim(value);
}

// The lower-level state machine of one pass. The output is built as the input is
// read, so replacing values never shifts what is still to be scanned.
//
// The state is whether the scan is inside a tag, the tag's name (the letters after
// every "<" of the tag, upper-cased) and whether it is still reading that name, plus
// where a match of the attribute name stands. With no match under way only a place
// that spells the attribute name can start one; everything else changes only the tag
// state, which can be worked out from the last "<" and ">" before that place. So the
// scan jumps from one place that spells the name to the next, and steps character by
// character only from there until the match has ended.
class AttributePassScanner {
 public:
  // `room` is a string whose memory the output may take over (its content is dropped).
  AttributePassScanner(std::string_view text, AttributePass pass, const EditHandler& on_edit, std::string room = {})
      : text_(text), pass_(pass), name_(AttributeName(pass)), on_edit_(on_edit), out_(std::move(room)) {
    out_.clear();
    tag_.reserve(32);
  }

  bool Run(const ValueHandler& handle, const ScanCheckPoint& check_point) {
    size_t p = 0;
    size_t synced = 0;  // where the tag state was last brought up to date
    size_t since_check_point = kCheckPointSpacing;
    while (p < text_.size()) {
      if (since_check_point >= kCheckPointSpacing) {
        since_check_point = 0;
        if (check_point()) return false;
      }
      if (match_ == Match::kNone) {
        // Jump to where the name is spelled next, at most to the next check point.
        size_t window_end = std::min(text_.size(), p + kCheckPointSpacing - since_check_point);
        size_t next = FindName(text_, p, window_end, name_);
        since_check_point += next - p;
        p = next;
        if (p == window_end) continue;
        AdvanceTagState(synced, p);
        if (!in_tag_) {
          // The name in text between tags: nothing happens.
          synced = ++p;
          ++since_check_point;
          continue;
        }
      }
      size_t next = Step(p, handle);
      since_check_point += next > p ? next - p : 1;
      synced = p = next;
    }
    return true;
  }

  // Whether a value was replaced; the new text when one was.
  bool changed() const { return changed_; }
  std::string TakeResult() {
    out_.append(text_.substr(copied_));
    return std::move(out_);
  }
  // The output's memory when nothing was replaced.
  std::string TakeRoom() { return std::move(out_); }

 private:
  enum class Match { kNone, kName, kNameEquals };

  bool SpellsName(size_t p) const {
    return p + name_.size() <= text_.size() && EqualsIgnoringCase(text_.substr(p, name_.size()), name_);
  }

  // Adds the letters from `p` on, up to the first other character or `end`, to the tag
  // name; gives where they stopped.
  size_t AddNameLetters(size_t p, size_t end) {
    for (; p < end && IsLetter(text_[p]); ++p) tag_ += AsciiUpper(text_[p]);
    return p;
  }

  // Brings the tag state from `from` to `to`, given that no match is under way and
  // that the name is not spelled anywhere in between: only "<" and ">" change whether
  // the scan is in a tag, ">" clears the tag name, and each "<" adds the letters right
  // after it to the name (a "<" inside a tag does not start a new one).
  void AdvanceTagState(size_t from, size_t to) {
    if (from == to) return;
    size_t last = to;  // the last "<" or ">" in [from, to)
    while (last > from && text_[last - 1] != '<' && text_[last - 1] != '>') --last;
    if (last == from) {
      // No bracket: only the letters of a name being read add to it.
      if (in_tag_ && reading_name_ && AddNameLetters(from, to) < to) reading_name_ = false;
      return;
    }
    size_t bracket = last - 1;
    if (text_[bracket] == '>') {
      in_tag_ = false;
      reading_name_ = false;
      tag_.clear();
      return;
    }
    // The tag that this "<" belongs to began after the last ">" before it, or earlier.
    size_t tag_from = bracket;
    while (tag_from > from && text_[tag_from - 1] != '>') --tag_from;
    if (tag_from > from) {
      tag_.clear();
    } else if (in_tag_ && reading_name_) {
      AddNameLetters(from, bracket);
    } else if (!in_tag_) {
      tag_.clear();
    }
    for (size_t p = tag_from; p < bracket; ++p) {
      if (text_[p] == '<') AddNameLetters(p + 1, bracket);
    }
    in_tag_ = true;
    reading_name_ = AddNameLetters(bracket + 1, to) == to;
  }

  // One character inside a tag (or the value that starts there); gives where the scan
  // goes on.
  size_t Step(size_t p, const ValueHandler& handle) {
    char c = AsciiUpper(text_[p]);
    if (c == '<') {
      reading_name_ = true;
    } else if (c == '>') {
      in_tag_ = false;
      reading_name_ = false;
      match_ = Match::kNone;
      tag_.clear();
      return p + 1;
    }
    if (c >= 'A' && c <= 'Z' && reading_name_) {
      tag_ += c;
    } else if (c != '<') {
      reading_name_ = false;
    }
    if (match_ == Match::kName && c == '=') {
      match_ = Match::kNameEquals;
      return p + 1;
    }
    if (match_ != Match::kNone && IsBlank(c)) return p + 1;
    if (match_ == Match::kNameEquals) {
      match_ = Match::kNone;
      return ReadValue(p, handle);
    }
    if (c == name_.front() && SpellsName(p)) {
      match_ = Match::kName;
      return p + name_.size();
    }
    if (c != name_.front()) match_ = Match::kNone;
    return p + 1;
  }

  // Reads the value starting at `p`, hands it over, writes it (or its replacement)
  // and gives the position where the scan goes on.
  size_t ReadValue(size_t p, const ValueHandler& handle) {
    char quote = text_[p];
    size_t begin, end, resume;
    if (quote == '"' || quote == '\'') {
      begin = p + 1;
      size_t close = text_.find(quote, begin);
      end = close == std::string_view::npos ? text_.size() : close;
      resume = close == std::string_view::npos ? text_.size() : close + 1;
    } else {
      begin = p;
      size_t stop = text_.find_first_of(" >", begin);
      end = stop == std::string_view::npos ? text_.size() : stop;
      resume = end;
    }
    FoundValue value{tag_, text_.substr(begin, end - begin), begin, {}};
    if (!value.too_long()) value.link_value = LinkValueOf(value.span, KeepsLineBreaks(pass_));
    std::optional<Replacement> replacement = handle(value);
    if (replacement) {
      // The output is the input with replacements: copy what lies before this one. Room
      // for about the whole text is set aside at once, so that growing the output never
      // holds two copies of it (only what is written takes memory).
      if (!changed_) out_.reserve(text_.size() + text_.size() / 8);
      size_t replaced_begin = begin + replacement->from;
      out_.append(text_.substr(copied_, replaced_begin - copied_));
      if (on_edit_) on_edit_({replaced_begin, end, out_.size(), replacement->text.size()}, replacement->text);
      out_ += replacement->text;
      copied_ = end;
      changed_ = true;
    }
    return resume;
  }

  std::string_view text_;
  AttributePass pass_;
  std::string_view name_;
  const EditHandler& on_edit_;
  std::string out_;
  size_t copied_ = 0;  // the input up to here is in out_
  bool changed_ = false;
  bool in_tag_ = false;
  bool reading_name_ = false;
  std::string tag_;
  Match match_ = Match::kNone;
};

}  // namespace

std::string_view AttributeName(AttributePass pass) {
  switch (pass) {
    case AttributePass::kHref: return "HREF";
    case AttributePass::kSrc: return "SRC";
    case AttributePass::kBackground: return "BACKGROUND";
    case AttributePass::kContent: return "CONTENT";
    case AttributePass::kAction: return "ACTION";
    case AttributePass::kStyle: return "STYLE";
    case AttributePass::kSrcset: return "SRCSET";
    case AttributePass::kPoster: return "POSTER";
    case AttributePass::kData: return "DATA";
  }
  return "";
}

bool KeepsLineBreaks(AttributePass pass) { return pass == AttributePass::kStyle || pass == AttributePass::kSrcset; }

namespace {

// One pass over `text`; a text it changed is replaced by the new one, and the old one's
// memory goes to `room`, where the next pass can write its output without asking for
// (and faulting in) fresh memory.
bool RunPassKeepingRoom(std::string& text, AttributePass pass, const ValueHandler& handle,
                        const ScanCheckPoint& check_point, const EditHandler& on_edit, std::string& room) {
  AttributePassScanner scanner(text, pass, on_edit, std::move(room));
  if (!scanner.Run(handle, check_point)) return false;
  if (scanner.changed()) {
    room = std::move(text);
    text = scanner.TakeResult();
  } else {
    room = scanner.TakeRoom();
  }
  return true;
}

}  // namespace

bool RunAttributePass(std::string& text, AttributePass pass, const ValueHandler& handle,
                      const ScanCheckPoint& check_point, const EditHandler& on_edit) {
  std::string room;
  return RunPassKeepingRoom(text, pass, handle, check_point, on_edit, room);
}

bool RunAttributePasses(std::string& text, std::span<const AttributePass> passes, const HandlerForPass& handler_for,
                        const ScanCheckPoint& check_point, const EditHandler& on_edit,
                        const std::function<void()>& after_pass) {
  std::string room;
  for (AttributePass pass : passes) {
    if (!RunPassKeepingRoom(text, pass, handler_for(pass), check_point, on_edit, room)) return false;
    if (after_pass) after_pass();
  }
  return true;
}

}  // namespace tavrin
