#include "pack/link_decoding.h"

#include "platform/text.h"
#include "platform/text_decoding.h"

namespace tavrin {

std::string DecodeLink(std::string_view text) {
  std::string result = DecodeEntities(DecodePercent(text));
  if (result.find('/') == std::string::npos) return result;
  result = AsciiLower(result);
  size_t prefix = result.find("file://");
  if (prefix != std::string::npos) result.erase(prefix, 7);
  for (char& c : result) {
    if (c == '|') c = ':';
  }
  return result;
}

}  // namespace tavrin
