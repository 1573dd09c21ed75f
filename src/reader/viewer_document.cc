/*
 * Opens a document and answers the reader's questions about it. Entries are looked up by their
 * 1-based number or by name. ReadSmallEntry and OpenEntry take the mutex before they touch the
 * shared OutputReader. The settings come as padded fixed-width text fields, which are trimmed and
 * parsed here. Bad values fall back to fixed defaults.
 */
#include "reader/viewer_document.h"

#include <ctime>
#include <filesystem>

#include "platform/contained_file.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace tavrin {

// path_ and folder_ are set before the open is tried, so they hold the path even after a failure.
// When the path cannot be made absolute, the path as given is used instead.
bool ViewerDocument::Open(const std::string& path, std::string& error) {
  std::error_code ignored;
  path_ = std::filesystem::absolute(path, ignored).string();
  if (path_.empty()) path_ = path;
  folder_ = FolderOf(path_);
  if (!reader_.Open(path)) {
    error = reader_.errorString();
    return false;
  }
  return true;
}

// Entry numbers start at 1. Zero, or a number past the end, gives an empty name.
std::string ViewerDocument::EntryName(size_t entry) const {
  const auto& entries = reader_.Entries();
  return entry >= 1 && entry <= entries.size() ? entries[entry - 1].name : std::string();
}

// Returns the entry's own `number` field, not its position in the list. Entries without a name are
// never matched.
std::optional<size_t> ViewerDocument::FindEntry(std::string_view name) const {
  for (const OutputEntry& entry : reader_.Entries()) {
    if (!entry.name.empty() && EqualsIgnoringCase(entry.name, name)) return entry.number;
  }
  return std::nullopt;
}

// The size recorded in the archive is checked before anything is read, so a larger entry is never
// loaded. The lock covers both calls.
std::optional<std::string> ViewerDocument::ReadSmallEntry(size_t entry, uint64_t max_size) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::optional<EntryArchiveInfo> info = reader_.ReadEntryInfo(entry);
  if (!info || info->content_size > max_size) return std::nullopt;
  return reader_.ReadEntry(entry);
}

// The lock is held only while the stream is opened. Later reads through the stream do not take
// this mutex.
std::unique_ptr<EntryStream> ViewerDocument::OpenEntry(size_t entry, std::string* error) {
  std::lock_guard<std::mutex> lock(mutex_);
  std::unique_ptr<EntryStream> stream = reader_.OpenEntry(entry);
  if (!stream && error) *error = reader_.errorString();
  return stream;
}

PosixFile ViewerDocument::OpenOutsideFile(const std::string& relative) const {
  return OpenFileInside(folder_, relative);
}

bool ViewerDocument::IsOne(const FixedText& field) const { return Trim(field.str()) == "1"; }

// The text is trimmed and must be all digits, at most six of them, so std::stoi fits in int. For
// example, " 12 " gives 12, while "x" or a seven-digit value gives `fallback`.
int ViewerDocument::Number(const FixedText& field, int fallback) const {
  std::string digits = Trim(field.str());
  return IsDecimalDigits(digits) && digits.size() < 7 ? std::stoi(digits) : fallback;
}

int ViewerDocument::Language() const {
  int language = Number(Settings().SpracheAuswahl, 0);
  return language >= 0 && language <= 9 ? language : 0;
}

// The date field is two digits of day, two of month and four of year. Both dates are compared as
// year*10000 + month*100 + day, so their numeric order follows the calendar. A field that is not
// eight digits never expires.
bool ViewerDocument::HasExpired() const {
  if (!IsOne(Settings().AblaufdatumAktiv)) return false;
  std::string date = Trim(Settings().Ablaufdatum.str());
  if (date.size() != 8 || !IsDecimalDigits(date)) return false;
  int day = std::stoi(date.substr(0, 2)), month = std::stoi(date.substr(2, 2)), year = std::stoi(date.substr(4));
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  int today = (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
  return today >= year * 10000 + month * 100 + day;
}

// The default is 3. A value outside 1 to EntryCount() also gives 3, even when the document has
// fewer than three entries.
size_t ViewerDocument::StartEntry() const {
  int start = Number(Settings().StartEintrag, 3);
  return start >= 1 && static_cast<size_t>(start) <= EntryCount() ? static_cast<size_t>(start) : 3;
}

bool ViewerDocument::IsStartPassword(std::string_view answer) const {
  return answer == PasswordOf(Settings().PasswortStart);
}

// Removes only the leading spaces; trailing characters are kept. A field made only of spaces gives
// an empty password.
std::string PasswordOf(const FixedText& field) {
  std::string password = field.str();
  size_t first = password.find_first_not_of(' ');
  password.erase(0, first == std::string::npos ? password.size() : first);
  return password;
}

}  // namespace tavrin
