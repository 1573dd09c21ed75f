/*
 * Wraps a web engine view whose own profile keeps no cache and no persistent cookies, installs a
 * RequestGuard built with the project scheme, and serves the project's files through
 * ProjectSchemeHandler. Back and Forward follow the engine's history, limited in CanGoBack to its
 * last kMaxHistoryPages items and ignored until OnLoadFinished sees the first project page after
 * Clear. ReportHistory emits historyChanged only when its snapshot changes, which enables the two
 * menu actions. Keys reach HTMLKeyDown through a filter on the engine's focus proxy.
 */
#include "preview/preview_view.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QWebEngineHistory>
#include <QWebEngineSettings>

#include <algorithm>
#include <tuple>

#include "preview/include_values.h"
#include "preview/project_scheme.h"
#include "ui_common/offline_engine.h"
#include "ui_common/request_guard.h"

namespace tavrin {

namespace {

// Returns the first family that is installed, or the first one listed when none is, so a family is
// always named.
QString FirstInstalled(std::initializer_list<const char*> families) {
  for (const char* family : families) {
    if (QFontDatabase::hasFamily(QLatin1String(family))) return QLatin1String(family);
  }
  return QLatin1String(*families.begin());
}

// The status bar shows a project file by its path, everything else by its address.
QString ShownAddress(const QString& link) {
  const QUrl url(link);
  std::optional<std::string> path = PathOfProjectUrl(url);
  // An address that is not of the project scheme is shown as the engine reported it.
  if (!path) return link;
  QString shown = QString::fromStdString(*path);
  // The anchor is kept, so a link to a place in a page shows as its path followed by "#" and the
  // anchor.
  if (url.hasFragment()) shown += QLatin1Char('#') + url.fragment();
  return shown;
}

}  // namespace

QString PreviewSerifFont() { return FirstInstalled({"Times New Roman", "Liberation Serif", "Tinos"}); }
QString PreviewFixedFont() { return FirstInstalled({"Courier New", "Liberation Mono", "Cousine"}); }

PreviewView::PreviewView(const ProjectSettings& settings, QWidget* parent)
    : QWebEngineView(parent),
      finder_(std::make_shared<ProjectFileFinder>(settings)),
      profile_(new QWebEngineProfile(this)) {
  // Off the record and without a cache: every page is read from the disk as it is now.
  profile_->setHttpCacheType(QWebEngineProfile::NoCache);
  profile_->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
  // The guard and the scheme handler are parented to the profile, which is parented to this view.
  profile_->setUrlRequestInterceptor(new RequestGuard({QString::fromLatin1(kProjectScheme)}, profile_));
  KeepProfileOffline(profile_);
  profile_->installUrlSchemeHandler(kProjectScheme,
                                    new ProjectSchemeHandler(IncludeTextNow(settings), finder_, profile_));
  // The page shares finder_ with the scheme handler, so SetWebLinks changes how both find files.
  page_ = new PreviewPage(profile_, finder_, this);
  setPage(page_);
  ApplySettings();
  tooltip_ = new TitleTooltip(this);

  menZurueck = new QAction(this);
  menVorwaerts = new QAction(this);
  menZurueck->setEnabled(false);
  menVorwaerts->setEnabled(false);
  popRightClick = new QMenu(this);
  popRightClick->addActions({menZurueck, menVorwaerts});
  connect(menZurueck, &QAction::triggered, this, &PreviewView::Back);
  connect(menVorwaerts, &QAction::triggered, this, &PreviewView::Forward);
  // With the 50 ticks that WatchHistory sets, the history is checked every 100 ms for about five
  // seconds.
  history_watch_.setInterval(100);
  connect(&history_watch_, &QTimer::timeout, this, [this] {
    ReportHistory();
    if (--history_watch_ticks_ <= 0) history_watch_.stop();
  });
  connect(this, &PreviewView::historyChanged, this, [this](bool back, bool forward) {
    menZurueck->setEnabled(back);
    menVorwaerts->setEnabled(forward);
  });

  connect(page_, &QWebEnginePage::linkHovered, this,
          [this](const QString& url) { emit linkCovered(ShownAddress(url)); });
  connect(page_, &PreviewPage::clickHandled, this, [this] { emit linkCovered(QString()); });
  // Main-frame moves and changes of the engine's Back and Forward actions come as signals; only
  // frame moves need the timer.
  connect(page_, &QWebEnginePage::urlChanged, this, &PreviewView::ReportHistory);
  connect(page_, &QWebEnginePage::loadFinished, this, &PreviewView::OnLoadFinished);
  for (QWebEnginePage::WebAction action : {QWebEnginePage::Back, QWebEnginePage::Forward})
    connect(page_->action(action), &QAction::changed, this, &PreviewView::ReportHistory);
  connect(page_, &PreviewPage::frameMoving, this, &PreviewView::WatchHistory);
  // Filtering its own events lets eventFilter see when the focus proxy changes and put the filter
  // on the new one.
  installEventFilter(this);
}

PreviewView::~PreviewView() {
  // The page goes before the profile it was made with.
  delete page_;
}

void PreviewView::ApplySettings() {
  QWebEngineSettings* s = page_->settings();
  s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
  s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
  s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
  s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
  s->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
  s->setAttribute(QWebEngineSettings::AutoLoadImages, true);
  s->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, true);
  s->setFontFamily(QWebEngineSettings::StandardFont, PreviewSerifFont());
  s->setFontFamily(QWebEngineSettings::SerifFont, PreviewSerifFont());
  s->setFontFamily(QWebEngineSettings::FixedFont, PreviewFixedFont());
  page_->setBackgroundColor(Qt::white);
}

void PreviewView::LoadFile(const std::string& path) { page_->load(ProjectFileUrl(path)); }

void PreviewView::Clear() {
  // Set before the empty page loads, so CanGoBack stays false until a project page has loaded.
  forget_history_ = true;
  page_->setHtml(QString());
  page_->history()->clear();
  ReportHistory();
}

// Until the first page of the project after Clear has loaded, what the engine still
// holds (the page before, the empty view) is no page of the history.
bool PreviewView::CanGoBack() const {
  const QWebEngineHistory* history = page_->history();
  // With 15 items and the current one at 14, Back is possible while the index is above 5, so items
  // 5 to 14, ten pages, stay reachable; with 3 items the floor is 0.
  return !forget_history_ && history->currentItemIndex() > std::max(0, history->count() - kMaxHistoryPages);
}

bool PreviewView::CanGoForward() const { return !forget_history_ && page_->history()->canGoForward(); }

void PreviewView::Move(bool back) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // Through the history itself: the engine's Back and Forward actions are not kept up
  // to date after a step taken in a frame.
  QWebEngineHistory* history = page_->history();
  history->goToItem(history->itemAt(history->currentItemIndex() + (back ? -1 : 1)));
  QApplication::restoreOverrideCursor();
  // A step inside a frameset may change the history without a signal, so it is watched afterwards
  // too.
  WatchHistory();
}

void PreviewView::Back() {
  if (CanGoBack()) Move(true);
}

void PreviewView::Forward() {
  if (CanGoForward()) Move(false);
}

void PreviewView::ReportHistory() {
  const QWebEngineHistory* history = page_->history();
  const std::tuple<int, int, bool, bool> now{history->count(), history->currentItemIndex(), CanGoBack(),
                                             CanGoForward()};
  // Timer ticks and repeated signals often find nothing new; historyChanged goes out only when the
  // count, the index or either answer differs.
  if (now == reported_history_) return;
  reported_history_ = now;
  emit historyChanged(CanGoBack(), CanGoForward());
}

void PreviewView::WatchHistory() {
  history_watch_ticks_ = 50;
  history_watch_.start();
}

void PreviewView::OnLoadFinished() {
  // The empty page that Clear shows has no project address and so does not end the forgetting; the
  // first project page clears what came before and starts the history.
  if (forget_history_ && PathOfProjectUrl(page_->url())) {
    forget_history_ = false;
    page_->history()->clear();
  }
  ReportHistory();
}

void PreviewView::contextMenuEvent(QContextMenuEvent* event) { popRightClick->popup(event->globalPos()); }

bool PreviewView::HTMLKeyDown(const QKeyEvent& key) {
  // The keypad flag is dropped, so the keypad's arrows act like the others.
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  if (modifiers == Qt::AltModifier && key.key() == Qt::Key_Left) {
    Back();
    return true;
  }
  if (modifiers == Qt::AltModifier && key.key() == Qt::Key_Right) {
    Forward();
    return true;
  }
  if (modifiers == Qt::ControlModifier && key.matches(QKeySequence::Copy)) {
    // Ctrl+C is taken even with nothing selected, so the engine does not handle it itself.
    if (page_->hasSelection()) page_->triggerAction(QWebEnginePage::Copy);
    return true;
  }
  if (modifiers == Qt::ControlModifier && key.matches(QKeySequence::SelectAll)) {
    page_->triggerAction(QWebEnginePage::SelectAll);
    return true;
  }
  return false;
}

bool PreviewView::eventFilter(QObject* watched, QEvent* event) {
  // The engine's widget that receives the keys and the mouse comes and goes with its
  // page; it is watched from the moment it is there.
  if (watched == this && focusProxy() != watched_input_) {
    // A QPointer, so a proxy the engine destroys reads as null and the next proxy is still
    // noticed.
    watched_input_ = focusProxy();
    if (watched_input_) watched_input_->installEventFilter(this);
  }
  if (watched != this && watched == focusProxy()) {
    if (event->type() == QEvent::KeyPress && HTMLKeyDown(*static_cast<QKeyEvent*>(event))) return true;
    // Alt+arrows also go by the engine's own shortcut handling: keep it from acting twice.
    if (event->type() == QEvent::ShortcutOverride) {
      auto* key = static_cast<QKeyEvent*>(event);
      const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
      if (modifiers == Qt::AltModifier && (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)) {
        // Accepting the override keeps the shortcut handling from acting, so the key comes as a
        // KeyPress that HTMLKeyDown handles.
        event->accept();
        return true;
      }
    }
    // Mouse moves over the page feed the title tooltip's own timing.
    if (event->type() == QEvent::MouseMove) tooltip_->MouseMoved();
  }
  return QWebEngineView::eventFilter(watched, event);
}

}  // namespace tavrin
