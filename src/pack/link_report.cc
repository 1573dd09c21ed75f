/*
 * Gives the report's wording for each reason and keeps the counts behind the summary.
 * OutsideCounts::Add counts every reference under its reason. It leaves files packed from outside
 * out of the total and the web-link count. It ranks only non-empty extensions that were not
 * admitted, upper-cased so that "gif" and "GIF" share one count. MostFrequentExtensions copies and
 * sorts those counts when asked.
 */
#include "pack/link_report.h"

#include <algorithm>

#include "platform/text.h"

namespace tavrin {

std::string ReasonText(const OutsideReference& outside) {
  switch (outside.reason) {
    case OutsideReason::kMissing: return "file missing";
    case OutsideReason::kNotAdmitted: return "type not admitted (" + std::string(outside.extension) + ")";
    case OutsideReason::kOtherHost: return "address on another host";
    case OutsideReason::kNameHoldsSeparator: return "name holds \"|\"";
    case OutsideReason::kNotRegularFile: return "not a regular file";
    case OutsideReason::kLinkLeadsOutside: return "link leads outside the site";
    case OutsideReason::kKernelFolder: return "in /proc, /sys or /dev, never read";
    case OutsideReason::kHiddenFile: return "hidden file";
    case OutsideReason::kOutsideSite: return "outside the site";
    case OutsideReason::kPackedFromOutside: return "packed from outside the start page's folder";
  }
  // Reached only for a value outside the listed reasons, which gets empty text.
  return "";
}

void OutsideCounts::Add(const OutsideReference& outside) {
  ++by_reason_[outside.reason];
  if (outside.reason == OutsideReason::kPackedFromOutside) return;
  ++total_;
  if (outside.web_links_would_find) ++web_links_would_find_;
  // A file without an extension cannot be admitted through the file types, so it is
  // not ranked among the types to add.
  if (outside.reason != OutsideReason::kNotAdmitted || outside.extension.empty()) return;
  std::string extension = AsciiUpper(outside.extension);
  auto it = extensions_.find(extension);
  if (it != extensions_.end()) {
    ++it->second;
  } else if (extensions_.size() < kMaxExtensions) {
    extensions_.emplace(std::move(extension), 1);
  }
}

size_t OutsideCounts::Count(OutsideReason reason) const {
  auto it = by_reason_.find(reason);
  return it == by_reason_.end() ? 0 : it->second;
}

std::vector<std::pair<std::string, size_t>> OutsideCounts::MostFrequentExtensions(size_t n) const {
  std::vector<std::pair<std::string, size_t>> ranked(extensions_.begin(), extensions_.end());
  // The stable sort keeps the map's alphabetical order among equal counts: {AVI:2, BMP:5, GIF:2}
  // ranks BMP, AVI, GIF.
  std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  ranked.resize(std::min(ranked.size(), n));
  return ranked;
}

}  // namespace tavrin
