// Extension tests used by the build, the dialogs and the preview. Neither touches
// the file system.
#pragma once

#include <string_view>

namespace tavrin {

// .html .htm .php .php3 .php4 .php5 .phtml .phtm .asp .jsp .shtml .shtm
bool IsHtmlFile(std::string_view name);
// .gif .jpeg .jpg .jpe .bmp .png
bool IsImageFile(std::string_view name);

}  // namespace tavrin
