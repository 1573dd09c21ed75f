// TvxView.exe: the reader of Tavrin documents.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QSocketNotifier>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/random_access_file.h"
#include "reader/entry_urls.h"
#include "reader/request_log.h"
#include "reader/viewer_command_line.h"
#include "reader/viewer_document.h"
#include "reader/viewer_texts.h"
#include "ui_common/offline_engine.h"
#include "ui_common/request_guard.h"
#include "ui_common/toolkit_translations.h"
#include "viewer/entry_scheme_handler.h"
#include "viewer/noting_request_guard.h"
#include "viewer/password_check.h"
#include "viewer/viewer_page.h"
#include "viewer/viewer_window.h"

namespace {

using namespace tavrin;

// The file the program was started from: an executable document carries its payload.
std::string OwnExecutable() {
  std::vector<char> buffer(4096);
  ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  return length > 0 ? std::string(buffer.data(), static_cast<size_t>(length)) : std::string();
}

// A text of the reader in `language`, its "%s" replaced by `value`.
QString ReaderText(ViewerText key, int language, const QString& value = {}) {
  return QString::fromUtf8(ViewerTextIn(key, language).c_str()).replace(QStringLiteral("%s"), value);
}

int Fail(const QString& text, bool quiet) {
  if (quiet) {
    std::fprintf(stderr, "TvxView.exe: %s\n", text.toUtf8().constData());
  } else {
    QMessageBox::critical(nullptr, QStringLiteral("Tavrin"), text);
  }
  return 1;
}

// `requests` (null but in screenshot mode) notes what the page asked for in vain.
QWebEngineProfile* MakeProfile(ViewerDocument& document, RequestLog* requests, QObject* parent) {
  // Nothing is kept on disk and nothing leaves the machine: an off-the-record profile
  // whose every request outside the document is refused.
  auto* profile = new QWebEngineProfile(parent);
  profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
  profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  const QStringList own_schemes = {QString::fromLatin1(kEntryScheme)};
  profile->setUrlRequestInterceptor(requests ? new NotingRequestGuard(own_schemes, *requests, profile)
                                             : new RequestGuard(own_schemes, profile));
  profile->installUrlSchemeHandler(kEntryScheme, new EntrySchemeHandler(document, requests, profile));
  QWebEngineSettings* settings = profile->settings();
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  settings->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
  settings->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
  settings->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, true);
  // A screenshot also lists the interfaces the page reached for in vain.
  KeepProfileOffline(profile, requests ? NotingRequestGuard::RemovedInterfaceAddress() : QString());
  return profile;
}

// A signal to end (logout, Ctrl+C, kill) ends the event loop rather than the process, so
// that the window's parts are destroyed as on a normal close: the folder of extra files
// goes with them.
int signal_pipe[2] = {-1, -1};

void OnEndSignal(int) {
  const char byte = 1;
  [[maybe_unused]] ssize_t written = ::write(signal_pipe[1], &byte, 1);
}

void EndLoopOnSignals(QObject* parent) {
  if (::pipe2(signal_pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  auto* notifier = new QSocketNotifier(signal_pipe[0], QSocketNotifier::Read, parent);
  QObject::connect(notifier, &QSocketNotifier::activated, parent, [] { QApplication::exit(1); });
  struct sigaction action {};
  action.sa_handler = OnEndSignal;
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  QElapsedTimer started;
  started.start();
  std::vector<std::string> args(argv + 1, argv + argc);
  ViewerCommandLine line = ParseViewerCommandLine(args);
  if (line.show_usage) {
    std::fputs(kViewerUsage, stdout);
    return 0;
  }
  if (!line.error.empty()) {
    std::fprintf(stderr, "TvxView.exe: %s\n\n%s", line.error.c_str(), kViewerUsage);
    return 2;
  }
  // Chromium refuses to run as root inside its sandbox.
  if (::geteuid() == 0 && !std::getenv("QTWEBENGINE_DISABLE_SANDBOX")) ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);

  EntrySchemeHandler::RegisterScheme();
  // WebEngine describes its graphics set-up on every start; that is no news to a user.
  QLoggingCategory::setFilterRules(QStringLiteral("qt.webenginecontext.info=false\nqt.webenginecontext.debug=false"));
  // Outlives the application, and with it the profile that notes requests into it.
  RequestLog requests;
  PrepareOfflineWebEngine();
  QApplication application(argc, argv);
  KeepProfileOffline(QWebEngineProfile::defaultProfile());
  QApplication::setApplicationName(QStringLiteral("Tavrin"));
  bool quiet = !line.screenshot.empty();

  ViewerDocument document;
  std::string path = line.file.empty() ? OwnExecutable() : line.file;
  std::string error;
  if (!RandomAccessFile::Open(path, &error)) {
    // A file that is missing or cannot be read is not a damaged document: say which it is.
    std::error_code ignored;
    ViewerText why = std::filesystem::exists(path, ignored) ? ViewerText::CannotOpen : ViewerText::FileNotFound;
    QString text = ReaderText(why, 0, QString::fromStdString(path));
    return Fail(why == ViewerText::CannotOpen ? text + QStringLiteral("\n") + QString::fromStdString(error) : text,
                quiet);
  }
  if (!document.Open(path, error)) {
    QString text = ReaderText(ViewerText::NotAnOutput, 0, QString::fromStdString(path));
    return Fail(text + QStringLiteral("\n") + QString::fromStdString(error), quiet);
  }

  // From here on every box speaks the document's language, the toolkit's buttons too.
  UseToolkitTranslations(QString::fromLatin1(ViewerLanguageCode(document.Language())));
  ViewerOptions options;
  options.screenshot = QString::fromStdString(line.screenshot);
  options.search = QString::fromStdString(line.search);
  options.click = QString::fromStdString(line.click);
  options.context_menu = QString::fromStdString(line.context_menu);
  options.press = QString::fromStdString(line.press);
  options.anchor = QString::fromStdString(line.anchor);
  options.quiet = quiet;
  options.started = started;
  options.first_entry = line.open_entry;
  if (const char* password = std::getenv("TAVRIN_PASSWORD")) options.password = QString::fromUtf8(password);
  if (line.help_topic > 0) {
    // Topic N of a help file is the entry named TOPICN.HTM.
    std::optional<size_t> topic = document.FindEntry("TOPIC" + std::to_string(line.help_topic) + ".HTM");
    if (topic) options.first_entry = *topic;
  }
  if (options.first_entry > document.EntryCount() ||
      (options.first_entry > 0 && document.EntryName(options.first_entry).empty())) {
    return Fail(ReaderText(ViewerText::PageNotFound, document.Language()), quiet);
  }
  if (options.first_entry > 0 && !IsShownInReader(document.EntryName(options.first_entry))) {
    // A sound or an archive of the document opens from its link, with the desktop's program.
    return Fail(ReaderText(ViewerText::NotAPage, document.Language(),
                           QString::fromStdString(document.EntryName(options.first_entry))),
                quiet);
  }

  // The start password comes before anything of the document is shown or loaded.
  if (document.IsOne(document.Settings().PasswortStartAktiv) &&
      !AskPassword(nullptr, StoredPassword(document.Settings().PasswortStart),
                   QString::fromUtf8(ViewerTextIn(ViewerText::PasswordPrompt, document.Language()).c_str()),
                   document.Language(), options.password, quiet)) {
    return 1;
  }
  // Only a screenshot reports what the page asked for in vain; a reader is never told.
  options.requests = options.screenshot.isEmpty() ? nullptr : &requests;
  QWebEngineProfile* profile = MakeProfile(document, options.requests, &application);
  ViewerWindow window(document, profile, options);
  // The handler's own pages speak the language the window's menu chose.
  auto* entries = profile->findChild<EntrySchemeHandler*>();
  QObject::connect(&window, &ViewerWindow::languageChanged, entries, &EntrySchemeHandler::SetLanguage);
  window.Start();
  EndLoopOnSignals(&application);
  int status = QApplication::exec();
  return status;
}
