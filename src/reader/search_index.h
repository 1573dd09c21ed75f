// The full-text search over the pages of an output, for the reader's search box.
//
// The index holds, for every word of the pages' visible text (as WordCursor reads
// them), the pages that hold it and how often: in the text, and in the page's title,
// which counts kTitleWeight times. It keeps no text but the pages' titles; a hit's
// snippet is found by reading its page again, and only for the hits handed out.
//
// Pages are the entries from 3 on whose names IsHtmlFile says are pages (entries 1 and
// 2 are the brand mark and the expiry page). They are read through OutputReaders of
// the index's own, one per worker thread, so building never disturbs the reader that
// shows the pages, and it may run on a thread of its own while the window shows. Each
// page is held whole while it is indexed, so a page whose archive records more than
// kMaxPageSize (reader/entry_limits.h) is left out unread, and listed in problems().
//
// Thread safety: every public function may be called from any thread (but not
// CancelBuild from the progress callback, which RequestCancel is for); Search waits
// for a build that is running. The index must outlive the calls.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "reader/search_query.h"
#include "reader/word_index.h"

namespace tavrin {

class OutputReader;

// A page in the answer to a query.
struct SearchHit {
  size_t entry = 0;         // the page's entry number, as "?N" names it
  std::string title;        // UTF-8: its <title>, else its first heading, else its entry name
  std::string snippet;      // UTF-8: a short piece of its text around the first match
  size_t match_offset = 0;  // where that match lies in `snippet`, in bytes, to be shown marked
  size_t match_size = 0;    // 0 when the words matched only in the title
  uint64_t score = 0;       // the occurrences of the query's words (a phrase's each on its own),
                            // those in the title counting kTitleWeight times
};

// How big an index is.
struct SearchIndexStats {
  size_t pages = 0;     // pages indexed
  size_t words = 0;     // distinct words
  size_t postings = 0;  // (word, page) pairs
  size_t bytes = 0;     // memory the index holds
};

class SearchIndex {
 public:
  enum class State { kNotBuilt, kBuilding, kReady, kCancelled, kFailed };

  // `output_path`: an output file, data-only or executable. Nothing is read before the
  // index is built. `threads`: how many pages are read and indexed at once (0 counts
  // as 1); by default one per core, at most four.
  explicit SearchIndex(std::string output_path, unsigned threads = DefaultIndexThreads());
  ~SearchIndex();
  SearchIndex(const SearchIndex&) = delete;
  SearchIndex& operator=(const SearchIndex&) = delete;

  static unsigned DefaultIndexThreads();

  // Builds the index on the calling thread unless it is built; when a build is running
  // elsewhere, waits for it instead. Gives true when the index is ready; false when
  // the output cannot be read (errorString() says why) or the build was cancelled.
  // After a cancelled build, the next Build or StartBuild starts again.
  bool Build();
  // Starts building on a thread of the index's own and returns at once; does nothing
  // when the index is built or being built.
  void StartBuild();
  // Stops a build that is running (on any thread) and waits for it. The index is then
  // kCancelled, unless the build had finished. The destructor does the same.
  void CancelBuild();
  // Asks a running build to stop, and returns at once; the build stops after the page
  // it is reading. May be called from the progress callback.
  void RequestCancel();

  // Called after each page a build has read, with the number of pages done so far and
  // the number of pages in all; for showing progress. It runs on the building threads,
  // several at once, so it must be safe to call from any thread, and should be quick.
  // Set it before building.
  using ProgressCallback = std::function<void(size_t pages_done, size_t pages_total)>;
  void SetProgressCallback(ProgressCallback callback);

  State state() const;
  // Why the last build failed.
  std::string errorString() const;
  // Pages that could not be read, one sentence each: while building (they are left
  // out of the index) or for a hit's snippet. At most kMaxListedProblems of them, then
  // "… and N more problems".
  std::vector<std::string> problems() const;
  // All zero unless state() is kReady.
  SearchIndexStats Stats() const;

  // The pages that hold every term of `query` (see search_query.h), best first: by
  // score, then by entry number; at most `max_results` of them. Builds the index first
  // when it is not built (see Build). Empty for a query without words, and when the
  // index cannot be built.
  std::vector<SearchHit> Search(std::string_view query, size_t max_results);

 private:
  struct Page;
  struct Contents;
  class Builder;

 public:
  struct RankedPage;  // public only for the helpers in the source file

 private:
  // Builds and, unless cancelled, installs the index; runs on one thread at a time.
  void RunBuild();
  // The hits of `count` ranked pages, each with its snippet, read on as many threads as
  // there are page readers; nullopt for a page that does not hold every phrase of
  // `terms` when `verify_phrases`. REQUIRES: page_readers_mutex_ held.
  std::vector<std::optional<SearchHit>> MakeHits(const RankedPage* pages, size_t count,
                                                 const std::vector<QueryTerm>& terms, bool verify_phrases);
  std::optional<SearchHit> MakeHit(OutputReader& reader, const RankedPage& page, const std::vector<QueryTerm>& terms,
                                   bool verify_phrases);

  const std::string output_path_;
  const unsigned threads_;

  mutable std::mutex mutex_;  // guards what follows, up to the index's contents
  std::condition_variable state_changed_;
  State state_ = State::kNotBuilt;
  std::string error_;
  std::vector<std::string> problems_;
  size_t unlisted_problems_ = 0;  // beyond those in problems_
  std::thread background_;
  std::atomic<bool> cancel_{false};
  ProgressCallback progress_;

  // Set once, when the build finishes, and only read after that.
  std::unique_ptr<const Contents> contents_;

  // The build's readers, kept for reading the pages of hits, one per thread.
  std::mutex page_readers_mutex_;
  std::vector<std::unique_ptr<OutputReader>> page_readers_;
};

}  // namespace tavrin
