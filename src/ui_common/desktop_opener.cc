/*
 * Current hands out the installed opener, or else a function-local static one that passes each URL
 * to QDesktopServices; Install only swaps the pointer.
 */
#include "ui_common/desktop_opener.h"

#include <QDesktopServices>

namespace tavrin {

namespace {

class SystemOpener : public DesktopOpener {
 public:
  bool Open(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

DesktopOpener*& Installed() {
  static DesktopOpener* installed = nullptr;
  return installed;
}

}  // namespace

DesktopOpener& DesktopOpener::Current() {
  static SystemOpener system;
  return Installed() ? *Installed() : system;
}

// Returns the previous pointer so a caller can put it back later.
DesktopOpener* DesktopOpener::Install(DesktopOpener* opener) {
  DesktopOpener* before = Installed();
  Installed() = opener;
  return before;
}

}  // namespace tavrin
