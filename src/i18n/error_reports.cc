/*
 * Builds the caption and text of two error dialogs from catalog messages. The file-error report
 * picks a cause message by code, or quotes the given text when the code has none. The fatal-error
 * report fills the kFatalError template. Each two-argument form passes the current UI language to
 * its three-argument form.
 */
#include "i18n/error_reports.h"

#include <string>
#include <utility>
#include <vector>

#include "i18n/message_catalog.h"
#include "i18n/ui_language.h"
#include "i18n/version.h"

namespace tavrin {

namespace {

// The catalog message naming the cause of a file error, or Msg::kNone for a code
// without one.
Msg CauseMessage(int code) {
  switch (code) {
    case kFileErrorAccessDenied: return Msg::kOutputAccessDenied;
    case kFileErrorInvalidDrive: return Msg::kInvalidDrive;
    case kFileErrorWriteProtected: return Msg::kDiskWriteProtected;
    case kFileErrorInUse: return Msg::kOutputInUse;
    case kFileErrorDiskFull: return Msg::kDiskFull;
    default: return Msg::kNone;
  }
}

}  // namespace

ErrorReport FileErrorReport(int code, std::string_view text) { return FileErrorReport(code, text, UiLanguage()); }

ErrorReport FileErrorReport(int code, std::string_view text, int language) {
  std::string body = MessageTextIn(Msg::kOutputNotCreated, language) + "\r\n\r\n";
  // A code with no cause message, including an unknown one, gets the caller's text in double
  // quotes instead.
  if (Msg cause = CauseMessage(code); cause != Msg::kNone) {
    body += MessageTextIn(cause, language);
  } else {
    body += '"';
    body += text;
    body += '"';
  }
  std::string caption = std::string(kProgramName) + " " + std::string(kProgramVersion);
  return {std::move(caption), std::move(body)};
}

ErrorReport FatalErrorReport(std::string_view message, int point) {
  return FatalErrorReport(message, point, UiLanguage());
}

ErrorReport FatalErrorReport(std::string_view message, int point, int language) {
  // The order of these values matches the template's three %s slots: version, point, then message.
  std::vector<std::string> values{std::string(kProgramVersion), std::to_string(point), std::string(message)};
  return {std::string(kProgramName), FillPlaceholders(MessageTextIn(Msg::kFatalError, language), values)};
}

}  // namespace tavrin
