/*
 * Builds and drives the main window: two web views are stacked so the introduction covers the
 * preview until a project is opened or begun. The actions, toolbar and menus are created first and
 * all get their texts from InitSprache in the current UI language, which it rewrites on each
 * language switch. Project commands go through ResetProject, LoadProject and SaveProject with this
 * window as context, and OnProjectReset, OnProjectLoaded and OnProjectSaved switch Save, Create
 * and the other project commands as the project's state changes. The web-links and start-folder
 * options, the language and the recent list live in the settings file; the first three are saved
 * as they change, and the recent list is saved on close.
 */
#include "app/main_window.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QWebEngineHistory>

#include "app/catalog_text.h"
#include "app/desktop_launch.h"
#include "app/file_dialog_service.h"
#include "app/message_service.h"
#include "app/progress_window.h"
#include "app/small_dialogs.h"
#include "dialogs/project_options.h"
#include "dialogs/wizard.h"
#include "i18n/message_catalog.h"
#include "i18n/ui_language.h"
#include "platform/paths.h"
#include "platform/program_folder.h"
#include "platform/text.h"
#include "preview/intro_page.h"
#include "preview/preview_view.h"
#include "project/file_kinds.h"
#include "ui_common/toolkit_translations.h"

namespace tavrin {

namespace {

QString FromUtf8(const std::string& text) { return QString::fromUtf8(text.c_str()); }

QIcon ThemeIcon(QWidget* widget, const char* name, QStyle::StandardPixmap fallback) {
  return QIcon::fromTheme(QString::fromLatin1(name), widget->style()->standardIcon(fallback));
}

}  // namespace

// Empty arguments fall back to the running program's folder and the settings file in the user's
// config folder. The recent list and both options are then read from that file.
TfrmHaupt::TfrmHaupt(ProjectSettings& settings, std::string program_folder, std::string settings_file)
    : settings_(settings),
      program_folder_(program_folder.empty() ? ProgramFolder() : std::move(program_folder)),
      settings_file_(settings_file.empty() ? SettingsFileIn(UserConfigFolder()) : std::move(settings_file)),
      recent_(LoadRecentProjects(settings_file_)),
      web_links_(LoadWebLinks(settings_file_)),
      start_folder_only_(LoadStartFolderOnly(settings_file_)) {
  QFont font(QStringLiteral("Arial"));
  font.setPointSize(8);
  setFont(font);

  HTMLStart = new QWebEngineView(this);
  HTML = new PreviewView(settings_, this);
  // The preview gets the stored web-links choice before any page is loaded in it.
  HTML->SetWebLinks(web_links_);
  views_ = new QStackedWidget(this);
  views_->addWidget(HTML);
  views_->addWidget(HTMLStart);
  views_->setCurrentWidget(HTMLStart);  // the introduction covers the preview
  setCentralWidget(views_);
  intro_ = new IntroPage(HTMLStart);  // the welcome page, until a project is opened

  status_link_ = new QLabel(this);
  status_link_->setFixedWidth(400);
  statusBar()->addWidget(status_link_);
  connect(HTML, &PreviewView::linkCovered, status_link_, &QLabel::setText);
  connect(HTML, &PreviewView::historyChanged, this, &TfrmHaupt::HTMLHistoryChange);
  connect(HTML->page(), &PreviewPage::openFailed, this, &TfrmHaupt::ReportOpenFailure);
  // The introduction shares the preview's context menu (it has no history of its own).
  HTMLStart->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(HTMLStart, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { HTML->popRightClick->popup(HTMLStart->mapToGlobal(at)); });

  // Order matters: the toolbar and menus add the actions BuildActions makes, and InitSprache sets
  // texts on all of them. UpdateRecentMenu needs the recent entries BuildMenus creates.
  BuildActions();
  BuildToolBar();
  BuildMenus();
  InitSprache();
  UpdateRecentMenu();
  // Until a project is loaded or begun there is nothing to set up, save as or preview.
  for (QAction* action : {sbOptionen, sbStartseite, menSpeichernUnter}) action->setEnabled(false);

  QScreen* screen = QGuiApplication::primaryScreen();
  // Screens at least 800 pixels wide give 750×540 and narrower ones 630×460. Without a screen the
  // width 800 is assumed, so the larger size is used.
  resize(MainWindowSize(screen ? screen->size().width() : 800));
  if (screen) move(screen->availableGeometry().center() - rect().center());
  // The window starts with a reset project, the same state New as blank template begins from.
  ResetHere();
}

QSize MainWindowSize(int screen_width) { return screen_width >= 800 ? QSize(750, 540) : QSize(630, 460); }

QString TfrmHaupt::Message(Msg message) const { return CatalogText(message); }

void TfrmHaupt::BuildActions() {
  // Each action gets a theme icon with a style icon as fallback, and no text until InitSprache
  // runs.
  auto make = [this](const char* icon, QStyle::StandardPixmap fallback) {
    auto* action = new QAction(ThemeIcon(this, icon, fallback), QString(), this);
    return action;
  };
  sbNeu = make("document-new", QStyle::SP_FileIcon);
  sbOeffnen = make("document-open", QStyle::SP_DialogOpenButton);
  sbSpeichern = make("document-save", QStyle::SP_DialogSaveButton);
  sbOptionen = make("preferences-system", QStyle::SP_FileDialogDetailedView);
  sbStartseite = make("go-home", QStyle::SP_DirHomeIcon);
  sbErstellen = make("system-run", QStyle::SP_MediaPlay);
  sbUeber = make("help-about", QStyle::SP_MessageBoxInformation);
  menMitWizard = new QAction(this);
  menAlsLeereVorlage = new QAction(this);
  menOeffnen = new QAction(this);
  // Only the menu actions carry shortcuts; the toolbar buttons reach the same slots.
  menOeffnen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
  menSpeichern = new QAction(this);
  menSpeichern->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  menSpeichernUnter = new QAction(this);
  menErstellen = new QAction(this);
  menWebLinks = new QAction(this);
  menWebLinks->setCheckable(true);
  // The checkable options start from the stored values. `toggled` is connected only further down,
  // so setting this initial state does not reach SetWebLinks or write the file.
  menWebLinks->setChecked(web_links_);
  menStartFolderOnly = new QAction(this);
  menStartFolderOnly->setCheckable(true);
  menStartFolderOnly->setChecked(start_folder_only_);
  menHilfe2 = new QAction(this);
  menHilfe2->setShortcut(QKeySequence(Qt::Key_F1));
  menTavrinHomepage = new QAction(this);
  menUeberTavrin = new QAction(this);
  menBeenden = new QAction(this);

  connect(sbNeu, &QAction::triggered, this, &TfrmHaupt::NewWithDialog);
  connect(menAlsLeereVorlage, &QAction::triggered, this, &TfrmHaupt::NewBlankTemplate);
  // Toolbar and menu actions that do the same thing share one slot.
  for (QAction* open : {sbOeffnen, menOeffnen}) connect(open, &QAction::triggered, this, &TfrmHaupt::AskAndOpen);
  for (QAction* save : {sbSpeichern, menSpeichern}) connect(save, &QAction::triggered, this, &TfrmHaupt::Save);
  connect(menSpeichernUnter, &QAction::triggered, this, &TfrmHaupt::AskAndSaveAs);
  connect(sbStartseite, &QAction::triggered, this, &TfrmHaupt::AskStartPage);
  for (QAction* create : {sbErstellen, menErstellen}) connect(create, &QAction::triggered, this, &TfrmHaupt::Create);
  for (QAction* about : {sbUeber, menUeberTavrin}) connect(about, &QAction::triggered, this, &TfrmHaupt::ShowAbout);
  connect(menHilfe2, &QAction::triggered, this, [this] { ShowHelp(4, QString()); });
  connect(menTavrinHomepage, &QAction::triggered, this,
          [this] { OpenWithDesktop(this, QUrl(Message(Msg::kHomePageAddress))); });
  connect(menBeenden, &QAction::triggered, this, &QWidget::close);
  connect(sbOptionen, &QAction::triggered, this, &TfrmHaupt::ShowOptions);
  connect(menMitWizard, &QAction::triggered, this, &TfrmHaupt::NewWithWizard);
  connect(menWebLinks, &QAction::toggled, this, &TfrmHaupt::SetWebLinks);
  connect(menStartFolderOnly, &QAction::toggled, this, &TfrmHaupt::SetStartFolderOnly);
}

void TfrmHaupt::BuildToolBar() {
  toolbar_ = addToolBar(QStringLiteral("ToolBar"));
  toolbar_->setMovable(false);
  toolbar_->setIconSize(QSize(24, 24));
  toolbar_->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  toolbar_->addActions({sbNeu, sbOeffnen, sbSpeichern});
  toolbar_->addSeparator();
  toolbar_->addActions({sbOptionen, sbStartseite, sbErstellen});
  toolbar_->addSeparator();
  toolbar_->addAction(sbUeber);
}

void TfrmHaupt::BuildMenus() {
  menProjekt = menuBar()->addMenu(QString());
  menNeu = menProjekt->addMenu(QString());
  menNeu->addActions({menMitWizard, menAlsLeereVorlage});
  menProjekt->addActions({menOeffnen, menSpeichern, menSpeichernUnter, menErstellen, menWebLinks, menStartFolderOnly});
  menProjekt->addSeparator();
  // The kMaxRecentProjects entries are made once and reused, and UpdateRecentMenu gives them texts
  // or hides them. Each lambda captures its index k, so a click opens whichever project holds that
  // place in the list at the time.
  for (int k = 0; k < kMaxRecentProjects; ++k) {
    menProjektLaden[k] = menProjekt->addAction(QString());
    connect(menProjektLaden[k], &QAction::triggered, this, [this, k] { OpenRecentProject(k); });
  }
  // Kept so that UpdateRecentMenu can hide this separator along with the entries.
  menTrennlinie2 = menProjekt->addSeparator();
  menProjekt->addAction(menBeenden);
  menSprache2 = menuBar()->addMenu(QString());
  menHilfe = menuBar()->addMenu(QString());
  menHilfe->addAction(menHilfe2);
  menHilfe->addSeparator();
  menHilfe->addActions({menTavrinHomepage, menUeberTavrin});
}

void TfrmHaupt::BuildLanguageMenu() {
  // The names come from Msg::kUiLanguageNames; an entry's position is the language it selects.
  menSprache2->clear();
  auto* group = new QActionGroup(menSprache2);
  QStringList names = Message(Msg::kUiLanguageNames).split(QLatin1Char('\n'));
  // A text of two names ending in a line break splits into three parts. The empty third part is
  // removed, leaving entries 0 and 1, with no blank entry.
  if (!names.isEmpty() && names.last().isEmpty()) names.removeLast();
  for (int i = 0; i < names.size(); ++i) {
    QAction* entry = menSprache2->addAction(names[i]);
    entry->setCheckable(true);
    entry->setChecked(i == UiLanguage());
    // The group makes the entries exclusive, so checking one unchecks the previous language.
    group->addAction(entry);
    connect(entry, &QAction::triggered, this, [this, i] { SwitchLanguage(i); });
  }
}

void TfrmHaupt::InitSprache() {
  // Qt's own dialog and button texts follow the same language code.
  UseToolkitTranslations(QString::fromLatin1(UiLanguageCode()));
  menAlsLeereVorlage->setText(Message(Msg::kAsBlankTemplate));
  menBeenden->setText(Message(Msg::kExit));
  menErstellen->setText(Message(Msg::kCreateOutputFile));
  menHilfe->setTitle(Message(Msg::kHelp));
  menHilfe2->setText(Message(Msg::kHelp));
  menMitWizard->setText(Message(Msg::kWithWizard));
  menNeu->setTitle(Message(Msg::kNew));
  menOeffnen->setText(Message(Msg::kOpen));
  menProjekt->setTitle(Message(Msg::kProject));
  menSpeichern->setText(Message(Msg::kSave));
  menSpeichernUnter->setText(Message(Msg::kSaveAs));
  menSprache2->setTitle(Message(Msg::kLanguage));
  menUeberTavrin->setText(Message(Msg::kAbout) + QStringLiteral(" Tavrin"));
  menTavrinHomepage->setText(Message(Msg::kHomePage));
  menWebLinks->setText(Message(Msg::kReadLinksAsWebServer));
  menStartFolderOnly->setText(Message(Msg::kPackOnlyStartFolder));
  sbErstellen->setText(Message(Msg::kCreate));
  sbNeu->setText(Message(Msg::kNew));
  sbOeffnen->setText(Message(Msg::kOpen));
  sbOptionen->setText(Message(Msg::kOptions));
  sbSpeichern->setText(Message(Msg::kSave));
  sbStartseite->setText(Message(Msg::kStartPage));
  sbUeber->setText(Message(Msg::kAbout));
  HTML->menZurueck->setText(Message(Msg::kBack));
  HTML->menVorwaerts->setText(Message(Msg::kForward));
  BuildLanguageMenu();
  // The welcome page is told to follow the new language as well.
  if (intro_) intro_->FollowLanguage();
}

void TfrmHaupt::SetWebLinks(bool on) {
  if (menWebLinks->isChecked() != on) menWebLinks->setChecked(on);  // comes back here through toggled
  // Stops the second pass through `toggled`, and any call that changes nothing, so the reload and
  // the file write happen once per real change.
  if (on == web_links_) return;
  web_links_ = on;
  HTML->SetWebLinks(on);
  if (views_->currentWidget() == HTML) HTML->reload();  // the page shows what the new reading finds
  SaveWebLinks(settings_file_, on);                     // as the language: a lost setting is no reason to interrupt
}

void TfrmHaupt::SetStartFolderOnly(bool on) {
  if (menStartFolderOnly->isChecked() != on) menStartFolderOnly->setChecked(on);  // comes back here through toggled
  if (on == start_folder_only_) return;
  start_folder_only_ = on;
  SaveStartFolderOnly(settings_file_, on);  // as the language: a lost setting is no reason to interrupt
}

void TfrmHaupt::SwitchLanguage(int language) {
  // Choosing the language already in use does nothing, so nothing is rebuilt or written.
  if (language == UiLanguage()) return;
  SetUiLanguage(language);
  InitSprache();
  SaveLanguage(settings_file_, language);  // a failure to keep it is no reason to bother the user
}

void TfrmHaupt::UpdateRecentMenu() {
  RecentMenuState state = RecentMenuStateFor(recent_, QDir::homePath().toStdString());
  for (int k = 0; k < kMaxRecentProjects; ++k) {
    menProjektLaden[k]->setText(state.captions[k]);
    menProjektLaden[k]->setVisible(state.visible[k]);
  }
  menTrennlinie2->setVisible(state.separator_visible);
}

void TfrmHaupt::AddRecent(const std::string& path) {
  AddRecentProject(recent_, path);
  UpdateRecentMenu();
}

void TfrmHaupt::OpenRecentProject(int k) {
  // An index outside the current list does nothing.
  if (k < 0 || k >= static_cast<int>(recent_.size())) return;
  QString path = QString::fromStdString(recent_[static_cast<size_t>(k)]);
  if (QFileInfo::exists(path)) {
    OpenProject(path);
    return;
  }
  // A project file that no longer exists is reported, then dropped from the list so its entry
  // disappears.
  MessageService::Current().Show(this, QStringLiteral("Tavrin"), Message(Msg::kProjectNotFound),
                                 MessageService::Icon::kWarning, MessageService::Buttons::kOk);
  recent_.erase(recent_.begin() + k);
  UpdateRecentMenu();
}

// Called from closeEvent; in the code shown, the recent list is written to the settings file only
// here.
void TfrmHaupt::SaveRecent() { SaveRecentProjects(settings_file_, recent_); }

void TfrmHaupt::SetTitle(const QString& file_name) {
  // Example: "Tavrin - site.tvp", or "Tavrin - " followed by the kUntitled text when there is no
  // file name.
  setWindowTitle(QStringLiteral("Tavrin - ") + (file_name.isEmpty() ? Message(Msg::kUntitled) : file_name));
}

void TfrmHaupt::ResetHere() {
  // Current(this) gives a context for this window; only the program folder is replaced, with the
  // one this window was given.
  ResetContext context = ResetContext::Current(this);
  context.program_folder = program_folder_;
  ResetProject(settings_, context);
}

void TfrmHaupt::OnProjectReset() {
  // After a reset there is nothing to save or build, so Save and Create go off. Options, Start
  // page and Save as keep their state.
  sbSpeichern->setEnabled(false);
  menSpeichern->setEnabled(false);
  sbErstellen->setEnabled(false);
  menErstellen->setEnabled(false);
  SetTitle(QString());
}

void TfrmHaupt::OnProjectLoaded(const std::string& path, bool ready_to_build) {
  // Loading enables the commands that need a project and replaces the introduction with the
  // project's start page. Create follows `ready_to_build`, and the path joins the recent list.
  sbOptionen->setEnabled(true);
  sbStartseite->setEnabled(true);
  menSpeichernUnter->setEnabled(true);
  HideIntroduction();
  ShowStartPageInPreview();
  sbErstellen->setEnabled(ready_to_build);
  menErstellen->setEnabled(ready_to_build);
  AddRecent(path);
  SetTitle(QFileInfo(QString::fromStdString(path)).fileName());
}

void TfrmHaupt::OnProjectSaved(const std::string& path) {
  AddRecent(path);
  SetTitle(QFileInfo(QString::fromStdString(path)).fileName());
  // Right after a save nothing is unsaved, so Save goes off until the next change.
  sbSpeichern->setEnabled(false);
  menSpeichern->setEnabled(false);
}

void TfrmHaupt::EnableProjectCommands() {
  for (QAction* action : {sbSpeichern, sbOptionen, sbStartseite, menSpeichern, menSpeichernUnter})
    action->setEnabled(true);
}

void TfrmHaupt::HideIntroduction() {
  // Does nothing once the preview shows, so calls from loading, the wizard and New can repeat.
  if (views_->currentWidget() != HTMLStart) return;
  intro_->Dismiss();
  views_->setCurrentWidget(HTML);
}

void TfrmHaupt::ShowStartPageInPreview() { ShowPageInPreview(settings_.Projekt.Startdatei); }

void TfrmHaupt::ShowPageInPreview(const std::string& path) {
  // The old page is cleared first, so an empty path leaves a blank preview rather than the
  // previous page.
  HTML->Clear();
  if (!path.empty()) HTML->LoadFile(path);
}

void TfrmHaupt::HTMLHistoryChange(bool can_go_back, bool can_go_forward) {
  Q_UNUSED(can_go_back);
  Q_UNUSED(can_go_forward);  // the view's own menu entries follow it already
  // Focus moves to the preview after a navigation, but only while the window is enabled and shown.
  if (isEnabled() && isVisible()) HTML->setFocus();
}

void TfrmHaupt::ReportOpenFailure(const QString& shown, bool is_program) {
  // `is_program` picks between the text for a program the preview would start and the text for a
  // file it cannot open; `shown` fills the placeholder.
  const std::string text = FillPlaceholders(
      MessageText(is_program ? Msg::kPreviewStartsNoProgram : Msg::kCannotOpenFromPreview), {shown.toStdString()});
  MessageService::Current().Show(this, QStringLiteral("Tavrin"), FromUtf8(text), MessageService::Icon::kWarning,
                                 MessageService::Buttons::kOk);
}

void TfrmHaupt::ShowOptions() {
  // The dialog gets a help callback so that its help buttons open this window's help viewer.
  TfrmProjektOptionen dialog(this, settings_, [this](int topic, QString anchor) { ShowHelp(topic, anchor); });
  if (dialog.exec() != QDialog::Accepted) return;
  // The dialog wrote the settings and marked them unsaved; the window follows.
  ShowStartPageInPreview();
  // Create is decided again, since the options may have made the project buildable or not. Save is
  // turned on because the dialog marked the settings unsaved.
  const bool ready = IsReadyToBuild(settings_);
  sbErstellen->setEnabled(ready);
  menErstellen->setEnabled(ready);
  sbSpeichern->setEnabled(true);
  menSpeichern->setEnabled(true);
}

void TfrmHaupt::NewBlankTemplate() {
  // A blank template is a reset project with the project commands on and an empty preview.
  // EnableProjectCommands leaves Create as it is.
  ResetHere();
  EnableProjectCommands();
  HTML->Clear();
  HideIntroduction();
}

void TfrmHaupt::NewWithDialog() {
  TfrmNeuesProjekt dialog(this, [this](int topic, QString anchor) { ShowHelp(topic, anchor); });
  if (dialog.exec() != QDialog::Accepted) return;
  if (dialog.WizardChosen()) {
    NewWithWizard();
  } else {
    NewBlankTemplate();
  }
}

void TfrmHaupt::NewWithWizard() {
  // The wizard works on the freshly reset settings and reaches the window only through these
  // hooks. Its command-enabling hook also turns Create on, unlike EnableProjectCommands alone.
  ResetHere();
  WizardHooks hooks;
  hooks.preview_start = [this](const QString& start) {
    HideIntroduction();
    ShowPageInPreview(start.toStdString());
  };
  hooks.reload_preview = [this] { ShowStartPageInPreview(); };
  hooks.build = [this] { Create(); };
  hooks.enable_project_commands = [this] {
    EnableProjectCommands();
    sbErstellen->setEnabled(true);
    menErstellen->setEnabled(true);
  };
  hooks.help = [this](int topic, QString anchor) { ShowHelp(topic, anchor); };
  TfrmWizard wizard(this, settings_, std::move(hooks));
  wizard.exec();
}

void TfrmHaupt::ReportFileResult(const ProjectFileResult& result) {
  // Success shows nothing. A failure shows its catalog message, as an error box for kError and a
  // warning for anything else.
  if (result) return;
  MessageService::Current().Show(
      this, QStringLiteral("Tavrin"), Message(result.message),
      result.icon == MessageIcon::kError ? MessageService::Icon::kError : MessageService::Icon::kWarning,
      MessageService::Buttons::kOk);
}

bool TfrmHaupt::OpenProject(const QString& path) {
  // The settings are reset before the load, whatever its outcome.
  ResetHere();
  ProjectFileResult result = LoadProject(settings_, Trim(path.toStdString()), this);
  ReportFileResult(result);
  return static_cast<bool>(result);
}

bool TfrmHaupt::SaveProjectTo(const QString& path) {
  std::string name = Trim(path.toStdString());
  // Example: "site" becomes "site.tvp", while "site.old" keeps its own extension.
  if (ExtensionOf(name).empty()) name += ".tvp";  // a name without extension gets the project's
  ProjectFileResult result = SaveProject(settings_, name, this);
  ReportFileResult(result);
  return static_cast<bool>(result);
}

bool TfrmHaupt::Save() {
  // A project with no file goes through Save as. AskAndSaveAs returns nothing, so whether the
  // project got saved is read from Gespeichert afterwards.
  if (settings_.Projekt.Projektdatei.empty()) {
    AskAndSaveAs();
    return settings_.Projekt.Gespeichert;
  }
  return SaveProjectTo(QString::fromStdString(settings_.Projekt.Projektdatei));
}

void TfrmHaupt::SetStartPage(const QString& path) {
  std::string name = Trim(path.toStdString());
  // Only an HTML file is taken; any other choice is dropped without a message and leaves the
  // project unchanged.
  if (!IsHtmlFile(name)) return;
  settings_.Projekt.Startdatei = name;
  ShowStartPageInPreview();
  // A new start page makes the project unsaved, so Save is turned on, and Create follows whether
  // the project is now ready.
  settings_.Projekt.Gespeichert = false;
  sbSpeichern->setEnabled(true);
  menSpeichern->setEnabled(true);
  bool ready = IsReadyToBuild(settings_);
  sbErstellen->setEnabled(ready);
  menErstellen->setEnabled(ready);
}

bool TfrmHaupt::Create() {
  // Checked first so that no progress window opens for a start file that is gone.
  if (!QFileInfo::exists(QString::fromStdString(settings_.Projekt.Startdatei))) {
    MessageService::Current().Show(this, QStringLiteral("Tavrin"), Message(Msg::kStartFileMissing),
                                   MessageService::Icon::kWarning, MessageService::Buttons::kOk);
    return false;
  }
  // The progress window keeps the main window blocked until it is closed; it deletes
  // itself then.
  QPointer<TfrmErstellen> window = new TfrmErstellen(settings_, this, program_folder_);
  window->SetWebLinks(web_links_);
  window->SetStartFolderOnly(start_folder_only_);
  window->setAttribute(Qt::WA_DeleteOnClose);
  window->setWindowModality(Qt::ApplicationModal);
  bool completed = window->RunBuildHere();
  // The window may have closed and deleted itself during RunBuildHere. The QPointer is then null
  // and the result is not read.
  if (window) last_build_ = window->result();
  if (window && settings_.Projekt.BatchMode) delete window;  // unattended: nobody closes it
  return completed;
}

void TfrmHaupt::ShowHelp(int topic, QString anchor) {
  // Example: the anchor "links" becomes "#links"; an empty anchor stays empty.
  if (!anchor.isEmpty() && !anchor.startsWith(QLatin1Char('#'))) anchor.prepend(QLatin1Char('#'));
  QString folder = QString::fromStdString(program_folder_);
  // The viewer's and the help file's names are appended directly to program_folder_.
  QString viewer = folder + QStringLiteral("TvxView.exe");
  QString help = folder + Message(Msg::kHelpFileName);
  // The viewer is checked before the help file, so when both are missing only the viewer is
  // reported.
  if (!QFileInfo::exists(viewer)) {
    MessageService::Current().Show(this, Message(Msg::kViewerNotFound),
                                   FromUtf8(FillPlaceholders(MessageText(Msg::kNamedFileNotFound), {"TvxView.exe"})) +
                                       QStringLiteral("\r\n\r\n") + Message(Msg::kViewerNeededForHelp),
                                   MessageService::Icon::kError, MessageService::Buttons::kOk);
    return;
  }
  if (!QFileInfo::exists(help)) {
    MessageService::Current().Show(
        this, Message(Msg::kHelpNotAvailable),
        FromUtf8(FillPlaceholders(MessageText(Msg::kNamedFileNotFound), {MessageText(Msg::kHelpFileName)})),
        MessageService::Icon::kError, MessageService::Buttons::kOk);
    return;
  }
  // The viewer gets the help file and one argument: a fixed prefix, the topic number and the
  // anchor. If the viewer does not start, StartProgram reports it.
  StartProgram(this, viewer, {help, QStringLiteral("!1|2|3|") + QString::number(topic) + anchor});
}

void TfrmHaupt::AskAndOpen() {
  QString filter = QStringLiteral("Tavrin-") + Message(Msg::kProjects) + QStringLiteral(" (*.tvp)");
  QString path = FileDialogService::Current().Ask(
      this, {FileDialogService::Purpose::kOpen, Message(Msg::kOpen), QString(), filter});
  // A cancelled dialog gives an empty path, and nothing happens.
  if (!path.isEmpty()) OpenProject(path);
}

void TfrmHaupt::AskAndSaveAs() {
  QString filter = QStringLiteral("Tavrin-") + Message(Msg::kProjects) + QStringLiteral(" (*.tvp)");
  // The dialog proposes the current project file, which is empty for a project never saved.
  QString path =
      FileDialogService::Current().Ask(this, {FileDialogService::Purpose::kSave, Message(Msg::kSaveAs),
                                              QString::fromStdString(settings_.Projekt.Projektdatei), filter});
  if (!path.isEmpty()) SaveProjectTo(path);
}

void TfrmHaupt::AskStartPage() {
  QString filter = QStringLiteral("HTML-") + Message(Msg::kFiles) + QStringLiteral(" (*.htm *.html)");
  QString path =
      FileDialogService::Current().Ask(this, {FileDialogService::Purpose::kOpen, Message(Msg::kStartPage),
                                              QString::fromStdString(Trim(settings_.Projekt.Startdatei)), filter});
  if (!path.isEmpty()) SetStartPage(path);
}

void TfrmHaupt::ShowAbout() {
  TfrmInfo about(this);
  about.exec();
}

bool TfrmHaupt::CloseQuery() {
  // With nothing unsaved the window closes without asking.
  if (settings_.Projekt.Gespeichert) return true;
  MessageService::Answer answer =
      MessageService::Current().Show(this, QStringLiteral("Tavrin"), Message(Msg::kSaveProjectQuestion),
                                     MessageService::Icon::kQuestion, MessageService::Buttons::kYesNoCancel);
  // Cancel keeps the window open and the project as it is.
  if (answer == MessageService::Answer::kCancel) return false;
  // Yes closes only once the project is saved: after a cancelled Save as or a failed
  // save the window stays, so the changes are not lost; No is the way to drop them.
  if (answer == MessageService::Answer::kYes) return Save();
  return true;
}

void TfrmHaupt::closeEvent(QCloseEvent* event) {
  if (!CloseQuery()) {
    event->ignore();
    return;
  }
  // The recent list is written only when the close goes ahead, not when CloseQuery refuses it.
  SaveRecent();
  event->accept();
}

}  // namespace tavrin
