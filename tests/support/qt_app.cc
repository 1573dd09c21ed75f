#include "support/qt_app.h"

#ifdef TAVRIN_HAS_APP
#include <QApplication>

#include <cstdlib>

namespace tavrin::test {

void EnsureQtApplication() {
  if (QApplication::instance()) return;
  ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
  // The main window holds HTML views: WebEngine as root needs these before the start.
  ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
  ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 0);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  static int argc = 1;
  static char name[] = "tavrin_tests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);  // lives until the test program ends
}

}  // namespace tavrin::test
#else
namespace tavrin::test {
void EnsureQtApplication() {}
}  // namespace tavrin::test
#endif
