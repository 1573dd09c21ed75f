/*
 * Builds the build summary in the UI language from a BuildResult's outside counts and packed
 * types. OutsideSummary begins with either the message that every reference is inside or the
 * per-reason line from CountsByReason. It then adds one line each for files packed from outside,
 * types packed for the browser (listed by PackedTypes) and files the web reading of links would
 * find, each only when its count or map is not empty. The texts come from the message catalog,
 * with placeholders filled in order.
 */
#include "app/outside_summary.h"

#include <string>
#include <utility>
#include <vector>

#include "i18n/message_catalog.h"

namespace tavrin {

namespace {

std::string Filled(Msg message, const std::vector<std::string>& values) {
  return FillPlaceholders(MessageText(message), values);
}

std::string CountsByReason(const OutsideCounts& counts) {
  // The three common reasons always appear, even when zero, in the placeholder order of
  // kReferencesLeftOutside.
  auto count = [&counts](OutsideReason reason) { return std::to_string(counts.Count(reason)); };
  std::string line =
      Filled(Msg::kReferencesLeftOutside,
             {count(OutsideReason::kMissing), count(OutsideReason::kNotAdmitted), count(OutsideReason::kOtherHost)});
  // The rarer reasons only when they occur.
  for (auto [reason, message] : {std::pair{OutsideReason::kNameHoldsSeparator, Msg::kOutsideNamesHoldSeparator},
                                 std::pair{OutsideReason::kNotRegularFile, Msg::kOutsideNotRegularFiles},
                                 std::pair{OutsideReason::kLinkLeadsOutside, Msg::kOutsideLinksLeadOut},
                                 std::pair{OutsideReason::kKernelFolder, Msg::kOutsideKernelFolders},
                                 std::pair{OutsideReason::kHiddenFile, Msg::kOutsideHiddenFiles},
                                 std::pair{OutsideReason::kOutsideSite, Msg::kOutsideTheSite}}) {
    // A rare reason's text is added before the closing period only when its count is above zero;
    // for example, 2 hidden files add the kOutsideHiddenFiles text filled with "2".
    if (counts.Count(reason) > 0) line += Filled(message, {count(reason)});
  }
  return line + ".";
}

// ".JS (12), .SVG (3)"
std::string PackedTypes(const std::map<std::string, size_t>& packed) {
  std::string types;
  for (const auto& [extension, count] : packed) {
    types += (types.empty() ? "" : ", ") + extension + " (" + std::to_string(count) + ")";
  }
  return types;
}

}  // namespace

QString OutsideSummary(const BuildResult& result) {
  const OutsideCounts& counts = result.outside;
  std::string summary = counts.Total() == 0 ? MessageText(Msg::kEveryReferenceInside) : CountsByReason(counts);
  if (size_t from_outside = counts.PackedFromOutside()) {
    summary += "\n" + Filled(Msg::kPackedFromOutside, {std::to_string(from_outside)});
  }
  if (!result.packed_for_browser.empty()) {
    summary += "\n" + Filled(Msg::kPackedForBrowser, {PackedTypes(result.packed_for_browser)});
  }
  if (size_t would_find = counts.WebLinksWouldFind()) {
    summary += "\n" + Filled(Msg::kWebReadingWouldFind, {std::to_string(would_find)});
  }
  return QString::fromUtf8(summary.data(), static_cast<qsizetype>(summary.size()));
}

}  // namespace tavrin
