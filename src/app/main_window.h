// TfrmHaupt: the program's main window. It owns the user's view of the one open
// project: the toolbar and menus with every project command and their enabling rules,
// the introduction view on top of the preview view, the status bar, the Language and
// Help menus, and the save question on close.
#pragma once

#include <QAction>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QStackedWidget>
#include <QToolBar>
#include <QWebEngineView>

#include <array>
#include <string>

#include "app/persisted_settings.h"
#include "i18n/message_names.h"
#include "pack/build_result.h"
#include "project/project_file.h"
#include "project/settings.h"

namespace tavrin {

// The main window's size for a screen of this width: 750 x 540 from 800 pixels on,
// 630 x 460 below.
QSize MainWindowSize(int screen_width);

class TfrmHaupt : public QMainWindow, public ProjectObserver {
  Q_OBJECT
 public:
  // `settings`: the project record, which outlives the window. `program_folder`: where
  // the viewer, its help files and the default brand mark lie (the running program's
  // folder when empty).
  // `settings_file`: where the language and the recent projects are kept between runs
  // (the user's own when empty).
  explicit TfrmHaupt(ProjectSettings& settings, std::string program_folder = {}, std::string settings_file = {});

  // Every caption in the current UI language; the Language menu rebuilt.
  void InitSprache();

  // The commands. The file dialogs only supply the paths that these take.
  void ResetHere();
  void NewBlankTemplate();
  bool OpenProject(const QString& path);
  bool SaveProjectTo(const QString& path);
  bool Save();
  void SetStartPage(const QString& path);
  // The options dialog; after its OK the preview reloads and Create and Save follow.
  void ShowOptions();
  // The project wizard on a reset project; the preview and the commands follow it.
  void NewWithWizard();
  bool Create();
  void ShowHelp(int topic, QString anchor);
  void SwitchLanguage(int language);
  // Turns the web server's reading of links on or off for the builds and the preview,
  // and keeps the choice in the settings file.
  void SetWebLinks(bool on);
  bool web_links() const { return web_links_; }
  // Makes the builds pack only files inside the start page's folder, or not, and keeps
  // the choice in the settings file as the web links' switch is kept.
  void SetStartFolderOnly(bool on);
  bool start_folder_only() const { return start_folder_only_; }
  // The save question; true when the window may close.
  bool CloseQuery();
  // Opens the k-th recent project (0 to 4), or removes it from the list when its file is gone.
  void OpenRecentProject(int k);
  const RecentList& recent() const { return recent_; }
  // What the last Create() built; an empty, failed result before the first one.
  const BuildResult& last_build() const { return last_build_; }
  // Writes the recent list to the settings file (as closing the window does).
  void SaveRecent();

  ProjectSettings& settings() { return settings_; }
  const std::string& program_folder() const { return program_folder_; }

  // ProjectObserver
  void OnProjectReset() override;
  void OnProjectLoaded(const std::string& path, bool ready_to_build) override;
  void OnProjectSaved(const std::string& path) override;

  QAction* sbNeu = nullptr;
  QAction* sbOeffnen = nullptr;
  QAction* sbSpeichern = nullptr;
  QAction* sbOptionen = nullptr;
  QAction* sbStartseite = nullptr;
  QAction* sbErstellen = nullptr;
  QAction* sbUeber = nullptr;
  QAction* menMitWizard = nullptr;
  QAction* menAlsLeereVorlage = nullptr;
  QAction* menOeffnen = nullptr;
  QAction* menSpeichern = nullptr;
  QAction* menSpeichernUnter = nullptr;
  QAction* menErstellen = nullptr;
  QAction* menWebLinks = nullptr;         // checkable: read links as a web server would
  QAction* menStartFolderOnly = nullptr;  // checkable: pack only files inside the start page's folder
  QAction* menHilfe2 = nullptr;
  QAction* menTavrinHomepage = nullptr;
  QAction* menUeberTavrin = nullptr;
  QAction* menBeenden = nullptr;
  QMenu* menProjekt = nullptr;
  QMenu* menNeu = nullptr;
  QMenu* menSprache2 = nullptr;
  QMenu* menHilfe = nullptr;
  std::array<QAction*, kMaxRecentProjects> menProjektLaden{};
  QAction* menTrennlinie2 = nullptr;
  QWebEngineView* HTMLStart = nullptr;
  class PreviewView* HTML = nullptr;
  class IntroPage* intro_ = nullptr;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildActions();
  void BuildMenus();
  void BuildToolBar();
  void BuildLanguageMenu();
  void SetTitle(const QString& file_name);
  void EnableProjectCommands();
  void HideIntroduction();
  void ShowStartPageInPreview();
  void ShowPageInPreview(const std::string& path);
  void HTMLHistoryChange(bool can_go_back, bool can_go_forward);
  void ReportOpenFailure(const QString& shown, bool is_program);
  void ReportFileResult(const ProjectFileResult& result);
  void AskAndOpen();
  void AskAndSaveAs();
  void AskStartPage();
  void NewWithDialog();
  void ShowAbout();
  void UpdateRecentMenu();
  void AddRecent(const std::string& path);
  QString Message(Msg message) const;

  ProjectSettings& settings_;
  std::string program_folder_;
  std::string settings_file_;
  RecentList recent_;
  bool web_links_ = false;
  bool start_folder_only_ = false;
  BuildResult last_build_;
  QStackedWidget* views_ = nullptr;
  QToolBar* toolbar_ = nullptr;
  QLabel* status_link_ = nullptr;
};

}  // namespace tavrin
