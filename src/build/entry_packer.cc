/*
 * Wraps one entry's bytes, taken from memory or an open file, in a single-member ZIP archive held
 * in a growable libzip memory buffer, and reads the finished archive back as a string. Both public
 * functions build a member source and hand it to BuildArchive, which owns it from then on.
 * Progress and cancellation reach libzip through callbacks whose state is the caller's
 * PackControl. libzip errors become PackCancelled, FileError for open and read failures, or
 * std::runtime_error.
 */
#include "build/entry_packer.h"

#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <memory>

#include "platform/file_error.h"

namespace tavrin {

namespace {

void ProgressCallback(zip_t*, double, void* user) {
  auto* control = static_cast<const PackControl*>(user);
  if (control->on_progress) control->on_progress();
}

int CancelCallback(zip_t*, void* user) {
  auto* control = static_cast<const PackControl*>(user);
  // A nonzero return makes zip_close fail with ZIP_ER_CANCELLED, which ThrowZipError turns into
  // PackCancelled.
  return control->should_stop && control->should_stop() ? 1 : 0;
}

[[noreturn]] void ThrowZipError(zip_error_t* error, const std::string& path) {
  int code = zip_error_code_zip(error);
  int system = zip_error_code_system(error);
  std::string text = zip_error_strerror(error);
  if (code == ZIP_ER_CANCELLED) throw PackCancelled();
  if (code == ZIP_ER_READ || code == ZIP_ER_OPEN) {
    // The code is 1, not the system errno.
    throw FileError(FileError::Kind::kStream, 1, "Cannot read " + path + ": " + text);
  }
  (void)system;
  throw std::runtime_error("Cannot pack " + path + ": " + text);
}

struct SourceFree {
  void operator()(zip_source_t* source) const { zip_source_free(source); }
};

// Builds the archive around `member` (ownership passes to libzip) into memory.
std::string BuildArchive(zip_source_t* member, std::time_t mtime, const PackControl& control,
                         const std::string& name_for_errors) {
  zip_error_t error;
  zip_error_init(&error);
  // An empty buffer source that grows as zip_close writes the archive.
  std::unique_ptr<zip_source_t, SourceFree> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
  if (!buffer) {
    zip_source_free(member);
    ThrowZipError(&error, name_for_errors);
  }
  zip_t* archive = zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error);
  if (!archive) {
    zip_source_free(member);
    ThrowZipError(&error, name_for_errors);
  }
  // The extra reference keeps the buffer alive after zip_close or zip_discard releases theirs, so
  // it can be read back. The unique_ptr drops the last reference.
  zip_source_keep(buffer.get());  // the archive releases its reference when closed

  auto fail = [&](zip_error_t* archive_error) {
    zip_error_t copy;
    zip_error_init(&copy);
    // The codes are copied first because zip_discard frees the archive and the error it holds.
    zip_error_set(&copy, zip_error_code_zip(archive_error), zip_error_code_system(archive_error));
    zip_discard(archive);
    ThrowZipError(&copy, name_for_errors);
  };

  zip_int64_t index = zip_file_add(archive, kEntryMemberName, member, ZIP_FL_ENC_RAW);
  if (index < 0) {
    // A failed zip_file_add leaves the source with the caller, so it is freed here.
    zip_source_free(member);
    fail(zip_get_error(archive));
  }
  auto member_index = static_cast<zip_uint64_t>(index);
  if (zip_set_file_compression(archive, member_index, ZIP_CM_DEFLATE, 6) < 0 ||
      zip_file_set_mtime(archive, member_index, mtime, 0) < 0) {
    fail(zip_get_error(archive));
  }
  auto* user = const_cast<PackControl*>(&control);
  // Progress is reported at each 5% step.
  zip_register_progress_callback_with_state(archive, 0.05, ProgressCallback, nullptr, user);
  zip_register_cancel_callback_with_state(archive, CancelCallback, nullptr, user);
  // The compression and writing happen inside zip_close.
  if (zip_close(archive) < 0) fail(zip_get_error(archive));

  zip_stat_t stat;
  // The size from stat is the archive's byte count; a read shorter than that is treated as a
  // failure below.
  if (zip_source_stat(buffer.get(), &stat) < 0 || zip_source_open(buffer.get()) < 0) {
    ThrowZipError(zip_source_error(buffer.get()), name_for_errors);
  }
  std::string result(static_cast<size_t>(stat.size), '\0');
  zip_int64_t read = zip_source_read(buffer.get(), result.data(), stat.size);
  zip_source_close(buffer.get());
  if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) {
    throw std::runtime_error("Cannot read the packed archive of " + name_for_errors);
  }
  return result;
}

}  // namespace

std::string PackBytes(std::string_view content, std::time_t mtime, const PackControl& control) {
  zip_error_t error;
  zip_error_init(&error);
  // The content is not copied, so it must stay valid until BuildArchive returns.
  zip_source_t* member = zip_source_buffer_create(content.data(), content.size(), 0, &error);
  if (!member) ThrowZipError(&error, "text entry");
  return BuildArchive(member, mtime, control, "text entry");
}

std::string PackFileDescriptor(int fd, const std::string& path, std::time_t mtime, const PackControl& control) {
  // libzip closes the dup'ed descriptor, so the caller's fd stays open. It shares the file offset,
  // however, so the rewind also moves the caller's position.
  int copy = ::dup(fd);
  FILE* stream = copy >= 0 ? ::fdopen(copy, "rb") : nullptr;
  if (!stream) {
    int err = errno;
    if (copy >= 0) ::close(copy);
    throw FileError::FromErrno(FileError::Kind::kStream, err, "Cannot read " + path);
  }
  std::rewind(stream);
  zip_error_t error;
  zip_error_init(&error);
  // On success libzip closes the stream when it frees the source; on failure it is closed here.
  zip_source_t* member = zip_source_filep_create(stream, 0, -1, &error);  // takes the stream
  if (!member) {
    std::fclose(stream);
    ThrowZipError(&error, path);
  }
  return BuildArchive(member, mtime, control, path);
}

}  // namespace tavrin
