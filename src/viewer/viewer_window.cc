#include "viewer/viewer_window.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QInputDialog>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineContextMenuRequest>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWheelEvent>

#include <unistd.h>
#include <cstdio>

#include "i18n/message_catalog.h"
#include "i18n/version.h"
#include "platform/text.h"
#include "reader/entry_limits.h"
#include "reader/entry_saving.h"
#include "reader/entry_urls.h"
#include "reader/extra_file_name.h"
#include "reader/request_log.h"
#include "ui_common/desktop_opener.h"
#include "ui_common/launcher_types.h"
#include "ui_common/toolkit_translations.h"
#include "viewer/entry_url.h"
#include "viewer/password_check.h"

namespace tavrin {

namespace {

// Scripts put into every page for the restrictions that the page itself could get round.
const char kBlockCopyScript[] =
    "for (const kind of ['copy', 'cut']) document.addEventListener(kind, e => e.preventDefault(), true);";
const char kBlockPrintScript[] = "window.print = function () {};";

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Ctrl+wheel and Ctrl with +, -, = or 0: what zooms a page.
bool IsZoomInput(QEvent* event) {
  if (event->type() == QEvent::Wheel) return static_cast<QWheelEvent*>(event)->modifiers() & Qt::ControlModifier;
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
  auto* key = static_cast<QKeyEvent*>(event);
  return key->modifiers() & Qt::ControlModifier && (key->key() == Qt::Key_Plus || key->key() == Qt::Key_Minus ||
                                                    key->key() == Qt::Key_Equal || key->key() == Qt::Key_0);
}

}  // namespace

ViewerWindow::ViewerWindow(ViewerDocument& document, QWebEngineProfile* profile, ViewerOptions options)
    : document_(document), options_(std::move(options)), language_(document.Language()) {
  page_ = new ViewerPage(document_, profile, this);
  view_ = new QWebEngineView(this);
  view_->setPage(page_);
  view_->setContextMenuPolicy(Qt::CustomContextMenu);
  setCentralWidget(view_);

  BuildActions();
  BuildMenus();
  BuildNavigationBar();
  BuildFindBar();
  BuildSearchDock();
  ApplyRestrictions();
  ApplyWindowSettings();
  Retranslate();

  connect(view_, &QWidget::customContextMenuRequested, this, &ViewerWindow::ShowContextMenu);
  connect(page_, &QWebEnginePage::loadFinished, this, &ViewerWindow::OnLoadFinished);
  connect(page_, &QWebEnginePage::titleChanged, this, [this](const QString& title) {
    // A page without a title of its own gets its address as title from the engine: show
    // the entry's name instead of the reader's internal address.
    QString shown =
        title.startsWith(QLatin1String(kEntryScheme) + QLatin1Char(':')) ? ShownAddress(QUrl(title)) : title;
    setWindowTitle(shown.isEmpty() ? QStringLiteral("Tavrin") : shown);
  });
  connect(page_, &ViewerPage::externalLinkClicked, this, &ViewerWindow::OpenExternal);
  connect(page_, &ViewerPage::extraFileClicked, this, &ViewerWindow::OpenExtraFile);
  connect(page_, &ViewerPage::actionDropped, this, &ViewerWindow::ReportDropped);
  connect(page_, &ViewerPage::dialogDropped, this, &ViewerWindow::ReportDroppedDialog);
  connect(page_, &ViewerPage::dialogShown, this, [this](const QString& kind, const QString& text) {
    if (options_.screenshot.isEmpty()) return;
    std::printf("dialog\t%s\t%s\n", kind.toUtf8().constData(), ListedAddress(text.toStdString()).c_str());
    std::fflush(stdout);
  });
  // Asked from inside a dialog of the page: the window closes once that dialog is gone.
  connect(page_, &ViewerPage::closeRequested, this, &QWidget::close, Qt::QueuedConnection);
  // The view's own input (not the page's scripts) tells the person's clicks and keys.
  view_->installEventFilter(this);
  connect(page_, &QWebEnginePage::linkHovered, this, [this](const QString& url) {
    if (statusBar()->isVisible()) statusBar()->showMessage(ShownAddress(QUrl(url)));
  });
  connect(view_, &QWebEngineView::printFinished, this, [this] { printer_.reset(); });
  connect(view_, &QWebEngineView::printRequested, this, [this] {
    // The page's script asks for it: a dialog of the page, counted as its others are.
    if (Allowed(document_.Settings().EinschraenkungenDrucken) && page_->AdmitDialog(QStringLiteral("print"), {}))
      print_->trigger();
  });
}

QString ViewerWindow::Text(ViewerText key) const { return FromUtf8(ViewerTextIn(key, language_)); }

void ViewerWindow::Tell(const QString& text, bool is_error) { TellUser(this, text, is_error, options_.quiet); }

void ViewerWindow::BuildActions() {
  back_ = page_->action(QWebEnginePage::Back);
  forward_ = page_->action(QWebEnginePage::Forward);
  back_->setShortcut(QKeySequence::Back);
  forward_->setShortcut(QKeySequence::Forward);
  home_ = new QAction(this);
  home_->setShortcut(Qt::ALT | Qt::Key_Home);
  connect(home_, &QAction::triggered, this, [this] { ShowEntry(document_.StartEntry()); });
  print_ = new QAction(this);
  print_->setShortcut(QKeySequence::Print);
  connect(print_, &QAction::triggered, this, [this] {
    if (printer_) return;  // a print is under way
    printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    QPrintDialog dialog(printer_.get(), this);
    if (dialog.exec() != QDialog::Accepted) {
      printer_.reset();
      return;
    }
    view_->print(printer_.get());
  });
  find_ = new QAction(this);
  find_->setShortcut(QKeySequence::Find);
  connect(find_, &QAction::triggered, this, [this] {
    find_bar_->show();
    find_edit_->setFocus();
    find_edit_->selectAll();
  });
  zoom_in_ = new QAction(this);
  zoom_in_->setShortcut(QKeySequence::ZoomIn);
  connect(zoom_in_, &QAction::triggered, this, [this] { view_->setZoomFactor(qMin(5.0, view_->zoomFactor() * 1.2)); });
  zoom_out_ = new QAction(this);
  zoom_out_->setShortcut(QKeySequence::ZoomOut);
  connect(zoom_out_, &QAction::triggered, this,
          [this] { view_->setZoomFactor(qMax(0.25, view_->zoomFactor() / 1.2)); });
  zoom_reset_ = new QAction(this);
  zoom_reset_->setShortcut(Qt::CTRL | Qt::Key_0);
  connect(zoom_reset_, &QAction::triggered, this, [this] { view_->setZoomFactor(1.0); });
  if (!document_.IsOne(document_.Settings().VolltextsucheAktivieren)) {
    search_ = new QAction(this);
    search_->setShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_F);
    search_->setIcon(
        QIcon::fromTheme(QStringLiteral("system-search"), style()->standardIcon(QStyle::SP_FileDialogContentsView)));
    connect(search_, &QAction::triggered, this, [this] {
      search_dock_->show();
      search_edit_->setFocus();
      search_edit_->selectAll();
    });
    addAction(search_);
  }
  exit_ = new QAction(this);
  exit_->setShortcut(QKeySequence::Quit);
  connect(exit_, &QAction::triggered, this, &QWidget::close);
  close_ = new QAction(this);
  connect(close_, &QAction::triggered, this, &QWidget::close);
  about_ = new QAction(this);
  connect(about_, &QAction::triggered, this, [this] {
    QString text =
        Text(ViewerText::AboutText)
            .replace(QStringLiteral("%s"),
                     QString::fromUtf8(kProgramVersion.data(), static_cast<qsizetype>(kProgramVersion.size())));
    QString code = Text(ViewerText::DocumentCode)
                       .replace(QStringLiteral("%s"), FromUtf8(Trim(document_.Settings().Zufallskennung.str())));
    QMessageBox::about(this, QStringLiteral("Tavrin"), text + QStringLiteral("\n\n") + code);
  });
  for (QAction* action : {home_, print_, find_, zoom_in_, zoom_out_, zoom_reset_, exit_}) addAction(action);
}

void ViewerWindow::BuildMenus() {
  file_menu_ = menuBar()->addMenu(QString());
  if (Allowed(document_.Settings().EinschraenkungenDrucken)) file_menu_->addAction(print_);
  file_menu_->addSeparator();
  file_menu_->addAction(exit_);
  view_menu_ = menuBar()->addMenu(QString());
  if (Allowed(document_.Settings().EinschraenkungenSuchen)) view_menu_->addAction(find_);
  if (search_) view_menu_->addAction(search_);
  if (Allowed(document_.Settings().EinschraenkungenSchriftgrad)) {
    view_menu_->addSeparator();
    view_menu_->addActions({zoom_in_, zoom_out_, zoom_reset_});
  }
  go_menu_ = menuBar()->addMenu(QString());
  go_menu_->addActions({back_, forward_, home_});
  if (document_.IsOne(document_.Settings().SpracheAuswahlInAusgabedatei)) {
    language_menu_ = menuBar()->addMenu(QString());
    auto* group = new QActionGroup(this);
    for (int i = 0; i < 10; ++i) {
      QAction* action = language_menu_->addAction(QString());
      action->setCheckable(true);
      action->setChecked(i == language_);
      group->addAction(action);
      connect(action, &QAction::triggered, this, [this, i] { SetLanguage(i); });
    }
  }
  help_menu_ = menuBar()->addMenu(QString());
  help_menu_->addAction(about_);
  menuBar()->setVisible(Shown(document_.Settings().LeistenMenue));
}

void ViewerWindow::BuildNavigationBar() {
  navigation_ = addToolBar(QStringLiteral("navigation"));
  navigation_->setMovable(false);
  navigation_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // The desktop's icon theme where there is one, the style's own icons otherwise.
  auto icon = [this](const char* name, QStyle::StandardPixmap fallback) {
    return QIcon::fromTheme(QString::fromLatin1(name), style()->standardIcon(fallback));
  };
  back_->setIcon(icon("go-previous", QStyle::SP_ArrowBack));
  forward_->setIcon(icon("go-next", QStyle::SP_ArrowForward));
  home_->setIcon(icon("go-home", QStyle::SP_DirHomeIcon));
  print_->setIcon(icon("document-print", QStyle::SP_FileIcon));
  find_->setIcon(icon("edit-find", QStyle::SP_FileDialogContentsView));
  close_->setIcon(icon("window-close", QStyle::SP_DialogCloseButton));
  navigation_->addActions({back_, forward_, home_});
  if (Allowed(document_.Settings().EinschraenkungenDrucken)) navigation_->addAction(print_);
  if (Allowed(document_.Settings().EinschraenkungenSuchen)) navigation_->addAction(find_);
  if (search_) navigation_->addAction(search_);
  if (!document_.IsOne(document_.Settings().FensterBeenden)) navigation_->addAction(close_);

  auto* spacer = new QWidget(navigation_);
  spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
  navigation_->addWidget(spacer);
  if (!document_.IsOne(document_.Settings().LeistenBrandmarkeAnzeigen)) {
    // The mark is read whole, so a mark larger than any 40 x 25 picture is not shown.
    if (std::optional<std::string> mark = document_.ReadSmallEntry(1, kMaxBrandMarkSize); mark && !mark->empty()) {
      QPixmap pixmap;
      if (pixmap.loadFromData(reinterpret_cast<const uchar*>(mark->data()), static_cast<uint>(mark->size()))) {
        brand_mark_ = new QLabel(navigation_);
        brand_mark_->setPixmap(pixmap);
        navigation_->addWidget(brand_mark_);
      }
    }
  }
  navigation_->setVisible(Shown(document_.Settings().LeistenNav));
  if (!Shown(document_.Settings().LeistenNav) && !document_.IsOne(document_.Settings().FensterBeenden)) {
    // The extra close button needs a place even without the navigation bar.
    QToolBar* bar = addToolBar(QStringLiteral("close"));
    bar->setMovable(false);
    bar->addAction(close_);
  }
}

void ViewerWindow::BuildFindBar() {
  find_bar_ = new QToolBar(QStringLiteral("find"), this);
  find_bar_->setMovable(false);
  addToolBar(Qt::BottomToolBarArea, find_bar_);
  find_edit_ = new QLineEdit(find_bar_);
  find_edit_->setClearButtonEnabled(true);
  find_bar_->addWidget(find_edit_);
  connect(find_edit_, &QLineEdit::returnPressed, this, [this] { page_->findText(find_edit_->text()); });
  connect(find_edit_, &QLineEdit::textChanged, this, [this](const QString& text) { page_->findText(text); });
  find_bar_->hide();
}

void ViewerWindow::BuildSearchDock() {
  if (!search_) return;
  search_dock_ = new QDockWidget(this);
  search_dock_->setFeatures(QDockWidget::DockWidgetClosable);
  auto* panel = new QWidget(search_dock_);
  auto* layout = new QVBoxLayout(panel);
  layout->setContentsMargins(4, 4, 4, 4);
  search_edit_ = new QLineEdit(panel);
  search_edit_->setClearButtonEnabled(true);
  search_status_ = new QLabel(panel);
  search_status_->setWordWrap(true);
  search_progress_ = new QProgressBar(panel);
  search_progress_->setTextVisible(false);
  search_results_ = new QListWidget(panel);
  search_results_->setWordWrap(true);
  search_results_->setAlternatingRowColors(true);
  search_results_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(search_edit_);
  layout->addWidget(search_status_);
  layout->addWidget(search_progress_);
  layout->addWidget(search_results_);
  search_dock_->setWidget(panel);
  search_dock_->setMinimumWidth(260);
  addDockWidget(Qt::LeftDockWidgetArea, search_dock_);
  search_dock_->hide();
  connect(search_edit_, &QLineEdit::returnPressed, this, [this] { RunSearch(search_edit_->text()); });
  connect(search_results_, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
    if (size_t entry = item->data(Qt::UserRole).toULongLong()) OpenSearchHit(entry);
  });
  connect(search_results_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    if (size_t entry = item->data(Qt::UserRole).toULongLong()) OpenSearchHit(entry);
  });
  ShowIndexBuilding(false);
  // From the expiry date on nothing of the pages is read for a search.
  if (document_.HasExpired()) return;
  // The index is built, and searched, on a thread of its own while the reader shows its
  // pages: however long that takes, the window goes on answering the person.
  search_index_ = std::make_unique<BackgroundSearch>(document_.path());
  connect(search_index_.get(), &BackgroundSearch::progress, this,
          [this](qulonglong done, qulonglong total) { ShowIndexBuilding(true, done, total); });
  connect(search_index_.get(), &BackgroundSearch::indexReady, this, [this](bool ok, const QString& error) {
    ShowIndexBuilding(false);
    if (!ok) {
      search_status_->setText(error);
      search_status_->show();
    }
  });
  connect(search_index_.get(), &BackgroundSearch::found, this,
          [this](const QString&, const std::vector<SearchHit>& hits) { ShowSearchHits(hits); });
  ShowIndexBuilding(true);
}

void ViewerWindow::ShowIndexBuilding(bool building, qulonglong done, qulonglong total) {
  search_status_->setVisible(building);
  search_progress_->setVisible(building);
  if (!building) return;
  search_status_->setText(Text(ViewerText::SearchIndexBuilding));
  search_progress_->setAccessibleName(search_status_->text());
  // Busy until the pages are counted, then how many of them are read.
  search_progress_->setRange(0, total > 0 ? 1000 : 0);
  if (total > 0) search_progress_->setValue(static_cast<int>(done * 1000 / total));
}

void ViewerWindow::RunSearch(const QString& query) {
  search_dock_->show();
  search_edit_->setText(query);
  search_results_->clear();
  if (!search_index_ || document_.HasExpired()) {
    // From the expiry date on nothing of the pages is listed, as nothing of them is shown.
    search_results_->addItem(Text(ViewerText::SearchExpired));
    search_pending_ = false;
    if (!options_.screenshot.isEmpty()) {
      std::printf("search\texpired\n");
      std::fflush(stdout);
    }
    return;
  }
  // The answer comes when the index is ready; a query asked meanwhile takes its place.
  if (search_index_->IsBuilt()) search_results_->addItem(Text(ViewerText::SearchRunning));
  search_index_->Search(query, 200);
}

void ViewerWindow::ShowSearchHits(const std::vector<SearchHit>& hits) {
  search_pending_ = false;
  search_results_->clear();
  for (const SearchHit& hit : hits) {
    // The title in bold, then the words around the match, the match itself marked.
    QString snippet = FromUtf8(hit.snippet.substr(0, hit.match_offset)).toHtmlEscaped();
    if (hit.match_size > 0) {
      snippet +=
          QStringLiteral("<b>") + FromUtf8(hit.snippet.substr(hit.match_offset, hit.match_size)).toHtmlEscaped() +
          QStringLiteral("</b>") + FromUtf8(hit.snippet.substr(hit.match_offset + hit.match_size)).toHtmlEscaped();
    } else {
      snippet = FromUtf8(hit.snippet).toHtmlEscaped();
    }
    auto* label = new QLabel(QStringLiteral("<b>%1</b><br><span style='color:#555'>%2</span>")
                                 .arg(FromUtf8(hit.title).toHtmlEscaped(), snippet));
    label->setWordWrap(true);
    label->setTextFormat(Qt::RichText);
    label->setContentsMargins(4, 3, 4, 3);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* item = new QListWidgetItem(search_results_);
    item->setData(Qt::UserRole, QVariant::fromValue<qulonglong>(hit.entry));
    item->setToolTip(FromUtf8(hit.title));
    label->setFixedWidth(search_results_->viewport()->width() - 4);
    item->setSizeHint(QSize(label->width(), label->heightForWidth(label->width())));
    search_results_->setItemWidget(item, label);
  }
  if (hits.empty()) search_results_->addItem(Text(ViewerText::SearchNoHits));
  if (!options_.screenshot.isEmpty()) {
    // For whoever asked for the picture: how many pages were found, and the best one.
    std::printf("search\t%zu\t%zu\n", hits.size(), hits.empty() ? size_t{0} : hits.front().entry);
    std::fflush(stdout);
  }
  statusBar()->showMessage(QStringLiteral("%1: %2").arg(Text(ViewerText::SearchResultsTitle)).arg(hits.size()));
}

void ViewerWindow::OpenSearchHit(size_t entry) {
  QString url = FromUtf8(EntryUrl(entry, document_.EntryName(entry)));
  QString frame = FromUtf8(Trim(document_.Settings().VolltextsucheErgebnisframe.str()));
  if (frame.isEmpty()) {
    page_->load(QUrl(url));
    return;
  }
  // Into the named frame, wherever it lies in the frameset; the whole window when the
  // page shown has no frame of that name.
  QString script =
      QStringLiteral(
          "(function (name, url) {"
          "  function find(w) { for (let i = 0; i < w.frames.length; ++i) {"
          "    const f = w.frames[i]; if (f.name === name) return f; const inner = find(f); if (inner) return inner; }"
          "    return null; }"
          "  const target = find(window); if (!target) return false; target.location.href = url; return true;"
          "})(%1, %2)")
          .arg(QString::fromUtf8(QJsonDocument(QJsonArray{frame}).toJson(QJsonDocument::Compact)).mid(1).chopped(1),
               QString::fromUtf8(QJsonDocument(QJsonArray{url}).toJson(QJsonDocument::Compact)).mid(1).chopped(1));
  page_->runJavaScript(script, [this, url](const QVariant& found) {
    if (!found.toBool()) page_->load(QUrl(url));
  });
}

void ViewerWindow::ApplyRestrictions() {
  const TAusgabeOptionen& settings = document_.Settings();
  auto add_script = [this](const char* name, const char* source) {
    QWebEngineScript script;
    script.setName(QString::fromLatin1(name));
    script.setSourceCode(QString::fromLatin1(source));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    page_->scripts().insert(script);
  };
  if (!Allowed(settings.EinschraenkungenKopieren)) {
    page_->action(QWebEnginePage::Copy)->setEnabled(false);
    page_->action(QWebEnginePage::Cut)->setEnabled(false);
    add_script("no-copy", kBlockCopyScript);
  }
  if (!Allowed(settings.EinschraenkungenDrucken)) {
    print_->setEnabled(false);
    add_script("no-print", kBlockPrintScript);
  }
  if (!Allowed(settings.EinschraenkungenSuchen)) find_->setEnabled(false);
  if (!Allowed(settings.EinschraenkungenSchriftgrad)) {
    for (QAction* action : {zoom_in_, zoom_out_, zoom_reset_}) action->setEnabled(false);
    // Ctrl+wheel and the zoom keys reach the page directly: stop them there.
    zoom_blocked_ = true;
  }
  // The PrintScreen key belongs to the desktop on Linux: a program cannot refuse a
  // screenshot, so EinschraenkungenPrintScreenKey has no effect here.
}

bool ViewerWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ChildAdded && watched == view_) {
    if (QWidget* proxy = view_->focusProxy()) proxy->installEventFilter(this);
  }
  if (watched != view_ && watched == view_->focusProxy()) {
    if (event->type() == QEvent::MouseButtonRelease) page_->NoteUserAction();
    if (event->type() == QEvent::KeyPress) {
      int key = static_cast<QKeyEvent*>(event)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) page_->NoteUserAction();
    }
  }
  if (zoom_blocked_ && IsZoomInput(event)) return true;
  return QMainWindow::eventFilter(watched, event);
}

void ViewerWindow::ApplyWindowSettings() {
  const TAusgabeOptionen& settings = document_.Settings();
  if (document_.IsOne(settings.FensterRahmen)) setWindowFlag(Qt::FramelessWindowHint, true);
  statusBar()->setVisible(Shown(settings.LeistenStat));
  int mode = document_.Number(settings.Fenstermodus, 2);
  QSize size(document_.Number(settings.FensterBreite, 750), document_.Number(settings.FensterHoehe, 540));
  if (mode != 2) size = QSize(1024, 768);
  if (QScreen* screen = QGuiApplication::primaryScreen()) size = size.boundedTo(screen->availableSize());
  resize(size.expandedTo(QSize(200, 150)));
  if (mode == 1) setWindowState(Qt::WindowMaximized);
  if (!document_.IsOne(settings.FensterFixiert) && mode != 1) setFixedSize(this->size());
}

QString ViewerWindow::ShownAddress(const QUrl& url) const {
  if (url.scheme() != QLatin1String(kEntryScheme)) return url.toString();
  UrlTarget target = TargetOfUrl(url);
  QString fragment = url.hasFragment() ? QLatin1Char('#') + url.fragment() : QString();
  if (target.kind == UrlTarget::Kind::kEntry) return FromUtf8(document_.EntryName(target.entry)) + fragment;
  if (target.kind == UrlTarget::Kind::kOutsideFile) return FromUtf8(target.relative_path) + fragment;
  return {};
}

void ViewerWindow::FitNavigationBar() {
  // Texts beside the icons where the window is wide enough for all of them, icons alone
  // (their texts as tooltips) otherwise, so that no command ends up in the overflow menu.
  navigation_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  int needed = 0;
  for (QAction* action : navigation_->actions()) {
    if (QWidget* button = navigation_->widgetForAction(action); button && action->isVisible()) {
      needed += button->sizeHint().width() + navigation_->layout()->spacing();
    }
  }
  if (needed > navigation_->width()) navigation_->setToolButtonStyle(Qt::ToolButtonIconOnly);
}

void ViewerWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  if (navigation_) FitNavigationBar();
}

void ViewerWindow::Retranslate() {
  UseToolkitTranslations(QString::fromLatin1(ViewerLanguageCode(language_)));
  back_->setText(Text(ViewerText::ActionBack));
  forward_->setText(Text(ViewerText::ActionForward));
  home_->setText(Text(ViewerText::ActionHome));
  print_->setText(Text(ViewerText::ActionPrint));
  find_->setText(Text(ViewerText::ActionFindInPage));
  zoom_in_->setText(Text(ViewerText::ActionZoomIn));
  zoom_out_->setText(Text(ViewerText::ActionZoomOut));
  zoom_reset_->setText(Text(ViewerText::ActionZoomReset));
  exit_->setText(Text(ViewerText::ActionExit));
  close_->setText(Text(ViewerText::ActionClose));
  about_->setText(Text(ViewerText::ActionAbout));
  file_menu_->setTitle(Text(ViewerText::MenuFile));
  view_menu_->setTitle(Text(ViewerText::MenuView));
  go_menu_->setTitle(Text(ViewerText::MenuGo));
  help_menu_->setTitle(Text(ViewerText::MenuHelp));
  find_edit_->setPlaceholderText(Text(ViewerText::FindPlaceholder));
  if (search_) {
    search_->setText(Text(ViewerText::ActionSearch));
    search_edit_->setPlaceholderText(Text(ViewerText::SearchPlaceholder));
    search_dock_->setWindowTitle(Text(ViewerText::SearchResultsTitle));
    if (search_index_ && !search_index_->IsBuilt()) {
      search_status_->setText(Text(ViewerText::SearchIndexBuilding));
      search_progress_->setAccessibleName(search_status_->text());
    }
  }
  if (language_menu_) {
    language_menu_->setTitle(Text(ViewerText::MenuLanguage));
    std::vector<std::string> names = ViewerLanguageNames(language_);
    const QList<QAction*> actions = language_menu_->actions();
    for (int i = 0; i < actions.size() && i < static_cast<int>(names.size()); ++i)
      actions[i]->setText(FromUtf8(names[i]));
  }
  statusBar()->showMessage(Text(ViewerText::StatusReady));
  FitNavigationBar();
}

void ViewerWindow::SetLanguage(int language) {
  language_ = language;
  Retranslate();
  emit languageChanged(language);
}

void ViewerWindow::ShowContextMenu(const QPoint& position) {
  // Only what the document allows: never "save page", "view source" or "inspect".
  const TAusgabeOptionen& settings = document_.Settings();
  QWebEngineContextMenuRequest* request = view_->lastContextMenuRequest();
  const bool on_image = request && request->mediaType() == QWebEngineContextMenuRequest::MediaTypeImage;
  QMenu menu(this);
  menu.addActions({back_, forward_, home_});
  menu.addSeparator();
  if (Allowed(settings.EinschraenkungenKopieren)) {
    menu.addAction(page_->action(QWebEnginePage::Copy));
    if (on_image) menu.addAction(page_->action(QWebEnginePage::CopyImageToClipboard));
  }
  const size_t image_entry = on_image ? EntryOfImage(request->mediaUrl()) : 0;
  QAction* save_image = nullptr;
  if (image_entry && Allowed(settings.EinschraenkungenBildSpeichernUnter)) {
    save_image = menu.addAction(Text(ViewerText::ActionSaveImage));
    connect(save_image, &QAction::triggered, this, [this, image_entry] { SaveImage(image_entry); });
  }
  menu.addAction(page_->action(QWebEnginePage::SelectAll));
  if (Allowed(settings.EinschraenkungenDrucken)) menu.addAction(print_);
  if (options_.screenshot.isEmpty()) {
    menu.exec(view_->mapToGlobal(position));
    return;
  }
  // The screenshot mode shows no menu: it lists the entries, takes "Save image as" when
  // the menu has it, and then saves the window.
  QStringList entries;
  for (QAction* action : menu.actions()) {
    if (!action->isSeparator()) entries << action->text();
  }
  std::printf("menu\t%s\n", entries.join(QLatin1Char('|')).toUtf8().constData());
  std::fflush(stdout);
  if (save_image) save_image->trigger();
  QTimer::singleShot(300, this, &ViewerWindow::SaveScreenshot);
}

size_t ViewerWindow::EntryOfImage(const QUrl& url) const {
  if (url.scheme() != QLatin1String(kEntryScheme) || url.host() != QLatin1String(kEntryHost)) return 0;
  UrlTarget target = TargetOfUrl(url);
  if (target.kind != UrlTarget::Kind::kEntry || document_.EntryName(target.entry).empty()) return 0;
  return target.entry;
}

void ViewerWindow::SaveImage(size_t entry) {
  const QString offered = FromUtf8(OfferedFileName(entry, document_.EntryName(entry)));
  QString path;
  if (!options_.screenshot.isEmpty()) {
    // The screenshot mode answers the dialog as a person pressing Enter would, in the
    // working folder.
    path = QDir::current().filePath(offered);
  } else {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    QString title = Text(ViewerText::ActionSaveImage);
    title.remove(QChar(0x2026));
    path = QFileDialog::getSaveFileName(this, title, QDir(folder).filePath(offered));
    if (path.isEmpty()) return;
  }
  std::optional<std::string> error = SaveEntryAs(document_, entry, QFile::encodeName(path).toStdString());
  if (!options_.screenshot.isEmpty()) {
    std::printf("saved\t%s\t%s\n", path.toUtf8().constData(), error ? error->c_str() : "ok");
    std::fflush(stdout);
    return;
  }
  if (error) {
    Tell(Text(ViewerText::SaveImageFailed).replace(QStringLiteral("%s"), QDir::toNativeSeparators(path)) +
             QStringLiteral("\n") + FromUtf8(*error),
         true);
  }
}

void ViewerWindow::OpenExternal(const QUrl& url) {
  bool allowed = Allowed(document_.Settings().EinschraenkungenExterneLinks);
  if (!options_.screenshot.isEmpty()) {
    // The screenshot mode starts no other program; it says what it would have done.
    std::printf("external\t%s\t%s\n", url.toString(QUrl::FullyEncoded).toUtf8().constData(),
                allowed ? "opened" : "blocked");
    std::fflush(stdout);
    return;
  }
  if (!allowed) {
    statusBar()->showMessage(Text(ViewerText::ExternalLinkBlocked), 5000);
    return;
  }
  // The desktop answers whether it found a program; a person is told when it did not.
  if (!DesktopOpener::Current().Open(url)) {
    Tell(Text(ViewerText::NoProgramToOpen).replace(QStringLiteral("%s"), url.toDisplayString()), true);
  }
}

bool ViewerWindow::IsLauncher(size_t entry) {
  QByteArray head;
  if (std::unique_ptr<EntryStream> stream = document_.OpenEntry(entry)) {
    head.resize(kLauncherHeadSize);
    qsizetype filled = 0;
    while (filled < head.size() && !stream->done() && !stream->failed())
      filled += static_cast<qsizetype>(stream->Read(head.data() + filled, static_cast<size_t>(head.size() - filled)));
    head.truncate(filled);
  }
  // The desktop would see the file under the name it is written under; the document's
  // own name is judged too.
  const std::string name = document_.EntryName(entry);
  return WouldRunOnDesktop(FromUtf8(ExtraFileName(entry, name)), head) || WouldRunOnDesktop(FromUtf8(name), head);
}

void ViewerWindow::OpenExtraFile(size_t entry) {
  QString name = QString::fromStdString(document_.EntryName(entry));
  // A program, a script or a launcher never goes to the desktop, whatever the document's
  // settings say: the desktop would run it.
  if (IsLauncher(entry)) {
    if (!options_.screenshot.isEmpty()) {
      std::printf("extra\t%s\trefused\t\n", name.toUtf8().constData());
      std::fflush(stdout);
      return;
    }
    Tell(Text(ViewerText::LauncherRefused).replace(QStringLiteral("%s"), name), true);
    return;
  }
  bool ask = !document_.IsOne(document_.Settings().DateitypenOhneAbfrageStarten);
  if (!options_.screenshot.isEmpty()) {
    // The screenshot mode starts no other program; it says what it would have done, and
    // where the file would be opened from.
    QString written = ask ? QString() : WriteExtraFile(entry);
    std::printf("extra\t%s\t%s\t%s\n", name.toUtf8().constData(), ask ? "asked" : "opened",
                written.toUtf8().constData());
    std::fflush(stdout);
    return;
  }
  if (ask) {
    QString question = Text(ViewerText::OpenFileQuestion).replace(QStringLiteral("%s"), name);
    if (QMessageBox::question(this, QStringLiteral("Tavrin"), question) != QMessageBox::Yes) return;
  }
  QString written = WriteExtraFile(entry);
  if (written.isEmpty()) {
    Tell(Text(ViewerText::CannotOpen).replace(QStringLiteral("%s"), name), true);
    return;
  }
  if (!DesktopOpener::Current().Open(QUrl::fromLocalFile(written))) {
    Tell(Text(ViewerText::NoProgramToOpen).replace(QStringLiteral("%s"), name), true);
  }
}

QString ViewerWindow::WriteExtraFile(size_t entry) {
  std::string error;
  if (!extra_files_) {
    // The document's code (letters only) in the folder's name keeps the files of two
    // documents apart for whoever looks; the folder itself is new and ours alone.
    extra_files_ = PrivateFolder::Create(QDir::tempPath().toStdString(),
                                         "tavrin-" + Trim(document_.Settings().Zufallskennung.str()) + "-", error);
    if (!extra_files_) return {};
  }
  std::optional<std::string> path = extra_files_->WriteFile(
      ExtraFileName(entry, document_.EntryName(entry)),
      [&](const auto& write_piece) {
        std::lock_guard<std::mutex> lock(document_.reader_mutex());
        return document_.reader().StreamEntry(entry, [&](std::string_view piece) { return write_piece(piece); });
      },
      error);
  return path ? QString::fromStdString(*path) : QString();
}

void ViewerWindow::ReportDropped(const QUrl& url) {
  if (options_.screenshot.isEmpty()) return;
  std::printf("dropped\t%s\n", url.toString(QUrl::FullyEncoded).toUtf8().constData());
  std::fflush(stdout);
}

void ViewerWindow::ReportDroppedDialog(const QString& kind, const QString& text, bool first_of_run) {
  if (options_.requests) options_.requests->NoteDroppedDialog(kind.toStdString(), text.toStdString());
  if (first_of_run && statusBar()->isVisible()) statusBar()->showMessage(Text(ViewerText::DialogsDropped), 10000);
}

void ViewerWindow::closeEvent(QCloseEvent* event) {
  const TAusgabeOptionen& settings = document_.Settings();
  const bool screenshot = !options_.screenshot.isEmpty();
  if (!closing_confirmed_ && document_.IsOne(settings.PasswortEndeAktiv)) {
    // Whatever the page does meanwhile, no dialog of it comes over the question.
    page_->SetClosing(true);
    // The screenshot mode has nobody to ask: the given password answers, or none does.
    const QString given = screenshot && options_.password.isNull() ? QStringLiteral("") : options_.password;
    const bool right = AskPassword(this, StoredPassword(settings.PasswortEnde), Text(ViewerText::EndPasswordPrompt),
                                   language_, given, options_.quiet);
    if (screenshot) {
      std::printf("close\tasked\t%s\n", right ? "right" : "wrong");
      std::fflush(stdout);
    }
    if (!right) {
      page_->SetClosing(false);
      event->ignore();
      return;
    }
    closing_confirmed_ = true;
  } else if (screenshot && !closing_confirmed_) {
    std::printf("close\tnot asked\n");
  }
  // The window closes before any picture is taken: what the page asked for in vain is
  // reported now.
  if (screenshot && options_.requests) std::fputs(options_.requests->Report().c_str(), stdout);
  std::fflush(stdout);
  event->accept();
}

void ViewerWindow::ShowEntry(size_t entry, const QString& anchor) {
  page_->load(QUrl(FromUtf8(EntryUrl(entry, document_.EntryName(entry), anchor.toStdString()))));
}

void ViewerWindow::Start() {
  if (document_.HasExpired()) {
    // From the expiry date on only the expiry page is shown.
    navigation_->setEnabled(false);
    for (QAction* action : {back_, forward_, home_}) action->setEnabled(false);
    if (search_) search_->setEnabled(false);
    if (!document_.EntryName(2).empty()) {
      page_->RestrictTo(2);
      ShowEntry(2);
    } else {
      page_->RestrictTo(static_cast<size_t>(-1));
      page_->setHtml(
          QStringLiteral("<html><body><h2>%1</h2></body></html>").arg(Text(ViewerText::ExpiredTitle).toHtmlEscaped()));
    }
  } else {
    ShowEntry(options_.first_entry ? options_.first_entry : document_.StartEntry(), options_.anchor);
  }
  if (search_index_) search_index_->Start();
  if (!options_.search.isEmpty() && search_) {
    // The screenshot waits for the answer, which comes from the search's own thread.
    search_pending_ = !options_.screenshot.isEmpty();
    QTimer::singleShot(0, this, [this] { RunSearch(options_.search); });
  }
  if (options_.screenshot.isEmpty()) {
    show();
  } else {
    setAttribute(Qt::WA_DontShowOnScreen, false);
    show();
    QTimer::singleShot(30000, this, [this] {
      if (screenshot_taken_) return;
      Tell(QStringLiteral("the page did not finish loading"), true);
      QApplication::exit(1);
    });
  }
}

void ViewerWindow::OnLoadFinished(bool ok) {
  // The picture is of the first page; later loads (a refused navigation among them)
  // change nothing.
  if (options_.screenshot.isEmpty() || screenshot_taken_ || loaded_after_ms_ >= 0) return;
  loaded_after_ms_ = options_.started.elapsed();
  if (!ok) {
    Tell(Text(ViewerText::PageNotFound), true);
    QApplication::exit(1);
    return;
  }
  // Give the page a moment to paint before the window is saved (or clicked).
  const bool clicks = !options_.click.isEmpty() || !options_.context_menu.isEmpty();
  if (!options_.press.isEmpty()) {
    keys_to_press_ = options_.press.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QTimer::singleShot(800, this, &ViewerWindow::PressNextKey);
    return;
  }
  QTimer::singleShot(800, this, clicks ? &ViewerWindow::ClickElement : &ViewerWindow::SaveScreenshot);
}

void ViewerWindow::PressNextKey() {
  if (keys_to_press_.isEmpty()) {
    QTimer::singleShot(1500, this, &ViewerWindow::SaveScreenshot);
    return;
  }
  const QKeySequence sequence(keys_to_press_.takeFirst(), QKeySequence::PortableText);
  if (sequence.isEmpty()) {
    Tell(QStringLiteral("no key to press"), true);
    QApplication::exit(1);
    return;
  }
  // Into whatever has the keyboard now: a dialog that is open, or the window. A key
  // press that is not the desktop's own goes through the shortcuts first, as a person's.
  QWidget* window = QApplication::activeModalWidget() ? QApplication::activeModalWidget() : this;
  // A desktop gives the keyboard back to the window when a dialog closes; a bare
  // virtual display has nobody to do it.
  if (QApplication::activeWindow() != window) QApplication::setActiveWindow(window);
  QPointer<QWidget> target = window->focusWidget() ? window->focusWidget() : window;
  const QKeyCombination key = sequence[0];
  std::printf("press\t%s\n", sequence.toString(QKeySequence::PortableText).toUtf8().constData());
  std::fflush(stdout);
  QKeyEvent press(QEvent::KeyPress, key.key(), key.keyboardModifiers());
  QApplication::sendEvent(target, &press);
  if (target) {
    QKeyEvent release(QEvent::KeyRelease, key.key(), key.keyboardModifiers());
    QApplication::sendEvent(target, &release);
  }
  QTimer::singleShot(500, this, &ViewerWindow::PressNextKey);
}

void ViewerWindow::ClickElement() {
  // Where the element is, asked in a world of the reader's own that the page's scripts
  // cannot touch; the click itself is input to the view, as a person's would be.
  const bool right = !options_.context_menu.isEmpty();
  const QString id = right ? options_.context_menu : options_.click;
  QString script =
      QStringLiteral(
          "(function (id) { const e = document.getElementById(id); if (!e) return null;"
          "  const r = e.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2]; })(%1)")
          .arg(QString::fromUtf8(QJsonDocument(QJsonArray{id}).toJson(QJsonDocument::Compact)).mid(1).chopped(1));
  page_->runJavaScript(script, QWebEngineScript::ApplicationWorld, [this, id, right](const QVariant& result) {
    const QVariantList point = result.toList();
    if (point.size() != 2) {
      Tell(QStringLiteral("no element with the id %1 to click").arg(id), true);
      QApplication::exit(1);
      return;
    }
    const QPointF position(point[0].toDouble() * view_->zoomFactor(), point[1].toDouble() * view_->zoomFactor());
    SendMouse(QEvent::MouseMove, position, Qt::NoButton);
    // The engine reports the link under the mouse a moment later; then the button.
    const Qt::MouseButton button = right ? Qt::RightButton : Qt::LeftButton;
    QTimer::singleShot(300, this, [this, position, button] {
      SendMouse(QEvent::MouseButtonPress, position, button);
      SendMouse(QEvent::MouseButtonRelease, position, button);
      QTimer::singleShot(1500, this, &ViewerWindow::SaveScreenshot);
    });
  });
}

void ViewerWindow::SendMouse(QEvent::Type type, const QPointF& position, Qt::MouseButton button) {
  QWidget* target = view_->focusProxy() ? view_->focusProxy() : view_;
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
  QMouseEvent event(type, position, target->mapToGlobal(position), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

void ViewerWindow::SaveScreenshot() {
  if (screenshot_taken_) return;
  if (search_pending_) {
    QTimer::singleShot(200, this, &ViewerWindow::SaveScreenshot);
    return;
  }
  screenshot_taken_ = true;
  // How the window was set up, for whoever asked for the picture: one word per feature.
  auto on = [](bool value) { return value ? 1 : 0; };
  std::printf(
      "window\tmenu=%d nav=%d status=%d brand=%d close=%d print=%d copy=%d find=%d search=%d zoom=%d "
      "frameless=%d fixed=%d size=%dx%d language=%d languages=%d\n",
      on(menuBar()->isVisible()), on(navigation_->isVisible()), on(statusBar()->isVisible()),
      on(brand_mark_ != nullptr), on(!document_.IsOne(document_.Settings().FensterBeenden)), on(print_->isEnabled()),
      on(Allowed(document_.Settings().EinschraenkungenKopieren)), on(find_->isEnabled()), on(search_ != nullptr),
      on(zoom_in_->isEnabled()), on(windowFlags().testFlag(Qt::FramelessWindowHint)),
      on(minimumSize() == maximumSize()), width(), height(), language_,
      language_menu_ ? static_cast<int>(language_menu_->actions().size()) : 0);
  // The language of the toolkit's own buttons, as the reader's boxes show them.
  QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::Cancel);
  std::printf("toolkit\t%s\t%s\n", buttons.button(QDialogButtonBox::Yes)->text().toUtf8().constData(),
              buttons.button(QDialogButtonBox::Cancel)->text().toUtf8().constData());
  // What the person sees of it: the window's title and the status bar's text.
  std::printf("shown\t%s\t%s\n", windowTitle().toUtf8().constData(),
              statusBar()->currentMessage().toUtf8().constData());
  // What was shown: the page's address and title.
  std::printf("%s\t%s\t%lld\n", page_->url().toString(QUrl::FullyEncoded).toUtf8().constData(),
              page_->title().toUtf8().constData(), static_cast<long long>(loaded_after_ms_));
  // What the page asked for in vain: requests that found nothing, requests refused.
  if (options_.requests) std::fputs(options_.requests->Report().c_str(), stdout);
  std::fflush(stdout);
  QPixmap picture = grab();
  if (!picture.save(options_.screenshot, "PNG")) {
    Tell(Text(ViewerText::CannotOpen).replace(QStringLiteral("%s"), options_.screenshot), true);
    QApplication::exit(1);
    return;
  }
  QApplication::exit(0);
}

}  // namespace tavrin
