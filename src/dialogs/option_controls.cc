/*
 * Implements the controls that two windows share, and the helpers that move each setting between
 * those controls and the fixed-text settings. The helpers convert values, build the window-mode
 * group, add validators and the flag pictures, set captions, and provide the click rules and file
 * pickers. A window first fills an OptionControls. It then calls SetUpControls, InitSharedCaptions
 * and LoadSharedFields in that order, because loading checks the stored language index against a
 * list that the captions step fills. StoreSharedFields writes the values back. Check boxes map to
 * "0"/"1" texts through TickedWhen and FlagOf, which invert each other for a given ticked value.
 * Each optional control is tested for null wherever it is used.
 */
#include "dialogs/option_controls.h"

#include <QRegularExpressionValidator>
#include <QStyle>
#include <QValidator>

#include "app/catalog_text.h"
#include "app/file_dialog_service.h"
#include "dialogs/flag_strip.h"
#include "platform/text.h"
#include "project/file_kinds.h"
#include "project/option_texts.h"

namespace tavrin {
namespace {

QString FromStd(const std::string& text) { return QString::fromUtf8(text.c_str()); }
std::string ToStd(const QString& text) { return text.toUtf8().toStdString(); }
// Returns the field's text as UTF-8, trimmed with Trim. Paths and passwords are stored in this
// form and tested for emptiness in it.
std::string TrimmedText(const QLineEdit* edit) { return Trim(ToStd(edit->text())); }

// The flag of a box that is ticked when its setting holds `ticked_value`; any other
// content leaves it clear.
bool TickedWhen(const FixedText& field, const char* ticked_value) { return field == ticked_value; }
// FlagOf is the inverse of TickedWhen: a ticked box gives `ticked_value` and a clear box gives the
// other digit. With "0" as the ticked value, ticked gives "0" and clear gives "1". With "1",
// ticked gives "1" and clear gives "0". A stored text such as "x" loads as clear and is then
// stored back as the other digit.
const char* FlagOf(const QCheckBox* box, const char* ticked_value) {
  const bool zero_when_ticked = std::string_view(ticked_value) == "0";
  return box->isChecked() == zero_when_ticked ? "0" : "1";
}

// The settings a reset gives, for fields whose stored text cannot be read.
TAusgabeOptionen DefaultOutputOptions() {
  // Builds a fresh settings object and resets it in the current context. LoadSharedFields calls
  // this once per load and uses only its output options.
  ProjectSettings defaults;
  ResetProject(defaults, ResetContext::Current());
  return defaults.Ausgabe;
}

// Gives the stored text as a number if IntegerFromStored can read it, otherwise the default's
// number, otherwise 0. An unreadable width therefore shows the reset's width, and shows 0 when the
// default cannot be read either.
QString StoredNumber(const FixedText& stored, const FixedText& fallback) {
  std::optional<int> value = IntegerFromStored(stored.str());
  if (!value) value = IntegerFromStored(fallback.str());
  return QString::number(value.value_or(0));
}

// Copies the date field by field. Its values come from DateFromStored or TodayLocal.
QDate ToQDate(Date date) { return QDate(date.year, date.month, date.day); }

// An open-file filter whose patterns match in either letter case.
QString Filter(const QString& name, QStringList extensions) {
  // For example, the name "Image files" with {"png", "gif"} gives "Image files (*.png *.PNG *.gif
  // *.GIF)".
  QStringList patterns;
  for (const QString& extension : extensions)
    patterns << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
  return name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// The dialog starts from the field's trimmed text, and the returned path is trimmed too. Callers
// treat an empty result as nothing picked.
QString AskForFile(QWidget* parent, FileDialogService::Purpose purpose, const QString& caption, const QLineEdit* field,
                   const QString& filter) {
  return FileDialogService::Current().Ask(parent, {purpose, caption, FromStd(TrimmedText(field)), filter}).trimmed();
}

// Keeps a field's text within a stored field's capacity, which counts bytes: a text
// that would be cut on storing (mid-character, for non-ASCII text) cannot be typed.
class ByteLengthValidator : public QValidator {
 public:
  // The capacity is counted in bytes, the unit that the stored fixed text fields use.
  ByteLengthValidator(size_t capacity, QObject* parent) : QValidator(parent), capacity_(capacity) {}
  State validate(QString& input, int&) const override {
    // Counts UTF-8 bytes, not characters. With a capacity of N bytes, N - 1 ASCII letters plus "é"
    // make N + 1 bytes and are refused. Returning Invalid rather than Intermediate makes the edit
    // reject the keystroke or paste outright.
    return static_cast<size_t>(input.toUtf8().size()) <= capacity_ ? Acceptable : Invalid;
  }

 private:
  size_t capacity_;
};

}  // namespace

// Strips any mix of trailing colons and spaces, so "Width :" and "Target frame: " both lose their
// endings. A caption without them is returned unchanged, and a caption made only of them becomes
// empty.
QString SpokenName(QString caption) {
  while (caption.endsWith(QLatin1Char(':')) || caption.endsWith(QLatin1Char(' '))) caption.chop(1);
  return caption;
}

// The accessible name is read back from the text after it is set, so it always matches the catalog
// text without its trailing colon or spaces.
void SetCaption(QAbstractButton* control, Msg message) {
  control->setText(CatalogText(message));
  control->setAccessibleName(SpokenName(control->text()));
}

// Indents by 20 pixels per step: one step places a box under the text of the button above it, two
// steps under the box above that. The caller's layout takes ownership of the returned row when it
// adds it.
QHBoxLayout* Indented(QWidget* control, int steps) {
  auto* row = new QHBoxLayout();
  row->addSpacing(20 * steps);
  row->addWidget(control);
  return row;
}

// Standard starts checked so the group is never without a selection, and LoadSharedFields keeps
// that choice when the stored mode is not "0", "1" or "2". The three window buttons exclude each
// other because they share `parent`, and Qt radio buttons are auto-exclusive among siblings by
// default.
void BuildWindowModeControls(OptionControls& c, QWidget* parent, QBoxLayout* column) {
  c.rbFensterStandard = new QRadioButton(parent);
  c.rbFensterStandard->setChecked(true);
  c.rbFensterMaximiert = new QRadioButton(parent);
  c.cbFensterRahmen = new QCheckBox(parent);
  c.cbFensterBeenden = new QCheckBox(parent);
  c.rbFensterSpezielleGroesse = new QRadioButton(parent);
  // The size row starts 20 pixels in, which matches one Indented step under the special-size
  // button.
  auto* size = new QHBoxLayout();
  size->addSpacing(20);
  // Creates each label and edit through the addresses of the struct's members, width first, then
  // height. Each edit is 56 pixels wide and is followed by an 8-pixel gap.
  for (auto [label, edit] :
       {std::pair{&c.lblFensterBreite, &c.edFensterBreite}, std::pair{&c.lblFensterHoehe, &c.edFensterHoehe}}) {
    *label = new QLabel(parent);
    *edit = new QLineEdit(parent);
    (*edit)->setFixedWidth(56);
    size->addWidget(*label);
    size->addWidget(*edit);
    size->addSpacing(8);
  }
  // The stretch keeps the fixed-width fields packed at the left instead of spreading them across
  // the row.
  size->addStretch();
  c.cbFensterFixiert = new QCheckBox(parent);
  column->addWidget(c.rbFensterStandard);
  column->addWidget(c.rbFensterMaximiert);
  // The border box sits one step under the maximized button and the close-button box two steps,
  // under the border box. FensterFunktionenUpdate follows the same order: the close box is enabled
  // only when the window is maximized and the border box is clear.
  column->addLayout(Indented(c.cbFensterRahmen, 1));
  column->addLayout(Indented(c.cbFensterBeenden, 2));
  column->addWidget(c.rbFensterSpezielleGroesse);
  column->addLayout(size);
  column->addLayout(Indented(c.cbFensterFixiert, 1));
  column->addStretch();
}

// The order must match the list of stored fields in LoadSharedFields, which pairs the two by
// index. Changing one order without the other would load each box from another box's setting.
std::array<QCheckBox*, 7> OptionControls::RestrictionBoxes() const {
  return {cbEinschraenkungenKopieren,
          cbEinschraenkungenSuchen,
          cbEinschraenkungenDrucken,
          cbEinschraenkungenExterneLinks,
          cbEinschraenkungenBildSpeichernUnter,
          cbEinschraenkungenPrintScreenKey,
          cbEinschraenkungenSchriftgrad};
}

void OptionControls::SetUpControls(QObject* owner) {
  // One validator, owned by `owner`, serves both size fields and allows up to four digits. An
  // empty field is accepted and is stored as empty text. The maximum length keeps pasted text to
  // the same four characters.
  auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), owner);
  for (QLineEdit* size : {edFensterBreite, edFensterHoehe}) {
    size->setMaxLength(4);
    size->setValidator(digits);
  }
  lblFensterBreite->setBuddy(edFensterBreite);
  lblFensterHoehe->setBuddy(edFensterHoehe);
  // A default-built options record, used only to read the capacities of its fixed text fields.
  const TAusgabeOptionen fields;
  edPasswortStart->setMaxLength(20);
  // The byte check sits on top of the 20-character limit, and whichever limit is reached first
  // stops the input. The validator is owned by the edit it guards.
  edPasswortStart->setValidator(new ByteLengthValidator(fields.PasswortStart.capacity(), edPasswortStart));
  edPasswortStart->setEchoMode(QLineEdit::Password);
  edVolltextsucheErgebnisframe->setMaxLength(20);
  edVolltextsucheErgebnisframe->setValidator(
      new ByteLengthValidator(fields.VolltextsucheErgebnisframe.capacity(), edVolltextsucheErgebnisframe));
  lblVolltextsucheErgebnisframe->setBuddy(edVolltextsucheErgebnisframe);
  dtpAblaufdatum->setCalendarPopup(true);
  dtpAblaufdatum->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  // Four-digit years only: the stored form is DDMMYYYY.
  dtpAblaufdatum->setDateRange(QDate(1000, 1, 1), QDate(9999, 12, 31));
  // The delegate draws the open list's entries. The icon size lets the closed box show the same
  // flag cell, one flag wide and as high as the strip.
  const QPixmap strip = TransparentFlagStrip(FlagStrip());
  cbSpracheAuswahl->setItemDelegate(new LanguageItemDelegate(strip, cbSpracheAuswahl));
  cbSpracheAuswahl->setIconSize(QSize(kFlagWidth, strip.height()));
}

void OptionControls::InitSharedCaptions() {
  for (QPushButton* browse : {sbStartdateiBrowse, sbAusgabedateiBrowse, sbLeistenBrandmarkeBrowse})
    SetCaption(browse, Msg::kBrowse);
  // The three browse buttons say the same; their descriptions say what they browse for.
  const QString start = CatalogText(Msg::kStartFile);
  const QString output = CatalogText(Msg::kOutputFile);
  // SpokenName drops any trailing colon or space from the branding label before it is used as the
  // browse button's description and the field's name.
  const QString brand = SpokenName(CatalogText(Msg::kBrandingLabel));
  sbStartdateiBrowse->setAccessibleDescription(start);
  sbAusgabedateiBrowse->setAccessibleDescription(output);
  sbLeistenBrandmarkeBrowse->setAccessibleDescription(brand);
  edStartdatei->setAccessibleName(start);
  edAusgabedatei->setAccessibleName(output);
  edLeistenBrandmarke->setAccessibleName(brand);
  SetCaption(rbAusgabedateiExe, Msg::kExecutableOutputType);
  SetCaption(rbAusgabedateiTvx, Msg::kDataOnlyOutputType);
  // clear() leaves the box with no selection, so the current index is kept and restored after
  // refilling. On the first call the index is -1 and stays so until LoadSharedFields selects an
  // entry.
  const int language = cbSpracheAuswahl->currentIndex();
  cbSpracheAuswahl->clear();
  const QPixmap strip = TransparentFlagStrip(FlagStrip());
  // Each line of the catalog text is one entry's name. Entry i gets flag cell i, the strip's slice
  // starting at x = 16 · i, so the entry with i = 3 takes the columns from 48 to 63.
  const QStringList names = CatalogText(Msg::kOutputLanguageNames).split(QLatin1Char('\n'));
  for (int i = 0; i < names.size(); ++i)
    cbSpracheAuswahl->addItem(QIcon(strip.copy(i * kFlagWidth, 0, kFlagWidth, strip.height())), names[i]);
  cbSpracheAuswahl->setCurrentIndex(language);
  cbSpracheAuswahl->setAccessibleName(CatalogText(Msg::kLanguage));
  SetCaption(cbSpracheAuswahlInAusgabedatei, Msg::kShowLanguageMenu);
  SetCaption(rbFensterStandard, Msg::kStandardWindow);
  SetCaption(rbFensterMaximiert, Msg::kMaximizedWindow);
  SetCaption(cbFensterRahmen, Msg::kWithWindowBorder);
  SetCaption(cbFensterBeenden, Msg::kExtraCloseButton);
  SetCaption(rbFensterSpezielleGroesse, Msg::kSpecialSize);
  // The label's text is set first, and the edit's accessible name is derived from it.
  lblFensterBreite->setText(CatalogText(Msg::kWidthLabel));
  edFensterBreite->setAccessibleName(SpokenName(lblFensterBreite->text()));
  lblFensterHoehe->setText(CatalogText(Msg::kHeightLabel));
  edFensterHoehe->setAccessibleName(SpokenName(lblFensterHoehe->text()));
  SetCaption(cbFensterFixiert, Msg::kFixedWindowBorder);
  SetCaption(cbLeistenMenue, Msg::kShowMenuBar);
  SetCaption(cbLeistenNav, Msg::kShowNavigationBar);
  SetCaption(cbLeistenStat, Msg::kShowStatusBar);
  // This box is optional, so a window without it skips its caption.
  if (cbLeistenBrandmarkeAnzeigen) SetCaption(cbLeistenBrandmarkeAnzeigen, Msg::kShowBranding);
  SetCaption(cbEinschraenkungenKopieren, Msg::kDisableCopy);
  SetCaption(cbEinschraenkungenSuchen, Msg::kDisableFindOnPage);
  SetCaption(cbEinschraenkungenDrucken, Msg::kDisablePrint);
  SetCaption(cbEinschraenkungenExterneLinks, Msg::kDisableExternalLinks);
  SetCaption(cbEinschraenkungenBildSpeichernUnter, Msg::kDisableSaveImage);
  SetCaption(cbEinschraenkungenPrintScreenKey, Msg::kDisablePrintScreenKey);
  SetCaption(cbEinschraenkungenSchriftgrad, Msg::kDisableFontSize);
  dtpAblaufdatum->setAccessibleName(CatalogText(Msg::kExpiryDate));
  SetCaption(cbPasswortStart, Msg::kStartPassword);
  edPasswortStart->setAccessibleName(cbPasswortStart->accessibleName());
  SetCaption(cbVolltextsucheAktivieren, Msg::kActivate);
  // The visible label gets a colon appended, while the edit's accessible name uses the bare
  // catalog text.
  lblVolltextsucheErgebnisframe->setText(CatalogText(Msg::kTargetFrame) + QStringLiteral(":"));
  edVolltextsucheErgebnisframe->setAccessibleName(CatalogText(Msg::kTargetFrame));
  if (cbDateitypenOhneAbfrageStarten) SetCaption(cbDateitypenOhneAbfrageStarten, Msg::kOpenFilesWithoutAsking);
}

void OptionControls::LoadSharedFields(const ProjectSettings& settings) {
  const TAusgabeOptionen& a = settings.Ausgabe;
  const TProjektOptionen& p = settings.Projekt;
  // Built once here and used only where a stored number, date or language index cannot be read or
  // is out of range.
  const TAusgabeOptionen defaults = DefaultOutputOptions();
  edStartdatei->setText(FromStd(Trim(p.Startdatei)));
  edAusgabedatei->setText(FromStd(Trim(p.Ausgabedatei)));
  (p.Ausgabedateityp == "0" ? rbAusgabedateiExe : rbAusgabedateiTvx)->setChecked(true);
  edLeistenBrandmarke->setText(FromStd(Trim(p.LeistenBrandmarke)));
  // A mode other than "0", "1" or "2" changes no button, so whichever button was checked before
  // stays checked.
  if (a.Fenstermodus == "0") rbFensterStandard->setChecked(true);
  if (a.Fenstermodus == "1") rbFensterMaximiert->setChecked(true);
  if (a.Fenstermodus == "2") rbFensterSpezielleGroesse->setChecked(true);
  // The window and bar boxes are ticked when their setting is "0". The restriction, password,
  // expiry, language-menu and file-type boxes further down are ticked when it is "1".
  // StoreSharedFields passes the same digit to FlagOf, so each setting survives a load and store
  // unchanged.
  cbFensterRahmen->setChecked(TickedWhen(a.FensterRahmen, "0"));
  cbFensterBeenden->setChecked(TickedWhen(a.FensterBeenden, "0"));
  cbFensterFixiert->setChecked(TickedWhen(a.FensterFixiert, "0"));
  edFensterBreite->setText(StoredNumber(a.FensterBreite, defaults.FensterBreite));
  edFensterHoehe->setText(StoredNumber(a.FensterHoehe, defaults.FensterHoehe));
  cbLeistenMenue->setChecked(TickedWhen(a.LeistenMenue, "0"));
  cbLeistenNav->setChecked(TickedWhen(a.LeistenNav, "0"));
  cbLeistenStat->setChecked(TickedWhen(a.LeistenStat, "0"));
  if (cbLeistenBrandmarkeAnzeigen)
    cbLeistenBrandmarkeAnzeigen->setChecked(TickedWhen(a.LeistenBrandmarkeAnzeigen, "0"));
  // Listed in the same order as RestrictionBoxes, so index i pairs each setting with its box.
  const FixedText* restrictions[] = {&a.EinschraenkungenKopieren,
                                     &a.EinschraenkungenSuchen,
                                     &a.EinschraenkungenDrucken,
                                     &a.EinschraenkungenExterneLinks,
                                     &a.EinschraenkungenBildSpeichernUnter,
                                     &a.EinschraenkungenPrintScreenKey,
                                     &a.EinschraenkungenSchriftgrad};
  const std::array<QCheckBox*, 7> boxes = RestrictionBoxes();
  for (size_t i = 0; i < boxes.size(); ++i) boxes[i]->setChecked(TickedWhen(*restrictions[i], "1"));
  cbPasswortStart->setChecked(TickedWhen(a.PasswortStartAktiv, "1"));
  // The password is shown trimmed, and StoreSharedFields stores it trimmed as well.
  edPasswortStart->setText(FromStd(Trim(a.PasswortStart.str())));
  cbAblaufdatum->setChecked(TickedWhen(a.AblaufdatumAktiv, "1"));
  // Tries the stored date first, then the reset's date, and finally today.
  std::optional<Date> expiry = DateFromStored(a.Ablaufdatum.str());
  if (!expiry) expiry = DateFromStored(defaults.Ablaufdatum.str());
  dtpAblaufdatum->setDate(ToQDate(expiry.value_or(TodayLocal())));
  cbVolltextsucheAktivieren->setChecked(TickedWhen(a.VolltextsucheAktivieren, "0"));
  edVolltextsucheErgebnisframe->setText(FromStd(Trim(a.VolltextsucheErgebnisframe.str())));
  // A stored index is kept only if it names an entry in the list that InitSharedCaptions filled.
  // Otherwise the default's index is used, or 0 if that cannot be read either. For example, a
  // stored "7" in a list of seven entries is out of range, so the default applies.
  std::optional<int> language = IntegerFromStored(a.SpracheAuswahl.str());
  if (!language || *language < 0 || *language >= cbSpracheAuswahl->count())
    language = IntegerFromStored(defaults.SpracheAuswahl.str());
  cbSpracheAuswahl->setCurrentIndex(language.value_or(0));
  cbSpracheAuswahlInAusgabedatei->setChecked(TickedWhen(a.SpracheAuswahlInAusgabedatei, "1"));
  if (cbDateitypenOhneAbfrageStarten)
    cbDateitypenOhneAbfrageStarten->setChecked(TickedWhen(a.DateitypenOhneAbfrageStarten, "1"));
}

void OptionControls::StoreSharedFields(ProjectSettings& settings) const {
  TAusgabeOptionen& a = settings.Ausgabe;
  TProjektOptionen& p = settings.Projekt;
  p.Startdatei = TrimmedText(edStartdatei);
  p.Ausgabedatei = TrimmedText(edAusgabedatei);
  // Exe is stored as "0" and the data-only kind as "1".
  p.Ausgabedateityp = rbAusgabedateiExe->isChecked() ? "0" : "1";
  p.LeistenBrandmarke = TrimmedText(edLeistenBrandmarke);
  // Maximized gives "1" and special size gives "2". Standard, or no button checked, gives "0".
  a.Fenstermodus = rbFensterMaximiert->isChecked() ? "1" : rbFensterSpezielleGroesse->isChecked() ? "2" : "0";
  a.FensterRahmen = FlagOf(cbFensterRahmen, "0");
  a.FensterBeenden = FlagOf(cbFensterBeenden, "0");
  a.FensterFixiert = FlagOf(cbFensterFixiert, "0");
  // Stores the first four characters as typed rather than a parsed number. An empty field stores
  // empty text, which the next load replaces with the default width through StoredNumber.
  a.FensterBreite = ToStd(edFensterBreite->text().left(4));
  a.FensterHoehe = ToStd(edFensterHoehe->text().left(4));
  a.LeistenMenue = FlagOf(cbLeistenMenue, "0");
  a.LeistenNav = FlagOf(cbLeistenNav, "0");
  a.LeistenStat = FlagOf(cbLeistenStat, "0");
  if (cbLeistenBrandmarkeAnzeigen) a.LeistenBrandmarkeAnzeigen = FlagOf(cbLeistenBrandmarkeAnzeigen, "0");
  a.EinschraenkungenKopieren = FlagOf(cbEinschraenkungenKopieren, "1");
  a.EinschraenkungenSuchen = FlagOf(cbEinschraenkungenSuchen, "1");
  a.EinschraenkungenDrucken = FlagOf(cbEinschraenkungenDrucken, "1");
  a.EinschraenkungenExterneLinks = FlagOf(cbEinschraenkungenExterneLinks, "1");
  a.EinschraenkungenBildSpeichernUnter = FlagOf(cbEinschraenkungenBildSpeichernUnter, "1");
  a.EinschraenkungenPrintScreenKey = FlagOf(cbEinschraenkungenPrintScreenKey, "1");
  a.EinschraenkungenSchriftgrad = FlagOf(cbEinschraenkungenSchriftgrad, "1");
  a.EinschraenkungenReserviert = "0";
  a.PasswortStartAktiv = FlagOf(cbPasswortStart, "1");
  a.PasswortStart = TrimmedText(edPasswortStart);
  a.AblaufdatumAktiv = FlagOf(cbAblaufdatum, "1");
  const QDate expiry = dtpAblaufdatum->date();
  // Written in StoredDate's form from the edit's year, month and day. The edit always holds a
  // date, so a value is written even when the expiry box is clear.
  a.Ablaufdatum = StoredDate({expiry.year(), expiry.month(), expiry.day()});
  a.VolltextsucheAktivieren = FlagOf(cbVolltextsucheAktivieren, "0");
  a.VolltextsucheErgebnisframe = TrimmedText(edVolltextsucheErgebnisframe);
  // The list position, which is "-1" when no entry is selected.
  a.SpracheAuswahl = std::to_string(cbSpracheAuswahl->currentIndex());
  a.SpracheAuswahlInAusgabedatei = FlagOf(cbSpracheAuswahlInAusgabedatei, "1");
  // Optional: a window without the box leaves this setting as it was.
  if (cbDateitypenOhneAbfrageStarten) a.DateitypenOhneAbfrageStarten = FlagOf(cbDateitypenOhneAbfrageStarten, "1");
}

// Uses `clicked`, which fires on user clicks but not on setChecked, so LoadSharedFields can set
// the buttons without running these rules. Both output kinds run one handler, which reads which
// kind is checked. The lambdas capture this struct, so it must live as long as `owner` keeps the
// connections.
void OptionControls::ConnectSharedRules(QObject* owner) const {
  for (QRadioButton* kind : {rbAusgabedateiExe, rbAusgabedateiTvx})
    QObject::connect(kind, &QRadioButton::clicked, owner, [this] { rbAusgabedateiExeClick(); });
  for (QAbstractButton* mode :
       {static_cast<QAbstractButton*>(rbFensterStandard), static_cast<QAbstractButton*>(rbFensterMaximiert),
        static_cast<QAbstractButton*>(rbFensterSpezielleGroesse), static_cast<QAbstractButton*>(cbFensterRahmen)})
    QObject::connect(mode, &QAbstractButton::clicked, owner, [this] { FensterFunktionenUpdate(); });
}

// For example, with maximized checked and the border box ticked, the border box is enabled and the
// close box disabled. With standard checked, both boxes and all five size controls are disabled.
void OptionControls::FensterFunktionenUpdate() const {
  const bool maximized = rbFensterMaximiert->isChecked();
  const bool special = rbFensterSpezielleGroesse->isChecked();
  cbFensterRahmen->setEnabled(maximized);
  cbFensterBeenden->setEnabled(maximized && !cbFensterRahmen->isChecked());
  for (QWidget* size : {static_cast<QWidget*>(lblFensterBreite), static_cast<QWidget*>(edFensterBreite),
                        static_cast<QWidget*>(lblFensterHoehe), static_cast<QWidget*>(edFensterHoehe),
                        static_cast<QWidget*>(cbFensterFixiert)})
    size->setEnabled(special);
}

void OptionControls::rbAusgabedateiExeClick() const {
  // Passes the field's trimmed text and the selected kind to WithOutputExtension and writes the
  // result back. An empty field goes through the same call.
  edAusgabedatei->setText(FromStd(WithOutputExtension(TrimmedText(edAusgabedatei), rbAusgabedateiExe->isChecked())));
}

QString OptionControls::PickStartFile(QWidget* parent, const QString& caption) const {
  // The filter's name is a fixed prefix joined to the catalog's word for files.
  const QString filter =
      Filter(QStringLiteral("HTML-") + CatalogText(Msg::kFiles), {QStringLiteral("htm"), QStringLiteral("html")});
  const QString picked = AskForFile(parent, FileDialogService::Purpose::kOpen, caption, edStartdatei, filter);
  // A cancelled dialog and a path that IsHtmlFile rejects both give empty text, so the caller
  // leaves the field as it was.
  return picked.isEmpty() || !IsHtmlFile(ToStd(picked)) ? QString() : picked;
}

QString OptionControls::PickOutputFile(QWidget* parent, const QString& caption) const {
  // The filter follows the selected output kind. The picked path is returned without any type
  // check.
  const QString filter = rbAusgabedateiExe->isChecked()
                             ? Filter(QStringLiteral("Exe-") + CatalogText(Msg::kFiles), {QStringLiteral("exe")})
                             : Filter(QStringLiteral("Tvx-") + CatalogText(Msg::kFiles), {QStringLiteral("tvx")});
  return AskForFile(parent, FileDialogService::Purpose::kSave, caption, edAusgabedatei, filter);
}

QString OptionControls::PickBrandMark(QWidget* parent, const QString& caption) const {
  const QString filter =
      Filter(CatalogText(Msg::kImageFiles), {QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("jpg"),
                                             QStringLiteral("jpeg"), QStringLiteral("bmp"), QStringLiteral("jpe")});
  const QString picked = AskForFile(parent, FileDialogService::Purpose::kOpen, caption, edLeistenBrandmarke, filter);
  // As for the start file, a cancelled dialog or a path that IsImageFile rejects gives empty text.
  return picked.isEmpty() || !IsImageFile(ToStd(picked)) ? QString() : picked;
}

}  // namespace tavrin
