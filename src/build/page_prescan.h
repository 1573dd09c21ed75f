// A page scanned ahead of its turn on a worker. What a reference becomes (packed,
// relative or unchanged) does not depend on the entry lists, only its entry number
// does; so a worker can run the six passes with a stand-in "?0" for every entry
// number and record, in order, what each reference needs from the entry lists. The
// crawl then numbers them in that same order and puts the numbers in. "?" and digits
// change nothing for the scanner, so the passes read the page exactly as they would
// with the real numbers. Where that could differ (a later value touching a stand-in,
// a packed url(...) in a STYLE value) the page is marked, and the crawl scans it itself.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "build/entry_pipeline.h"
#include "build/reference_resolver.h"

namespace tavrin {

struct PagePrescan : EntryPipeline::Task {
  PagePrescan(size_t page_entry, std::string page_key, std::string page_file, std::string start, std::vector<std::string> admitted, bool web)
      : page(page_entry), key(std::move(page_key)), file(std::move(page_file)), start_folder(std::move(start)),
        admitted_types(std::move(admitted)), web_links(web) {}

  void Run(FileLookup& files, const std::function<bool()>& should_stop) override;

  // What the scan takes.
  size_t page;
  std::string key;   // the page's entry name; its folder is where references resolve
  std::string file;  // the page as it exists on disk
  std::string start_folder;
  std::vector<std::string> admitted_types;
  bool web_links;

  // What it gives, once done.
  struct Event {
    bool packed = false;
    bool page_to_scan = false;  // packed: a new entry of it is queued for scanning
    std::string reference;      // not packed: the reference as written
    ResolvedReference resolved;
  };
  std::vector<Event> events;  // every reference, in the order the passes met them
  struct StandIn {
    size_t position;  // of "?0" in `text`
    size_t event;     // the packed event whose entry number goes there
  };
  std::vector<StandIn> stand_ins;  // in text order
  std::string text;
  bool vanished = false;  // no file at the page's path any more
  bool cannot_scan_ahead = false;
  bool stopped = false;
  std::exception_ptr error;
};

inline constexpr char kEntryStandIn[] = "?0";

}  // namespace tavrin
