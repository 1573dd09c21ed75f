// What a request to the document server asks for. Every address of a run starts with
// the run's token ("/TOKEN/"); below it, the addresses follow the reader's own rules
// (reader/entry_urls.h), so the references the build wrote resolve in a browser as
// they do in the reader:
//   /TOKEN/                the start entry
//   /TOKEN/?N              entry N ("?N=", "?N=&more" and "/TOKEN/NAME?N" too)
//   /TOKEN/SUB/page.htm    a file the build left outside, in the output's folder or
//                          below it; a path that climbs names nothing
//   /TOKEN/?search=WORDS   the server's own search page (&page=N: its Nth page of hits)
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrin {

struct RequestTarget {
  enum class Kind { kNothing, kStart, kEntry, kOutsideFile, kSearch };
  Kind kind = Kind::kNothing;
  size_t entry = 0;           // kEntry: from 1, not checked against the directory
  std::string relative_path;  // kOutsideFile: '/'-separated, no "." or ".." or NUL
  std::string search_words;   // kSearch: the words asked for, decoded (may be empty)
  size_t search_page = 1;     // kSearch: which page of hits, from 1
};

// What `target`, a request's target exactly as it came (percent-escapes in place),
// names in the run whose token is `token`. Anything that does not start with
// "/TOKEN/" names nothing.
RequestTarget TargetOfRequest(std::string_view target, std::string_view token);

// A form value (application/x-www-form-urlencoded) decoded: "+" is a space and every
// "%XX" the byte it names; a "%" not followed by two hex digits stays as written.
std::string DecodeFormValue(std::string_view value);

// The value of the first parameter `name` in a form-encoded text ("a=1&b=2"), decoded;
// nothing when there is no such parameter.
bool FindFormValue(std::string_view form, std::string_view name, std::string& value);

}  // namespace tavrin
