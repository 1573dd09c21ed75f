#include "pack/page_prescan.h"

#include <sys/stat.h>

#include <algorithm>
#include <optional>
#include <utility>

#include "pack/page_rewriter.h"
#include "platform/paths.h"
#include "platform/posix_file.h"

namespace tavrin {

PageFileState ReadPageFile(const std::string& file, std::string& text) {
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) return PageFileState::kVanished;
  try {
    text = ReadWholeFile(file);
  } catch (const NotRegularFileError&) {
    return PageFileState::kNotRegular;
  }
  return PageFileState::kRead;
}

size_t PagePrescan::AddPacked(const std::string& packed_file, bool page_to_scan) {
  uint32_t number;
  auto known = file_numbers_.find(packed_file);
  if (known != file_numbers_.end()) {
    number = known->second;
  } else {
    number = static_cast<uint32_t>(files.size());
    files.push_back(packed_file);
    file_numbers_.emplace(files.back(), number);
    recorded_bytes_ += packed_file.size() + 64;
  }
  packed.push_back({number, page_to_scan});
  recorded_bytes_ += sizeof(Packed) + sizeof(StandIn);
  return packed.size() - 1;
}

void PagePrescan::AddOutside(std::string_view reference, const ResolvedReference& resolved) {
  std::optional<OutsideReason> reason = OutsideReasonOf(reference, resolved);
  if (!reason) return;
  std::string extension = *reason == OutsideReason::kNotAdmitted ? resolved.extension : "";
  recorded_bytes_ += sizeof(Outside) + reference.size() + extension.size();
  outside.push_back({std::string(reference), *reason, std::move(extension), resolved.web_links_would_find});
}

namespace {

class RecordingSink : public ReferenceSink {
 public:
  explicit RecordingSink(PagePrescan& scan) : scan_(scan) {}

  std::string Packed(ResolvedReference& resolved, bool page_to_scan, bool inside_value) override {
    if (inside_value) scan_.cannot_scan_ahead = true;  // its place in the replacement is not tracked
    this_pass_.push_back(scan_.AddPacked(resolved.file, page_to_scan));
    return kEntryStandIn;
  }

  void Outside(std::string_view reference, const ResolvedReference& resolved) override {
    scan_.AddOutside(reference, resolved);
  }

  // The next packed reference of the current pass whose stand-in has not been placed.
  std::optional<size_t> NextToPlace() {
    if (placed_ == this_pass_.size()) return std::nullopt;
    return this_pass_[placed_++];
  }
  // Ends the pass; false when some packed reference of it got no stand-in.
  bool EndPass() {
    bool all_placed = placed_ == this_pass_.size();
    this_pass_.clear();
    placed_ = 0;
    return all_placed;
  }

 private:
  PagePrescan& scan_;
  std::vector<size_t> this_pass_;
  size_t placed_ = 0;
};

// Keeps the stand-ins in the coordinates of the text the current pass reads: during a
// pass the earlier stand-ins keep their places (the value check reads them), and their
// places in the pass's result are worked out edit by edit, in one sweep, as the edits
// come in text order. A stand-in moves by the size changes of the edits that end at or
// before it.
class StandInTracker {
 public:
  StandInTracker(std::vector<PagePrescan::StandIn>& stand_ins, RecordingSink& sink)
      : stand_ins_(stand_ins), sink_(sink) {}

  void Edit(const PassEdit& edit, bool packed) {
    while (next_ < stand_ins_.size() && stand_ins_[next_].position < edit.in_end) Move(next_++);
    shift_ += static_cast<int64_t>(edit.out_size) - static_cast<int64_t>(edit.in_end - edit.in_begin);
    if (!packed) return;
    if (std::optional<size_t> reference = sink_.NextToPlace()) added_.push_back({edit.out_begin, *reference});
  }

  // Gives false when a packed reference of the pass was left without its stand-in.
  bool EndPass() {
    while (next_ < stand_ins_.size()) Move(next_++);
    for (size_t i = 0; i < stand_ins_.size(); ++i) stand_ins_[i].position = moved_[i];
    size_t earlier = stand_ins_.size();
    stand_ins_.insert(stand_ins_.end(), added_.begin(), added_.end());
    std::inplace_merge(
        stand_ins_.begin(), stand_ins_.begin() + static_cast<std::ptrdiff_t>(earlier), stand_ins_.end(),
        [](const PagePrescan::StandIn& a, const PagePrescan::StandIn& b) { return a.position < b.position; });
    moved_.clear();
    added_.clear();
    next_ = 0;
    shift_ = 0;
    return sink_.EndPass();
  }

 private:
  void Move(size_t i) { moved_.push_back(static_cast<size_t>(static_cast<int64_t>(stand_ins_[i].position) + shift_)); }

  std::vector<PagePrescan::StandIn>& stand_ins_;
  RecordingSink& sink_;
  std::vector<size_t> moved_;  // the new places of stand_ins_[0 .. next_)
  std::vector<PagePrescan::StandIn> added_;
  size_t next_ = 0;
  int64_t shift_ = 0;
};

}  // namespace

void PagePrescan::Run(FileLookup& files_here, const std::function<bool()>& should_stop) {
  try {
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0 && info.st_size > kLargestPage) {
      cannot_scan_ahead = true;
      return;
    }
    file_state = ReadPageFile(file, text);
    if (file_state != PageFileState::kRead) return;
    std::string current_folder = FolderOf(key);
    ReferenceContext context{files_here, current_folder, start_folder, admitted_types, web_links, site};
    RecordingSink sink(*this);
    PageRewrite rewrite{context, sink, nullptr, {}, false};

    // Stand-ins are kept in the coordinates of the text the current pass reads.
    rewrite.on_value = [this](const FoundValue& value) {
      size_t begin = value.span_begin, end = value.span_begin + value.span.size();
      constexpr size_t kSize = sizeof(kEntryStandIn) - 1;
      auto first = std::lower_bound(stand_ins.begin(), stand_ins.end(), begin,
                                    [](const StandIn& s, size_t at) { return s.position + kSize <= at; });
      if (first != stand_ins.end() && first->position < end) cannot_scan_ahead = true;
    };
    StandInTracker tracker(stand_ins, sink);
    EditHandler on_edit = [&](const PassEdit& edit, std::string_view) {
      tracker.Edit(edit, rewrite.last_replacement_packed);
    };
    auto after_pass = [&] {
      if (!tracker.EndPass()) cannot_scan_ahead = true;
    };
    size_t since_stop_check = 0;
    ScanCheckPoint check_point = [&] {
      if (RecordedTooMuch()) cannot_scan_ahead = true;
      return cannot_scan_ahead || ((++since_stop_check % 256 == 0) && should_stop && should_stop());
    };
    if (!RewriteHtmlPage(text, rewrite, check_point, on_edit, after_pass)) stopped = true;
  } catch (...) {
    error = std::current_exception();
  }
  if (stopped || cannot_scan_ahead) {
    // The crawl scans the page itself: nothing of this scan is used.
    std::string().swap(text);
    packed = {};
    outside = {};
    stand_ins = {};
  }
}

}  // namespace tavrin
