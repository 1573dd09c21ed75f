/*
 * Reports the exception being handled through the host's dialogs, then fails the build.
 * HandleBuildError rethrows that exception to sort it by type. A cancelled packing passes
 * silently. A FileError goes to the file-error or fatal dialog, chosen by its kind and the
 * ErrorPolicy. Anything else goes to the fatal dialog. ShowFatalError shows nothing while the host
 * reports the application terminating, and asks it to end after showing its dialog.
 */
#include "pack/build_errors.h"

#include <exception>
#include <string>

#include "format/entry_archive.h"
#include "i18n/error_reports.h"
#include "pack/build_driver.h"
#include "platform/file_error.h"

namespace tavrin {

void ShowFileError(BuildHost& host, int code, std::string_view text) {
  ErrorReport report = FileErrorReport(code, text);
  host.ShowError(report.caption, report.text);
}

void ShowFatalError(BuildHost& host, std::string_view message, int point) {
  if (host.IsTerminating()) return;
  ErrorReport report = FatalErrorReport(message, point);
  host.ShowError(report.caption, report.text);
  host.RequestTerminate();
}

void HandleBuildError(BuildState& state, const ErrorPolicy& policy) {
  try {
    // The bare throw needs an active exception; called outside a catch block it calls
    // std::terminate.
    throw;
  } catch (const PackCancelled&) {
    // The build was told to stop while packing; nothing to report.
  } catch (const FileError& error) {
    if (!state.BuildCancelled) {
      switch (error.kind()) {
        case FileError::Kind::kInOut:
          if (policy.inout_error_is_fatal) {
            ShowFatalError(state.host, error.what(), policy.point);
          } else {
            ShowFileError(state.host, error.code(), error.what());
          }
          break;
        // A creation failure always names kFileErrorStream rather than the error's own code.
        case FileError::Kind::kCreate: ShowFileError(state.host, kFileErrorStream, error.what()); break;
        case FileError::Kind::kStream:
          if (policy.stream_error_is_file_error) {
            ShowFileError(state.host, kFileErrorStream, error.what());
          } else {
            ShowFatalError(state.host, error.what(), policy.point);
          }
          break;
      }
    }
  } catch (const std::exception& error) {
    if (!state.BuildCancelled) ShowFatalError(state.host, error.what(), policy.point);
  } catch (...) {
    if (!state.BuildCancelled) ShowFatalError(state.host, "Unknown error", policy.point);
  }
  FailBuild(state);
}

}  // namespace tavrin
