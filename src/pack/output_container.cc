#include "pack/output_container.h"

#include <memory>

#include "format/entry_archive.h"
#include "pack/build_driver.h"
#include "pack/build_errors.h"
#include "platform/file_error.h"
#include "platform/text.h"

namespace tavrin {

namespace {

// At most this many entries wait for their turn to be written, and at most this many
// jobs, holding at most this many bytes of texts and archives, are packed ahead, so
// memory stays bounded. The count lets the workers go on past an entry that takes long
// to pack (a large script or page) while the writer waits for it.
constexpr size_t kMaxPendingWrites = 64;
constexpr size_t kMaxOutstandingJobs = 64;
constexpr size_t kMaxHeldBytes = size_t{4} << 20;

bool PipelineFull(const EntryPipeline& pipeline) {
  return pipeline.Outstanding() >= kMaxOutstandingJobs || pipeline.HeldBytes() >= kMaxHeldBytes;
}

}  // namespace

void ShowOutputSize(BuildHost& host, int64_t size) {
  host.ShowPanelText(BuildHost::Panel::kOutputSize, std::to_string(size / 1024) + " KB");
}

OutputContainer::OutputContainer(BuildState& build) : build_(build), pipeline_(build.Threads) {}

void OutputContainer::CreateOutput(mode_t mode, PosixFile* program) {
  writer_.Create(build_.settings.Projekt.Ausgabedatei, mode, build_.TemporaryKind);
  if (program) writer_.AppendProgram(*program);
}

void OutputContainer::WriteSettingsBlock() {
  try {
    if (build_.CheckPoint() && build_.host.IsTerminating()) return;
    writer_.WriteSettingsBlock(build_.settings.Ausgabe);
    ShowOutputSize(build_.host, writer_.size());
  } catch (...) {
    HandleBuildError(build_, {kPointWriteSettingsBlock, false});
  }
}

void OutputContainer::ShowCurrentEntry(size_t entry) {
  ShowPanelPath(build_, BuildHost::Panel::kCurrentFile, AsciiLower(build_.Entries.Numbered(entry).name));
}

// Writes the archive of a job packed in memory.
void OutputContainer::AppendPacked(EntryPipeline::Job& job) {
  BuildEntry& entry = build_.Entries.Numbered(job.entry);
  OutputWriter::WrittenEntry written = writer_.AppendEntry(entry.name, job.archive);
  entry.offset = written.offset;
  entry.checksum = std::move(written.check);
  std::string().swap(job.archive);
  ShowOutputSize(build_.host, writer_.size());
}

// Packs a large file straight into the output; a failure or a cancel leaves nothing
// of it there.
void OutputContainer::StreamFileEntry(EntryPipeline::Job& job) {
  PosixFile file = std::move(job.file);
  ContentReader read = [&file](char* buffer, size_t size) { return file.Read(buffer, size); };
  BuildEntry& entry = build_.Entries.Numbered(job.entry);
  OutputWriter::WrittenEntry written =
      writer_.StreamEntry(entry.name, read, job.mtime, [this] { return build_.CheckPoint(); });
  entry.offset = written.offset;
  entry.checksum = std::move(written.check);
  ShowOutputSize(build_.host, writer_.size());
}

void OutputContainer::AppendEntry(EntryPipeline::Job& job) {
  if (job.is_text) {
    if (job.error) {
      try {
        std::rethrow_exception(job.error);
      } catch (...) {
        HandleBuildError(build_, {kPointPackStream, true, true});
      }
      return;
    }
    try {
      AppendPacked(job);
    } catch (...) {
      HandleBuildError(build_, {kPointWriteTextEntry, false});
    }
    return;
  }
  try {
    if (job.not_regular) {
      // Something other than a file took the file's place since it was found: its
      // entry is written empty, so the output stays complete, and the link report says why.
      build_.ReportNotRegularEntry(job.entry);
      job.archive = PackBytes("", kPlaceholderTime);
      AppendPacked(job);
      return;
    }
    if (job.error && !job.failed_to_open) {
      try {
        std::rethrow_exception(job.error);
      } catch (...) {
        HandleBuildError(build_, {kPointPackFile, true, true});
      }
      return;
    }
    if (job.error) std::rethrow_exception(job.error);
    if (job.stream) {
      StreamFileEntry(job);
    } else {
      AppendPacked(job);
    }
  } catch (...) {
    HandleBuildError(build_, {kPointWriteFileEntry, true});
  }
}

void OutputContainer::AppendFinishedEntries(bool wait_for_all) {
  while (!pending_writes_.empty() && !build_.ShouldStop()) {
    size_t entry = pending_writes_.front();
    bool must_wait =
        wait_for_all || pending_writes_.size() > kMaxPendingWrites || PipelineFull(pipeline_);
    if (!must_wait && !pipeline_.IsDone(entry)) return;
    std::shared_ptr<EntryPipeline::Job> job = pipeline_.Take(entry, [this] { return build_.CheckPoint(); });
    if (!job) return;
    pending_writes_.pop_front();
    AppendEntry(*job);
  }
}

void OutputContainer::PackFileAhead(size_t entry) {
  if (pipeline_.workers() == 0 || build_.ShouldStop()) return;
  if (PipelineFull(pipeline_) || pipeline_.IsStarted(entry)) return;
  pipeline_.StartFile(entry, build_.Entries.Numbered(entry).file);
}

void OutputContainer::WriteTextEntry(size_t entry, std::string text, std::time_t mtime) {
  try {
    if (build_.CheckPoint() && build_.host.IsTerminating()) return;
    ShowCurrentEntry(entry);
    pipeline_.StartText(entry, std::move(text), mtime);
    pending_writes_.push_back(entry);
  } catch (...) {
    HandleBuildError(build_, {kPointWriteTextEntry, false});
  }
  AppendFinishedEntries(false);
}

void OutputContainer::WriteFileEntry(size_t entry) {
  try {
    if (build_.CheckPoint() && build_.host.IsTerminating()) return;
    ShowCurrentEntry(entry);
    if (!pipeline_.IsStarted(entry)) pipeline_.StartFile(entry, build_.Entries.Numbered(entry).file);
    pending_writes_.push_back(entry);
  } catch (...) {
    HandleBuildError(build_, {kPointWriteFileEntry, true});
  }
  AppendFinishedEntries(false);
}

void OutputContainer::WriteDirectory() {
  try {
    if (build_.CheckPoint() && build_.host.IsTerminating()) return;
    writer_.WriteDirectory();
    ShowOutputSize(build_.host, writer_.size());
  } catch (...) {
    HandleBuildError(build_, {kPointWriteDirectory, false});
  }
}

void OutputContainer::Finish() { writer_.Commit(); }

void OutputContainer::Cancel() {
  pipeline_.Cancel();
  writer_.Discard();
}

}  // namespace tavrin
