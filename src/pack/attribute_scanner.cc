#include "pack/attribute_scanner.h"

#include <iterator>

#include "platform/text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tavrin {

namespace {

// The check point is asked once per this many characters. What it observes (the cancel
// flag, the host's events) changes only inside the check point itself, so asking less
// often changes nothing but the cost.
constexpr size_t kCheckPointSpacing = 64;

// The position of the first of the four bytes at or after `p`, or `end`.
size_t FindFirstOfFour(const char* text, size_t p, size_t end, char a, char b, char c, char d) {
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(a), vb = _mm_set1_epi8(b), vc = _mm_set1_epi8(c), vd = _mm_set1_epi8(d);
  for (; p + 16 <= end; p += 16) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + p));
    __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(chunk, va), _mm_cmpeq_epi8(chunk, vb)),
                                _mm_or_si128(_mm_cmpeq_epi8(chunk, vc), _mm_cmpeq_epi8(chunk, vd)));
    int mask = _mm_movemask_epi8(hits);
    if (mask != 0) return p + static_cast<size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  for (; p < end; ++p) {
    char x = text[p];
    if (x == a || x == b || x == c || x == d) return p;
  }
  return end;
}

bool IsBlank(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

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
class AttributePassScanner {
 public:
  AttributePassScanner(std::string_view text, AttributePass pass, const EditHandler& on_edit)
      : text_(text), pass_(pass), name_(AttributeName(pass)), on_edit_(on_edit) {
    tag_.reserve(32);
  }

  bool Run(const ValueHandler& handle, const ScanCheckPoint& check_point) {
    size_t p = 0;
    size_t since_check_point = kCheckPointSpacing;
    while (p < text_.size()) {
      if (++since_check_point >= kCheckPointSpacing) {
        since_check_point = 0;
        if (check_point()) return false;
      }
      if (!in_tag_) {
        if (text_[p] != '<') {
          // Text between tags is never examined: skip to the next tag at once.
          size_t next = text_.find('<', p);
          if (next == std::string_view::npos) next = text_.size();
          match_ = Match::kNone;
          tag_.clear();
          since_check_point += next - p;
          p = next;
          continue;
        }
        // A tag begins. Its name's letters only add to the tag name, up to one that
        // could begin the attribute name, which takes the general way below.
        in_tag_ = true;
        reading_name_ = true;
        match_ = Match::kNone;
        ++p;
        while (p < text_.size()) {
          char letter = AsciiUpper(text_[p]);
          if (letter < 'A' || letter > 'Z' || letter == name_.front()) break;
          tag_ += letter;
          ++p;
          ++since_check_point;
        }
        continue;
      }
      if (!reading_name_ && match_ == Match::kNone) {
        // Inside a tag with nothing under way, only "<", ">" and the first letter of
        // the attribute name change the state: skip every other character.
        size_t next = FindFirstOfFour(text_.data(), p, text_.size(), '<', '>', name_.front(), first_lower_);
        if (next != p) {
          since_check_point += next - p;
          p = next;
          continue;
        }
      }
      char c = AsciiUpper(text_[p]);
      if (c == '<') {
        in_tag_ = true;
        reading_name_ = true;
      } else if (c == '>') {
        in_tag_ = false;
        reading_name_ = false;
      }
      if (!in_tag_) {
        match_ = Match::kNone;
        tag_.clear();
        ++p;
        continue;
      }
      if (c >= 'A' && c <= 'Z' && reading_name_) {
        tag_ += c;
      } else if (c != '<') {
        reading_name_ = false;
      }
      if (match_ == Match::kName && c == '=') {
        match_ = Match::kNameEquals;
        ++p;
        continue;
      }
      if (match_ != Match::kNone && IsBlank(c)) {
        ++p;
        continue;
      }
      if (match_ == Match::kNameEquals) {
        p = ReadValue(p, handle);
        match_ = Match::kNone;
        continue;
      }
      if (c == name_.front() && SpellsName(p)) {
        match_ = Match::kName;
        p += name_.size();
        continue;
      }
      if (c != name_.front()) match_ = Match::kNone;
      ++p;
    }
    return true;
  }

  // Whether a value was replaced; the new text when one was.
  bool changed() const { return changed_; }
  std::string TakeResult() {
    out_.append(text_.substr(copied_));
    return std::move(out_);
  }

 private:
  enum class Match { kNone, kName, kNameEquals };

  bool SpellsName(size_t p) const {
    return p + name_.size() <= text_.size() && EqualsIgnoringCase(text_.substr(p, name_.size()), name_);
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
    if (!value.too_long()) value.link_value = LinkValueOf(value.span, pass_ == AttributePass::kStyle);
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
  char first_lower_ = AsciiLower(name_.front());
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
  }
  return "";
}

bool RunAttributePass(std::string& text, AttributePass pass, const ValueHandler& handle,
                      const ScanCheckPoint& check_point, const EditHandler& on_edit) {
  AttributePassScanner scanner(text, pass, on_edit);
  if (!scanner.Run(handle, check_point)) return false;
  if (scanner.changed()) text = scanner.TakeResult();
  return true;
}

namespace {

// Whether `lower_word` (lower case) occurs in `text`, ASCII case ignored, without
// copying the text.
bool ContainsIgnoringCase(std::string_view text, std::string_view lower_word) {
  char first_upper = AsciiUpper(lower_word.front());
  for (size_t p = 0; p + lower_word.size() <= text.size(); ++p) {
    p = FindFirstOfFour(text.data(), p, text.size() - lower_word.size() + 1, lower_word.front(), first_upper,
                        lower_word.front(), first_upper);
    if (p + lower_word.size() > text.size()) return false;
    if (EqualsIgnoringCase(text.substr(p, lower_word.size()), lower_word)) return true;
  }
  return false;
}

}  // namespace

bool RunAttributePasses(std::string& text, const HandlerForPass& handler_for, const ScanCheckPoint& check_point,
                        const EditHandler& on_edit, const std::function<void()>& after_pass) {
  // A name in the text after earlier passes stands either in the page's own characters
  // or wholly inside a replacement: a replaced value is bounded by a quote, a blank,
  // "=" or ">", none of which a name holds. So the page is searched once, and each
  // replacement as it is made.
  bool in_page[std::size(kAttributePasses)] = {};
  bool in_replacements[std::size(kAttributePasses)] = {};
  for (size_t i = 0; i < std::size(kAttributePasses); ++i) {
    in_page[i] = ContainsIgnoringCase(text, AsciiLower(AttributeName(kAttributePasses[i])));
  }
  EditHandler note_edit = [&](const PassEdit& edit, std::string_view replacement) {
    for (size_t i = 0; i < std::size(kAttributePasses); ++i) {
      if (!in_replacements[i]) {
        in_replacements[i] = ContainsIgnoringCase(replacement, AsciiLower(AttributeName(kAttributePasses[i])));
      }
    }
    if (on_edit) on_edit(edit, replacement);
  };
  for (size_t i = 0; i < std::size(kAttributePasses); ++i) {
    if (!in_page[i] && !in_replacements[i]) continue;
    if (!RunAttributePass(text, kAttributePasses[i], handler_for(kAttributePasses[i]), check_point, note_edit)) {
      return false;
    }
    if (after_pass) after_pass();
  }
  return true;
}

}  // namespace tavrin
