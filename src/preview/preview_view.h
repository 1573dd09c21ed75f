// The main window's view HTML: the project's pages as the output's readers will see
// them, before anything is built. It reads the disk only through the project scheme,
// sends no request anywhere (every other scheme is refused before it leaves), keeps its
// own history of at most ten pages for Back and Forward (the context menu and
// Alt+arrows), copies and selects all on Ctrl+C and Ctrl+A, and shows title tooltips
// with their own timing.
#pragma once

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <memory>

#include <string>

#include "preview/preview_history.h"
#include "preview/preview_page.h"
#include "preview/title_tooltip.h"
#include "project/settings.h"

namespace tavrin {

// The fonts a page gets when it names none: Times New Roman and Courier New where they
// are installed, their metric-compatible twins otherwise.
QString PreviewSerifFont();
QString PreviewFixedFont();

class PreviewView : public QWebEngineView {
  Q_OBJECT
 public:
  // `settings` gives the include directives their expiry date; it outlives the view.
  // REQUIRES: RegisterProjectScheme() ran before the application was made.
  PreviewView(const ProjectSettings& settings, QWidget* parent);
  ~PreviewView() override;

  // Shows the page at `path` (found as the build finds it).
  void LoadFile(const std::string& path);
  // Forgets the history and shows nothing.
  void Clear();

  bool CanGoBack() const { return history_.CanGoBack(); }
  bool CanGoForward() const { return history_.CanGoForward(); }
  // menZurueck and menVorwaerts: one page back or forward, when there is one.
  void Back();
  void Forward();
  const PreviewHistory& OwnHistory() const { return history_; }

  PreviewPage* page() const { return page_; }
  // Whether the view reads links as a web server would (see ProjectFileFinder).
  void SetWebLinks(bool on) { finder_->SetWebLinks(on); }
  TitleTooltip& tooltip() { return *tooltip_; }

  // The context menu popRightClick and its entries.
  QMenu* popRightClick = nullptr;
  QAction* menZurueck = nullptr;
  QAction* menVorwaerts = nullptr;

 signals:
  // HTMLHistoryChange: Back or Forward became possible or impossible.
  void historyChanged(bool can_go_back, bool can_go_forward);
  // HTMLHotSpotTargetCovered: the address of the link under the mouse (empty: none),
  // as a path for the project's files.
  void linkCovered(const QString& address);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplySettings();
  void OnUrlChanged(const QUrl& url);
  bool HTMLKeyDown(const QKeyEvent& key);
  void GoTo(const QUrl& url);

  // Shared with the scheme handler and the page, which the profile may outlive.
  std::shared_ptr<ProjectFileFinder> finder_;
  QWebEngineProfile* profile_;
  PreviewPage* page_;
  TitleTooltip* tooltip_;
  PreviewHistory history_;
  bool moving_in_history_ = false;
  QPointer<QWidget> watched_input_;
};

}  // namespace tavrin
