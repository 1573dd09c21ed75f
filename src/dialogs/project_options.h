// TfrmProjektOptionen: the options dialog, where every project setting that has a
// control is edited after a project exists. It copies the settings into its controls on
// opening (SettingsToControls), and back in one step when OK has passed its checks
// (ControlsToSettings); Cancel leaves the settings untouched. Four tabs: start and output
// file, window, restrictions, file types.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QWebEngineView>

#include <functional>

#include "dialogs/option_controls.h"
#include "i18n/message_names.h"
#include "project/file_type_list.h"
#include "project/settings.h"

namespace tavrin {

class TfrmProjektOptionen : public QDialog, public OptionControls {
  Q_OBJECT
 public:
  // `settings`: the project record, written only by OK. `help`: shows a help topic
  // (F1 shows topic 20 at the current tab's anchor).
  TfrmProjektOptionen(QWidget* parent, ProjectSettings& settings, std::function<void(int, QString)> help = {});

  void InitSprache();
  void SettingsToControls();
  void ControlsToSettings();

  // The file-type list (its rows mirror FileTypeNames one to one).
  void LoadFileTypes(const std::string& stored);
  size_t AddFileType(const QString& extension);
  std::string StoreFileTypes() const { return FileTypeNames.ToStored(); }

  // The handlers, by the control and event they answer.
  void sbOKClick();
  void cbLeistenNavClick();
  void cbLeistenBrandmarkeAnzeigenClick();
  void cbLeistenMenueClick();
  void cbVolltextsucheAktivierenClick();
  void sbStartdateiBrowseClick();
  void sbAusgabedateiBrowseClick();
  void sbLeistenBrandmarkeBrowseClick();
  void sbDateitypenHinzufuegenClick();
  void sbDateitypenEntfernenClick();
  void ShowBrandPreview(const QString& path);

  QTabWidget* pcProjektOptionen = nullptr;
  QWidget* tsStartAusgabedatei = nullptr;
  QWidget* tsFenster = nullptr;
  QWidget* tsEinschraenkungen = nullptr;
  QWidget* tsDateitypen = nullptr;
  QPushButton* sbAbbruch = nullptr;
  QPushButton* sbOK = nullptr;

  QGroupBox* gbStartdatei = nullptr;
  QGroupBox* gbKompilieren = nullptr;
  QGroupBox* gbSprache = nullptr;

  QGroupBox* gbFenster = nullptr;
  QGroupBox* gbLeisten = nullptr;
  QGroupBox* bgBrandmarke = nullptr;
  QWebEngineView* HTMLBrandmarkeVorschau = nullptr;

  QGroupBox* gbEinschraenkungen = nullptr;
  QGroupBox* gbAblaufdatum = nullptr;
  QLabel* lblAblaufdatum = nullptr;
  QGroupBox* gbPasswort = nullptr;
  QGroupBox* gbVolltextsuche = nullptr;

  QLabel* lblDateitypenText1 = nullptr;
  QLabel* lblDateitypenText2 = nullptr;
  QLabel* lblDateitypenText3 = nullptr;
  QListWidget* lvDateitypen = nullptr;
  QPushButton* sbDateitypenHinzufuegen = nullptr;
  QPushButton* sbDateitypenEntfernen = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildStartTab();
  void BuildWindowTab();
  void BuildRestrictionsTab();
  void BuildFileTypesTab();
  void ConnectHandlers();
  void SeeKeysFirst();
  // A failed check of OK: its tab made current, the message shown; false.
  bool Refuse(QWidget* tab, Msg message);
  bool ChecksPass();
  void lvDateitypenChange();

  ProjectSettings& settings_;
  std::function<void(int, QString)> help_;
  FileTypeList FileTypeNames;
  bool loading_ = false;  // SettingsToControls is running: no automatic ticks
};

}  // namespace tavrin
