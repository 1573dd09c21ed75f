/*
 * Builds whole HTML pages as strings. Each public page builds its body and hands it, with a title,
 * to Page. Page wraps them in one fixed document with the language tag and a stylesheet. Page
 * inserts title and body as given, so every caller escapes first: viewer texts through Text, and
 * values from the output or the request through EscapeHtml. The search page's links are
 * query-only, so they resolve against the address the page was shown at.
 */
#include "serve/served_pages.h"

#include "reader/viewer_texts.h"

namespace tavrin {

namespace {

// The language tags of the reader's ten languages, in index order.
constexpr std::string_view kLanguageTags[kViewerLanguageCount] = {"en", "de", "es", "it", "fr",
                                                                  "nl", "eo", "pt", "af", "sv"};

std::string Text(ViewerText key, int language) { return EscapeHtml(ViewerTextIn(key, language)); }

std::string Page(std::string_view title, std::string_view body, int language) {
  // A language outside the table gets "en" rather than reading past the array.
  const std::string_view tag = language >= 0 && language < kViewerLanguageCount ? kLanguageTags[language] : "en";
  std::string page = "<!DOCTYPE html>\n<html lang=\"";
  page.append(tag);
  page +=
      "\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\">"
      "<title>";
  // Title and body are appended unescaped; callers have escaped them already.
  page.append(title);
  page +=
      "</title><style>"
      "body{font-family:sans-serif;margin:1.5em auto;max-width:46em;padding:0 1em;color:#222;line-height:1.4}"
      ".banner{background:#fff4d6;border:1px solid #e0c36a;padding:.6em .9em;margin:0 0 1.2em}"
      "form{margin:1em 0}input{font-size:1em;padding:.3em;min-width:18em}button{font-size:1em;padding:.3em .9em}"
      "ol{padding-left:1.4em}li{margin:.8em 0}.snippet{margin:.2em 0;color:#444}"
      "mark{background:#ffe27a}.problem{color:#a40000}"
      "</style></head><body>\n";
  page.append(body);
  page += "\n</body></html>\n";
  return page;
}

// A hit's snippet with its match marked.
std::string SnippetHtml(const SearchHit& hit) {
  // A match that is empty or runs past the snippet is not marked, and the snippet is escaped
  // whole. Snippet "a cat sat" with offset 2 and size 3 gives "a <mark>cat</mark> sat".
  if (hit.match_size == 0 || hit.match_offset + hit.match_size > hit.snippet.size()) return EscapeHtml(hit.snippet);
  return EscapeHtml(hit.snippet.substr(0, hit.match_offset)) + "<mark>" +
         EscapeHtml(hit.snippet.substr(hit.match_offset, hit.match_size)) + "</mark>" +
         EscapeHtml(hit.snippet.substr(hit.match_offset + hit.match_size));
}

// `text` as a form value: letters, digits and "-._~" as they are, every other byte as %XX.
std::string EncodeFormValue(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (char c : text) {
    // The byte is taken unsigned so that >> 4 and & 15 give 0 to 15 even above 127: a space
    // becomes "%20", and the bytes C3 A9 become "%C3%A9".
    const auto byte = static_cast<unsigned char>(c);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 15];
    }
  }
  return out;
}

}  // namespace

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string MessagePage(std::string_view message, int language) {
  const std::string escaped = EscapeHtml(message);
  // The message is escaped once and serves as both title and heading.
  return Page(escaped, "<h1>" + escaped + "</h1>", language);
}

std::string PasswordPage(std::string_view problem, int language) {
  std::string body = "<h1>" + Text(ViewerText::PasswordTitle, language) + "</h1>\n";
  if (!problem.empty()) body += "<p class=\"problem\" role=\"alert\">" + EscapeHtml(problem) + "</p>\n";
  // An empty action posts the form back to the address the page was shown at.
  body += "<form method=\"post\" action=\"\"><label for=\"password\">" + Text(ViewerText::PasswordPrompt, language) +
          "</label> <input id=\"password\" name=\"password\" type=\"password\" autofocus required> <button "
          "type=\"submit\">" +
          Text(ViewerText::PasswordButton, language) + "</button></form>";
  return Page(Text(ViewerText::PasswordTitle, language), body, language);
}

std::string SearchPage(const SearchPageContent& content, int language) {
  std::string body;
  if (content.restrictions_set) {
    body += "<p class=\"banner\" role=\"note\">" + Text(ViewerText::RestrictionsNotEnforced, language) + "</p>\n";
  }
  body += "<h1>" + Text(ViewerText::SearchResultsTitle, language) + "</h1>\n";
  body += "<form method=\"get\" action=\"\" role=\"search\"><label for=\"words\">" +
          Text(ViewerText::SearchPlaceholder, language) +
          "</label> <input id=\"words\" name=\"search\" type=\"search\" value=\"" + EscapeHtml(content.words) +
          "\" autofocus> <button type=\"submit\">" + Text(ViewerText::SearchButton, language) + "</button></form>\n";
  // Not searched shows the form alone; searched with no hits shows the no-hits line; otherwise the
  // hits are listed, numbered from first_number.
  if (content.searched && content.hits.empty()) {
    body += "<p>" + Text(ViewerText::SearchNoHits, language) + "</p>";
  } else if (content.searched) {
    body += "<ol start=\"" + std::to_string(content.first_number) + "\">\n";
    for (const SearchHit& hit : content.hits) {
      // A query-only link resolves against the page's own address, so "?N" opens entry N under the
      // same token.
      body += "<li><a href=\"?" + std::to_string(hit.entry) + "\">" + EscapeHtml(hit.title) +
              "</a><p class=\"snippet\">" + SnippetHtml(hit) + "</p></li>\n";
    }
    body += "</ol>";
    if (content.next_page > 0) {
      // The words are form-encoded to survive in the query, then escaped for the attribute;
      // "&amp;" is the parameter separator written as HTML.
      body += "\n<p><a href=\"?search=" + EscapeHtml(EncodeFormValue(content.words)) +
              "&amp;page=" + std::to_string(content.next_page) + "\">" + Text(ViewerText::SearchMoreResults, language) +
              "</a></p>";
    }
  }
  return Page(Text(ViewerText::SearchResultsTitle, language), body, language);
}

}  // namespace tavrin
