// The attribute passes over a page (and, for a build that reads pages as a browser
// does, its own passes and STYLE elements), run both ways the build runs them: by the
// crawl, numbering references as it meets them, and scanned ahead with stand-ins that
// are numbered afterwards. Where the scan ahead does not give the page back to the
// crawl, both must give the same text and the same references left outside.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "pack/admitted_types.h"
#include "pack/page_prescan.h"
#include "pack/page_rewriter.h"
#include "platform/file_lookup.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace {

using namespace tavrin;

struct Numbers {
  std::map<std::string, size_t> of_file;
  size_t Of(const std::string& file) { return of_file.try_emplace(file, of_file.size() + 1).first->second; }
};

struct OutsideSeen {
  std::string reference;
  OutsideReason reason;
  bool operator==(const OutsideSeen&) const = default;
};

class CrawlSink : public ReferenceSink {
 public:
  explicit CrawlSink(Numbers& numbers) : numbers_(numbers) {}
  std::string Packed(ResolvedReference& resolved, bool, bool) override {
    return "?" + std::to_string(numbers_.Of(resolved.file));
  }
  void Outside(std::string_view reference, const ResolvedReference& resolved) override {
    if (auto reason = OutsideReasonOf(reference, resolved)) outside.push_back({std::string(reference), *reason});
  }
  std::vector<OutsideSeen> outside;

 private:
  Numbers& numbers_;
};

// The prescan's text with its stand-ins numbered in the order of its packed list.
std::string NumberedPrescan(const PagePrescan& scan, Numbers& numbers) {
  std::vector<size_t> numbered;
  for (const PagePrescan::Packed& packed : scan.packed) numbered.push_back(numbers.Of(scan.files[packed.file]));
  std::string text;
  size_t copied = 0;
  for (const PagePrescan::StandIn& stand_in : scan.stand_ins) {
    if (stand_in.position < copied || scan.text.compare(stand_in.position, 2, kEntryStandIn) != 0) {
      fuzz::Fail("a stand-in is not where the scan says", scan.text);
    }
    text.append(scan.text, copied, stand_in.position - copied);
    text += "?" + std::to_string(numbered.at(stand_in.packed));
    copied = stand_in.position + 2;
  }
  text.append(scan.text, copied, std::string::npos);
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const bool web_links = data[0] & 1;
  const std::string page(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string& site = fuzz::FixtureSite();
  const std::string file = fuzz::Scratch().Write("site/input.htm", page);
  const std::string key = AsciiUpper(file);
  const std::string start_folder = AsciiUpper(site);
  const std::vector<std::string> plain_types = BuildAdmittedTypes("1MP?/0TXT");
  const std::vector<std::string> admitted = web_links ? WithBrowserTypes(plain_types) : plain_types;

  // As the crawl does it.
  // The site does not change between inputs, so the lookups keep their caches for a
  // while; cleared now and then, as they grow with every name asked for.
  static FileLookup crawl_files, scan_files;
  static size_t runs = 0;
  if (++runs % 1000 == 0) {
    crawl_files.Clear();
    scan_files.Clear();
  }
  const std::string current_folder = FolderOf(key);
  static const SiteBoundary boundary = MakeSiteBoundary(crawl_files, site);
  ReferenceContext context{crawl_files, current_folder, start_folder, admitted, web_links, boundary};
  Numbers crawl_numbers;
  CrawlSink sink(crawl_numbers);
  PageRewrite rewrite{context, sink, nullptr, {}, false};
  std::string crawled = page;
  if (!RewriteHtmlPage(crawled, rewrite, [] { return false; })) fuzz::Fail("a pass stopped without being asked");

  // Scanned ahead.
  PagePrescan scan(1, key, file, start_folder, admitted, web_links, boundary);
  scan.Run(scan_files, [] { return false; });
  if (scan.error) std::rethrow_exception(scan.error);
  // A scan ahead that meets what it cannot track stops there and leaves the page to the
  // crawl; it stops for nothing else here.
  if (scan.cannot_scan_ahead) return 0;
  if (scan.stopped) fuzz::Fail("the scan ahead stopped without being asked");
  Numbers scan_numbers;
  if (NumberedPrescan(scan, scan_numbers) != crawled) fuzz::Fail("the scan ahead gives another page", page);
  std::vector<OutsideSeen> scan_outside;
  for (const PagePrescan::Outside& outside : scan.outside) scan_outside.push_back({outside.reference, outside.reason});
  if (scan_outside != sink.outside) fuzz::Fail("the scan ahead leaves other references outside", page);
  return 0;
}
