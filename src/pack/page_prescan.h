// A page scanned ahead of its turn on a worker. What a reference becomes (packed,
// relative or unchanged) does not depend on the entry lists, only its entry number
// does; so a worker can run the six passes with a stand-in "?0" for every entry
// number and record, in order, what each reference needs from the entry lists. The
// crawl then numbers them in that same order and puts the numbers in. "?" and digits
// change nothing for the scanner, so the passes read the page exactly as they would
// with the real numbers. Where that could differ (a later value touching a stand-in,
// a packed url(...) in a STYLE value) the page is marked, and the crawl scans it itself.
//
// What a scan ahead keeps is bounded: a large page, or one whose references would take
// too much to record, is left to the crawl, which hands its references on as it goes.
#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pack/entry_pipeline.h"
#include "pack/link_report.h"
#include "pack/reference_resolver.h"

namespace tavrin {

// A page's file as the scan finds it when it reads it.
enum class PageFileState { kRead, kVanished, kNotRegular };

// Reads the page at `file` into `text`; tells whether it could, or why not.
PageFileState ReadPageFile(const std::string& file, std::string& text);

struct PagePrescan : EntryPipeline::Task {
  // Pages larger than this are scanned by the crawl itself, and so is a page whose
  // references would take more than kMaxRecordedBytes to record.
  static constexpr int64_t kLargestPage = 4 << 20;
  static constexpr size_t kMaxRecordedBytes = 2 << 20;

  PagePrescan(size_t page_entry, std::string page_key, std::string page_file, std::string start,
              std::vector<std::string> admitted, bool web, SiteBoundary boundary)
      : page(page_entry),
        key(std::move(page_key)),
        file(std::move(page_file)),
        start_folder(std::move(start)),
        admitted_types(std::move(admitted)),
        web_links(web),
        site(std::move(boundary)) {}

  void Run(FileLookup& files, const std::function<bool()>& should_stop) override;

  // What the scan takes.
  size_t page;
  std::string key;   // the page's entry name; its folder is where references resolve
  std::string file;  // the page as it exists on disk
  std::string start_folder;
  std::vector<std::string> admitted_types;
  bool web_links;
  SiteBoundary site;

  // What it gives, once done.
  struct Packed {
    uint32_t file;              // index into `files`
    bool page_to_scan = false;  // a new entry of it is queued for scanning
  };
  std::vector<Packed> packed;     // the packed references, in the order the passes met them
  std::deque<std::string> files;  // every file a packed reference names, once
  struct Outside {
    std::string reference;  // as written
    OutsideReason reason;
    std::string extension;  // kNotAdmitted
    bool web_links_would_find = false;
  };
  std::vector<Outside> outside;  // the references that stay outside, in the order met
  struct StandIn {
    size_t position;  // of "?0" in `text`
    size_t packed;    // the packed reference whose entry number goes there
  };
  std::vector<StandIn> stand_ins;  // in text order
  std::string text;
  PageFileState file_state = PageFileState::kRead;
  bool cannot_scan_ahead = false;
  bool stopped = false;
  std::exception_ptr error;

  // Notes a packed reference to `file`; gives its index in `packed`.
  size_t AddPacked(const std::string& file, bool page_to_scan);
  // Notes a reference that stays outside.
  void AddOutside(std::string_view reference, const ResolvedReference& resolved);
  // Whether what is recorded has grown past kMaxRecordedBytes.
  bool RecordedTooMuch() const { return recorded_bytes_ > kMaxRecordedBytes; }

 private:
  std::unordered_map<std::string_view, uint32_t> file_numbers_;  // views of `files`
  size_t recorded_bytes_ = 0;
};

inline constexpr char kEntryStandIn[] = "?0";

}  // namespace tavrin
