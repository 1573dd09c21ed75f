// The controls that the options dialog and the project wizard share, and the one way
// each setting passes between them and the project settings: the conversions, the
// enabling rules, the captions, the field limits and the file dialogs. Each window makes
// and lays out the controls itself, then calls the Set-up functions below on them.
#pragma once

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QString>

#include <array>

#include "i18n/message_names.h"
#include "project/settings.h"

namespace tavrin {

// What a screen reader says for a control: its caption without a trailing colon.
QString SpokenName(QString caption);
// A button's caption from the catalog, which is also its accessible name.
void SetCaption(QAbstractButton* control, Msg message);

// A control moved right by `steps` indents, as the boxes that depend on the one above.
QHBoxLayout* Indented(QWidget* control, int steps);

// The shared controls. A window that lacks one of the optional controls leaves it null.
struct OptionControls {
  QLineEdit* edStartdatei = nullptr;
  QPushButton* sbStartdateiBrowse = nullptr;
  QLineEdit* edAusgabedatei = nullptr;
  QPushButton* sbAusgabedateiBrowse = nullptr;
  QRadioButton* rbAusgabedateiExe = nullptr;
  QRadioButton* rbAusgabedateiTvx = nullptr;
  QComboBox* cbSpracheAuswahl = nullptr;
  QCheckBox* cbSpracheAuswahlInAusgabedatei = nullptr;

  QRadioButton* rbFensterStandard = nullptr;
  QRadioButton* rbFensterMaximiert = nullptr;
  QCheckBox* cbFensterRahmen = nullptr;
  QCheckBox* cbFensterBeenden = nullptr;
  QRadioButton* rbFensterSpezielleGroesse = nullptr;
  QLabel* lblFensterBreite = nullptr;
  QLineEdit* edFensterBreite = nullptr;
  QLabel* lblFensterHoehe = nullptr;
  QLineEdit* edFensterHoehe = nullptr;
  QCheckBox* cbFensterFixiert = nullptr;
  QCheckBox* cbLeistenMenue = nullptr;
  QCheckBox* cbLeistenNav = nullptr;
  QCheckBox* cbLeistenStat = nullptr;
  QCheckBox* cbLeistenBrandmarkeAnzeigen = nullptr;  // optional
  QLineEdit* edLeistenBrandmarke = nullptr;
  QPushButton* sbLeistenBrandmarkeBrowse = nullptr;

  QCheckBox* cbEinschraenkungenKopieren = nullptr;
  QCheckBox* cbEinschraenkungenSuchen = nullptr;
  QCheckBox* cbEinschraenkungenDrucken = nullptr;
  QCheckBox* cbEinschraenkungenExterneLinks = nullptr;
  QCheckBox* cbEinschraenkungenBildSpeichernUnter = nullptr;
  QCheckBox* cbEinschraenkungenPrintScreenKey = nullptr;
  QCheckBox* cbEinschraenkungenSchriftgrad = nullptr;
  QCheckBox* cbAblaufdatum = nullptr;
  QDateEdit* dtpAblaufdatum = nullptr;
  QCheckBox* cbPasswortStart = nullptr;
  QLineEdit* edPasswortStart = nullptr;
  QCheckBox* cbVolltextsucheAktivieren = nullptr;
  QLabel* lblVolltextsucheErgebnisframe = nullptr;
  QLineEdit* edVolltextsucheErgebnisframe = nullptr;
  QCheckBox* cbDateitypenOhneAbfrageStarten = nullptr;  // optional

  // The seven restriction boxes in their order.
  std::array<QCheckBox*, 7> RestrictionBoxes() const;

  // Field limits, validators and pickers, once the controls exist (before the captions).
  void SetUpControls(QObject* owner);
  // The captions and accessible names of the shared controls in the current UI
  // language; the output-language list refilled, keeping its selection.
  void InitSharedCaptions();

  // Every shared field from the settings, without running any handler or automatic
  // tick. A stored number or date that cannot be read shows the reset's default.
  void LoadSharedFields(const ProjectSettings& settings);
  // Every shared field into the settings, the brand mark as its field's trimmed text;
  // EinschraenkungenReserviert is written as "0". Optional controls that are absent
  // leave their settings alone.
  void StoreSharedFields(ProjectSettings& settings) const;

  // Runs the shared rules below when their controls are clicked: the output kind fixes
  // the path's extension, the window mode enables what depends on it. `owner` is the
  // window; the connections end with it.
  void ConnectSharedRules(QObject* owner) const;

  // The enabling rules both windows share.
  void FensterFunktionenUpdate() const;
  // The output path's extension made to match the selected kind.
  void rbAusgabedateiExeClick() const;

  // The file dialogs, with their filters. Each gives the picked path, trimmed, when it
  // is one the field accepts (an HTML page; a picture of a brand-mark type; any output
  // path), and an empty text otherwise or when the user cancelled.
  QString PickStartFile(QWidget* parent, const QString& caption) const;
  QString PickOutputFile(QWidget* parent, const QString& caption) const;
  QString PickBrandMark(QWidget* parent, const QString& caption) const;
};

// Makes the window-mode controls (the three window buttons with the boxes and the size
// fields that depend on them) as children of `parent` and lays them out in `column`.
void BuildWindowModeControls(OptionControls& controls, QWidget* parent, QBoxLayout* column);

}  // namespace tavrin
