/*
 * Maps a request target to a RequestTarget. The token prefix is removed, the fragment dropped, and
 * the rest split at the first '?'. An empty path gives the start entry or the search page;
 * everything else goes to the reader's TargetOfUrl, and only its entry and outside-file results
 * are kept. DecodeFormValue and FindFormValue read the form-encoded query.
 */
#include "serve/request_target.h"

#include "platform/text.h"
#include "reader/entry_urls.h"

namespace tavrin {

namespace {

// The value of a hex digit in either case, or -1, so that a malformed escape is left as written.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path the reader would see for the part below the token: the entries' eight
// placeholder folders in front, so that TargetOfUrl applies its rules unchanged.
std::string ReaderPath(std::string_view below_token) {
  std::string path = "/";
  for (int i = 0; i < kUpwardLevels; ++i) path += "_/";
  path.append(below_token);
  return path;
}

}  // namespace

std::string DecodeFormValue(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '+') {
      out += ' ';
    } else if (value[i] == '%' && i + 2 < value.size() && HexValue(value[i + 1]) >= 0 && HexValue(value[i + 2]) >= 0) {
      // An escape needs two hex digits after '%': "a+b%41" becomes "a bA", while a trailing "%4"
      // or "%zz" is copied unchanged.
      out += static_cast<char>(HexValue(value[i + 1]) * 16 + HexValue(value[i + 2]));
      i += 2;
    } else {
      out += value[i];
    }
  }
  return out;
}

// Names are compared after decoding, and the first match wins; a parameter without '=' matches
// with an empty value.
bool FindFormValue(std::string_view form, std::string_view name, std::string& value) {
  while (!form.empty()) {
    size_t end = form.find('&');
    std::string_view pair = form.substr(0, end);
    size_t equals = pair.find('=');
    if (DecodeFormValue(pair.substr(0, equals)) == name) {
      value = equals == std::string_view::npos ? std::string() : DecodeFormValue(pair.substr(equals + 1));
      return true;
    }
    if (end == std::string_view::npos) break;
    form.remove_prefix(end + 1);
  }
  return false;
}

RequestTarget TargetOfRequest(std::string_view target, std::string_view token) {
  RequestTarget result;
  const std::string prefix = "/" + std::string(token) + "/";
  if (token.empty() || target.substr(0, prefix.size()) != prefix) return result;
  std::string_view rest = target.substr(prefix.size());
  // The fragment goes first, so a '?' after '#' starts no query.
  rest = rest.substr(0, rest.find('#'));
  const size_t question = rest.find('?');
  const std::string_view path = rest.substr(0, question);
  const std::string_view query = question == std::string_view::npos ? std::string_view() : rest.substr(question + 1);

  if (path.empty()) {
    if (question == std::string_view::npos || query.empty()) {
      result.kind = RequestTarget::Kind::kStart;
      return result;
    }
    // Only a first parameter named "search" asks for the search page.
    if (FindFormValue(query.substr(0, query.find('&')), "search", result.search_words)) {
      result.kind = RequestTarget::Kind::kSearch;
      std::string page;
      // The page counts only if it passes IsDecimalDigits, is under four characters and is above
      // 0, so 1 to 999; "page=0" or "page=1000" keeps page 1.
      if (FindFormValue(query, "page", page) && IsDecimalDigits(page) && page.size() < 4 && std::stoi(page) > 0) {
        result.search_page = static_cast<size_t>(std::stoi(page));
      }
      return result;
    }
  }
  // An empty path whose first parameter is not "search" ("?5") also lands here; other TargetOfUrl
  // kinds leave kNothing.
  UrlTarget reader_target = TargetOfUrl(ReaderPath(path), query);
  if (reader_target.kind == UrlTarget::Kind::kEntry) {
    result.kind = RequestTarget::Kind::kEntry;
    result.entry = reader_target.entry;
  } else if (reader_target.kind == UrlTarget::Kind::kOutsideFile) {
    result.kind = RequestTarget::Kind::kOutsideFile;
    result.relative_path = std::move(reader_target.relative_path);
  }
  return result;
}

}  // namespace tavrin
