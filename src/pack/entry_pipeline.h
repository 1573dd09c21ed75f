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

#include "format/entry_archive.h"
#include "platform/file_lookup.h"
#include "platform/posix_file.h"

namespace tavrin {

class EntryPipeline {
 public:
  // Files larger than this are streamed by the writer instead of packed ahead; the
  // others are read whole and compressed in one call.
  static constexpr int64_t kStreamThreshold = kLargestWholePack;
  // Texts up to this size are packed at once on the calling thread, workers or not.
  static constexpr size_t kPackedAtOnce = 4096;

  // Work for the workers. `done` is set by the pipeline once Run has returned.
  struct Task {
    virtual ~Task() = default;
    // Runs on a worker with that worker's own file cache; `should_stop` turns true
    // once the pipeline is cancelled.
    virtual void Run(FileLookup& files, const std::function<bool()>& should_stop) = 0;
    // The bytes of content the task keeps in memory while it waits to be run or taken.
    virtual size_t Holds() const { return 0; }
    bool done = false;
    size_t held = 0;  // what the pipeline last counted of Holds(), under its mutex
  };

  struct Job : Task {
    void Run(FileLookup& files, const std::function<bool()>& should_stop) override;
    size_t Holds() const override { return text.size() + archive.size(); }

    size_t entry = 0;
    bool is_text = false;
    std::string text;  // a text entry's content (released once packed)
    std::string path;  // a file entry's file
    std::time_t mtime = 0;

    // Set by the packing, read by the writer once the job is done.
    bool stream = false;          // a large file, left to the writer to stream from `file`
    PosixFile file;               // the open file when it is streamed
    bool not_regular = false;     // the path named no regular file when it was opened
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
  // Jobs started and not taken yet, and the bytes of texts and archives they hold.
  size_t Outstanding() const;
  size_t HeldBytes() const;

  // Takes the job of `entry` once it is done. A job that no worker has begun yet is run
  // at once on the calling thread instead of waited for. While it waits it calls `tick`
  // every few milliseconds; a tick that gives true gives up the wait (nullptr), and so
  // does a job run here that `tick` stopped.
  std::shared_ptr<Job> Take(size_t entry, const std::function<bool()>& tick);

  // Starts other work ahead of the queued packing; with no workers it runs at once.
  void StartTask(std::shared_ptr<Task> task);
  bool IsDone(const Task& task) const;
  // Waits until `task` is done, calling `tick` as Take does; false when given up.
  bool Wait(const Task& task, const std::function<bool()>& tick);
  // Takes `task` back when no worker has begun it; it is then never run. False when it
  // has begun (or is done).
  bool Withdraw(const Task& task);

  // Stops every job at its next piece and drops the queued ones.
  void Cancel();

 private:
  void Work(size_t worker);
  void Start(std::shared_ptr<Job> job);
  void RunNow(Task& task);
  // Removes `task` from the queue; REQUIRES: mutex_ held.
  bool RemoveQueued(const Task& task);
  // Marks `task` done and counts what it holds now; REQUIRES: mutex_ held.
  void MarkDone(Task& task);
  // Brings held_bytes_ up to what `task` holds now (nothing, once it has been taken);
  // REQUIRES: mutex_ held.
  void Recount(Task& task, size_t holds);

  mutable std::mutex mutex_;
  std::condition_variable work_ready_;
  std::condition_variable job_done_;
  std::deque<std::shared_ptr<Task>> queue_;
  std::vector<std::unique_ptr<FileLookup>> worker_files_;
  FileLookup own_files_;                         // for work run at once, without workers
  std::map<size_t, std::shared_ptr<Job>> jobs_;  // started and not taken
  size_t held_bytes_ = 0;                        // the sum of their `held`
  bool stopping_ = false;
  bool cancelled_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tavrin
