#include "pack/output_container.h"

#include <sys/stat.h>

#include <stdexcept>
#include <vector>

#include "pack/build_driver.h"
#include "pack/build_errors.h"
#include "format/entry_archive.h"
#include "pack/entry_pipeline.h"
#include "format/output_reader.h"
#include "platform/file_error.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "project/text_encoding.h"

namespace tavrin {

namespace {

constexpr size_t kUnscrambledPrefix = 20;  // D and T, stored plain

std::string TenDigits(int64_t value) {
  std::string digits = std::to_string(value);
  return std::string(digits.size() < 10 ? 10 - digits.size() : 0, '0') + digits;
}

// Refuses an output that would pass the size that its offsets can express.
void CheckOutputSize(int64_t size) {
  if (size > kMaxOutputSize) {
    throw FileError(FileError::Kind::kInOut, 1000,
                    "The output file would grow beyond 2147483647 bytes, the largest size its format can hold");
  }
}

void AppendToOutput(BuildState& state, std::string_view data) {
  CheckOutputSize(state.Output.file().Size() + static_cast<int64_t>(data.size()));
  state.Output.file().Append(data);
}

void ShowCurrentEntry(BuildState& state, size_t entry) {
  ShowPanelPath(state, BuildHost::Panel::kCurrentFile, AsciiLower(state.EntryNames[entry - 1]));
}

void RecordEntry(BuildState& state, size_t entry, const std::string& archive) {
  state.EntryChecksums.push_back(BufferChecksumHex(archive.data(), archive.size()));
  state.EntryOffsets[entry - 1] = state.Output.file().Size();
}

}  // namespace

void ShowOutputSize(BuildState& state, int64_t size) {
  state.host.ShowPanelText(BuildHost::Panel::kOutputSize, std::to_string(size / 1024) + " KB");
}

bool IsStorableEntryName(std::string_view path) { return BareNameOf(path).find('|') == std::string::npos; }

std::string SettingsBlock(const TAusgabeOptionen& options) {
  std::string text;
  for (const OutputField& field : OutputFields()) {
    const FixedText& value = options.*field.member;
    text += PadLeft(value.str(), value.capacity());
  }
  std::string body = ScrambleText(std::string_view(text).substr(kUnscrambledPrefix), kScrambleKey);
  return kSettingsMarker + text.substr(0, kUnscrambledPrefix) + body + ChecksumHex(body);
}

void WriteSettingsBlock(BuildState& state) {
  try {
    if (state.CheckPoint() && state.host.IsTerminating()) return;
    std::string block = SettingsBlock(state.settings.Ausgabe);
    state.SettingsBlockPos = state.Output.file().Size() + 7;
    AppendToOutput(state, block);
    ShowOutputSize(state, state.Output.file().Size());
  } catch (...) {
    HandleBuildError(state, {kPointWriteSettingsBlock, false});
  }
}

namespace {

// At most this many entries wait for their turn to be written, and at most this many
// jobs are packed ahead, so memory stays bounded.
constexpr size_t kMaxPendingWrites = 64;
constexpr size_t kMaxOutstandingJobs = 12;

EntryPipeline& Pipeline(BuildState& state) {
  if (!state.Pipeline) state.Pipeline = std::make_unique<EntryPipeline>(state.Threads);
  return *state.Pipeline;
}

// Writes the archive of a job packed in memory.
void AppendPacked(BuildState& state, EntryPipeline::Job& job) {
  RecordEntry(state, job.entry, job.archive);
  AppendToOutput(state, job.archive);
  std::string().swap(job.archive);
  ShowOutputSize(state, state.Output.file().Size());
}

// The output as the sink of an archive that is streamed into it.
class OutputSink : public ArchiveSink {
 public:
  OutputSink(BuildState& state, int64_t start) : state_(state), start_(start) {}
  void Append(std::string_view bytes) override { AppendToOutput(state_, bytes); }
  void PatchHeader(std::string_view header) override { state_.Output.file().WriteAt(start_, header); }

 private:
  BuildState& state_;
  int64_t start_;
};

// Packs a large file straight into the output. A failure or a cancel cuts the output
// back to where the entry began, so nothing of it remains.
void StreamFileEntry(BuildState& state, EntryPipeline::Job& job) {
  PosixFile file = std::move(job.file);
  int64_t start = state.Output.file().Size();
  try {
    OutputSink sink(state, start);
    ContentReader read = [&file](char* buffer, size_t size) { return file.Read(buffer, size); };
    ArchiveInfo info = WriteEntryArchive(read, sink, job.mtime, [&state] { return state.CheckPoint(); });
    state.EntryOffsets[job.entry - 1] = start;
    state.EntryChecksums.push_back(HexOfChecksum(info.adler));
    ShowOutputSize(state, state.Output.file().Size());
  } catch (...) {
    if (state.Output.file().is_open()) {
      try {
        state.Output.file().Truncate(start);
      } catch (const FileError&) {
        // The error being handled is the one to report.
      }
    }
    throw;
  }
}

void AppendEntry(BuildState& state, EntryPipeline::Job& job) {
  if (job.is_text) {
    if (job.error) {
      try {
        std::rethrow_exception(job.error);
      } catch (...) {
        HandleBuildError(state, {kPointPackStream, true, true});
      }
      return;
    }
    try {
      AppendPacked(state, job);
    } catch (...) {
      HandleBuildError(state, {kPointWriteTextEntry, false});
    }
    return;
  }
  try {
    if (job.not_regular) {
      // Something other than a file took the file's place since it was found: its
      // entry is written empty, so the output stays complete, and the link report says why.
      state.ReportNotRegularEntry(job.entry);
      job.archive = PackBytes("", kPlaceholderTime);
      AppendPacked(state, job);
      return;
    }
    if (job.error && !job.failed_to_open) {
      try {
        std::rethrow_exception(job.error);
      } catch (...) {
        HandleBuildError(state, {kPointPackFile, true, true});
      }
      return;
    }
    if (job.error) std::rethrow_exception(job.error);
    if (job.stream) {
      StreamFileEntry(state, job);
    } else {
      AppendPacked(state, job);
    }
  } catch (...) {
    HandleBuildError(state, {kPointWriteFileEntry, true});
  }
}

}  // namespace

void AppendFinishedEntries(BuildState& state, bool wait_for_all) {
  if (!state.Pipeline) return;
  EntryPipeline& pipeline = *state.Pipeline;
  while (!state.PendingWrites.empty() && !state.ShouldStop()) {
    size_t entry = state.PendingWrites.front();
    bool must_wait = wait_for_all || state.PendingWrites.size() > kMaxPendingWrites ||
                     pipeline.Outstanding() > kMaxOutstandingJobs;
    if (!must_wait && !pipeline.IsDone(entry)) return;
    std::shared_ptr<EntryPipeline::Job> job = pipeline.Take(entry, [&state] { return state.CheckPoint(); });
    if (!job) return;
    state.PendingWrites.pop_front();
    AppendEntry(state, *job);
  }
}

void PackFileAhead(BuildState& state, size_t entry) {
  if (state.Threads == 0 || state.ShouldStop()) return;
  EntryPipeline& pipeline = Pipeline(state);
  if (pipeline.Outstanding() >= kMaxOutstandingJobs || pipeline.IsStarted(entry)) return;
  pipeline.StartFile(entry, state.EntryFiles[entry - 1]);
}

void WriteTextEntry(BuildState& state, size_t entry, std::string text, std::time_t mtime) {
  try {
    if (state.CheckPoint() && state.host.IsTerminating()) return;
    ShowCurrentEntry(state, entry);
    Pipeline(state).StartText(entry, std::move(text), mtime);
    state.PendingWrites.push_back(entry);
  } catch (...) {
    HandleBuildError(state, {kPointWriteTextEntry, false});
  }
  AppendFinishedEntries(state, false);
}

void WriteFileEntry(BuildState& state, size_t entry) {
  try {
    if (state.CheckPoint() && state.host.IsTerminating()) return;
    ShowCurrentEntry(state, entry);
    EntryPipeline& pipeline = Pipeline(state);
    if (!pipeline.IsStarted(entry)) pipeline.StartFile(entry, state.EntryFiles[entry - 1]);
    state.PendingWrites.push_back(entry);
  } catch (...) {
    HandleBuildError(state, {kPointWriteFileEntry, true});
  }
  AppendFinishedEntries(state, false);
}

void WriteDirectory(BuildState& state) {
  try {
    if (state.CheckPoint() && state.host.IsTerminating()) return;
    state.EntryNames.push_back("STOP");
    state.EntryChecksums.push_back("00000000");
    std::string rows;
    for (size_t i = 0; i < state.EntryNames.size(); ++i) {
      rows += std::to_string(state.EntryOffsets[i]) + "|" + BareNameOf(state.EntryNames[i]) + "|" +
              state.EntryChecksums[i] + "|";
    }
    std::string text = ScrambleText(rows, kScrambleKey);
    text += ChecksumHex(text);
    int64_t directory_offset = state.Output.file().Size();
    int64_t total = directory_offset + static_cast<int64_t>(text.size());
    CheckOutputSize(total);
    state.Output.file().WriteAt(state.SettingsBlockPos, TenDigits(directory_offset) + TenDigits(total));
    AppendToOutput(state, text);
    ShowOutputSize(state, state.Output.file().Size());
  } catch (...) {
    HandleBuildError(state, {kPointWriteDirectory, false});
  }
}

namespace {

// What differs between the directory read back and the entries written; empty when
// nothing does.
std::string DirectoryMismatch(const BuildState& state, const OutputReader& reader) {
  const std::vector<OutputEntry>& read = reader.Entries();
  size_t written = state.EntryNames.size() - 1;  // without the closing row
  if (read.size() != written) {
    return "it holds " + std::to_string(read.size()) + " entries, " + std::to_string(written) + " were written";
  }
  if (reader.viewerSize() != state.SettingsBlockPos - 7) return "its settings block is not where it was written";
  for (size_t i = 0; i < written; ++i) {
    if (read[i].offset != state.EntryOffsets[i] || read[i].name != BareNameOf(state.EntryNames[i]) ||
        read[i].check != state.EntryChecksums[i]) {
      return "entry " + std::to_string(i + 1) + " reads back otherwise than it was written";
    }
  }
  return "";
}

}  // namespace

void CheckWrittenOutput(BuildState& state) {
  const std::string& name = state.Output.GiveName();
  OutputReader reader;
  std::string mismatch = reader.Open(name) ? DirectoryMismatch(state, reader) : reader.errorString();
  if (!mismatch.empty()) {
    throw std::runtime_error("The output written to " + name + " does not read back as written: " + mismatch);
  }
}

}  // namespace tavrin
