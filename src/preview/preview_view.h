// The main window's view HTML: the project's pages as the output's readers will see
// them, before anything is built. It reads the disk only through the project scheme,
// sends no request anywhere (every other scheme is refused before it leaves), goes
// Back and Forward (the context menu and Alt+arrows) over at most ten pages, frames
// included, copies and selects all on Ctrl+C and Ctrl+A, and shows title tooltips
// with their own timing.
#pragma once

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <memory>

#include <string>
#include <tuple>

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

  // How many pages the history holds: Back reaches the nine before the newest at most.
  static constexpr int kMaxHistoryPages = 10;

  // The history is the engine's own, so that Back brings a frame a person sent
  // elsewhere back to its page; a frameset counts as one page per step taken in it.
  bool CanGoBack() const;
  bool CanGoForward() const;
  // menZurueck and menVorwaerts: one page back or forward, when there is one.
  void Back();
  void Forward();

  PreviewPage* page() const { return page_; }
  // Whether the view reads links as a web server would (see ProjectFileFinder).
  void SetWebLinks(bool on) { finder_->SetWebLinks(on); }
  TitleTooltip& tooltip() { return *tooltip_; }

  // The context menu popRightClick and its entries.
  QMenu* popRightClick = nullptr;
  QAction* menZurueck = nullptr;
  QAction* menVorwaerts = nullptr;

 signals:
  // HTMLHistoryChange: a page was added to the history or left for another one, or Back
  // or Forward became possible or impossible.
  void historyChanged(bool can_go_back, bool can_go_forward);
  // HTMLHotSpotTargetCovered: the address of the link under the mouse (empty: none),
  // as a path for the project's files.
  void linkCovered(const QString& address);

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplySettings();
  bool HTMLKeyDown(const QKeyEvent& key);
  void Move(bool back);
  // Sends historyChanged when the history changed: a page was added or left, or Back or
  // Forward became possible or impossible.
  void ReportHistory();
  // A frame moves: the engine adds it to its history without a signal, so the history
  // is looked at again for a few seconds.
  void WatchHistory();
  void OnLoadFinished();

  // Shared with the scheme handler and the page, which the profile may outlive.
  std::shared_ptr<ProjectFileFinder> finder_;
  QWebEngineProfile* profile_;
  PreviewPage* page_;
  TitleTooltip* tooltip_;
  std::tuple<int, int, bool, bool> reported_history_{0, 0, false, false};  // count, current, back, forward
  QTimer history_watch_;
  int history_watch_ticks_ = 0;
  // The next page of the project starts the history afresh (after Clear, what the view
  // showed instead is no page of it).
  bool forget_history_ = true;
  QPointer<QWidget> watched_input_;
};

}  // namespace tavrin
