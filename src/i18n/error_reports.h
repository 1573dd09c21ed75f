// The texts of the build's two error dialogs: the file-error report, which names the
// usual cause of a failed file operation, and the fatal-error report, which names the
// version, the place where the error was caught and the error's message. Whoever shows
// them (a message box, standard error) takes caption and text from here.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_error.h"  // the codes a file-error report knows

namespace tavrin {

// What a report dialog shows.
struct ErrorReport {
  std::string caption;
  std::string text;
};

// The file-error report: Msg::kOutputNotCreated, a blank line ("\r\n\r\n"), then the
// cause for `code` (one of the kFileError codes of platform/file_error.h), or, for a
// code without one, `text` in double quotes. Caption "Tavrin 1.56".
// The first form uses the current UI language, the second the given one.
ErrorReport FileErrorReport(int code, std::string_view text);
ErrorReport FileErrorReport(int code, std::string_view text, int language);

// The fatal-error report: Msg::kFatalError filled with the program version, `point` in
// decimal (the code of the operation that caught the error) and `message`.
// Caption "Tavrin". The first form uses the current UI language, the second the given one.
ErrorReport FatalErrorReport(std::string_view message, int point);
ErrorReport FatalErrorReport(std::string_view message, int point, int language);

}  // namespace tavrin
