// How the build reports its failures: the file-error and fatal-error dialogs shown
// through the host, and the error policy of each operation of the pipeline (which
// kind of error gets which dialog, and the point code a fatal error names).
#pragma once

#include <string_view>

#include "pack/build_state.h"

namespace tavrin {

// The point codes of fatal errors: the operation whose handler caught the error.
enum BuildPoint : int {
  kPointPackStream = 1,
  kPointWriteSettingsBlock = 3,
  kPointWriteTextEntry = 4,
  kPointWriteFileEntry = 5,
  kPointScanPage = 6,
  kPointWriteDirectory = 7,
  kPointRunBuild = 8,
  kPointPackFile = 9,
};

struct ErrorPolicy {
  int point;                          // named by a fatal error
  bool stream_error_is_file_error;    // a file that cannot be opened or read: file error 1, not fatal
  bool inout_error_is_fatal = false;  // an error with a system code: fatal, not a file error
};

// The file-error dialog: Msg::kOutputNotCreated, a blank line, and the text for `code`.
void ShowFileError(BuildHost& host, int code, std::string_view text);

// The fatal-error dialog (only the first of a run), then asks the application to end.
void ShowFatalError(BuildHost& host, std::string_view message, int point);

// Call from inside a catch block: reports the error being handled as `policy` says,
// unless the build is already cancelled, then runs FailBuild. A cancelled packing
// is passed over without a message.
void HandleBuildError(BuildState& state, const ErrorPolicy& policy);

}  // namespace tavrin
