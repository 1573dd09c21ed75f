/*
 * Composes the build summary from a BuildResult. When no reference stayed outside, it is one line.
 * Otherwise there is a line of counts by reason, then optional lines for files packed from
 * outside, the types left out most often, types packed for a browser, and missing files that
 * reading links as a web server would find. The types line comes with a file-types value that has
 * those types enabled.
 */
#include "pack/build_summary.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/text.h"

namespace tavrin {

namespace {

// The file-type list with `type` (upper case, no dot) enabled: its entry's flag set to
// "1", or the entry added.
std::string WithTypeEnabled(const std::string& file_types, const std::string& type) {
  std::string result;
  bool found = false;
  size_t start = 0;
  // Using <= lets the piece after the last '/' be read. For example, "1HTM/0JS" with type "JS"
  // gives the pieces "1HTM" and "0JS". The second one matches and becomes "1JS", so the result is
  // "1HTM/1JS".
  while (start <= file_types.size()) {
    size_t end = std::min(file_types.find('/', start), file_types.size());
    std::string piece = file_types.substr(start, end - start);
    // The first character of a piece is its flag; the rest, trimmed, is compared with the type
    // ignoring case.
    if (!piece.empty() && EqualsIgnoringCase(Trim(std::string_view(piece).substr(1)), type)) {
      piece = "1" + piece.substr(1);
      found = true;
    }
    // Empty pieces, from "//" or a trailing '/', are dropped from the result.
    if (!piece.empty()) result += (result.empty() ? "" : "/") + piece;
    start = end + 1;
  }
  // A type not in the list is appended enabled; an empty list with "JS" gives "1JS".
  if (!found) result += (result.empty() ? "1" : "/1") + type;
  return result;
}

// "  Packed because a browser needs them: .JS (12) .SVG (3).", or nothing.
std::string PackedForBrowserLine(const std::map<std::string, size_t>& packed) {
  if (packed.empty()) return "";
  std::string line = "  Packed because a browser needs them:";
  // The map iterates in key order, so extensions appear alphabetically, not by count.
  for (const auto& [extension, count] : packed) line += " " + extension + " (" + std::to_string(count) + ")";
  return line + ".\n";
}

// The reasons of the site's boundary, as the summary words them after their count.
constexpr std::pair<OutsideReason, const char*> kBoundaryReasons[] = {
    {OutsideReason::kLinkLeadsOutside, " to links that lead outside the site"},
    {OutsideReason::kKernelFolder, " to /proc, /sys or /dev"},
    {OutsideReason::kHiddenFile, " to hidden files"},
    {OutsideReason::kOutsideSite, " to files outside the site"},
};

// "  3 files packed from outside the start page's folder.", or nothing.
std::string PackedFromOutsideLine(const OutsideCounts& counts) {
  size_t count = counts.PackedFromOutside();
  if (count == 0) return "";
  return "  " + std::to_string(count) + (count == 1 ? " file" : " files") +
         " packed from outside the start page's folder.\n";
}

}  // namespace

std::string BuildSummary(const BuildResult& result, const std::string& file_types, const std::string& output,
                         const std::string& web_links_switch) {
  std::ostringstream summary;
  const OutsideCounts& counts = result.outside;
  summary << "Built " << output << ": " << result.entries.size() << " entries";
  if (counts.Total() == 0) {
    summary << ", every reference inside.\n"
            << PackedFromOutsideLine(counts) << PackedForBrowserLine(result.packed_for_browser);
    return summary.str();
  }
  // These three counts are always printed, even at zero; the reasons below appear only when
  // nonzero.
  summary << "; references outside: " << counts.Count(OutsideReason::kMissing) << " to missing files, "
          << counts.Count(OutsideReason::kNotAdmitted) << " to types not admitted, "
          << counts.Count(OutsideReason::kOtherHost) << " to other hosts";
  if (size_t names = counts.Count(OutsideReason::kNameHoldsSeparator)) {
    summary << ", " << names << " to files whose names hold \"|\"";
  }
  if (size_t not_regular = counts.Count(OutsideReason::kNotRegularFile)) {
    summary << ", " << not_regular << " to what is not a regular file";
  }
  for (const auto& [reason, words] : kBoundaryReasons) {
    if (size_t count = counts.Count(reason)) summary << ", " << count << words;
  }
  summary << ".\n" << PackedFromOutsideLine(counts);
  // At most three extensions, taken from the counts of types not admitted.
  std::vector<std::pair<std::string, size_t>> ranked = counts.MostFrequentExtensions(3);
  if (!ranked.empty()) {
    summary << "  Types left out most often:";
    std::string enabled = file_types;
    for (const auto& [extension, count] : ranked) {
      summary << " " << extension << " (" << count << ")";
      // The dot is stripped (".JS" becomes "JS"). Each type is enabled in the same accumulating
      // string, so the suggested value enables every ranked type at once.
      enabled = WithTypeEnabled(enabled, extension.size() > 1 ? extension.substr(1) : extension);
    }
    summary << ". To pack them, add them to the project's file types, e.g. tvx project new ... --set Dateitypen="
            << enabled << "\n";
  }
  summary << PackedForBrowserLine(result.packed_for_browser);
  if (size_t web_links_would_find = counts.WebLinksWouldFind()) {
    summary << "  " << web_links_would_find
            << " references to missing files would be found with " << web_links_switch << ".\n";
  }
  return summary.str();
}

}  // namespace tavrin
