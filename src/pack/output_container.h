// The build's side of writing its output: creates the output, writes the settings
// block, has entries packed (on worker threads when the build has them) and appended
// strictly in entry-number order, and ends with the directory. The bytes themselves go
// through the OutputWriter it owns; the packing pipeline and the queue of entries
// waiting for their turn are its own too. Each writer reports and handles its own
// errors through the build (HandleBuildError); once the build stops none of them
// appends anything.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <deque>
#include <string>

#include "format/output_writer.h"
#include "pack/build_state.h"
#include "pack/entry_pipeline.h"
#include "platform/posix_file.h"

namespace tavrin {

// The time stamp text entries without a file of their own get.
inline constexpr std::time_t kPlaceholderTime = 946684800;  // 2000-01-01

// Shows the output's size in the size panel, in whole kilobytes.
void ShowOutputSize(BuildHost& host, int64_t size);

class OutputContainer {
 public:
  // Starts the pipeline with build.Threads workers. `build` owns the container and
  // outlives it.
  explicit OutputContainer(BuildState& build);
  OutputContainer(const OutputContainer&) = delete;
  OutputContainer& operator=(const OutputContainer&) = delete;

  // Creates the temporary output beside the project's output file, and for an
  // executable output copies `program` (the viewer) into it. Raises FileError.
  void CreateOutput(mode_t mode, PosixFile* program = nullptr);

  // Appends the settings block of the build's settings.
  void WriteSettingsBlock();

  // Queues `text` as entry `entry` (a placeholder when the text and the entry's name are
  // empty), then appends every entry whose turn has come and whose archive is ready.
  // `mtime` is the member's time stamp.
  void WriteTextEntry(size_t entry, std::string text, std::time_t mtime);
  // Queues the file of entry `entry`, packed unchanged from disk; then as WriteTextEntry.
  void WriteFileEntry(size_t entry);
  // Appends the queued entries that are ready; with `wait_for_all`, waits for every one.
  void AppendFinishedEntries(bool wait_for_all);
  // Starts packing the file of a new entry before its turn, when a worker has room.
  void PackFileAhead(size_t entry);

  // Appends the directory of the entries written and completes the settings block.
  void WriteDirectory();
  // Reads the output back and puts it in place of the output file (OutputWriter::Commit).
  void Finish();
  // Stops the packing and throws the temporary output away. Safe to call any time.
  void Cancel();

  // The workers, for other work run ahead of the writing (the crawl's page scans).
  EntryPipeline& pipeline() { return pipeline_; }
  int64_t size() const { return writer_.size(); }

 private:
  void ShowCurrentEntry(size_t entry);
  void AppendEntry(EntryPipeline::Job& job);
  void AppendPacked(EntryPipeline::Job& job);
  void StreamFileEntry(EntryPipeline::Job& job);

  BuildState& build_;
  EntryPipeline pipeline_;
  std::deque<size_t> pending_writes_;  // entries queued for writing, in entry-number order
  OutputWriter writer_;
};

}  // namespace tavrin
