// The reader's window: the HTML view of the document with the menu bar, navigation bar
// and status bar the document's settings ask for, its restrictions, the end password,
// the language of the reader's own texts, and the screenshot mode used by tests.
#pragma once

#include <QDockWidget>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPrinter>
#include <QProgressBar>

#include <QPointer>
#include <QToolBar>
#include <QWebEngineView>
#include <memory>

#include "platform/private_folder.h"
#include "reader/request_log.h"
#include "reader/search_index.h"
#include "ui_common/background_search.h"
#include "reader/viewer_document.h"
#include "reader/viewer_texts.h"
#include "viewer/viewer_page.h"

namespace tavrin {

struct ViewerOptions {
  size_t first_entry = 0;          // 0: the start entry
  QString anchor;                  // with its "#"
  QString screenshot;              // save the window here once the page has loaded, then exit
  QString search;                  // full-text search to run first
  QString click;                   // screenshot mode: the id of the element to click as a person would
  QString context_menu;            // screenshot mode: the id of the element to open the context menu on
  QString press;                   // screenshot mode: keys to press one after the other, space-separated
  QString password;                // answers the password questions instead of asking
  bool quiet = false;              // messages go to standard error instead of boxes
  QElapsedTimer started;           // since the program started, for the screenshot's timing
  RequestLog* requests = nullptr;  // screenshot mode: what the page asked for in vain
};

class ViewerWindow : public QMainWindow {
  Q_OBJECT
 public:
  ViewerWindow(ViewerDocument& document, QWebEngineProfile* profile, ViewerOptions options);

  // Shows the document: the first entry (or the expiry page) in the window the settings
  // describe.
  void Start();

  void ShowEntry(size_t entry, const QString& anchor = {});
  QString Text(ViewerText key) const;
  // A message: a box, or a line on standard error in quiet mode.
  void Tell(const QString& text, bool is_error = false);

 signals:
  // The reader's texts changed to another language (0 to 9).
  void languageChanged(int language);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyWindowSettings();
  void BuildActions();
  void BuildMenus();
  void BuildNavigationBar();
  void BuildFindBar();
  void BuildSearchDock();
  void RunSearch(const QString& query);
  void ShowSearchHits(const std::vector<SearchHit>& hits);
  // The search pane shows that the index is being built (with how far), or not.
  void ShowIndexBuilding(bool building, qulonglong done = 0, qulonglong total = 0);
  void OpenSearchHit(size_t entry);
  void ApplyRestrictions();
  void Retranslate();
  // What the status bar and the title show for an address of the document: the entry's
  // name (or the outside file's path) with its anchor, never the internal address.
  QString ShownAddress(const QUrl& url) const;
  void FitNavigationBar();
  void SetLanguage(int language);
  void ShowContextMenu(const QPoint& position);
  // The entry a picture's address names, 0 when it names none of the document's.
  size_t EntryOfImage(const QUrl& url) const;
  // Asks where to save the picture of entry `entry` and writes it there.
  void SaveImage(size_t entry);
  void OpenExternal(const QUrl& url);
  void OpenExtraFile(size_t entry);
  // Whether the desktop would run entry `entry` (a program, a script, a launcher).
  bool IsLauncher(size_t entry);
  // Writes entry `entry` into the reader's own folder; gives the file's path, or empty.
  QString WriteExtraFile(size_t entry);
  void ReportDropped(const QUrl& url);
  void ReportDroppedDialog(const QString& kind, const QString& text, bool first_of_run);
  // Screenshot mode: presses the next of options_.press's keys into whatever has the
  // focus, as a person's keyboard would.
  void PressNextKey();
  // Screenshot mode: clicks the element of options_.click (or, with the right button, of
  // options_.context_menu) with the mouse, through the view.
  void ClickElement();
  void SendMouse(QEvent::Type type, const QPointF& position, Qt::MouseButton button);
  void OnLoadFinished(bool ok);
  void SaveScreenshot();
  bool Allowed(const FixedText& restriction) const { return !document_.IsOne(restriction); }
  bool Shown(const FixedText& bar) const { return !document_.IsOne(bar); }

  ViewerDocument& document_;
  ViewerOptions options_;
  int language_ = 0;
  ViewerPage* page_ = nullptr;
  QWebEngineView* view_ = nullptr;
  QToolBar* navigation_ = nullptr;
  QToolBar* find_bar_ = nullptr;
  QLineEdit* find_edit_ = nullptr;
  QLabel* brand_mark_ = nullptr;
  QDockWidget* search_dock_ = nullptr;
  QLineEdit* search_edit_ = nullptr;
  QListWidget* search_results_ = nullptr;
  QLabel* search_status_ = nullptr;         // "Building the search index…"
  QProgressBar* search_progress_ = nullptr;  // how far the build is
  std::unique_ptr<BackgroundSearch> search_index_;
  bool search_pending_ = false;  // --search: the screenshot waits for the results
  QStringList keys_to_press_;
  std::unique_ptr<QPrinter> printer_;
  std::unique_ptr<PrivateFolder> extra_files_;  // made at the first extra file, removed at the end
  bool zoom_blocked_ = false;
  bool closing_confirmed_ = false;
  bool screenshot_taken_ = false;
  qint64 loaded_after_ms_ = -1;

  QAction* back_ = nullptr;
  QAction* forward_ = nullptr;
  QAction* home_ = nullptr;
  QAction* print_ = nullptr;
  QAction* find_ = nullptr;
  QAction* search_ = nullptr;
  QAction* zoom_in_ = nullptr;
  QAction* zoom_out_ = nullptr;
  QAction* zoom_reset_ = nullptr;
  QAction* exit_ = nullptr;
  QAction* close_ = nullptr;
  QAction* about_ = nullptr;
  QMenu* file_menu_ = nullptr;
  QMenu* view_menu_ = nullptr;
  QMenu* go_menu_ = nullptr;
  QMenu* language_menu_ = nullptr;
  QMenu* help_menu_ = nullptr;
};

}  // namespace tavrin
