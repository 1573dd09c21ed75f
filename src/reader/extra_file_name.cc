#include "reader/extra_file_name.h"

#include "platform/paths.h"
#include "platform/text.h"

namespace tavrin {

namespace {

bool IsLetterOrDigit(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

// Letters and digits kept, every run of anything else turned into one '_'.
std::string Cleaned(std::string_view text, size_t limit) {
  std::string clean;
  for (char c : text) {
    if (clean.size() >= limit) break;
    if (IsLetterOrDigit(c) || c == '-') {
      clean += c;
    } else if (!clean.empty() && clean.back() != '_') {
      clean += '_';
    }
  }
  while (!clean.empty() && clean.back() == '_') clean.pop_back();
  return clean;
}

}  // namespace

std::string ExtraFileName(size_t entry, std::string_view entry_name) {
  const std::string bare = BareNameOf(entry_name);
  const std::string extension = ExtensionOf(bare);
  std::string stem = Cleaned(std::string_view(bare).substr(0, bare.size() - extension.size()), 40);
  std::string name = std::to_string(entry) + "-" + (stem.empty() ? std::string("file") : stem);
  std::string clean_extension;
  for (char c : extension) {
    if (IsLetterOrDigit(c) && clean_extension.size() < 10) clean_extension += AsciiLower(c);
  }
  if (!clean_extension.empty()) name += "." + clean_extension;
  return name;
}

}  // namespace tavrin
