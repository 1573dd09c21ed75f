// Tavrin: the program's entry. With "/c" and a project file it builds that project
// without showing its main window and ends; with "--version" it prints its version;
// otherwise it opens the main window, on the project named on the command line when
// there is one.
#include <unistd.h>

#include <QApplication>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QWebEngineProfile>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/file_association.h"
#include "app/main_window.h"
#include "app/message_service.h"
#include "app/persisted_settings.h"
#include "i18n/message_catalog.h"
#include "i18n/ui_language.h"
#include "i18n/version.h"
#include "pack/build_summary.h"
#include "platform/text.h"
#include "preview/brand_preview.h"
#include "preview/intro_page.h"
#include "preview/project_scheme.h"
#include "ui_common/offline_engine.h"

namespace {

using namespace tavrin;

bool HasDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

// An unattended run's standard error is for the build's own messages: Qt's and
// WebEngine's diagnostics (the graphics set-up, the sandbox, the runtime folder) are
// dropped. A fatal message still shows before the program ends.
void KeepOnlyFatalQtMessages(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type == QtFatalMsg) std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
}

void PrintError(Msg message) { std::fprintf(stderr, "Tavrin: %s\n", MessageText(message).c_str()); }

}  // namespace

int main(int argc, char** argv) {
  // Only the first two arguments count, trimmed.
  std::string first = argc > 1 ? Trim(argv[1]) : "";
  std::string second = argc > 2 ? Trim(argv[2]) : "";
  if (first == "--version") {
    std::printf("%s %s\n", kProgramName.data(), kProgramVersion.data());
    return 0;
  }
  bool slash_c = EqualsIgnoringCase(first, "/c");
  bool unattended = slash_c && !second.empty();
  bool display = HasDisplay();
  std::string settings_file = SettingsFileIn(UserConfigFolder());
  SetUiLanguage(LoadLanguage(settings_file));
  if (slash_c && !unattended && !display) {
    // "/c" alone opens the main window, and there is no display to show it on.
    std::fprintf(stderr, "%s\n", MessageText(Msg::kUnattendedUsage).c_str());
    return 2;
  }
  // Without a display an unattended run still works, on Qt's offscreen platform.
  if (unattended && !display) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (::geteuid() == 0 && !std::getenv("QTWEBENGINE_DISABLE_SANDBOX")) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  RegisterIntroScheme();
  RegisterBrandScheme();
  RegisterProjectScheme();
  // WebEngine describes its graphics set-up on every start; that is no news to a user.
  QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false\nqt.webenginecontext.debug=false"));
  if (unattended) {
    qInstallMessageHandler(KeepOnlyFatalQtMessages);
    // The web engine's own processes log errors of their set-up (a broken pipe to a
    // helper while the program ends) straight to standard error; only fatal ones count.
    std::string flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") ? std::getenv("QTWEBENGINE_CHROMIUM_FLAGS") : "";
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", (flags + " --log-level=3").c_str(), 1);
  }
  PrepareOfflineWebEngine();
  QApplication application(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Tavrin"));
  // The welcome page and the brand mark's preview show in views of the default profile.
  KeepProfileOffline(QWebEngineProfile::defaultProfile());

  // An unattended run writes every message to standard error and shows no box, display
  // or not: nobody may be there to answer it, and the run must end with its status.
  BoxMessageService messages(unattended, !unattended);
  MessageService::Install(&messages);

  ProjectSettings settings;
  TfrmHaupt window(settings, {}, settings_file);
  settings.Ausgabe.Reserviert3 = "";
  settings.Ausgabe.Reserviert4 = "";

  std::string project = unattended ? second : first;
  bool project_exists = !project.empty() && QFileInfo::exists(QString::fromStdString(project));
  if (project_exists) {
    window.OpenProject(QFileInfo(QString::fromStdString(project)).absoluteFilePath());
  } else if (unattended) {
    // An unattended run opens no window for anybody to close.
    PrintError(Msg::kProjectNotFound);
    return 1;
  }
  if (!unattended) {
    // Every interactive start of a copy that the system does not know registers the
    // project files with the desktop; failures change nothing for the user.
    std::string program = window.program_folder() + "Tavrin";
    if (!SystemAssociationInstalled(program, SystemDataFolders())) {
      RegisterFileAssociation(program, UserDataFolder(), UiLanguage());
    }
    window.show();
    return QApplication::exec();
  }

  settings.Projekt.BatchMode = true;
  bool completed = false;
  if (window.sbErstellen->isEnabled()) {
    completed = window.Create();
  } else if (settings.Projekt.Projektdatei.empty()) {
    // The load failed and said why.
  } else {
    PrintError(Msg::kProjectNotReadyToBuild);
  }
  if (completed) {
    // The application reads links as a web server would when its Project menu says so.
    const std::string web_links_switch = "Project > \"" + MessageText(Msg::kReadLinksAsWebServer) + "\"";
    std::fputs(BuildSummary(window.last_build(), settings.Projekt.Dateitypen, settings.Projekt.Ausgabedatei,
                            web_links_switch)
                   .c_str(),
               stderr);
  }
  window.SaveRecent();  // the built project stands first in the recent list
  // Unlike a desktop program of old, the exit status tells whether the output is complete.
  return completed ? 0 : 1;
}
