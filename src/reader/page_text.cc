#include "reader/page_text.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/text.h"
#include "platform/text_decoding.h"
#include "reader/search_words.h"

namespace tavrin {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kSoftHyphen = 0xAD;

// Windows-1252 for the codes 0x80 to 0x9F; 0 where it defines no character.
constexpr std::array<char32_t, 32> kWindows1252 = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                                   0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

struct NamedCharacter {
  std::string_view name;
  char32_t code_point;
};
// The names outside Latin-1 that pages use most; the Latin-1 ones come from
// DecodeEntities.
constexpr NamedCharacter kNamedCharacters[] = {
    {"amp", '&'},       {"lt", '<'},        {"gt", '>'},        {"quot", '"'},      {"apos", '\''},
    {"mdash", 0x2014},  {"ndash", 0x2013},  {"hellip", 0x2026}, {"lsquo", 0x2018},  {"rsquo", 0x2019},
    {"sbquo", 0x201A},  {"ldquo", 0x201C},  {"rdquo", 0x201D},  {"bdquo", 0x201E},  {"lsaquo", 0x2039},
    {"rsaquo", 0x203A}, {"bull", 0x2022},   {"dagger", 0x2020}, {"Dagger", 0x2021}, {"permil", 0x2030},
    {"trade", 0x2122},  {"euro", 0x20AC},   {"minus", 0x2212},  {"rarr", 0x2192},   {"larr", 0x2190},
    {"ensp", 0x2002},   {"emsp", 0x2003},   {"thinsp", 0x2009}, {"OElig", 0x0152},  {"oelig", 0x0153},
    {"Scaron", 0x0160}, {"scaron", 0x0161}, {"Yuml", 0x0178},   {"fnof", 0x0192},   {"circ", 0x02C6},
    {"tilde", 0x02DC}};

// What a tag means for the text.
enum class TagKind {
  kBreak,   // separates words: most elements
  kInline,  // may sit inside a word without breaking it (<b>Haupt</b>bahnhof)
  kHidden,  // its content is never shown, and is skipped up to its end tag
  kTitle,
  kSvg,
  kHeading,  // <h1> to <h6>
};

// A tag name of up to eight characters as one number, for quick comparisons; 0 for a
// longer one.
constexpr uint64_t NameCode(std::string_view name) {
  if (name.size() > 8) return 0;
  uint64_t code = 0;
  for (char c : name) code = (code << 8) | static_cast<unsigned char>(c);
  return code;
}

struct KnownTag {
  uint64_t code;
  TagKind kind;
};
constexpr KnownTag kKnownTags[] = {
    {NameCode("a"), TagKind::kInline},        {NameCode("span"), TagKind::kInline},
    {NameCode("code"), TagKind::kInline},     {NameCode("em"), TagKind::kInline},
    {NameCode("b"), TagKind::kInline},        {NameCode("i"), TagKind::kInline},
    {NameCode("strong"), TagKind::kInline},   {NameCode("abbr"), TagKind::kInline},
    {NameCode("acronym"), TagKind::kInline},  {NameCode("bdi"), TagKind::kInline},
    {NameCode("bdo"), TagKind::kInline},      {NameCode("big"), TagKind::kInline},
    {NameCode("cite"), TagKind::kInline},     {NameCode("del"), TagKind::kInline},
    {NameCode("dfn"), TagKind::kInline},      {NameCode("font"), TagKind::kInline},
    {NameCode("ins"), TagKind::kInline},      {NameCode("kbd"), TagKind::kInline},
    {NameCode("mark"), TagKind::kInline},     {NameCode("nobr"), TagKind::kInline},
    {NameCode("q"), TagKind::kInline},        {NameCode("s"), TagKind::kInline},
    {NameCode("samp"), TagKind::kInline},     {NameCode("small"), TagKind::kInline},
    {NameCode("strike"), TagKind::kInline},   {NameCode("sub"), TagKind::kInline},
    {NameCode("sup"), TagKind::kInline},      {NameCode("tt"), TagKind::kInline},
    {NameCode("u"), TagKind::kInline},        {NameCode("var"), TagKind::kInline},
    {NameCode("wbr"), TagKind::kInline},      {NameCode("script"), TagKind::kHidden},
    {NameCode("style"), TagKind::kHidden},    {NameCode("noscript"), TagKind::kHidden},
    {NameCode("noframes"), TagKind::kHidden}, {NameCode("iframe"), TagKind::kHidden},
    {NameCode("template"), TagKind::kHidden}, {NameCode("title"), TagKind::kTitle},
    {NameCode("svg"), TagKind::kSvg},         {NameCode("h1"), TagKind::kHeading},
    {NameCode("h2"), TagKind::kHeading},      {NameCode("h3"), TagKind::kHeading},
    {NameCode("h4"), TagKind::kHeading},      {NameCode("h5"), TagKind::kHeading},
    {NameCode("h6"), TagKind::kHeading},
};

// `name` in lower case.
TagKind KindOf(std::string_view name) {
  const uint64_t code = NameCode(name);
  for (const KnownTag& tag : kKnownTags) {
    if (tag.code == code) return tag.kind;
  }
  return TagKind::kBreak;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNameCharacter(char c) { return IsAsciiLetter(c) || (c >= '0' && c <= '9') || c == '-' || c == ':' || c == '_'; }
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// The character of a code from 0x80 to 0x9F, as Windows-1252 has it.
char32_t Windows1252(uint32_t code) {
  const char32_t c = kWindows1252[code - 0x80];
  return c ? c : kReplacement;
}

// Text being written: runs of white space become one space, none at the start.
class TextOut {
 public:
  explicit TextOut(std::string& out) : out_(out) {}

  void Space() {
    if (!out_.empty() && out_.back() != ' ') out_ += ' ';
  }
  void Plain(std::string_view bytes) { out_.append(bytes); }
  void CodePoint(char32_t c) {
    if (c <= 0x20 || (c >= 0x7F && c <= 0xA0)) {
      Space();
    } else if (c != kSoftHyphen) {  // invisible, and joins the word it splits
      AppendUtf8(out_, c);
    }
  }

 private:
  std::string& out_;
};

// What a numeric reference's value shows, as browsers read it.
char32_t NumericCharacter(uint32_t value) {
  if (value >= 0x80 && value <= 0x9F) return Windows1252(value);
  if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kReplacement;
  return value;
}

// The character reference at `at` (which holds "&"): writes its character and gives
// its length, or gives 0 when no reference starts there.
size_t ReferenceAt(std::string_view raw, size_t at, TextOut& out) {
  size_t p = at + 1;
  if (p < raw.size() && raw[p] == '#') {
    ++p;
    const bool hex = p < raw.size() && (raw[p] == 'x' || raw[p] == 'X');
    if (hex) ++p;
    const size_t digits_start = p;
    uint32_t value = 0;  // held at 0x110000 once beyond Unicode, however many digits follow
    while (p < raw.size() && (hex ? IsHexDigit(raw[p]) : (raw[p] >= '0' && raw[p] <= '9'))) {
      value = std::min<uint32_t>(value * (hex ? 16 : 10) + static_cast<uint32_t>(HexValue(raw[p])), 0x110000);
      ++p;
    }
    if (p == digits_start) return 0;
    if (p < raw.size() && raw[p] == ';') ++p;  // browsers read the reference without it too
    out.CodePoint(NumericCharacter(value));
    return p - at;
  }
  while (p < raw.size() && p - at <= 32 && (IsAsciiLetter(raw[p]) || (raw[p] >= '0' && raw[p] <= '9'))) ++p;
  if (p == at + 1 || p >= raw.size() || raw[p] != ';') return 0;
  const std::string_view name = raw.substr(at + 1, p - at - 1);
  for (const NamedCharacter& named : kNamedCharacters) {
    if (named.name == name) {
      out.CodePoint(named.code_point);
      return p + 1 - at;
    }
  }
  const std::string latin1 = DecodeEntities(raw.substr(at, p + 1 - at));
  if (latin1.size() == 1) {
    out.CodePoint(static_cast<unsigned char>(latin1[0]));
  } else {
    out.Space();
  }
  return p + 1 - at;
}

// Counts of what the UTF-8 reading of a page met in its text.
struct Utf8Tally {
  size_t characters = 0;  // well-formed sequences of two bytes or more
  size_t stray_bytes = 0;
};

// Writes text as it stands between tags, decoded. `tally` is null for Latin-1 text.
void AppendText(std::string_view raw, TextOut& out, Utf8Tally* tally) {
  size_t p = 0;
  while (p < raw.size()) {
    const auto byte = static_cast<unsigned char>(raw[p]);
    if (byte > 0x20 && byte < 0x7F && byte != '&') {
      size_t end = p + 1;
      while (end < raw.size() && raw[end] > 0x20 && raw[end] < 0x7F && raw[end] != '&') ++end;
      out.Plain(raw.substr(p, end - p));
      p = end;
    } else if (byte == '&') {
      const size_t length = ReferenceAt(raw, p, out);
      if (length == 0) out.Plain("&");
      p += length == 0 ? 1 : length;
    } else if (byte < 0x80) {
      out.Space();
      ++p;
    } else if (!tally) {
      out.CodePoint(byte < 0xA0 ? Windows1252(byte) : byte);
      ++p;
    } else {
      char32_t c;
      const size_t length = Utf8SequenceAt(raw, p, &c);
      if (length == 0) {
        ++tally->stray_bytes;
        out.CodePoint(kReplacement);
        ++p;
      } else {
        ++tally->characters;
        out.CodePoint(c);
        p += length;
      }
    }
  }
}

// One reading of a page, as UTF-8 or as Latin-1.
class PageReader {
 public:
  PageReader(std::string_view html, bool latin1) : html_(html), latin1_(latin1), text_(page_.text) {}

  PageText Read();
  const Utf8Tally& tally() const { return tally_; }

 private:
  // What stands at a "<".
  enum class Markup { kLiteral, kOther, kStartTag, kEndTag };

  Markup ReadMarkup();
  void StartTag();
  void EndTag();
  // Where the content of the element just opened ends: at its end tag, past which the
  // reading goes on, or at the end of the page.
  size_t SkipContent(size_t* content_end);
  size_t SkipAttributes(size_t p) const;
  void Write(std::string_view raw, TextOut& out) { AppendText(raw, out, latin1_ ? nullptr : &tally_); }

  std::string_view html_;
  bool latin1_;
  size_t at_ = 0;
  std::string name_;  // of the tag just read, lower case
  PageText page_;
  TextOut text_;
  Utf8Tally tally_;
  std::string title_;
  bool has_title_ = false;
  int svg_depth_ = 0;
  enum class Heading { kNotYet, kOpen, kDone } heading_state_ = Heading::kNotYet;
  size_t heading_start_ = 0;
  std::string heading_;
};

PageText PageReader::Read() {
  while (at_ < html_.size()) {
    const size_t tag = std::min(html_.find('<', at_), html_.size());
    Write(html_.substr(at_, tag - at_), text_);
    at_ = tag;
    if (at_ == html_.size()) break;
    switch (ReadMarkup()) {
      case Markup::kLiteral: text_.Plain("<"); break;
      case Markup::kOther: text_.Space(); break;
      case Markup::kStartTag: StartTag(); break;
      case Markup::kEndTag: EndTag(); break;
    }
  }
  if (heading_state_ == Heading::kOpen) heading_ = page_.text.substr(heading_start_);
  if (!page_.text.empty() && page_.text.back() == ' ') page_.text.pop_back();
  page_.title = Trim(has_title_ ? title_ : heading_);
  return std::move(page_);
}

PageReader::Markup PageReader::ReadMarkup() {
  const std::string_view rest = html_.substr(at_);
  if (rest.starts_with("<!--")) {
    const size_t end = html_.find("-->", at_ + 4);
    at_ = end == std::string_view::npos ? html_.size() : end + 3;
    return Markup::kOther;
  }
  if (rest.size() >= 2 && (rest[1] == '!' || rest[1] == '?')) {
    const size_t end = html_.find('>', at_ + 2);
    at_ = end == std::string_view::npos ? html_.size() : end + 1;
    return Markup::kOther;
  }
  const bool end_tag = rest.size() >= 2 && rest[1] == '/';
  size_t p = at_ + (end_tag ? 2 : 1);
  if (p >= html_.size() || !IsAsciiLetter(html_[p])) {
    ++at_;
    return Markup::kLiteral;
  }
  name_.clear();
  for (; p < html_.size() && IsNameCharacter(html_[p]); ++p) {
    if (name_.size() < 16) name_ += AsciiLower(html_[p]);
  }
  at_ = SkipAttributes(p);
  return end_tag ? Markup::kEndTag : Markup::kStartTag;
}

// Past the ">" that closes a tag, minding quoted attribute values.
size_t PageReader::SkipAttributes(size_t p) const {
  while (p < html_.size()) {
    const char c = html_[p++];
    if (c == '>') return p;
    if (c != '=') continue;
    while (p < html_.size() && IsTrimmable(html_[p])) ++p;
    if (p < html_.size() && (html_[p] == '"' || html_[p] == '\'')) {
      const size_t close = html_.find(html_[p], p + 1);
      if (close == std::string_view::npos) return html_.size();
      p = close + 1;
    }
  }
  return html_.size();
}

size_t PageReader::SkipContent(size_t* content_end) {
  const std::string name = name_;
  for (size_t p = html_.find("</", at_); p != std::string_view::npos; p = html_.find("</", p + 2)) {
    const size_t after = p + 2 + name.size();
    if (after <= html_.size() && EqualsIgnoringCase(html_.substr(p + 2, name.size()), name) &&
        (after == html_.size() || !IsNameCharacter(html_[after]))) {
      *content_end = p;
      return SkipAttributes(after);
    }
  }
  *content_end = html_.size();
  return html_.size();
}

void PageReader::StartTag() {
  const TagKind kind = KindOf(name_);
  if (kind == TagKind::kInline) return;
  text_.Space();
  if (kind == TagKind::kHidden) {
    size_t content_end;
    at_ = SkipContent(&content_end);
  } else if (kind == TagKind::kTitle) {
    const size_t content_start = at_;
    size_t content_end;
    at_ = SkipContent(&content_end);
    if (!has_title_ && svg_depth_ == 0) {
      TextOut title(title_);
      Write(html_.substr(content_start, content_end - content_start), title);
      has_title_ = !Trim(title_).empty();
    }
  } else if (kind == TagKind::kSvg) {
    if (html_[at_ - 2] != '/') ++svg_depth_;  // not <svg ... />
  } else if (kind == TagKind::kHeading && heading_state_ == Heading::kNotYet) {
    heading_state_ = Heading::kOpen;
    heading_start_ = page_.text.size();
  }
}

void PageReader::EndTag() {
  const TagKind kind = KindOf(name_);
  if (kind == TagKind::kInline) return;
  if (kind == TagKind::kSvg && svg_depth_ > 0) --svg_depth_;
  if (kind == TagKind::kHeading && heading_state_ == Heading::kOpen) {
    heading_state_ = Heading::kDone;
    heading_ = page_.text.substr(heading_start_);
  }
  text_.Space();
}

}  // namespace

PageText ExtractPageText(std::string_view html) {
  PageReader as_utf8(html, false);
  PageText page = as_utf8.Read();
  const Utf8Tally& tally = as_utf8.tally();
  if (tally.stray_bytes == 0 || tally.characters > tally.stray_bytes) return page;
  return PageReader(html, true).Read();
}

}  // namespace tavrin
