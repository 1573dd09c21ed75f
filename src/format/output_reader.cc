#include "format/output_reader.h"

#include <algorithm>
#include <cstring>
#include <ostream>

#include "format/output_layout.h"
#include "platform/text.h"
#include "project/text_encoding.h"

namespace tavrin {

namespace {

// Longest name a row may hold: a bare file name cannot be longer than a path. Bounds
// the memory a damaged directory can make the reader spend on one row.
constexpr size_t kMaxNameSize = 4096;

constexpr size_t kChunk = 64 * 1024;
constexpr size_t kScanChunk = 1024 * 1024;

std::string Quoted(std::string_view text) { return "\"" + PrintableBytes(text) + "\""; }

bool IsCheckText(std::string_view text) {
  return text.size() == kCheckSize &&
         std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// A ten-digit number field of the settings block.
std::optional<int64_t> ParseNumberField(std::string_view text) {
  if (text.size() != kNumberFieldWidth) return std::nullopt;
  return ParseOffsetText(text);
}

// D, T and the check value of a settings block's 404 bytes.
std::optional<int64_t> StoredDirectoryOffset(std::string_view block) {
  return ParseNumberField(block.substr(kDirectoryFieldAt, kNumberFieldWidth));
}
std::optional<int64_t> StoredFileSize(std::string_view block) {
  return ParseNumberField(block.substr(kSizeFieldAt, kNumberFieldWidth));
}
std::string ComputedBlockCheck(std::string_view block) {
  return ChecksumHex(block.substr(kScrambledAt, kScrambledSize));
}
std::string_view StoredBlockCheck(std::string_view block) { return block.substr(kBlockCheckAt, kCheckSize); }

std::string EntryLabel(const OutputEntry& entry) {
  return "entry " + std::to_string(entry.number) + " (" +
         (entry.name.empty() ? std::string("no name") : PrintableBytes(entry.name)) + ")";
}

// One directory row, its three fields as stored.
struct Row {
  std::string offset;
  std::string name;
  std::string check;
};

// Reads the plain directory text as it arrives in pieces, a row at a time, and checks
// each row as soon as it is complete: its offset parses, the first lies right after
// the settings block, each after the one before and none past the directory, and its
// check value is eight hex digits; and there are no more rows than the archives before
// the directory can fill. The first row that fails stops the reading, since nothing
// after it can be trusted to line up; so a damaged directory costs one row's memory
// and one problem, whatever its size. An entry is kept once the row after it has
// passed, which places its archive.
class DirectoryRows {
 public:
  DirectoryRows(int64_t first_entry, int64_t directory)
      : first_entry_(first_entry),
        directory_(directory),
        max_rows_(static_cast<size_t>(std::max<int64_t>(directory - first_entry, 0)) / kSmallestEntryArchive +
                  kSpareRows + 1) {}

  // Takes the next piece of the text. Gives false once a row has stopped the reading,
  // after which the rest of the text need not be given.
  bool Feed(std::string_view text) {
    for (char c : text) {
      if (!stop_.empty()) return false;
      if (c == kDirectorySeparator) {
        if (++field_ == 3) EndRow();
        continue;
      }
      std::string& field = field_ == 0 ? current_.offset : field_ == 1 ? current_.name : current_.check;
      const size_t limit = field_ == 0 ? kNumberFieldWidth : field_ == 1 ? kMaxNameSize : kCheckSize;
      if (field.size() == limit) {
        static const char* const kFieldNames[] = {"offset", "name", "check value"};
        stop_ = "directory row " + std::to_string(rows_ + 1) + ": the " + kFieldNames[field_] + " is longer than " +
                std::to_string(limit) + " characters; the rest of the directory is unreadable";
        return false;
      }
      field.push_back(c);
    }
    return stop_.empty();
  }

  // The text has ended: adds to `problems` the row that stopped the reading, or what is
  // wrong with the end (a row cut short, no rows at all, no closing row last).
  void Finish(std::vector<std::string>& problems) const {
    if (!stop_.empty()) {
      problems.push_back(stop_);
      return;
    }
    if (field_ != 0 || !current_.offset.empty()) problems.push_back("the directory ends in the middle of a row");
    if (rows_ == 0) {
      problems.push_back("the directory holds no rows");
      return;
    }
    if (last_offset_ != directory_ || last_.name != kClosingName || last_.check != kClosingCheck) {
      problems.push_back("the directory's last row is " +
                         Quoted(last_.offset + "|" + last_.name + "|" + last_.check + "|") +
                         " instead of the closing row " +
                         Quoted(std::to_string(directory_) + "|" + std::string(kClosingName) + "|" +
                                std::string(kClosingCheck) + "|"));
    }
  }

  // The entries placed so far, in number order; leaves none behind.
  std::vector<OutputEntry> TakeEntries() { return std::move(entries_); }

 private:
  void EndRow() {
    ++rows_;
    field_ = 0;
    const std::string label = "directory row " + std::to_string(rows_);
    const std::optional<int64_t> offset = ParseOffsetText(current_.offset);
    if (rows_ > max_rows_) {
      stop_ = label + ": the directory holds more rows than the " + std::to_string(directory_ - first_entry_) +
              " bytes of archives before it can fill";
    } else if (!offset) {
      stop_ = label + ": the offset " + Quoted(current_.offset) + " is not a 32-bit decimal number";
    } else if (rows_ == 1 && *offset != first_entry_) {
      stop_ = label + ": the first entry starts at " + current_.offset +
              " instead of right after the settings block, at " + std::to_string(first_entry_);
    } else if (rows_ > 1 && *offset <= last_offset_) {
      stop_ = label + ": the offset " + current_.offset + " does not come after the previous row's " + last_.offset;
    } else if (*offset > directory_) {
      stop_ = label + ": the offset " + current_.offset + " lies past the directory, which starts at " +
              std::to_string(directory_);
    } else if (!IsCheckText(current_.check)) {
      stop_ = label + ": the check value " + Quoted(current_.check) + " is not eight upper-case hexadecimal digits";
    }
    if (!stop_.empty()) return;
    if (rows_ > 1) {
      entries_.push_back(
          OutputEntry{rows_ - 1, last_offset_, *offset - last_offset_, std::move(last_.name), std::move(last_.check)});
    }
    std::swap(last_, current_);
    last_offset_ = *offset;
    current_.offset.clear();
    current_.name.clear();
    current_.check.clear();
  }

  // Rows beyond those the archives could fill if each had the size of the smallest
  // sound one: room for a few damaged entries that are shorter, so that they leave
  // the rest of the document readable.
  static constexpr size_t kSpareRows = 20;

  const int64_t first_entry_;
  const int64_t directory_;
  const size_t max_rows_;    // the closing row included
  Row current_;              // the row being read
  int field_ = 0;            // the field of it being read
  size_t rows_ = 0;          // complete rows so far
  Row last_;                 // the last complete row, which passed its checks
  int64_t last_offset_ = 0;  // its offset
  std::string stop_;         // the problem that stopped the reading
  std::vector<OutputEntry> entries_;
};

// Adler-32 of a byte range of the file, read in pieces.
std::optional<uint32_t> ChecksumOfRange(const RandomAccessFile& file, int64_t offset, int64_t size,
                                        std::string* error) {
  uint32_t sum = Adler32(nullptr, 0);
  std::string chunk;
  for (int64_t done = 0; done < size;) {
    const size_t length = static_cast<size_t>(std::min<int64_t>(kChunk, size - done));
    if (!file.ReadAt(offset + done, length, &chunk, error)) return std::nullopt;
    sum = Adler32(chunk.data(), chunk.size(), sum);
    done += static_cast<int64_t>(length);
  }
  return sum;
}

// The problem when an entry's archive bytes sum to `sum`, if the directory gives another
// check value.
std::optional<std::string> ChecksumMismatch(const OutputEntry& entry, uint32_t sum) {
  if (HexOfChecksum(sum) == entry.check) return std::nullopt;
  return EntryLabel(entry) + ": the archive is damaged: the directory gives its check value as " + Quoted(entry.check) +
         ", its bytes give " + HexOfChecksum(sum);
}

}  // namespace

struct OutputReader::BlockCandidate {
  int64_t position = 0;
  std::string bytes;  // the 404 bytes from the marker on
  int score = 0;      // how many of the block's four checks hold
};

OutputReader::OutputReader() = default;
OutputReader::~OutputReader() = default;

void OutputReader::Close() {
  file_.reset();
  open_ = false;
  error_.clear();
  problems_.clear();
  viewer_size_ = directory_offset_ = file_size_ = 0;
  settings_ = TAusgabeOptionen{};
  entries_.clear();
}

const std::vector<OutputEntry>& OutputReader::Entries() const {
  static const std::vector<OutputEntry> kNone;
  return open_ ? entries_ : kNone;
}

bool OutputReader::Open(const std::string& path) {
  Close();
  std::string error;
  file_ = RandomAccessFile::Open(path, &error);
  if (!file_) {
    problems_.push_back(error);
    return Finish();
  }
  file_size_ = file_->size();
  if (file_size_ > kMaxOutputSize) {
    problems_.push_back("the file is " + std::to_string(file_size_) + " bytes long, more than an output can be (" +
                        std::to_string(kMaxOutputSize) + " bytes)");
    return Finish();
  }
  const std::optional<BlockCandidate> block = LocateSettingsBlock();
  if (!block) {
    if (problems_.empty()) problems_.push_back("this is not an output file: it holds no settings block");
    return Finish();
  }
  viewer_size_ = block->position;
  const StoredNumbers stored = CheckSettingsBlock(*block);
  DecodeSettings(block->bytes);
  if (const std::optional<int64_t> end = DirectoryEnd(stored)) ReadDirectory(*end);
  return Finish();
}

// Where the directory ends: at T when T is believable, otherwise at the end of the
// file, so that bytes appended to a sound output do not hide its directory. Sets the
// directory's offset; gives nullopt when D is unusable.
std::optional<int64_t> OutputReader::DirectoryEnd(const StoredNumbers& stored) {
  if (!stored.directory) return std::nullopt;
  directory_offset_ = *stored.directory;
  const int64_t first_entry = viewer_size_ + static_cast<int64_t>(kSettingsBlockSize);
  int64_t end = file_size_;
  if (stored.size && *stored.size <= file_size_ && *stored.size - directory_offset_ >= int64_t{kCheckSize}) {
    end = *stored.size;
  }
  if (directory_offset_ < first_entry || end - directory_offset_ < int64_t{kCheckSize}) {
    problems_.push_back("the settings block gives the directory's offset as " + std::to_string(directory_offset_) +
                        ", which lies outside the file's data (from " + std::to_string(first_entry) + " to " +
                        std::to_string(end) + ")");
    return std::nullopt;
  }
  return end;
}

bool OutputReader::Finish() {
  open_ = problems_.empty();
  error_ = open_ ? std::string() : problems_.front();
  return open_;
}

// Looks for the marker from the start of the file, in large pieces. In an executable
// output the viewer's own bytes may hold the marker text as well, so a candidate
// counts only when its D and T are ten digits, T is the file's size and its check
// value holds. When no candidate passes all four checks, the one that passes most
// stands for the block, so that a damaged block is reported for what it is.
std::optional<OutputReader::BlockCandidate> OutputReader::LocateSettingsBlock() {
  std::optional<BlockCandidate> best;
  const int64_t last_start = file_size_ - static_cast<int64_t>(kSettingsBlockSize);
  std::string chunk, error;
  for (int64_t chunk_start = 0; chunk_start <= last_start;) {
    const size_t length = static_cast<size_t>(std::min<int64_t>(kScanChunk, file_size_ - chunk_start));
    if (!file_->ReadAt(chunk_start, length, &chunk, &error)) {
      problems_.push_back(error);
      return std::nullopt;
    }
    // Candidates are taken from the piece, so a file full of markers costs no more
    // reading than any other; one that runs past the piece's end is taken from the
    // next piece, which overlaps this one by a block less a byte.
    const size_t last_hit = length - kSettingsBlockSize;
    for (size_t hit = chunk.find(kSettingsMarker); hit != std::string::npos && hit <= last_hit;
         hit = chunk.find(kSettingsMarker, hit + 1)) {
      const std::string_view bytes = std::string_view(chunk).substr(hit, kSettingsBlockSize);
      const std::optional<int64_t> size = StoredFileSize(bytes);
      int score = (StoredDirectoryOffset(bytes) ? 1 : 0) + (size ? 1 : 0) + (size == file_size_ ? 1 : 0);
      // The check value is summed only for a candidate that could still win.
      if (best && score + 1 <= best->score) continue;
      if (ComputedBlockCheck(bytes) == StoredBlockCheck(bytes)) ++score;
      if (score == 4 || !best || score > best->score) {
        best = BlockCandidate{chunk_start + static_cast<int64_t>(hit), std::string(bytes), score};
        if (score == 4) return best;
      }
    }
    if (chunk_start + static_cast<int64_t>(length) >= file_size_) break;
    chunk_start += static_cast<int64_t>(length - (kSettingsBlockSize - 1));
  }
  return best;
}

bool OutputReader::HoldsSettingsBlock(const std::string& path) {
  OutputReader reader;
  std::string error;
  reader.file_ = RandomAccessFile::Open(path, &error);
  if (!reader.file_) return false;
  reader.file_size_ = reader.file_->size();
  std::string start;
  if (reader.file_size_ < static_cast<int64_t>(kSettingsBlockSize) || reader.file_size_ > kMaxOutputSize ||
      !reader.file_->ReadAt(0, kSettingsBlockSize, &start, &error)) {
    return false;
  }
  const auto intact = [](std::string_view block) { return ComputedBlockCheck(block) == StoredBlockCheck(block); };
  if (start.starts_with(kSettingsMarker)) return intact(start);
  // Only a program may stand in front of the block: an ELF or Windows executable, or
  // a script.
  if (!start.starts_with("\177ELF") && !start.starts_with("MZ") && !start.starts_with("#!")) return false;
  const std::optional<BlockCandidate> block = reader.LocateSettingsBlock();
  return block && intact(block->bytes);
}

OutputReader::StoredNumbers OutputReader::CheckSettingsBlock(const BlockCandidate& block) {
  const std::string_view bytes = block.bytes;
  const std::string where = "the settings block at offset " + std::to_string(block.position);
  struct NumberField {
    size_t at;
    const char* meaning;
  };
  for (const NumberField field :
       {NumberField{kDirectoryFieldAt, "the directory's offset"}, NumberField{kSizeFieldAt, "the file's size"}}) {
    const std::string_view text = bytes.substr(field.at, kNumberFieldWidth);
    if (ParseNumberField(text)) continue;
    if (text == std::string(kNumberFieldWidth, ' ')) {
      problems_.push_back(where + " does not give " + field.meaning +
                          ": the build that wrote this file did not finish");
    } else {
      problems_.push_back(where + " gives " + field.meaning + " as " + Quoted(text) +
                          ", which is not ten digits of a 32-bit offset");
    }
  }
  const StoredNumbers stored{StoredDirectoryOffset(bytes), StoredFileSize(bytes)};
  if (stored.size && *stored.size != file_size_) {
    problems_.push_back(where + " gives the file's size as " + std::to_string(*stored.size) +
                        " bytes, but the file has " + std::to_string(file_size_) + " bytes");
  }
  const std::string computed = ComputedBlockCheck(bytes);
  const std::string_view stored_check = StoredBlockCheck(bytes);
  if (computed != stored_check) {
    problems_.push_back(where + " is damaged: its check value is " + Quoted(stored_check) + ", its settings give " +
                        computed);
  }
  return stored;
}

void OutputReader::DecodeSettings(const std::string& block) {
  const std::string plain =
      UnscrambleText(std::string_view(block).substr(kScrambledAt, kScrambledSize), kOutputScrambleKey);
  const auto& fields = OutputFields();
  settings_.*fields[0].member = std::string_view(block).substr(kDirectoryFieldAt, kNumberFieldWidth);
  settings_.*fields[1].member = std::string_view(block).substr(kSizeFieldAt, kNumberFieldWidth);
  size_t at = 0;
  for (size_t i = 2; i < fields.size(); ++i) {
    FixedText& field = settings_.*fields[i].member;
    field = std::string_view(plain).substr(at, field.capacity());
    at += field.capacity();
  }
}

// Reads the directory from D up to `end` in pieces: the scrambled text is summed as it
// comes, and unscrambled and read row by row (see DirectoryRows) until a row stops the
// reading. The entries whose place in the file is known are kept.
void OutputReader::ReadDirectory(int64_t end) {
  const int64_t scrambled_end = end - static_cast<int64_t>(kCheckSize);
  DirectoryRows rows(viewer_size_ + static_cast<int64_t>(kSettingsBlockSize), directory_offset_);
  bool reading_rows = true;
  uint16_t key = kOutputScrambleKey;
  uint32_t sum = Adler32(nullptr, 0);
  std::string chunk, error, stored_check;
  for (int64_t at = directory_offset_; at < scrambled_end;) {
    const size_t length = static_cast<size_t>(std::min<int64_t>(kChunk, scrambled_end - at));
    if (!file_->ReadAt(at, length, &chunk, &error)) {
      problems_.push_back(error);
      return;
    }
    sum = Adler32(chunk.data(), chunk.size(), sum);
    if (reading_rows) {
      reading_rows = rows.Feed(UnscrambleText(chunk, key));
      key = AdvanceScrambleKey(chunk, key);
    }
    at += static_cast<int64_t>(length);
  }
  if (!file_->ReadAt(scrambled_end, kCheckSize, &stored_check, &error)) {
    problems_.push_back(error);
    return;
  }
  if (HexOfChecksum(sum) != stored_check) {
    problems_.push_back("the directory at offset " + std::to_string(directory_offset_) +
                        " is damaged: its check value is " + Quoted(stored_check) + ", its text gives " +
                        HexOfChecksum(sum));
  }
  rows.Finish(problems_);
  entries_ = rows.TakeEntries();
}

const OutputEntry* OutputReader::FindEntry(size_t number) {
  error_.clear();
  if (!open_) {
    error_ = file_ ? "the output could not be read: " + problems_.front() : "no output is open";
    return nullptr;
  }
  if (number < 1 || number > entries_.size()) {
    error_ = "there is no entry " + std::to_string(number) + "; the output has " + std::to_string(entries_.size()) +
             " entries";
    return nullptr;
  }
  return &entries_[number - 1];
}

// The problem with an entry's archive bytes, if their check value differs from the
// directory's.
std::optional<std::string> OutputReader::ChecksumProblem(const OutputEntry& entry) const {
  std::string error;
  const std::optional<uint32_t> sum = ChecksumOfRange(*file_, entry.offset, entry.archive_size, &error);
  if (!sum) return EntryLabel(entry) + ": " + error;
  return ChecksumMismatch(entry, *sum);
}

// The first problem with an entry's archive or its member's content, which goes to
// `sink` as it is read; sets `*info` when the archive's headers are sound.
std::optional<std::string> OutputReader::ContentProblem(const OutputEntry& entry, const ContentSink& sink,
                                                        std::optional<EntryArchiveInfo>* info) const {
  std::string error;
  *info = ReadEntryArchiveInfo(*file_, entry.offset, entry.archive_size, &error);
  if (!*info || !ExtractEntryMember(*file_, **info, sink, &error)) return EntryLabel(entry) + ": " + error;
  return std::nullopt;
}

std::optional<EntryArchiveInfo> OutputReader::ReadEntryInfo(size_t number) {
  const OutputEntry* entry = FindEntry(number);
  if (!entry) return std::nullopt;
  std::string error;
  std::optional<EntryArchiveInfo> info = ReadEntryArchiveInfo(*file_, entry->offset, entry->archive_size, &error);
  if (!info) error_ = EntryLabel(*entry) + ": " + error;
  return info;
}

std::unique_ptr<EntryStream> OutputReader::OpenEntry(size_t number) {
  const OutputEntry* entry = FindEntry(number);
  if (!entry) return nullptr;
  std::string error;
  const std::optional<EntryArchiveInfo> info = ReadEntryArchiveInfo(*file_, entry->offset, entry->archive_size, &error);
  if (!info) {
    error_ = EntryLabel(*entry) + ": " + error;
    return nullptr;
  }
  return std::make_unique<EntryStream>(file_, *entry, *info);
}

bool OutputReader::StreamEntry(size_t number, const ContentSink& sink) {
  const std::unique_ptr<EntryStream> stream = OpenEntry(number);
  if (!stream) return false;
  const auto piece = std::make_unique<char[]>(kChunk);
  while (!stream->done()) {
    const size_t made = stream->Read(piece.get(), kChunk);
    if (stream->failed()) {
      error_ = stream->errorString();
      return false;
    }
    if (made > 0 && sink && !sink(std::string_view(piece.get(), made))) {
      error_ = EntryLabel(stream->entry()) + ": the receiver of the content stopped taking it";
      return false;
    }
  }
  return true;
}

bool OutputReader::StreamEntry(size_t number, std::ostream& out) {
  const bool done = StreamEntry(number, [&out](std::string_view piece) {
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    return static_cast<bool>(out);
  });
  if (!done && !out && !entries_.empty() && number >= 1 && number <= entries_.size()) {
    error_ = EntryLabel(entries_[number - 1]) + ": the content could not be written";
  }
  return done;
}

std::optional<std::string> OutputReader::ReadEntry(size_t number) {
  std::string content;
  if (!StreamEntry(number, [&content](std::string_view piece) {
        content.append(piece);
        return true;
      })) {
    return std::nullopt;
  }
  return content;
}

VerifyReport OutputReader::Verify() const {
  VerifyReport report;
  if (!file_) {
    report.problems = problems_.empty() ? std::vector<std::string>{"no output is open"} : problems_;
    return report;
  }
  for (const std::string& problem : problems_) AddProblem(report.problems, &report.unlisted_problems, problem);
  // A damaged archive is also read as far as it goes, for a closer description.
  for (const OutputEntry& entry : entries_) {
    std::optional<std::string> checksum_problem = ChecksumProblem(entry);
    std::optional<EntryArchiveInfo> info;
    std::optional<std::string> content_problem = ContentProblem(entry, nullptr, &info);
    if (checksum_problem) AddProblem(report.problems, &report.unlisted_problems, std::move(*checksum_problem));
    if (content_problem) AddProblem(report.problems, &report.unlisted_problems, std::move(*content_problem));
    if (!checksum_problem && !content_problem) {
      ++report.entries_checked;
      report.content_bytes += info->content_size;
    }
  }
  if (report.unlisted_problems > 0) report.problems.push_back(MoreProblemsSentence(report.unlisted_problems));
  return report;
}

EntryStream::EntryStream(std::shared_ptr<const RandomAccessFile> file, OutputEntry entry, const EntryArchiveInfo& info)
    : file_(std::move(file)),
      entry_(std::move(entry)),
      recorded_size_(info.content_size),
      sum_(Adler32(nullptr, 0)),
      member_(*file_, info) {}

EntryStream::~EntryStream() = default;

size_t EntryStream::Read(char* out, size_t capacity) {
  if (failed() || done()) return 0;
  if (summed_ < entry_.archive_size) {
    SumNextPiece();
    return 0;
  }
  const size_t made = member_.Read(out, capacity);
  if (member_.failed()) error_ = EntryLabel(entry_) + ": " + member_.error();
  return failed() ? 0 : made;
}

// The archive is summed before any of its content is given out, so that content never
// comes from an archive the directory disowns.
void EntryStream::SumNextPiece() {
  const size_t length = static_cast<size_t>(std::min<int64_t>(kScanChunk, entry_.archive_size - summed_));
  std::string error;
  if (!file_->ReadAt(entry_.offset + summed_, length, &piece_, &error)) {
    error_ = EntryLabel(entry_) + ": " + error;
    return;
  }
  sum_ = Adler32(piece_.data(), piece_.size(), sum_);
  summed_ += static_cast<int64_t>(length);
  if (summed_ < entry_.archive_size) return;
  std::string().swap(piece_);
  if (std::optional<std::string> problem = ChecksumMismatch(entry_, sum_)) error_ = std::move(*problem);
}

void AddProblem(std::vector<std::string>& problems, size_t* unlisted, std::string problem) {
  if (problems.size() < kMaxListedProblems) {
    problems.push_back(std::move(problem));
  } else {
    ++*unlisted;
  }
}

std::string MoreProblemsSentence(size_t unlisted) {
  return "\u2026 and " + std::to_string(unlisted) + (unlisted == 1 ? " more problem" : " more problems");
}

std::optional<int64_t> ParseOffsetText(std::string_view text) {
  if (!IsDecimalDigits(text) || text.size() > kNumberFieldWidth) return std::nullopt;
  int64_t value = 0;
  for (char c : text) value = value * 10 + (c - '0');
  if (value > kMaxOutputSize) return std::nullopt;
  return value;
}

}  // namespace tavrin
