/*
 * Packs the build's entries into archives on a pool of worker threads, or on the calling thread
 * when there are none. Start files each job under its entry number in jobs_ and, unless it runs at
 * once, queues it. Workers pop queue_ from the front, run the task with their own FileLookup and
 * mark it done under mutex_. Take hands a finished job back and removes it from jobs_, packing a
 * job that is still queued itself instead of waiting. held_bytes_ tracks what the counted tasks
 * hold.
 */
#include "pack/entry_pipeline.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>

#include "platform/file_error.h"

namespace tavrin {

// All FileLookups are created before any thread starts, so worker_files_ is never resized while a
// worker indexes it.
EntryPipeline::EntryPipeline(unsigned workers) {
  for (unsigned i = 0; i < workers; ++i) worker_files_.push_back(std::make_unique<FileLookup>());
  for (unsigned i = 0; i < workers; ++i) threads_.emplace_back([this, i] { Work(i); });
}

EntryPipeline::~EntryPipeline() {
  {
    // Setting cancelled_ too makes running tasks see should_stop as true; workers leave on
    // stopping_ even with tasks still queued.
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    cancelled_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

namespace {

// The archive of a file found no larger than the stream threshold: read whole and packed
// in one call. A file that grew past the threshold since is packed in pieces instead, so
// what is read stays bounded.
std::string PackSmallFile(PosixFile& file, std::time_t mtime, const std::function<bool()>& should_stop) {
  // Room for one byte more than the threshold shows whether the file grew past it; each
  // worker keeps its room from file to file.
  constexpr size_t kRoom = static_cast<size_t>(EntryPipeline::kStreamThreshold) + 1;
  // Being thread_local, the buffer is also made once for the caller's thread when RunNow or Take
  // packs a file there.
  thread_local std::unique_ptr<char[]> room(new char[kRoom]);
  size_t length = 0;
  while (length < kRoom) {
    size_t n = file.Read(room.get() + length, kRoom - length);
    if (n == 0) break;
    length += n;
  }
  if (length < kRoom) return PackBytes(std::string_view(room.get(), length), mtime, should_stop);
  size_t given = 0;
  // The reader first replays the kRoom bytes already read, then goes on reading the file where it
  // stopped, so no byte is lost or read twice.
  ContentReader read = [&](char* buffer, size_t size) -> size_t {
    if (given == length) return file.Read(buffer, size);
    size_t n = std::min(size, length - given);
    std::copy_n(room.get() + given, n, buffer);
    given += n;
    return n;
  };
  MemoryArchiveSink sink;
  WriteEntryArchive(read, sink, mtime, should_stop);
  return std::move(sink.archive);
}

}  // namespace

void EntryPipeline::Job::Run(FileLookup&, const std::function<bool()>& should_stop) {
  Job& job = *this;
  try {
    if (job.is_text) {
      job.archive = PackBytes(job.text, job.mtime, should_stop);
      // Swapping with an empty string frees the text's storage, which clear would keep.
      std::string().swap(job.text);
      return;
    }
    PosixFile file;
    struct stat info {};
    try {
      file = PosixFile::OpenForReading(job.path);
      if (::fstat(file.fd(), &info) != 0)
        throw FileError::FromErrno(FileError::Kind::kStream, errno, "Cannot read " + job.path);
    } catch (const NotRegularFileError&) {
      job.not_regular = true;
      return;
    } catch (...) {
      job.failed_to_open = true;
      throw;
    }
    job.mtime = info.st_mtime;
    // A file above the threshold is not packed here: the open file moves into the job for the
    // taker to stream.
    if (info.st_size > kStreamThreshold) {
      job.stream = true;
      job.file = std::move(file);
      return;
    }
    job.archive = PackSmallFile(file, job.mtime, should_stop);
  } catch (...) {
    job.error = std::current_exception();
  }
}

void EntryPipeline::Recount(Task& task, size_t holds) {
  // Replaces the task's earlier share with holds; held 100 and holds 40 lower the total by 60, and
  // unsigned wraparound in between cancels out.
  held_bytes_ = held_bytes_ - task.held + holds;
  task.held = holds;
}

void EntryPipeline::MarkDone(Task& task) {
  task.done = true;
  Recount(task, task.Holds());
}

void EntryPipeline::RunNow(Task& task) {
  task.Run(own_files_, {});
  std::lock_guard<std::mutex> lock(mutex_);
  MarkDone(task);
}

void EntryPipeline::StartTask(std::shared_ptr<Task> task) {
  if (threads_.empty()) {
    RunNow(*task);
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Tasks go to the front, ahead of the jobs that Start appends at the back.
    queue_.push_front(std::move(task));
  }
  work_ready_.notify_one();
}

bool EntryPipeline::IsDone(const Task& task) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return task.done;
}

bool EntryPipeline::Wait(const Task& task, const std::function<bool()>& tick) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (!task.done) {
    job_done_.wait_for(lock, std::chrono::milliseconds(5));
    lock.unlock();
    bool give_up = tick && tick();
    lock.lock();
    if (give_up && !task.done) return false;
  }
  return true;
}

void EntryPipeline::Start(std::shared_ptr<Job> job) {
  // A small text packs in less time than handing it to a worker and back takes.
  if (threads_.empty() || (job->is_text && job->text.size() <= kPackedAtOnce)) {
    RunNow(*job);
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.emplace(job->entry, std::move(job));
    return;
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    Recount(*job, job->Holds());
    jobs_.emplace(job->entry, job);
    queue_.push_back(std::move(job));
  }
  work_ready_.notify_one();
}

void EntryPipeline::StartText(size_t entry, std::string text, std::time_t mtime) {
  auto job = std::make_shared<Job>();
  job->entry = entry;
  job->is_text = true;
  job->text = std::move(text);
  job->mtime = mtime;
  Start(std::move(job));
}

void EntryPipeline::StartFile(size_t entry, std::string path) {
  auto job = std::make_shared<Job>();
  job->entry = entry;
  job->path = std::move(path);
  Start(std::move(job));
}

bool EntryPipeline::IsStarted(size_t entry) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return jobs_.count(entry) > 0;
}

bool EntryPipeline::IsDone(size_t entry) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = jobs_.find(entry);
  return it != jobs_.end() && it->second->done;
}

size_t EntryPipeline::Outstanding() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return jobs_.size();
}

size_t EntryPipeline::HeldBytes() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return held_bytes_;
}

bool EntryPipeline::RemoveQueued(const Task& task) {
  auto queued = std::find_if(queue_.begin(), queue_.end(),
                             [&task](const std::shared_ptr<Task>& waiting) { return waiting.get() == &task; });
  if (queued == queue_.end()) return false;
  queue_.erase(queued);
  return true;
}

bool EntryPipeline::Withdraw(const Task& task) {
  std::lock_guard<std::mutex> lock(mutex_);
  return RemoveQueued(task);
}

std::shared_ptr<EntryPipeline::Job> EntryPipeline::Take(size_t entry, const std::function<bool()>& tick) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    auto it = jobs_.find(entry);
    if (it == jobs_.end()) return nullptr;
    // Success of RemoveQueued means no worker has taken the job, so running it here cannot overlap
    // a worker.
    if (!it->second->done && RemoveQueued(*it->second)) {
      // Rather than wait for a worker to come to it, the caller packs it itself.
      std::shared_ptr<Job> job = it->second;
      lock.unlock();
      bool stopped = false;
      // stopped latches: once tick asks to stop, should_stop keeps answering true without calling
      // tick again.
      job->Run(own_files_, [&] { return stopped = stopped || (tick && tick()); });
      lock.lock();
      MarkDone(*job);
      if (stopped) return nullptr;
      continue;
    }
    if (it->second->done) {
      std::shared_ptr<Job> job = std::move(it->second);
      jobs_.erase(it);
      Recount(*job, 0);
      return job;
    }
    // The 5 ms timeout lets tick run regularly even when no worker signals job_done_; tick runs
    // with the lock released.
    job_done_.wait_for(lock, std::chrono::milliseconds(5));
    lock.unlock();
    bool give_up = tick && tick();
    lock.lock();
    if (give_up) return nullptr;
  }
}

void EntryPipeline::Cancel() {
  std::lock_guard<std::mutex> lock(mutex_);
  cancelled_ = true;
  // Queued jobs leave queue_ but stay in jobs_; running ones see cancelled_ through should_stop.
  queue_.clear();
}

void EntryPipeline::Work(size_t worker) {
  std::unique_lock<std::mutex> lock(mutex_);
  while (true) {
    work_ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    std::shared_ptr<Task> task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    // should_stop takes mutex_ on each query, so a Cancel is seen while the task is still running.
    task->Run(*worker_files_[worker], [this] {
      std::lock_guard<std::mutex> guard(mutex_);
      return cancelled_;
    });
    lock.lock();
    MarkDone(*task);
    job_done_.notify_all();
  }
}

}  // namespace tavrin
