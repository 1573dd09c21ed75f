// The server's own pages: the start-password form, the full-text search page and the
// short pages that say why something is not shown. Their texts are the reader's
// (reader/viewer_texts.h), in the output's language; everything taken from the output
// or the request is escaped.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "reader/search_index.h"

namespace tavrin {

// `text` with &, <, >, " and ' written as character references.
std::string EscapeHtml(std::string_view text);

// A page that says `message` and nothing else.
std::string MessagePage(std::string_view message, int language);

// The form that asks for the start password and posts it back to the address it was
// shown at; `problem` (when not empty) says what was wrong with the last answer.
std::string PasswordPage(std::string_view problem, int language);

// What the search page shows.
struct SearchPageContent {
  std::string words;              // as asked; empty before the first search
  std::vector<SearchHit> hits;    // this page's, best first
  size_t first_number = 1;        // the rank of the first of them
  size_t next_page = 0;           // the page of hits after these; 0 when there is none
  bool searched = false;          // the words were searched for (false: the form alone)
  bool restrictions_set = false;  // the output restricts copying, printing or screenshots
};

// The search form and, after a search, its hits as links to their pages ("?N").
std::string SearchPage(const SearchPageContent& content, int language);

}  // namespace tavrin
