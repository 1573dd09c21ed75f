/*
 * Builds an output inside a temporary file beside the target: optionally the viewer program, then
 * the settings block, then each entry's archive, either given whole or streamed, then the
 * scrambled directory. Every write past the end goes through Append, which keeps size_ equal to
 * the file's length, so the offsets recorded in rows_ are real byte positions. WriteDirectory then
 * patches D and T into the settings block, whose position is remembered for this. Commit reopens
 * the file with OutputReader and compares it against what was written before the target is
 * replaced.
 */
#include "format/output_writer.h"

#include <stdexcept>

#include "format/output_layout.h"
#include "format/output_reader.h"
#include "platform/file_error.h"
#include "platform/paths.h"
#include "project/text_encoding.h"

namespace tavrin {

namespace {

// Pads the decimal text with leading zeros up to kNumberFieldWidth; a longer number comes back
// unpadded. For example, with a width of 10, 12345 gives "0000012345".
std::string TenDigits(int64_t value) {
  std::string digits = std::to_string(value);
  return std::string(digits.size() < kNumberFieldWidth ? kNumberFieldWidth - digits.size() : 0, '0') + digits;
}

// Refuses an output that would pass the size that its offsets can express.
void CheckOutputSize(int64_t size) {
  if (size > kMaxOutputSize) {
    throw FileError(FileError::Kind::kInOut, kFileErrorWithoutText,
                    "The output file would grow beyond 2147483647 bytes, the largest size its format can hold");
  }
}

// The settings block for `options`, with ten spaces in place of D and T (the settings
// text holds them first, as the fields' padding).
std::string SettingsBlock(const TAusgabeOptionen& options) {
  std::string text;
  // Each field is padded to its own capacity, so the text's length does not depend on the values;
  // the length check below enforces the total.
  for (const OutputField& field : OutputFields()) {
    const FixedText& value = options.*field.member;
    text += PadLeft(value.str(), value.capacity());
  }
  std::string body = ScrambleText(std::string_view(text).substr(kPlainSettingsPrefix), kOutputScrambleKey);
  std::string block = std::string(kSettingsMarker) + text.substr(0, kPlainSettingsPrefix) + body + ChecksumHex(body);
  if (block.size() != kSettingsBlockSize) {
    throw std::logic_error("The settings block is " + std::to_string(block.size()) + " bytes long instead of " +
                           std::to_string(kSettingsBlockSize));
  }
  return block;
}

std::string DirectoryRow(int64_t offset, std::string_view name, std::string_view check) {
  // A row is offset, name and check, each followed by the separator, so a name holding the
  // separator would split its row; IsStorableEntryName guards against this.
  std::string row = std::to_string(offset);
  row += kDirectorySeparator;
  row += name;
  row += kDirectorySeparator;
  row += check;
  row += kDirectorySeparator;
  return row;
}

}  // namespace

bool IsStorableEntryName(std::string_view path) {
  return BareNameOf(path).find(kDirectorySeparator) == std::string::npos;
}

void OutputWriter::Create(const std::string& target, mode_t mode, TemporaryFile::Kind kind) {
  file_ = TemporaryFile::CreateFor(target, mode, kind);
  size_ = 0;
}

void OutputWriter::Append(std::string_view bytes) {
  // The size is checked before anything is written, so a refused append leaves both the file and
  // size_ as they were.
  CheckOutputSize(size_ + static_cast<int64_t>(bytes.size()));
  file_.file().Append(bytes);
  size_ += static_cast<int64_t>(bytes.size());
}

void OutputWriter::AppendProgram(PosixFile& program) {
  std::string buffer(1 << 16, '\0');
  while (size_t n = program.Read(buffer.data(), buffer.size())) Append(std::string_view(buffer.data(), n));
}

void OutputWriter::WriteSettingsBlock(const TAusgabeOptionen& options) {
  std::string block = SettingsBlock(options);
  int64_t at = size_;
  Append(block);
  // The block's start is recorded only after the append succeeds. WriteDirectory patches D and T
  // relative to it, and Mismatch compares it with the reader's viewerSize.
  settings_block_at_ = at;
}

OutputWriter::WrittenEntry OutputWriter::AppendEntry(std::string_view name, std::string_view archive) {
  // The entry's offset is size_ before the append, which is where its archive starts.
  WrittenEntry written{size_, BufferChecksumHex(archive.data(), archive.size())};
  Append(archive);
  rows_.push_back({written.offset, BareNameOf(name), written.check});
  return written;
}

// The output as the sink of an archive that is streamed into it.
class OutputWriter::StreamSink : public ArchiveSink {
 public:
  StreamSink(OutputWriter& writer, int64_t start) : writer_(writer), start_(start) {}
  void Append(std::string_view bytes) override { writer_.Append(bytes); }
  // Writes at the entry's start rather than the end, so header fields known only after the content
  // was packed can be filled in.
  void PatchHeader(std::string_view header) override { writer_.file_.file().WriteAt(start_, header); }

 private:
  OutputWriter& writer_;
  int64_t start_;
};

OutputWriter::WrittenEntry OutputWriter::StreamEntry(std::string_view name, const ContentReader& read,
                                                     std::time_t mtime, const std::function<bool()>& should_stop) {
  const int64_t start = size_;
  try {
    StreamSink sink(*this, start);
    ArchiveInfo info = WriteEntryArchive(read, sink, mtime, should_stop);
    // The check value comes from the packer's running sum, so the streamed bytes are never read
    // back.
    WrittenEntry written{start, HexOfChecksum(info.adler)};
    rows_.push_back({start, BareNameOf(name), written.check});
    return written;
  } catch (...) {
    // Cutting the file back to `start` and resetting size_ removes the partial archive, so nothing
    // is left of this entry. If truncation fails, that error is dropped so the original one is
    // rethrown.
    if (file_.is_open()) {
      try {
        file_.file().Truncate(start);
        size_ = start;
      } catch (const FileError&) {
        // The error being handled is the one to report.
      }
    }
    throw;
  }
}

void OutputWriter::WriteDirectory() {
  std::string rows;
  for (const Row& row : rows_) rows += DirectoryRow(row.offset, row.name, row.check);
  const int64_t directory_offset = size_;
  // The closing row holds the directory's own offset, so the last entry's archive size can be
  // taken as the next row's offset minus its own.
  rows += DirectoryRow(directory_offset, kClosingName, kClosingCheck);
  std::string text = ScrambleText(rows, kOutputScrambleKey);
  text += ChecksumHex(text);
  // T is the final file size. For example, a directory at 5000 whose scrambled text and checksum
  // take 300 bytes gives D=5000 and T=5300. The size is checked before patching, so nothing is
  // written when it is too large.
  const int64_t total = directory_offset + static_cast<int64_t>(text.size());
  CheckOutputSize(total);
  file_.file().WriteAt(settings_block_at_ + static_cast<int64_t>(kDirectoryFieldAt),
                       TenDigits(directory_offset) + TenDigits(total));
  Append(text);
}

// What differs between the output read back from `name` and what was written; empty
// when nothing does.
std::string OutputWriter::Mismatch(const std::string& name) const {
  OutputReader reader;
  // When the output cannot be opened, the reader's own error serves as the mismatch.
  if (!reader.Open(name)) return reader.errorString();
  const std::vector<OutputEntry>& read = reader.Entries();
  if (read.size() != rows_.size()) {
    return "it holds " + std::to_string(read.size()) + " entries, " + std::to_string(rows_.size()) + " were written";
  }
  if (reader.viewerSize() != settings_block_at_) return "its settings block is not where it was written";
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (read[i].offset != rows_[i].offset || read[i].name != rows_[i].name || read[i].check != rows_[i].check) {
      return "entry " + std::to_string(i + 1) + " reads back otherwise than it was written";
    }
  }
  return "";
}

void OutputWriter::Commit() {
  const std::string& name = file_.GiveName();
  // Throwing before ReplaceTarget leaves the target untouched and the temporary file in place.
  if (std::string mismatch = Mismatch(name); !mismatch.empty()) {
    throw std::runtime_error("The output written to " + name + " does not read back as written: " + mismatch);
  }
  file_.ReplaceTarget();
}

}  // namespace tavrin
