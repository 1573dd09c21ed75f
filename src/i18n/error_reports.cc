#include "i18n/error_reports.h"

#include <string>
#include <utility>
#include <vector>

#include "i18n/message_catalog.h"
#include "i18n/ui_language.h"
#include "i18n/version.h"

namespace tavrin {

namespace {

constexpr int kOutputNotCreatedMessage = 52;
constexpr int kFatalErrorMessage = 17;

// The catalog message naming the cause of a file error, or 0 for a code without one.
int CauseMessage(int code) {
  switch (code) {
    case kFileErrorAccessDenied: return 50;
    case kFileErrorInvalidDrive: return 113;
    case kFileErrorWriteProtected: return 57;
    case kFileErrorInUse: return 54;
    case kFileErrorDiskFull: return 58;
    default: return 0;
  }
}

}  // namespace

ErrorReport FileErrorReport(int code, std::string_view text) {
  return FileErrorReport(code, text, UiLanguage());
}

ErrorReport FileErrorReport(int code, std::string_view text, int language) {
  std::string body = MessageTextIn(kOutputNotCreatedMessage, language) + "\r\n\r\n";
  if (int cause = CauseMessage(code); cause != 0) {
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
  std::vector<std::string> values{std::string(kProgramVersion), std::to_string(point), std::string(message)};
  return {std::string(kProgramName), FillPlaceholders(MessageTextIn(kFatalErrorMessage, language), values)};
}

}  // namespace tavrin
