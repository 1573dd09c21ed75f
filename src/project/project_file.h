// The project file (".tvp"): one project's settings on disk. Layout: the magic
// "*TVP*", a two-digit format version, the body length (6 characters, right-aligned),
// the body's check value (8 hex digits), then the body: the settings text scrambled
// under kScrambleKey. The whole file is at most kMaxProjectFileSize bytes.
// This program writes version 07 and reads versions 00 to 07.
//
// Load and save report what happened as a result value carrying the catalog message
// and icon to show; they show nothing themselves. The settings record belongs to the
// caller; the observer, when given, is told of every success.
#pragma once

#include <cstddef>
#include <string>

#include "i18n/message_names.h"
#include "project/settings.h"

namespace tavrin {

constexpr char kProjectFileMagic[] = "*TVP*";
constexpr int kProjectFileVersion = 7;
constexpr size_t kProjectFileHeaderSize = 21;
constexpr size_t kMaxProjectFileSize = 65001;
constexpr size_t kMaxProjectBodyLength = kMaxProjectFileSize - kProjectFileHeaderSize;  // 64980

enum class MessageIcon { kWarning, kError };

// How a load or save ended. On failure `message` and `icon` say what to show and
// `detail` says what went wrong and where, for logs and the command line.
struct ProjectFileResult {
  bool ok = false;
  Msg message = Msg::kNone;  // Msg::kNone on success
  MessageIcon icon = MessageIcon::kWarning;
  std::string detail;
  bool ready_to_build = false;  // after a successful load: IsReadyToBuild of the settings

  explicit operator bool() const { return ok; }
};

// Writes the settings as a version-07 project file at `path` (created or replaced).
// The old file stays intact when the write fails. On success sets `Projektdatei` to
// `path` and `Gespeichert` to true and tells the observer; on failure
// (Msg::kProjectNotSaved: the file cannot be written, the settings need a file above
// kMaxProjectFileSize bytes, or a delimited field holds the separator '|') changes
// nothing, on disk or in the record.
ProjectFileResult SaveProject(ProjectSettings& settings, const std::string& path, ProjectObserver* observer = nullptr);

// Reads the project file at `path` into the settings. The caller resets the settings
// first (ResetProject), so that fields an older file does not store keep their
// defaults. On success sets `Projektdatei` to `path`, leaves `Gespeichert` alone,
// tells the observer and gives `ready_to_build`. A failed load changes nothing; it
// gives Msg::kProjectNotFound (missing file), kNotAProject (not a project or damaged),
// kNewerProjectVersion (newer version) or kProjectNotLoaded (cannot be opened or read).
ProjectFileResult LoadProject(ProjectSettings& settings, const std::string& path, ProjectObserver* observer = nullptr);

// ResetProject with `context` and then LoadProject, both telling `context.observer`:
// what every Open command does.
ProjectFileResult ResetAndLoadProject(ProjectSettings& settings, const std::string& path, const ResetContext& context);

}  // namespace tavrin
