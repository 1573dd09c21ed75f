// The title-bar buttons of fixed-size windows. A window of a fixed size has nothing to
// maximize, and a dialog that is minimized hides the window it blocks, so they show a
// close box at most.
#pragma once

class QWidget;

namespace tavrin {

enum class TitleButtons { kCloseOnly, kNone };

// Makes `window` a dialog with a title and the given buttons and nothing else (no
// minimize, maximize or context-help button). Call before the window is shown.
void SetTitleButtons(QWidget& window, TitleButtons buttons);

}  // namespace tavrin
