// The reader of output files, the counterpart of OutputWriter; the
// viewer and the `tvx` inspection commands read outputs through it and nothing else
// knows the container's byte layout.
//
// The layout it reads is written down in output_layout.h.
//
// The reader never loads the whole output: Open reads the settings block and the
// directory, and each entry is read only when asked for, in pieces. Nothing in the
// file is trusted before it is checked, so a truncated, damaged or foreign file gives
// an error, never a read outside the file; and nothing it holds makes the reader keep
// more than the file's size allows: the directory is read a row at a time up to its
// first malformed row, its rows may not outnumber what the archives before it could
// fill, and lists of problems are capped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "format/entry_archive_reader.h"
#include "platform/random_access_file.h"
#include "project/settings.h"

namespace tavrin {

// One entry as its directory row gives it.
struct OutputEntry {
  size_t number = 0;         // from 1, the number pages refer to it by
  int64_t offset = 0;        // where its archive starts, from the start of the file
  int64_t archive_size = 0;  // up to the next row's offset
  std::string name;          // the stored file name; empty for a placeholder
  std::string check;         // the stored check value of the archive's bytes
};

// A list of problems read from an output keeps its first kMaxListedProblems sentences
// and only counts the rest, so an output damaged in a million places costs no more to
// report than one damaged in twenty.
inline constexpr size_t kMaxListedProblems = 20;

// The outcome of checking a whole output.
struct VerifyReport {
  // One sentence each, in file order; empty when sound. When there were more than
  // kMaxListedProblems, the first of them, then "… and N more problems".
  std::vector<std::string> problems;
  size_t unlisted_problems = 0;  // the N of that last sentence
  size_t entries_checked = 0;    // entries whose archive and content are intact
  uint64_t content_bytes = 0;    // the content size of those entries, summed
  bool ok() const { return problems.empty(); }
};

// Adds `problem` to `problems` while it holds fewer than kMaxListedProblems sentences;
// otherwise only counts it in `*unlisted`.
void AddProblem(std::vector<std::string>& problems, size_t* unlisted, std::string problem);
// The sentence that closes a list of which `unlisted` problems were left out:
// "… and 7 more problems".
std::string MoreProblemsSentence(size_t unlisted);

// The content of one entry, read in order as the caller asks for it. First the archive's
// bytes are summed against the directory's check value, a piece per call; then the
// member is read through an EntryMemberReader, which stops on the first byte past the
// recorded size and checks the CRC-32 at the end. Only what the caller has asked for
// is ever held. The stream shares nothing with the reader that opened it but the open
// file, so it may outlive that reader and be read on another thread (one at a time).
class EntryStream {
 public:
  EntryStream(std::shared_ptr<const RandomAccessFile> file, OutputEntry entry, const EntryArchiveInfo& info);
  ~EntryStream();
  EntryStream(const EntryStream&) = delete;
  EntryStream& operator=(const EntryStream&) = delete;

  // The entry as the directory gives it.
  const OutputEntry& entry() const { return entry_; }
  // The content's size as the archive records it: a claim, held to as the content is read.
  uint64_t recordedSize() const { return recorded_size_; }

  // Puts the next bytes of the content, at most `capacity`, into `out` and gives how
  // many. Each call does a bounded amount of work (at most 1 MiB of the file read), so
  // it may give 0 before the end; keep calling until done() or failed().
  size_t Read(char* out, size_t capacity);
  // The whole content has been read and every check holds.
  bool done() const { return member_.done(); }
  bool failed() const { return !error_.empty(); }
  // What went wrong, naming the entry; empty unless failed().
  const std::string& errorString() const { return error_; }

 private:
  void SumNextPiece();

  const std::shared_ptr<const RandomAccessFile> file_;
  const OutputEntry entry_;
  const uint64_t recorded_size_;
  int64_t summed_ = 0;  // archive bytes checked against the directory so far
  uint32_t sum_;
  std::string piece_;
  EntryMemberReader member_;
  std::string error_;
};

class OutputReader {
 public:
  OutputReader();
  ~OutputReader();
  OutputReader(const OutputReader&) = delete;
  OutputReader& operator=(const OutputReader&) = delete;

  // Opens an output and checks its container: finds the settings block (at the start
  // of a data-only file, after the viewer's bytes in an executable one), checks its
  // check value, D and T, decodes the settings, reads the directory and checks its
  // check value and its rows, up to the first malformed one. Entries are not read. Gives true when all of that is
  // sound; otherwise errorString() names the first problem, problems() lists all of
  // them, and Verify() can still report on the parts that could be located.
  // Closes whatever was open before.
  bool Open(const std::string& path);
  void Close();

  // True after an Open that succeeded, until Close or the next Open.
  bool isOpen() const { return open_; }
  // The outcome of the last Open, ReadEntryInfo, OpenEntry, ReadEntry or StreamEntry:
  // each of them clears the error when it starts and sets it when it fails.
  bool hasError() const { return !error_.empty(); }
  const std::string& errorString() const { return error_; }
  // Every problem the last Open found in the container.
  const std::vector<std::string>& problems() const { return problems_; }

  // The layout of the open output. REQUIRES: isOpen().
  bool isExecutable() const { return viewer_size_ > 0; }
  int64_t viewerSize() const { return viewer_size_; }            // where the settings block starts
  int64_t directoryOffset() const { return directory_offset_; }  // D
  int64_t fileSize() const { return file_size_; }                // T, the file's size
  // The settings as stored, each field with its padding; `Reserviert1` and
  // `Reserviert2` hold the stored texts of D and T. REQUIRES: isOpen().
  const TAusgabeOptionen& Settings() const { return settings_; }
  // The entries in number order; empty unless isOpen().
  const std::vector<OutputEntry>& Entries() const;

  // What the headers of entry `number`'s archive say about its member (content size,
  // method, CRC-32), without reading its data or checking its check value.
  std::optional<EntryArchiveInfo> ReadEntryInfo(size_t number);
  // Opens entry `number` for reading its content in pieces (see EntryStream): reads and
  // checks its archive's headers now, the rest as the stream is read. Gives nullptr and
  // sets the error when the number or the headers are bad.
  std::unique_ptr<EntryStream> OpenEntry(size_t number);
  // Entry `number`'s content, after checking the archive's check value against the
  // directory and the content's size and CRC-32 against the archive. The content is
  // held in memory whole; use StreamEntry or OpenEntry for large entries.
  std::optional<std::string> ReadEntry(size_t number);
  // The same, handing the content to `sink` (or writing it to `out`) in pieces of at
  // most 64 KiB. On failure the receiver may already have part of the content and
  // should discard it.
  bool StreamEntry(size_t number, const ContentSink& sink);
  bool StreamEntry(size_t number, std::ostream& out);

  // Checks everything: the problems of the last Open, and then every entry whose
  // place in the file is known (its check value, that its archive is a single-member
  // "...hs4tda." ZIP archive, and that the member inflates to its recorded size and
  // CRC-32). Works after a failed Open too, as long as the file could be opened.
  VerifyReport Verify() const;

  // Whether the file at `path` carries an intact settings block (its check value
  // holds) where an output has one: at its start (a data-only output) or right after
  // the program at its start (an executable output: an ELF or Windows executable or a
  // script). Neither the directory nor any entry is read, and a file that starts with
  // neither the block nor a program is not searched at all. Gives false for a file that
  // cannot be read or is no regular file.
  static bool HoldsSettingsBlock(const std::string& path);

 private:
  struct BlockCandidate;
  // D and T as the settings block gives them, where they parse.
  struct StoredNumbers {
    std::optional<int64_t> directory;
    std::optional<int64_t> size;
  };

  std::optional<BlockCandidate> LocateSettingsBlock();
  StoredNumbers CheckSettingsBlock(const BlockCandidate& block);
  std::optional<int64_t> DirectoryEnd(const StoredNumbers& stored);
  void DecodeSettings(const std::string& block);
  void ReadDirectory(int64_t end);
  std::optional<std::string> ChecksumProblem(const OutputEntry& entry) const;
  std::optional<std::string> ContentProblem(const OutputEntry& entry, const ContentSink& sink,
                                            std::optional<EntryArchiveInfo>* info) const;
  const OutputEntry* FindEntry(size_t number);
  bool Finish();

  std::shared_ptr<const RandomAccessFile> file_;
  bool open_ = false;
  std::string error_;
  std::vector<std::string> problems_;
  int64_t viewer_size_ = 0;
  int64_t directory_offset_ = 0;
  int64_t file_size_ = 0;
  TAusgabeOptionen settings_;
  // After a failed Open: only the entries whose place in the file is known.
  std::vector<OutputEntry> entries_;
};

// The value of an offset text: decimal digits only, no sign, at most ten of them, and
// no more than 2147483647. Gives nullopt for anything else.
std::optional<int64_t> ParseOffsetText(std::string_view text);

}  // namespace tavrin
