// The document the reader shows: an output opened through the core's reader, with its
// settings read as the reader needs them and its entries read on demand (only the
// directory and the entries being shown are ever read).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "format/output_reader.h"
#include "platform/posix_file.h"
#include "project/settings.h"

namespace tavrin {

class ViewerDocument {
 public:
  // Opens `path` (an executable output or a ".tvx" file); `error` says why not.
  bool Open(const std::string& path, std::string& error);

  const std::string& path() const { return path_; }
  const TAusgabeOptionen& Settings() const { return reader_.Settings(); }
  size_t EntryCount() const { return reader_.Entries().size(); }
  // The entry's name as the directory holds it; empty for a placeholder or a bad number.
  std::string EntryName(size_t entry) const;
  // The first entry of that name (ASCII case ignored), if any.
  std::optional<size_t> FindEntry(std::string_view name) const;
  // The entry's content when its archive records at most `max_size` bytes; nothing for a
  // larger, missing or damaged one. Larger entries are read through OpenEntry.
  std::optional<std::string> ReadSmallEntry(size_t entry, uint64_t max_size);
  // The entry opened for reading in pieces (see EntryStream), which may go on on any
  // thread; nullptr when it is missing or its archive's headers are damaged.
  // `error` (when given) receives why not.
  std::unique_ptr<EntryStream> OpenEntry(size_t entry, std::string* error = nullptr);
  // The core's reader, for work that reads many entries (the full-text search).
  OutputReader& reader() { return reader_; }
  std::mutex& reader_mutex() { return mutex_; }

  // A file the build left outside: `relative` ('/'-separated, no "." or "..") below the
  // output's folder, found without regard to letter case and opened for reading; a
  // closed file when there is no such regular file inside the output's folder.
  PosixFile OpenOutsideFile(const std::string& relative) const;

  // A setting that is "1" (trimmed).
  bool IsOne(const FixedText& field) const;
  // A setting read as a number; `fallback` when it is none.
  int Number(const FixedText& field, int fallback) const;
  // The language of the reader's texts, 0 to 9.
  int Language() const;
  // The expiry date has come (the expiry is on and today is that day or later).
  bool HasExpired() const;
  // The start entry (3 unless the settings say otherwise).
  size_t StartEntry() const;
  // The start password is asked before anything of the document is shown.
  bool AsksStartPassword() const { return IsOne(Settings().PasswortStartAktiv); }
  // `answer` is the start password: exactly the stored one, without its padding.
  bool IsStartPassword(std::string_view answer) const;

 private:
  std::string path_;
  std::string folder_;
  OutputReader reader_;
  std::mutex mutex_;
};

// A password as the settings hold it: without the padding in front.
std::string PasswordOf(const FixedText& field);

}  // namespace tavrin
