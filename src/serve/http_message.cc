/*
 * Field access for requests and answers, with names matched regardless of case. An answer keeps
 * one field per name, and its content is either a held body or a streamed source: setting one
 * empties the other and sets Content-Type.
 */
#include "serve/http_message.h"

#include <algorithm>

#include "platform/text.h"

namespace tavrin {

size_t HttpRequest::HeaderCount(std::string_view name) const {
  return static_cast<size_t>(std::count_if(
      headers.begin(), headers.end(), [name](const auto& field) { return EqualsIgnoringCase(field.first, name); }));
}

std::string HttpRequest::Header(std::string_view name, size_t index) const {
  for (const auto& [field, value] : headers) {
    // The index counts matching fields only, so index 1 is the second Cookie field; past the last
    // one the result is empty, as for an absent field.
    if (EqualsIgnoringCase(field, name) && index-- == 0) return value;
  }
  return {};
}

void HttpAnswer::SetHeader(std::string_view name, std::string value) {
  for (auto& field : headers) {
    if (EqualsIgnoringCase(field.first, name)) {
      field.second = std::move(value);
      return;
    }
  }
  headers.emplace_back(std::string(name), std::move(value));
}

std::string HttpAnswer::Header(std::string_view name) const {
  for (const auto& [field, value] : headers) {
    if (EqualsIgnoringCase(field, name)) return value;
  }
  return {};
}

void HttpAnswer::SetContent(std::string content, std::string type) {
  body = std::move(content);
  source.reset();
  SetHeader("Content-Type", std::move(type));
}

void HttpAnswer::SetSource(std::unique_ptr<ContentSource> content, uint64_t length, std::string type) {
  body.clear();
  source = std::move(content);
  source_length = length;
  SetHeader("Content-Type", std::move(type));
}

void HttpAnswer::Redirect(std::string location, int redirect_status) {
  status = redirect_status;
  SetHeader("Location", std::move(location));
}

}  // namespace tavrin
