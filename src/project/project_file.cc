/*
 * Saves and loads project settings as a header followed by a scrambled body. Saving lays out the
 * fields of ProjectFileFields as text, padding fixed-width ones and ending delimited ones with
 * '|'. It scrambles that text and writes magic, two version digits, the body length, a checksum of
 * the scrambled body and the body through ReplaceFile. Loading checks the header, reads exactly
 * the announced body, compares its checksum, then unscrambles and parses the fields in the same
 * order. Every failure is a ProjectFileResult whose detail starts with the path.
 */
#include "project/project_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/replace_file.h"
#include "platform/text.h"
#include "project/project_file_fields.h"
#include "project/text_encoding.h"

namespace tavrin {

namespace {

// Header layout: magic at 0-4, version digits at 5-6, length at 7-12, checksum at 13-20.
constexpr size_t kMagicLength = 5;
constexpr size_t kVersionOffset = 5;
constexpr size_t kLengthOffset = 7;
constexpr size_t kLengthWidth = 6;
constexpr size_t kChecksumOffset = 13;
constexpr size_t kChecksumWidth = 8;
constexpr char kFieldSeparator = '|';

ProjectFileResult Failure(Msg message, MessageIcon icon, const std::string& path, std::string_view what) {
  ProjectFileResult result;
  result.message = message;
  result.icon = icon;
  result.detail = path + ": " + std::string(what);
  return result;
}

ProjectFileResult Success() {
  ProjectFileResult result;
  result.ok = true;
  return result;
}

std::string SystemError(std::string_view what, int error) { return std::string(what) + ": " + std::strerror(error); }

// ---- Writing ----

// The settings text of the current version, or the name of a delimited field whose
// value holds the separator (it could not be read back).
std::string SettingsText(const ProjectSettings& settings, std::string* bad_field) {
  std::string text;
  for (const ProjectFileField& field : ProjectFileFields()) {
    const std::string& value = FieldValue(settings, field);
    // Fixed-width fields carry no separator and are padded to their width; the reader takes
    // exactly that width back.
    if (!field.IsDelimited()) {
      text += PadLeft(value, field.width);
      continue;
    }
    // Stops at the first such field. The caller tests bad_field, which must not be null, rather
    // than the empty text.
    if (value.find(kFieldSeparator) != std::string::npos) {
      *bad_field = std::string(field.name);
      return {};
    }
    text += value;
    text += kFieldSeparator;
  }
  return text;
}

std::string ProjectFileBytes(std::string_view settings_text) {
  std::string body = ScrambleText(settings_text, kScrambleKey);
  // Two digits, so version 7 is written "07".
  const std::string version{static_cast<char>('0' + kProjectFileVersion / 10),
                            static_cast<char>('0' + kProjectFileVersion % 10)};
  // The checksum covers the scrambled body, which LoadProject compares before unscrambling.
  return kProjectFileMagic + version + PadLeft(std::to_string(body.size()), kLengthWidth) + ChecksumHex(body) + body;
}

// ---- Reading ----

// A file opened for reading, closed when the object goes.
class InputFile {
 public:
  ~InputFile() {
    if (fd_ >= 0) ::close(fd_);
  }

  // Opens a regular file without blocking on special files; gives the failure.
  std::optional<std::string> Open(const std::string& path) {
    // O_NONBLOCK keeps open from waiting on a FIFO or device. The fstat below checks the file
    // actually opened, not a path looked at earlier.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd_ < 0) return SystemError("cannot open", errno);
    struct stat status {};
    if (::fstat(fd_, &status) != 0) return SystemError("cannot examine", errno);
    if (!S_ISREG(status.st_mode)) return "not a regular file";
    return std::nullopt;
  }

  // Appends up to `count` bytes to `out`, fewer only at the end of the file.
  std::optional<std::string> Read(size_t count, std::string& out) {
    size_t start = out.size();
    // The string grows first and is read into place; after an error or at the end of the file it
    // is cut back to the bytes actually read.
    out.resize(start + count);
    size_t done = 0;
    while (done < count) {
      ssize_t n = ::read(fd_, out.data() + start + done, count - done);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        out.resize(start + done);
        return SystemError("cannot read", errno);
      }
      if (n == 0) break;
      done += static_cast<size_t>(n);
    }
    out.resize(start + done);
    return std::nullopt;
  }

  std::optional<std::string> Close() {
    // fd_ is cleared before close, so the destructor never closes it a second time, even when
    // close reports an error.
    int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return SystemError("cannot close", errno);
    return std::nullopt;
  }

 private:
  int fd_ = -1;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Checks the header in the order that decides which message a damaged file gives.
// Sets the version and the body length when it passes.
std::optional<ProjectFileResult> CheckHeader(std::string_view header, const std::string& path, int& version,
                                             size_t& body_length) {
  // Each check may index the header freely because LoadProject pads it to full size first; a file
  // that is too short fails on its zeros.
  if (header.substr(0, kMagicLength) != kProjectFileMagic) {
    return Failure(Msg::kNotAProject, MessageIcon::kWarning, path, "the file does not start with \"*TVP*\"");
  }
  if (!IsDigit(header[kVersionOffset]) || !IsDigit(header[kVersionOffset + 1])) {
    return Failure(Msg::kNotAProject, MessageIcon::kWarning, path, "the format version is not two digits");
  }
  version = (header[kVersionOffset] - '0') * 10 + (header[kVersionOffset + 1] - '0');
  // Older versions pass; ParseSettingsText reads only the fields they store.
  if (version > kProjectFileVersion) {
    return Failure(Msg::kNewerProjectVersion, MessageIcon::kWarning, path,
                   "format version " + std::to_string(version) + " is newer than this program reads");
  }
  std::string length_text = Trim(header.substr(kLengthOffset, kLengthWidth));
  if (!IsDecimalDigits(length_text)) {
    return Failure(Msg::kNotAProject, MessageIcon::kWarning, path, "the body length is not a number");
  }
  body_length = std::stoul(length_text);  // at most six digits
  if (body_length > kMaxProjectBodyLength) {
    return Failure(
        Msg::kNotAProject, MessageIcon::kWarning, path,
        "the body length " + length_text + " passes the limit of " + std::to_string(kMaxProjectBodyLength) + " bytes");
  }
  return std::nullopt;
}

// Reads the fields of a settings text of `version` into the settings. Fields the
// version does not store are skipped; the text may end early, and nothing past its
// end is read.
void ParseSettingsText(std::string_view text, int version, ProjectSettings& settings) {
  size_t p = 0;
  for (const ProjectFileField& field : ProjectFileFields()) {
    // A field the version lacks gets value_when_absent when it has one and keeps its current value
    // otherwise, which is why ResetAndLoadProject resets first.
    if (!field.StoredIn(version)) {
      if (field.value_when_absent) StoreFieldValue(settings, field, field.value_when_absent);
      continue;
    }
    if (field.IsDelimited()) {
      size_t end = text.find(kFieldSeparator, p);
      // A missing separator gives this field an empty value without moving p, so the fields after
      // it are tried on the same rest of the text.
      if (end == std::string_view::npos) {
        StoreFieldValue(settings, field, "");
        continue;
      }
      StoreFieldValue(settings, field, Trim(text.substr(p, end - p)));
      p = end + 1;
      continue;
    }
    // p never passes text.size(), so substr never throws; once the text has run out, every fixed
    // field gets an empty value.
    std::string_view taken = text.substr(p, field.width);
    StoreFieldValue(settings, field, field.trim_on_load ? Trim(taken) : std::string(taken));
    p += taken.size();
  }
}

}  // namespace

ProjectFileResult SaveProject(ProjectSettings& settings, const std::string& path, ProjectObserver* observer) {
  std::string bad_field;
  std::string text = SettingsText(settings, &bad_field);
  // Settings, file and observer stay untouched on every failure; only a successful ReplaceFile
  // records the path and the saved state.
  if (!bad_field.empty()) {
    return Failure(Msg::kProjectNotSaved, MessageIcon::kError, path,
                   bad_field + " holds the character '|', which a project file cannot store");
  }
  std::string file = ProjectFileBytes(text);
  if (file.size() > kMaxProjectFileSize) {
    return Failure(Msg::kProjectNotSaved, MessageIcon::kError, path,
                   "the settings need " + std::to_string(file.size()) + " bytes, more than the " +
                       std::to_string(kMaxProjectFileSize) + " a project file may hold");
  }
  if (std::optional<std::string> error = ReplaceFile(path, file)) {
    return Failure(Msg::kProjectNotSaved, MessageIcon::kError, path, *error);
  }
  settings.Projekt.Projektdatei = path;
  settings.Projekt.Gespeichert = true;
  if (observer) observer->OnProjectSaved(path);
  return Success();
}

ProjectFileResult LoadProject(ProjectSettings& settings, const std::string& path, ProjectObserver* observer) {
  struct stat status {};
  // Calls stat first, so that a missing file or folder gives kProjectNotFound as a warning while
  // every other failure is an error.
  if (::stat(path.c_str(), &status) != 0) {
    int error = errno;
    if (error == ENOENT || error == ENOTDIR) {
      return Failure(Msg::kProjectNotFound, MessageIcon::kWarning, path, "no such file");
    }
    return Failure(Msg::kProjectNotLoaded, MessageIcon::kError, path, SystemError("cannot examine", error));
  }

  InputFile input;
  std::string header;
  if (auto error = input.Open(path)) return Failure(Msg::kProjectNotLoaded, MessageIcon::kError, path, *error);
  if (auto error = input.Read(kProjectFileHeaderSize, header)) {
    return Failure(Msg::kProjectNotLoaded, MessageIcon::kError, path, *error);
  }
  header.resize(kProjectFileHeaderSize, '\0');  // bytes the file lacks count as zeros

  int version = 0;
  size_t body_length = 0;
  if (auto failure = CheckHeader(header, path, version, body_length)) return *failure;

  std::string body;
  // Bytes after the announced body are never read.
  if (auto error = input.Read(body_length, body)) {
    return Failure(Msg::kProjectNotLoaded, MessageIcon::kError, path, *error);
  }
  // Read returns fewer bytes only at the end of the file, so a short body means the file was cut
  // off.
  if (body.size() < body_length) {
    return Failure(Msg::kNotAProject, MessageIcon::kWarning, path,
                   "the body has " + std::to_string(body.size()) + " of the " + std::to_string(body_length) +
                       " bytes the header announces");
  }
  // The close is checked before the checksum, so a close error reports kProjectNotLoaded even for
  // a damaged body.
  if (auto error = input.Close()) return Failure(Msg::kProjectNotLoaded, MessageIcon::kError, path, *error);
  if (ChecksumHex(body) != std::string_view(header).substr(kChecksumOffset, kChecksumWidth)) {
    return Failure(Msg::kNotAProject, MessageIcon::kWarning, path, "the check value does not match the body");
  }

  // Reached only after every check, so a failed load leaves the settings as they were.
  settings.Projekt.Projektdatei = path;
  ParseSettingsText(UnscrambleText(body, kScrambleKey), version, settings);

  ProjectFileResult result = Success();
  result.ready_to_build = IsReadyToBuild(settings);
  if (observer) observer->OnProjectLoaded(path, result.ready_to_build);
  return result;
}

ProjectFileResult ResetAndLoadProject(ProjectSettings& settings, const std::string& path, const ResetContext& context) {
  // If the load fails, the settings stay as ResetProject left them.
  ResetProject(settings, context);
  return LoadProject(settings, path, context.observer);
}

}  // namespace tavrin
