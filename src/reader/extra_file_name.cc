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

// An extension with letters and digits only, lower-cased, at most 10 characters,
// with its '.'; empty when nothing is left.
std::string CleanedExtension(std::string_view extension) {
  std::string clean;
  for (char c : extension) {
    if (IsLetterOrDigit(c) && clean.size() < 10) clean += AsciiLower(c);
  }
  return clean.empty() ? clean : "." + clean;
}

// `prefix` + the cleaned stem of `entry_name` (or `empty_stem`) + its cleaned extension.
std::string CleanedName(std::string_view entry_name, const std::string& prefix, std::string_view empty_stem) {
  const std::string bare = BareNameOf(entry_name);
  const std::string extension = ExtensionOf(bare);
  std::string stem = Cleaned(std::string_view(bare).substr(0, bare.size() - extension.size()), 40);
  return prefix + (stem.empty() ? std::string(empty_stem) : stem) + CleanedExtension(extension);
}

}  // namespace

std::string ExtraFileName(size_t entry, std::string_view entry_name) {
  return CleanedName(entry_name, std::to_string(entry) + "-", "file");
}

std::string OfferedFileName(size_t entry, std::string_view entry_name) {
  return CleanedName(entry_name, "", "image-" + std::to_string(entry));
}

}  // namespace tavrin
