/*
 * Chooses the Content-Type for a name: any name IsHtmlFile takes is a page; otherwise the text
 * after the last dot of the last path component, lowered, is looked up in a fixed table, and a
 * name with no such extension or an unlisted one gets application/octet-stream.
 */
#include "serve/content_types.h"

#include "platform/text.h"
#include "project/file_kinds.h"

namespace tavrin {

namespace {

struct KnownType {
  std::string_view extension;  // lower case, without the dot
  std::string_view type;
};

constexpr KnownType kKnownTypes[] = {
    {"css", "text/css"},          {"js", "text/javascript"}, {"txt", "text/plain"},   {"xml", "text/xml"},
    {"json", "application/json"}, {"gif", "image/gif"},      {"png", "image/png"},    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},       {"jpe", "image/jpeg"},     {"bmp", "image/bmp"},    {"ico", "image/x-icon"},
    {"svg", "image/svg+xml"},     {"webp", "image/webp"},    {"mp3", "audio/mpeg"},   {"wav", "audio/wav"},
    {"ogg", "audio/ogg"},         {"oga", "audio/ogg"},      {"mid", "audio/midi"},   {"midi", "audio/midi"},
    {"mp4", "video/mp4"},         {"webm", "video/webm"},    {"ogv", "video/ogg"},    {"pdf", "application/pdf"},
    {"zip", "application/zip"},   {"woff", "font/woff"},     {"woff2", "font/woff2"}, {"ttf", "font/ttf"},
    {"otf", "font/otf"},
};

}  // namespace

std::string ContentTypeOf(std::string_view name) {
  if (IsHtmlFile(name)) return "text/html";
  const size_t separator = name.find_last_of("/\\");
  const size_t dot = name.rfind('.');
  // The dot counts only after the last '/' or '\', so "a.d/readme" has no extension; "photo."
  // gives an empty one, which no table entry matches.
  if (dot != std::string_view::npos && (separator == std::string_view::npos || dot > separator)) {
    const std::string extension = AsciiLower(name.substr(dot + 1));
    for (const KnownType& known : kKnownTypes) {
      if (known.extension == extension) return std::string(known.type);
    }
  }
  return "application/octet-stream";
}

}  // namespace tavrin
