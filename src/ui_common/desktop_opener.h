// Hands addresses and files to the desktop's programs (the browser, the mail program,
// the program for a file's type). Everything the windows hand to the desktop goes
// through the opener in use, so tests can put one in its place that only records
// what it was asked to open.
#pragma once

#include <QUrl>

namespace tavrin {

class DesktopOpener {
 public:
  virtual ~DesktopOpener() = default;
  // Asks the desktop to open `url`; true when it found a program for it.
  virtual bool Open(const QUrl& url) = 0;

  // The opener in use: the desktop's own until another is installed.
  static DesktopOpener& Current();
  // Installs `opener` (not owned; nullptr restores the desktop's). Gives the one before.
  static DesktopOpener* Install(DesktopOpener* opener);
};

}  // namespace tavrin
