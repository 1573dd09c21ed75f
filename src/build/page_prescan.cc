#include "build/page_prescan.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "build/page_rewriter.h"
#include "platform/paths.h"
#include "platform/posix_file.h"

namespace tavrin {

namespace {

class RecordingSink : public ReferenceSink {
 public:
  explicit RecordingSink(PagePrescan& scan) : scan_(scan) {}

  std::string Packed(ResolvedReference& resolved, bool page_to_scan, bool in_style) override {
    if (in_style) scan_.cannot_scan_ahead = true;  // its place in the STYLE value is not tracked
    scan_.events.push_back({true, page_to_scan, {}, resolved});
    this_pass_.push_back(scan_.events.size() - 1);
    return kEntryStandIn;
  }

  void Outside(std::string_view reference, const ResolvedReference& resolved) override {
    scan_.events.push_back({false, false, std::string(reference), resolved});
  }

  // The packed events of the current pass, in text order; cleared for the next pass.
  std::vector<size_t> TakePass() { return std::exchange(this_pass_, {}); }

 private:
  PagePrescan& scan_;
  std::vector<size_t> this_pass_;
};

}  // namespace

void PagePrescan::Run(FileLookup& files, const std::function<bool()>& should_stop) {
  try {
    struct stat info {};
    // A path that is missing or is not a regular file marks the page vanished, and nothing else is
    // filled in.
    if (::stat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
      vanished = true;
      return;
    }
    text = ReadWholeFile(file);
    std::string current_folder = FolderOf(key);
    ReferenceContext context{files, current_folder, start_folder, admitted_types, web_links};
    RecordingSink sink(*this);
    PageRewrite rewrite{context, sink, nullptr, {}, {}};

    // Stand-ins are kept in the coordinates of the text the current pass reads.
    rewrite.on_value = [this](const FoundValue& value) {
      size_t begin = value.span_begin, end = value.span_begin + value.span.size();
      constexpr size_t kSize = sizeof(kEntryStandIn) - 1;
      auto first = std::lower_bound(stand_ins.begin(), stand_ins.end(), begin,
                                    [](const StandIn& s, size_t at) { return s.position + kSize <= at; });
      if (first != stand_ins.end() && first->position < end) cannot_scan_ahead = true;
    };
    auto after_pass = [this, &sink, &rewrite](const PassLog& log) {
      for (StandIn& stand_in : stand_ins) {
        int64_t shift = 0;
        for (const PassLog::Edit& edit : log.edits) {
          if (edit.in_end > stand_in.position) break;
          shift += static_cast<int64_t>(edit.out_size) - static_cast<int64_t>(edit.in_end - edit.in_begin);
        }
        stand_in.position = static_cast<size_t>(static_cast<int64_t>(stand_in.position) + shift);
      }
      std::vector<size_t> packed_events = sink.TakePass();
      size_t next_event = 0;
      for (size_t i = 0; i < log.edits.size() && i < rewrite.packed_replacements.size(); ++i) {
        if (rewrite.packed_replacements[i] && next_event < packed_events.size()) {
          stand_ins.push_back({log.edits[i].out_begin, packed_events[next_event++]});
        }
      }
      if (next_event != packed_events.size()) cannot_scan_ahead = true;
      // Kept sorted because the lower_bound in on_value needs text order.
      std::sort(stand_ins.begin(), stand_ins.end(),
                [](const StandIn& a, const StandIn& b) { return a.position < b.position; });
    };
    size_t since_stop_check = 0;
    // should_stop is consulted only on every 256th call, and never when it is empty.
    ScanCheckPoint check_point = [&] { return (++since_stop_check % 256 == 0) && should_stop && should_stop(); };
    if (!RewriteHtmlPage(text, rewrite, check_point, after_pass)) stopped = true;
  } catch (...) {
    // Any failure is kept in error rather than thrown out of the worker.
    error = std::current_exception();
  }
}

}  // namespace tavrin
