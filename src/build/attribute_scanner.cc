#include "build/attribute_scanner.h"

#include "platform/text.h"

namespace tavrin {

namespace {

// The check point is asked once per this many characters. What it observes (the cancel
// flag, the host's events) changes only inside the check point itself, so asking less
// often changes nothing but the cost.
constexpr size_t kCheckPointSpacing = 64;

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
  AttributePassScanner(std::string_view text, AttributePass pass)
      : text_(text), pass_(pass), name_(AttributeName(pass)) {
    significant_['<'] = significant_['>'] = true;
    significant_[static_cast<unsigned char>(name_.front())] = true;
    significant_[static_cast<unsigned char>(AsciiLower(name_.front()))] = true;
  }

  bool Run(const ValueHandler& handle, const ScanCheckPoint& check_point) {
    size_t p = 0;
    size_t since_check_point = kCheckPointSpacing;
    while (p < text_.size()) {
      if (++since_check_point >= kCheckPointSpacing) {
        since_check_point = 0;
        if (check_point()) return false;
      }
      if (!in_tag_ && text_[p] != '<') {
        // Text between tags is never examined: skip to the next tag at once.
        size_t next = text_.find('<', p);
        if (next == std::string_view::npos) next = text_.size();
        match_ = Match::kNone;
        tag_.clear();
        since_check_point += next - p;
        p = next;
        continue;
      }
      if (in_tag_ && !reading_name_ && match_ == Match::kNone && !significant_[static_cast<unsigned char>(text_[p])]) {
        // Inside a tag with nothing under way, only "<", ">" and the first letter of
        // the attribute name change the state: skip every other character.
        size_t start = p;
        while (p < text_.size() && !significant_[static_cast<unsigned char>(text_[p])]) ++p;
        since_check_point += p - start;
        continue;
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
    FoundValue value{tag_, text_.substr(begin, end - begin), {}};
    value.link_value = LinkValueOf(value.span, pass_ == AttributePass::kStyle);
    std::optional<Replacement> replacement = handle(value);
    if (replacement) {
      // The output is the input with replacements: copy what lies before this one.
      size_t replaced_begin = begin + replacement->from;
      out_.append(text_.substr(copied_, replaced_begin - copied_));
      out_ += replacement->text;
      copied_ = end;
      changed_ = true;
    }
    return resume;
  }

  std::string_view text_;
  AttributePass pass_;
  std::string_view name_;
  bool significant_[256] = {};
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
                      const ScanCheckPoint& check_point) {
  AttributePassScanner scanner(text, pass);
  if (!scanner.Run(handle, check_point)) return false;
  if (scanner.changed()) text = scanner.TakeResult();
  return true;
}

}  // namespace tavrin
