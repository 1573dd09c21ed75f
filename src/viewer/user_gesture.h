// Tells the person's own clicks and key presses from a page's scripts. A script can click
// a link, change the address or open a window as often as it likes, but it cannot make the
// view receive a mouse release or a key press: those come from the desktop. So the reader
// remembers the link under the mouse (or the focused link, which the engine reports the
// same way) and, at each mouse release or Enter the view receives, arms that link once.
// An action that only the person may start (an external address, an extra file) goes
// ahead only when its address is the armed one.
#pragma once

#include <QElapsedTimer>
#include <QUrl>

namespace tavrin {

class UserGesture {
 public:
  // The link under the mouse or the focused link changed (empty: none).
  void SetTargetLink(const QString& url) { target_ = url.isEmpty() ? QUrl() : QUrl(url); }
  // The view received a mouse release or an activating key press.
  void Arm();
  // True once for the armed link, shortly after it was armed; a match uses the arming up.
  bool Consume(const QUrl& url);

 private:
  static constexpr qint64 kValidForMs = 5000;
  QUrl target_;
  QUrl armed_;
  QElapsedTimer armed_at_;
};

}  // namespace tavrin
