// Packs entries ahead of the writer. Worker threads turn page texts and files into
// their archives in memory while the crawl goes on scanning; the writer takes the
// finished archives back strictly in entry-number order. Files above a size limit
// are not packed here: the writer streams them into the output itself, so memory
// stays bounded whatever the size of a file. With no workers every job is done at
// once on the calling thread, giving the same bytes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {

class EntryPipeline {
 public:
  // Files larger than this are streamed by the writer instead of packed ahead.
  static constexpr int64_t kStreamThreshold = 4 << 20;

  struct Job {
    size_t entry = 0;
    bool is_text = false;
    std::string text;    // a text entry's content (released once packed)
    std::string path;    // a file entry's file
    std::time_t mtime = 0;

    // Set by the packing, read by the writer once the job is done.
    bool done = false;
    bool stream = false;        // a large file, left to the writer
    bool failed_to_open = false;  // the error arose opening or reading the file's size
    std::string archive;
    std::exception_ptr error;
  };

  explicit EntryPipeline(unsigned workers);
  ~EntryPipeline();
  EntryPipeline(const EntryPipeline&) = delete;
  EntryPipeline& operator=(const EntryPipeline&) = delete;

  unsigned workers() const { return static_cast<unsigned>(threads_.size()); }

  void StartText(size_t entry, std::string text, std::time_t mtime);
  void StartFile(size_t entry, std::string path);
  bool IsStarted(size_t entry) const;
  bool IsDone(size_t entry) const;
  // Jobs started and not taken yet.
  size_t Outstanding() const;

  // Takes the job of `entry` once it is done. While it waits it calls `tick` every few
  // milliseconds; a tick that gives true gives up the wait (nullptr).
  std::shared_ptr<Job> Take(size_t entry, const std::function<bool()>& tick);

  // Stops every job at its next piece and drops the queued ones.
  void Cancel();

  // Packs a job on the calling thread (what a worker does).
  static void Run(Job& job, const std::function<bool()>& should_stop);

 private:
  void Work();
  void Start(std::shared_ptr<Job> job);

  mutable std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable job_done_;
  std::deque<std::shared_ptr<Job>> queue_;
  std::map<size_t, std::shared_ptr<Job>> jobs_;  // started and not taken
  bool stopping_ = false;
  bool cancelled_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tavrin
