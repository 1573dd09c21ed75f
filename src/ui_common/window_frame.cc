/*
 * Replaces the window's whole flag set, so flags set earlier are dropped; kNone leaves only the
 * title.
 */
#include "ui_common/window_frame.h"

#include <QWidget>

namespace tavrin {

void SetTitleButtons(QWidget& window, TitleButtons buttons) {
  Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (buttons == TitleButtons::kCloseOnly) flags |= Qt::WindowCloseButtonHint;
  window.setWindowFlags(flags);
}

}  // namespace tavrin
