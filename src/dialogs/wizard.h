// TfrmWizard: the project wizard. It leads a person through a new project in ten pages,
// one group of settings per page, and builds the output on the last one. The pages edit
// the same settings as the options dialog (with the same controls, rules and file
// dialogs), except the brand-mark switch, the file types and opening extra files
// without asking, which keep their values. Nothing reaches the project settings before
// Create; Cancel leaves them as they were.
#pragma once

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>

#include <array>
#include <functional>
#include <string>

#include "dialogs/option_controls.h"
#include "i18n/message_names.h"
#include "project/settings.h"

namespace tavrin {

// What the wizard does to the window that opened it. Any hook may be empty.
struct WizardHooks {
  // The start file passed its check: the preview forgets what it showed, the welcome
  // page goes, and the preview shows `start`.
  std::function<void(const QString& start)> preview_start;
  // The wizard closed after its first page: the preview forgets what it showed and
  // shows the project's start page, if it has one.
  std::function<void()> reload_preview;
  // Runs the build of the settings in the progress window; returns once the build has
  // ended, however it ended, with the progress window still open.
  std::function<void()> build;
  // After Create: the project's commands (Save, Save as, Options, Start page, Create)
  // become available.
  std::function<void()> enable_project_commands;
  // Shows a help topic at an anchor.
  std::function<void(int topic, QString anchor)> help;
};

class TfrmWizard : public QDialog, public OptionControls {
  Q_OBJECT
 public:
  static constexpr int kPageCount = 10;

  // `settings`: the project record, read on opening and written only by Create.
  TfrmWizard(QWidget* parent, ProjectSettings& settings, WizardHooks hooks = {});

  void InitSprache();
  void SettingsToControls();
  void ControlsToSettings();
  // Shows the page CurrentPage, with the buttons and the title that go with it.
  void ShowPage();
  int CurrentPage() const { return current_page_; }
  // The help anchor of a page (1 to 10).
  static const char* HelpAnchor(int page);

  // The handlers, by the control and event they answer.
  void btnVorwaertsClick();
  void btnZurueckClick();
  void btnHilfeClick();
  void btnAbbruchClick();
  void cbLeistenNavClick();
  void cbLeistenMenueClick();
  void cbVolltextsucheAktivierenClick();
  void sbStartdateiBrowseClick();
  void sbAusgabedateiBrowseClick();
  void sbLeistenBrandmarkeBrowseClick();

  QFrame* pnlBild = nullptr;
  QLabel* imgBild = nullptr;
  QStackedWidget* pages_ = nullptr;  // the page area, one panel shown at a time
  std::array<QWidget*, kPageCount> pnlPages{};
  QPushButton* btnAbbruch = nullptr;
  QPushButton* btnZurueck = nullptr;
  QPushButton* btnVorwaerts = nullptr;
  QPushButton* btnHilfe = nullptr;

  std::array<QLabel*, kPageCount> lblUeberschriften{};  // the pages' headings
  QLabel* memWillkommenText = nullptr;
  QLabel* memStartdateiText = nullptr;
  QLabel* memAusgabedateiText1 = nullptr;
  QLabel* memAusgabedateiText2 = nullptr;
  QLabel* memFensterText = nullptr;
  QLabel* memLeistenText1 = nullptr;
  QLabel* memLeistenText2 = nullptr;
  QLabel* memEinschraenkungenText = nullptr;
  QLabel* memVolltextsucheText = nullptr;
  QLabel* memVolltextsucheText2 = nullptr;
  QLabel* memPasswortText1 = nullptr;
  QLabel* memPasswortText2 = nullptr;
  QLabel* memSpracheText = nullptr;
  QLabel* memSpracheText2 = nullptr;
  QLabel* memErstellenText = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Cancel, Escape and the close box.
  void reject() override;

 private:
  void BuildPicture();
  QHBoxLayout* BuildButtons();
  QWidget* NewPage(int page);
  QLabel* NewText(QWidget* page);
  void BuildPages();
  void ConnectHandlers();
  void FitPageArea();
  // The Forward checks of the page shown; a failed one shows its message and gives false.
  bool PageChecksPass();
  bool Refuse(Msg message);
  void NextPage();
  void Create();
  // The focus leaves the page's fields, so that no path field of the next page has it.
  void MoveFocusOffThePage();
  // A path field entered by mouse or Tab: the focus moves on first, so that the field
  // is not entered again when the file dialog closes.
  void LeavePathField(QLineEdit* field);
  // Closes the wizard; after the first page the preview shows the project's start page.
  void CloseWizard(int result);

  ProjectSettings& settings_;
  WizardHooks hooks_;
  int current_page_ = 1;
  bool loading_ = false;  // SettingsToControls is running: no automatic ticks
};

}  // namespace tavrin
