// The program's name and version as the user sees them: in message-box captions, the
// fatal-error report and the about box.
#pragma once

#include <string_view>

namespace tavrin {

inline constexpr std::string_view kProgramName = "Tavrin";
inline constexpr std::string_view kProgramVersion = "1.56";

}  // namespace tavrin
