// CSSParser: the stylesheet scanner of the build. It cuts a stylesheet into tokens (white
// space, words, strings, comments, separators) nested in bracket groups, without
// understanding rules or properties, and rewrites the url(...) values it finds. Every
// byte of the input lands in exactly one token, so joining the tree gives the input back;
// the only change ever made is the replacement of a url(...) value.
//
// Trees may be arbitrarily deep (one group per unmatched opener): parsing, joining,
// rewriting and destroying all work without recursion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pack/build_host.h"

namespace tavrin {

// What a node of the tree is. The values are fixed.
enum class TCSSPartKind : std::uint8_t {
  pkRoot = 0,     // the root of a parse; its children are the top-level tokens and groups
  pkCdo = 1,      // "<!--"
  pkCdc = 2,      // "-->"
  pkSpace = 3,    // a run of white space
  pkBlock = 4,    // a bracket group: its opener, its contents, its closer when it was closed
  pkOpen = 5,     // "(", "[" or "{"
  pkClose = 6,    // ")", "]" or "}"
  pkDelim = 7,    // ",", ":" or ";"
  pkString = 8,   // a quoted string, quotes included (a comment inside splits it)
  pkComment = 9,  // "/*" ... "*/", the closing pair missing when the text ended first
  pkWord = 10,    // any other run of characters
};

// One node of the tree. A token holds its source characters in Text and has no
// children; the root and groups have an empty Text and hold their characters in their
// children. A node owns its children; destroying it destroys the whole subtree.
class TCSSPart {
 public:
  explicit TCSSPart(TCSSPartKind kind = TCSSPartKind::pkRoot, std::string text = {});
  ~TCSSPart();
  TCSSPart(const TCSSPart&) = delete;
  TCSSPart& operator=(const TCSSPart&) = delete;

  // The child at index (from 0), or nullptr when index is outside the list.
  TCSSPart* Part(std::size_t index) const;
  // The number of children.
  std::size_t Count() const { return Parts.size(); }
  // Appends a child and takes ownership of it. REQUIRES: part is not null.
  void Add(std::unique_ptr<TCSSPart> part);

  TCSSPartKind Kind;
  std::string Text;
  std::vector<std::unique_ptr<TCSSPart>> Parts;
};

// Parses one stylesheet text into a tree. A parser lives for one text at a time; SetText
// discards the tree of an earlier parse. The tree belongs to the parser.
class TCSSParser {
 public:
  // host, when not null, gets a CheckPoint() after each token and group (a cancel it
  // asks for there is carried out at the build's next check point); it must outlive
  // the parser.
  explicit TCSSParser(BuildHost* host = nullptr);
  ~TCSSParser();
  TCSSParser(const TCSSParser&) = delete;
  TCSSParser& operator=(const TCSSParser&) = delete;

  // Takes text as the stylesheet, discards any earlier tree and sets Position to 1.
  void SetText(std::string text);
  // Creates Root if there is none and parses the rest of the text into it; afterwards
  // Position is past the end of the text.
  void Parse();

  // The tree of the last parse, or nullptr before the first Parse after SetText.
  TCSSPart* Root() const { return root_.get(); }
  const std::string& Text() const { return text_; }
  // The 1-based index of the next unread character (Text().size() + 1 at the end).
  std::size_t Position() const { return pos_ + 1; }
  // The character or backslash escape at Position, not consumed; empty at the end.
  std::string_view NextUnit() const;

 private:
  struct OpenGroup;

  // The root or the innermost open group: where the next token goes.
  TCSSPart& Container();
  // Appends the characters from Position to end as a token and moves Position to end.
  void AddToken(TCSSPartKind kind, std::size_t end);
  // Parses the token or group at Position (or ends the innermost group there).
  void ParseItem();
  void ParseSpace();
  void ParseWord();
  bool EndsWord(std::size_t at) const;
  void ParseString();
  void ParseComment();
  void ParseCloser(char closer);
  void OpenGroupAtPosition();
  void CloseInnermostGroup();
  bool StartsWith(std::string_view what) const;
  void CheckPoint();

  BuildHost* host_;
  std::string text_;
  std::size_t pos_ = 0;  // 0-based
  std::unique_ptr<TCSSPart> root_;
  std::vector<OpenGroup> groups_;            // the groups being parsed, innermost last
  std::size_t openers_open_[3] = {0, 0, 0};  // how many of groups_ opened with ( [ {
};

// The opener that a closer belongs to: "{" for "}", "(" for ")", "[" for "]"; a
// SPACE for any other character.
char ClosingPartner(char c);

// The token text with its backslash escapes replaced: an escaped quote, bracket or
// backslash stands for itself; "\HH " and "\HHHHHH" (hexadecimal) stand for the byte of
// their last two digits; any other backslash stays as it is.
std::string UnescapeCss(std::string_view text);

// Gives the text that replaces a url(...) value: "?N" for a packed file, a relative path,
// or the value itself when it stays unchanged.
using StyleUrlResolver = std::function<std::string(const std::string& value)>;

// Rewrites, in place, the url(...) values among the descendants of node: each value is
// handed to resolve, and when the answer differs from it, the value's tokens between the
// parentheses are replaced by that answer (comments there keep their place). Values of
// an unexpected shape, and empty values, are left as written and never handed to
// resolve. host, when not null, gets a CheckPoint() after each child visited.
//
// With `import_strings`, the target of an @import written as a string (@import "a.css")
// is handed to it as well, and an answer that differs takes the string's place, quoted
// and escaped as a string.
void RewriteStyleUrls(TCSSPart& node, const StyleUrlResolver& resolve, BuildHost* host,
                      const StyleUrlResolver* import_strings = nullptr);

// The node's Text followed by the PartSource of each child in order: for a root, the
// (possibly rewritten) stylesheet.
std::string PartSource(const TCSSPart& node);

// The stylesheet text with its url(...) values (and, with `import_strings`, its
// @import strings) rewritten as RewriteStyleUrls does; every other byte stays as it was.
std::string RewriteStylesheet(std::string_view text, const StyleUrlResolver& resolve, BuildHost* host,
                              const StyleUrlResolver* import_strings = nullptr);

}  // namespace tavrin
