#include "pack/css_parser.h"

#include <stdexcept>
#include <utility>

#include "platform/text.h"

namespace tavrin {
namespace {

bool IsCssSpace(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool IsOpener(char c) { return c == '(' || c == '[' || c == '{'; }
bool IsCloser(char c) { return c == ')' || c == ']' || c == '}'; }
bool IsSeparator(char c) { return c == ',' || c == ':' || c == ';'; }
bool IsQuote(char c) { return c == '"' || c == '\''; }
bool IsEscapable(char c) { return IsQuote(c) || IsOpener(c) || IsCloser(c) || c == '\\'; }
bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

char ByteOfHexPair(char high, char low) { return static_cast<char>(HexValue(high) * 16 + HexValue(low)); }

// The length of the escape that starts with the backslash at `at`: 2 for an escaped
// quote, bracket or backslash, 4 for "\HH ", 7 for "\HHHHHH", 1 for a lone backslash.
std::size_t EscapeLength(std::string_view text, std::size_t at) {
  const std::size_t follows = text.size() - at - 1;
  if (follows >= 1 && IsEscapable(text[at + 1])) return 2;
  if (follows >= 3 && text[at + 3] == ' ' && IsHexDigit(text[at + 1]) && IsHexDigit(text[at + 2])) return 4;
  if (follows >= 6) {
    bool all_hex = true;
    for (std::size_t i = 1; i <= 6; ++i) all_hex = all_hex && IsHexDigit(text[at + i]);
    if (all_hex) return 7;
  }
  return 1;
}

std::size_t UnitLengthAt(std::string_view text, std::size_t at) {
  return text[at] == '\\' ? EscapeLength(text, at) : 1;
}

bool CommentStartsAt(std::string_view text, std::size_t at) {
  return at + 1 < text.size() && text[at] == '/' && text[at + 1] == '*';
}

// Slot of an opener in the parser's per-opener counters.
std::size_t OpenerSlot(char opener) { return opener == '(' ? 0 : opener == '[' ? 1 : 2; }

void CheckPoint(BuildHost* host) {
  if (host != nullptr) host->CheckPoint();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// TCSSPart

TCSSPart::TCSSPart(TCSSPartKind kind, std::string text) : Kind(kind), Text(std::move(text)) {}

TCSSPart::~TCSSPart() {
  // Children are taken apart one level at a time from a work list, so a tree of any depth
  // is destroyed without deep recursion: every node deleted here has no children left.
  std::vector<std::unique_ptr<TCSSPart>> pending = std::move(Parts);
  while (!pending.empty()) {
    std::unique_ptr<TCSSPart> node = std::move(pending.back());
    pending.pop_back();
    for (auto& child : node->Parts) pending.push_back(std::move(child));
    node->Parts.clear();
  }
}

TCSSPart* TCSSPart::Part(std::size_t index) const { return index < Parts.size() ? Parts[index].get() : nullptr; }

void TCSSPart::Add(std::unique_ptr<TCSSPart> part) {
  if (!part) throw std::invalid_argument("TCSSPart::Add: the child to add is null");
  Parts.push_back(std::move(part));
}

// ---------------------------------------------------------------------------------------
// TCSSParser
//
// Groups are parsed with an explicit stack (groups_) instead of recursion. The bracket
// stack of the innermost group is the list of openers in groups_; openers_open_ counts
// them per kind, so "does this closer's opener occur in the stack" costs nothing.

struct TCSSParser::OpenGroup {
  std::unique_ptr<TCSSPart> block;
  char opener;
};

TCSSParser::TCSSParser(BuildHost* host) : host_(host) {}

TCSSParser::~TCSSParser() = default;

void TCSSParser::SetText(std::string text) {
  groups_.clear();
  openers_open_[0] = openers_open_[1] = openers_open_[2] = 0;
  root_.reset();
  text_ = std::move(text);
  pos_ = 0;
}

std::string_view TCSSParser::NextUnit() const {
  if (pos_ >= text_.size()) return {};
  return std::string_view(text_).substr(pos_, UnitLengthAt(text_, pos_));
}

void TCSSParser::Parse() {
  if (!root_) root_ = std::make_unique<TCSSPart>(TCSSPartKind::pkRoot);
  while (pos_ < text_.size()) ParseItem();
  // Groups still open at the end of the text stay without a closing child.
  while (!groups_.empty()) CloseInnermostGroup();
}

TCSSPart& TCSSParser::Container() { return groups_.empty() ? *root_ : *groups_.back().block; }

void TCSSParser::CheckPoint() { tavrin::CheckPoint(host_); }

bool TCSSParser::StartsWith(std::string_view what) const {
  return std::string_view(text_).substr(pos_, what.size()) == what;
}

void TCSSParser::AddToken(TCSSPartKind kind, std::size_t end) {
  Container().Add(std::make_unique<TCSSPart>(kind, text_.substr(pos_, end - pos_)));
  pos_ = end;
  CheckPoint();
}

void TCSSParser::ParseItem() {
  const char c = text_[pos_];
  const bool cdo = c == '<' && StartsWith("<!--");
  if (cdo || (c == '-' && StartsWith("-->"))) {
    // Inside a group these end the group and are left for the enclosing level; at the top
    // level they are tokens of their own.
    if (!groups_.empty()) {
      CloseInnermostGroup();
    } else {
      AddToken(cdo ? TCSSPartKind::pkCdo : TCSSPartKind::pkCdc, pos_ + (cdo ? 4 : 3));
    }
    return;
  }
  if (IsCssSpace(c)) {
    ParseSpace();
  } else if (IsOpener(c)) {
    OpenGroupAtPosition();
  } else if (IsCloser(c)) {
    ParseCloser(c);
  } else if (IsSeparator(c)) {
    AddToken(TCSSPartKind::pkDelim, pos_ + 1);
  } else if (IsQuote(c)) {
    ParseString();
  } else if (CommentStartsAt(text_, pos_)) {
    ParseComment();
  } else {
    ParseWord();
  }
}

void TCSSParser::ParseSpace() {
  std::size_t end = pos_;
  while (end < text_.size() && IsCssSpace(text_[end])) ++end;
  AddToken(TCSSPartKind::pkSpace, end);
}

bool TCSSParser::EndsWord(std::size_t at) const {
  const char c = text_[at];
  return IsCssSpace(c) || IsOpener(c) || IsCloser(c) || IsSeparator(c) || IsQuote(c) || CommentStartsAt(text_, at);
}

void TCSSParser::ParseWord() {
  std::size_t end = pos_;
  do {
    end += UnitLengthAt(text_, end);
  } while (end < text_.size() && !EndsWord(end));
  AddToken(TCSSPartKind::pkWord, end);
}

void TCSSParser::ParseString() {
  const char quote = text_[pos_];
  std::size_t end = pos_ + 1;
  for (;;) {
    while (end < text_.size() && text_[end] != quote && !CommentStartsAt(text_, end)) {
      end += UnitLengthAt(text_, end);
    }
    if (end >= text_.size()) {
      AddToken(TCSSPartKind::pkString, end);  // unterminated
      return;
    }
    if (text_[end] == quote) {
      AddToken(TCSSPartKind::pkString, end + 1);
      return;
    }
    // A comment splits the string: the part so far, the comment, then the string goes on
    // in a new token without an opening quote.
    AddToken(TCSSPartKind::pkString, end);
    ParseComment();
    end = pos_;
  }
}

void TCSSParser::ParseComment() {
  // The search for the closing pair starts at the comment's second character, so "/*/" is
  // a complete comment.
  const std::size_t close = text_.find("*/", pos_ + 1);
  AddToken(TCSSPartKind::pkComment, close == std::string::npos ? text_.size() : close + 2);
}

void TCSSParser::ParseCloser(char closer) {
  const char partner = ClosingPartner(closer);
  const bool partner_open = openers_open_[OpenerSlot(partner)] > 0;
  if (partner_open && groups_.back().opener != partner) {
    // The closer belongs to an enclosing group: this group ends here and the closer is
    // left for that group.
    CloseInnermostGroup();
    return;
  }
  // Either it closes the innermost group, or it matches no open group and stays as a
  // stray closer where it stands.
  AddToken(TCSSPartKind::pkClose, pos_ + 1);
  if (partner_open) CloseInnermostGroup();
}

void TCSSParser::OpenGroupAtPosition() {
  const char opener = text_[pos_];
  auto block = std::make_unique<TCSSPart>(TCSSPartKind::pkBlock);
  block->Add(std::make_unique<TCSSPart>(TCSSPartKind::pkOpen, std::string(1, opener)));
  ++pos_;
  groups_.push_back(OpenGroup{std::move(block), opener});
  ++openers_open_[OpenerSlot(opener)];
  CheckPoint();
}

void TCSSParser::CloseInnermostGroup() {
  OpenGroup group = std::move(groups_.back());
  groups_.pop_back();
  --openers_open_[OpenerSlot(group.opener)];
  Container().Add(std::move(group.block));
  CheckPoint();
}

// ---------------------------------------------------------------------------------------
// Free functions

char ClosingPartner(char c) {
  switch (c) {
    case '}': return '{';
    case ')': return '(';
    case ']': return '[';
    default: return ' ';
  }
}

std::string UnescapeCss(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '\\') {
      result += text[i++];
      continue;
    }
    const std::size_t length = EscapeLength(text, i);
    switch (length) {
      case 2: result += text[i + 1]; break;
      case 4: result += ByteOfHexPair(text[i + 1], text[i + 2]); break;
      case 7: result += ByteOfHexPair(text[i + 5], text[i + 6]); break;
      default: result += '\\'; break;
    }
    i += length;
  }
  return result;
}

namespace {

// The value of a url(...) being collected, with what the shape checks need to know about
// its trimmed form kept up to date as parts are appended (so collecting stays linear).
class UrlValue {
 public:
  void Append(std::string_view part) {
    for (char c : part) {
      if (IsTrimmable(c)) continue;
      if (!solid_) first_solid_ = c;
      solid_ = true;
      last_solid_ = c;
    }
    text_ += part;
  }
  // A string may start the value or continue a quoted part cut by a comment; after a
  // value that is one character long or already reads as a closed quoted string
  // (first and last character equal), it is out of place.
  bool AcceptsString() const { return !solid_ || first_solid_ != last_solid_; }
  // A word may not follow a quoted part.
  bool AcceptsWord() const { return !solid_ || !IsQuote(first_solid_); }
  // The value trimmed, with one pair of matching quotes around it removed.
  std::string Final() const {
    std::string value = Trim(text_);
    if (value.size() >= 2 && IsQuote(value.front()) && value.back() == value.front()) {
      value = value.substr(1, value.size() - 2);
    }
    return value;
  }

 private:
  std::string text_;
  bool solid_ = false;  // holds a character that trimming keeps
  char first_solid_ = 0;
  char last_solid_ = 0;
};

bool IsUrlWord(const TCSSPart& part) {
  return part.Kind == TCSSPartKind::pkWord && EqualsIgnoringCase(part.Text, "url");
}

bool IsToken(const TCSSPart* part, TCSSPartKind kind, std::string_view text) {
  return part->Kind == kind && part->Text == text;
}

// Rewrites the value inside block when block is a closed "(" group holding a value of a
// valid shape. Anything else is left untouched.
void RewriteUrlValue(TCSSPart& block, const StyleUrlResolver& resolve) {
  const std::size_t count = block.Count();
  if (block.Kind != TCSSPartKind::pkBlock || count < 3) return;
  if (!IsToken(block.Part(0), TCSSPartKind::pkOpen, "(") ||
      !IsToken(block.Part(count - 1), TCSSPartKind::pkClose, ")")) {
    return;
  }
  UrlValue value;
  std::vector<TCSSPart*> used;
  for (std::size_t i = 1; i + 1 < count; ++i) {
    TCSSPart* part = block.Part(i);
    bool accepted = false;
    switch (part->Kind) {
      case TCSSPartKind::pkComment: continue;
      case TCSSPartKind::pkSpace: accepted = true; break;
      case TCSSPartKind::pkString: accepted = value.AcceptsString(); break;
      case TCSSPartKind::pkWord: accepted = value.AcceptsWord(); break;
      default: break;
    }
    if (!accepted) return;  // a value of unexpected shape stays as written
    value.Append(UnescapeCss(part->Text));
    used.push_back(part);
  }
  const std::string target = value.Final();
  // An empty value names no file; rewriting it would turn url() into a folder path.
  if (used.empty() || target.empty()) return;
  std::string replacement = resolve(target);
  if (replacement == target) return;
  used.front()->Text = std::move(replacement);
  for (std::size_t i = 1; i < used.size(); ++i) used[i]->Text.clear();
}

// Handles the word "url" at url_index of parent: the next child that is not a comment is
// examined as its value. Gives the index where the walk goes on; the examined child is not
// searched further.
std::size_t RewriteUrlAt(TCSSPart& parent, std::size_t url_index, const StyleUrlResolver& resolve) {
  std::size_t i = url_index + 1;
  while (i < parent.Count() && parent.Part(i)->Kind == TCSSPartKind::pkComment) ++i;
  if (i >= parent.Count()) return i;
  RewriteUrlValue(*parent.Part(i), resolve);
  return i + 1;
}

bool IsImportWord(const TCSSPart& part) {
  return part.Kind == TCSSPartKind::pkWord && EqualsIgnoringCase(part.Text, "@import");
}

// Whether a string token holds its closing quote: its last character is its opening
// quote, not escaped.
bool IsClosedString(const std::string& text) {
  if (text.size() < 2 || text.back() != text.front()) return false;
  size_t backslashes = 0;
  for (size_t i = text.size() - 1; i > 1 && text[i - 1] == '\\'; --i) ++backslashes;
  return backslashes % 2 == 0;
}

// `value` as the body of a string quoted with `quote`.
std::string EscapedForString(std::string_view value, char quote) {
  std::string escaped;
  for (char c : value) {
    if (c == '\\' || c == quote) escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// Handles the word "@import" at import_index of parent: a closed string after it (past
// blanks and comments) is its target. Gives the index where the walk goes on.
std::size_t RewriteImportStringAt(TCSSPart& parent, std::size_t import_index, const StyleUrlResolver& resolve) {
  std::size_t i = import_index + 1;
  while (i < parent.Count() &&
         (parent.Part(i)->Kind == TCSSPartKind::pkComment || parent.Part(i)->Kind == TCSSPartKind::pkSpace)) {
    ++i;
  }
  if (i >= parent.Count()) return i;
  TCSSPart& target = *parent.Part(i);
  if (target.Kind != TCSSPartKind::pkString || !IsClosedString(target.Text)) return i;
  const std::string value = UnescapeCss(std::string_view(target.Text).substr(1, target.Text.size() - 2));
  if (Trim(value).empty()) return i + 1;
  std::string replacement = resolve(value);
  if (replacement != value) {
    const char quote = target.Text.front();
    target.Text = quote + EscapedForString(replacement, quote) + quote;
  }
  return i + 1;
}

}  // namespace

void RewriteStyleUrls(TCSSPart& node, const StyleUrlResolver& resolve, BuildHost* host,
                      const StyleUrlResolver* import_strings) {
  struct Visit {
    TCSSPart* node;
    std::size_t next;  // index of the next child to look at
  };
  std::vector<Visit> stack{{&node, 0}};
  while (!stack.empty()) {
    Visit& visit = stack.back();
    if (visit.next >= visit.node->Count()) {
      stack.pop_back();
      if (!stack.empty()) CheckPoint(host);  // the child that was being searched is done
      continue;
    }
    TCSSPart& child = *visit.node->Part(visit.next);
    if (IsUrlWord(child)) {
      visit.next = RewriteUrlAt(*visit.node, visit.next, resolve);
      CheckPoint(host);
    } else if (import_strings && IsImportWord(child)) {
      visit.next = RewriteImportStringAt(*visit.node, visit.next, *import_strings);
      CheckPoint(host);
    } else if (child.Count() > 0) {
      ++visit.next;
      stack.push_back({&child, 0});
    } else {
      ++visit.next;
      CheckPoint(host);
    }
  }
}

std::string PartSource(const TCSSPart& node) {
  std::string source = node.Text;
  std::vector<std::pair<const TCSSPart*, std::size_t>> stack{{&node, 0}};
  while (!stack.empty()) {
    auto& [parent, next] = stack.back();
    if (next >= parent->Count()) {
      stack.pop_back();
      continue;
    }
    const TCSSPart* child = parent->Part(next++);
    source += child->Text;
    if (child->Count() > 0) stack.emplace_back(child, 0);
  }
  return source;
}

std::string RewriteStylesheet(std::string_view text, const StyleUrlResolver& resolve, BuildHost* host,
                              const StyleUrlResolver* import_strings) {
  TCSSParser parser(host);
  parser.SetText(std::string(text));
  parser.Parse();
  RewriteStyleUrls(*parser.Root(), resolve, host, import_strings);
  return PartSource(*parser.Root());
}

}  // namespace tavrin
