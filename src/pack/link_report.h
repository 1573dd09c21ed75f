// The references a build leaves outside the output (and the files it packs from
// outside the start page's folder), handed on one at a time as the build meets them.
// The build keeps none of them, so its memory does not grow with their number: whoever
// runs it decides what to keep (tvx streams them into its report file and only counts
// them for its summary).
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrin {

enum class OutsideReason {
  kMissing,             // no file at the reference's path
  kNotAdmitted,         // a file of a type the project does not admit
  kOtherHost,           // an address on another host
  kNameHoldsSeparator,  // a file whose name holds "|", which the output's directory cannot store
  kNotRegularFile,      // a pipe, device, socket or folder where a file was expected
  kLinkLeadsOutside,    // a symbolic link on the way leads out of the site
  kKernelFolder,        // a file in /proc, /sys or /dev, which a build never reads
  kHiddenFile,          // a hidden file, or one in a hidden folder, admitted only by a wildcard type
  kOutsideSite,         // a file outside the site root
  // Not outside at all: the file is packed, but it was found outside the start page's
  // folder. Reported once per file, under the path that reaches it from there.
  kPackedFromOutside,
};

// One reference that stays outside. The views are valid only during LinkReport::Add.
struct OutsideReference {
  std::string_view page;       // the file it stands in, as on disk
  std::string_view reference;  // as written
  OutsideReason reason = OutsideReason::kMissing;
  std::string_view extension;         // kNotAdmitted: the extension that was not admitted
  bool web_links_would_find = false;  // kMissing: the web server's reading would find the file
};

class LinkReport {
 public:
  virtual ~LinkReport() = default;
  virtual void Add(const OutsideReference& outside) = 0;
};

// The report's words for why a reference stays outside ("file missing", ...).
std::string ReasonText(const OutsideReference& outside);

// Counts references by reason, and the extensions left out, for a summary. Memory
// stays bounded: past kMaxExtensions different extensions, new ones are no longer
// ranked (they are still counted under their reason).
class OutsideCounts : public LinkReport {
 public:
  static constexpr size_t kMaxExtensions = 10000;

  void Add(const OutsideReference& outside) override;

  size_t Count(OutsideReason reason) const;
  // The references that stay outside, for every reason (the files packed from outside
  // the start page's folder are not among them).
  size_t Total() const { return total_; }
  size_t PackedFromOutside() const { return Count(OutsideReason::kPackedFromOutside); }
  size_t WebLinksWouldFind() const { return web_links_would_find_; }
  // The extensions (upper-cased) not admitted most often, at most `n`, the most
  // frequent first and, at equal counts, in alphabetical order.
  std::vector<std::pair<std::string, size_t>> MostFrequentExtensions(size_t n) const;

 private:
  std::map<OutsideReason, size_t> by_reason_;
  std::map<std::string, size_t> extensions_;
  size_t total_ = 0;
  size_t web_links_would_find_ = 0;
};

}  // namespace tavrin
