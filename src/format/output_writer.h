// The writer of output files, the counterpart of OutputReader (the layout both follow
// is in output_layout.h). It owns the file being written, the directory's rows and
// the closing row: a caller appends the viewer program (for an executable output),
// the settings block and the entries' archives in entry-number order, then has the
// directory written, and finally commits the output, which reads it back before it
// takes the target's place.
//
// The output is written into a temporary file beside the target (TemporaryFile), so
// a failed, cancelled or killed build leaves the target as it was. Every method that
// writes raises FileError when the file system refuses, and a FileError (kInOut) when
// the output would grow beyond kMaxOutputSize.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "format/entry_archive.h"
#include "platform/posix_file.h"
#include "platform/temporary_file.h"
#include "project/settings.h"

namespace tavrin {

// Whether the directory can store the entry name of the file at `path`: the name it
// stores (the bare file name) must not hold the separator "|".
bool IsStorableEntryName(std::string_view path);

class OutputWriter {
 public:
  // Where an entry went: its archive's offset and the check value of its bytes, as the
  // directory records them.
  struct WrittenEntry {
    int64_t offset = 0;
    std::string check;
  };

  OutputWriter() = default;
  OutputWriter(const OutputWriter&) = delete;
  OutputWriter& operator=(const OutputWriter&) = delete;

  // Creates the temporary file beside `target` with the permission bits `mode` (less
  // the umask); kNamed names it from the start. Raises FileError.
  // REQUIRES: !is_open().
  void Create(const std::string& target, mode_t mode, TemporaryFile::Kind kind = TemporaryFile::Kind::kUnnamed);
  bool is_open() const { return file_.is_open(); }

  // Appends the viewer program, read from `program` to its end.
  // REQUIRES: is_open(), and the settings block not written yet.
  void AppendProgram(PosixFile& program);

  // Appends the settings block of `options`, with ten spaces where D and T go.
  // REQUIRES: is_open(), and called once.
  void WriteSettingsBlock(const TAusgabeOptionen& options);

  // Appends `archive`, a whole entry archive, as the next entry. `name` is the entry's
  // file path (the directory stores its bare name; empty for a placeholder).
  // REQUIRES: the settings block written, IsStorableEntryName(name).
  WrittenEntry AppendEntry(std::string_view name, std::string_view archive);

  // Packs the content that `read` gives straight into the output as the next entry
  // (WriteEntryArchive), for contents too large to hold in memory. When packing fails
  // or `should_stop` stops it (PackCancelled), the output is cut back to where the
  // entry began before the error goes on to the caller. REQUIRES: as AppendEntry.
  WrittenEntry StreamEntry(std::string_view name, const ContentReader& read, std::time_t mtime,
                           const std::function<bool()>& should_stop);

  // Appends the directory of the entries written, with its closing row, and patches D
  // and T into the settings block. REQUIRES: the settings block written, called once.
  void WriteDirectory();

  // Reads the output back and puts it in the target's place. Raises std::runtime_error
  // unless it reads back with exactly the settings block and directory rows written,
  // and FileError when it cannot be renamed; the temporary file then stays, for
  // Discard. REQUIRES: WriteDirectory() has been called.
  void Commit();

  // Closes and removes the temporary file. Safe to call at any time, any number of
  // times; nothing more can be written afterwards.
  void Discard() { file_.Discard(); }

  // The bytes written so far.
  int64_t size() const { return size_; }
  // The entries written so far.
  size_t entry_count() const { return rows_.size(); }

 private:
  struct Row {
    int64_t offset = 0;
    std::string name;  // as stored: the bare file name
    std::string check;
  };
  class StreamSink;

  void Append(std::string_view bytes);
  std::string Mismatch(const std::string& name) const;

  TemporaryFile file_;
  int64_t size_ = 0;
  int64_t settings_block_at_ = -1;
  std::vector<Row> rows_;
};

}  // namespace tavrin
