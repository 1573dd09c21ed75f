#ifdef TAVRIN_HAS_PREVIEW

#include "support/gui_application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>
#include <QWebEngineProfile>

#include <cstdlib>
#include <memory>

#include "preview/brand_preview.h"
#include "preview/intro_page.h"
#include "preview/project_scheme.h"
#include "support/virtual_display.h"
#include "ui_common/offline_engine.h"

namespace tavrin::test {
namespace {

std::unique_ptr<QApplication>& Application() {
  static std::unique_ptr<QApplication> application;
  return application;
}

// Ends the application after the last test, before static objects (the virtual display
// among them) go away.
class GuiApplicationEnd : public ::testing::Environment {
 public:
  void TearDown() override { Application().reset(); }
};

[[maybe_unused]] ::testing::Environment* const kGuiApplicationEnd =
    ::testing::AddGlobalTestEnvironment(new GuiApplicationEnd);

}  // namespace

void EnsureGuiApplication() {
  if (Application()) return;
  ::setenv("DISPLAY", VirtualDisplay::Name().c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu", 1);
  PrepareOfflineWebEngine();
  // WebEngine otherwise reports its set-up at length on the first page.
  ::setenv("QT_LOGGING_RULES", "qt.webenginecontext.info=false", 0);
  RegisterIntroScheme();
  RegisterBrandScheme();
  RegisterProjectScheme();
  static int argc = 1;
  static char name[] = "tavrin_tests";
  static char* argv[] = {name, nullptr};
  Application() = std::make_unique<QApplication>(argc, argv);
  KeepProfileOffline(QWebEngineProfile::defaultProfile());
}

bool ProcessEventsUntil(const std::function<bool()>& done) {
  QDeadlineTimer limit(60000);
  // The tick wakes the wait below now and then, so the limit is seen even when nothing
  // else happens.
  QTimer tick;
  tick.start(20);
  while (!done() && !limit.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return done();
}

}  // namespace tavrin::test

#endif  // TAVRIN_HAS_PREVIEW
