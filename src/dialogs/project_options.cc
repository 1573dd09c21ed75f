#include "dialogs/project_options.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeDatabase>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QVBoxLayout>

#include "app/catalog_text.h"
#include "app/file_dialog_service.h"
#include "app/message_service.h"
#include "dialogs/file_type_dialog.h"
#include "dialogs/flag_strip.h"
#include "platform/text.h"
#include "preview/brand_preview.h"
#include "project/file_kinds.h"
#include "project/option_texts.h"
#include "ui_common/window_frame.h"

namespace tavrin {
namespace {

QString FromStd(const std::string& text) { return QString::fromUtf8(text.c_str()); }
std::string ToStd(const QString& text) { return text.toUtf8().toStdString(); }
std::string TrimmedText(const QLineEdit* edit) { return Trim(ToStd(edit->text())); }

// A group's caption: the catalog text and " :".
QString GroupCaption(Msg message) { return CatalogText(message) + QStringLiteral(" :"); }

// What a screen reader says for a control: its caption without a trailing colon.
QString SpokenName(QString caption) {
  while (caption.endsWith(QLatin1Char(':')) || caption.endsWith(QLatin1Char(' '))) caption.chop(1);
  return caption;
}

void SetCaption(QAbstractButton* control, Msg message) {
  control->setText(CatalogText(message));
  control->setAccessibleName(SpokenName(control->text()));
}

void SetCaption(QGroupBox* group, const QString& caption) {
  group->setTitle(caption);
  group->setAccessibleName(SpokenName(caption));
}

// The flag of a box that is ticked when its setting holds `ticked_value`; any other
// content leaves it clear.
bool TickedWhen(const FixedText& field, const char* ticked_value) { return field == ticked_value; }
const char* FlagOf(const QCheckBox* box, const char* ticked_value) {
  const bool zero_when_ticked = std::string_view(ticked_value) == "0";
  return box->isChecked() == zero_when_ticked ? "0" : "1";
}

// A control moved right by `steps` indents, as the boxes that depend on the one above.
QHBoxLayout* Indented(QWidget* control, int steps) {
  auto* row = new QHBoxLayout();
  row->addSpacing(20 * steps);
  row->addWidget(control);
  return row;
}

// The settings a reset gives, for fields whose stored text cannot be read.
TAusgabeOptionen DefaultOutputOptions() {
  ProjectSettings defaults;
  ResetProject(defaults, ResetContext::Current());
  return defaults.Ausgabe;
}

QString StoredNumber(const FixedText& stored, const FixedText& fallback) {
  std::optional<int> value = IntegerFromStored(stored.str());
  if (!value) value = IntegerFromStored(fallback.str());
  return QString::number(value.value_or(0));
}

QDate ToQDate(Date date) { return QDate(date.year, date.month, date.day); }

// The desktop's icon for files with this extension, found by MIME type without touching
// any file; a generic file icon otherwise.
QIcon FileTypeIcon(const QString& extension, const QStyle* style) {
  const QMimeType mime =
      QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + extension.toLower(), QMimeDatabase::MatchExtension);
  QIcon icon = QIcon::fromTheme(mime.iconName());
  if (icon.isNull()) icon = QIcon::fromTheme(mime.genericIconName());
  return icon.isNull() ? style->standardIcon(QStyle::SP_FileIcon) : icon;
}

// An open-file filter whose patterns match in either letter case.
QString Filter(const QString& name, QStringList extensions) {
  QStringList patterns;
  for (const QString& extension : extensions)
    patterns << QStringLiteral("*.") + extension << QStringLiteral("*.") + extension.toUpper();
  return name + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

QString AskForFile(QWidget* parent, FileDialogService::Purpose purpose, const QString& caption, const QLineEdit* field,
                   const QString& filter) {
  return FileDialogService::Current().Ask(parent, {purpose, caption, FromStd(TrimmedText(field)), filter}).trimmed();
}

// Keeps a field's text within a stored field's capacity, which counts bytes: a text
// that would be cut on OK (mid-character, for non-ASCII text) cannot be typed.
class ByteLengthValidator : public QValidator {
 public:
  ByteLengthValidator(size_t capacity, QObject* parent) : QValidator(parent), capacity_(capacity) {}
  State validate(QString& input, int&) const override {
    return static_cast<size_t>(input.toUtf8().size()) <= capacity_ ? Acceptable : Invalid;
  }

 private:
  size_t capacity_;
};

constexpr const char* kTabAnchors[] = {"laschestartausgabedatei", "laschefenster", "lascheeinschraenkungen",
                                       "laschedateitypen"};

}  // namespace

TfrmProjektOptionen::TfrmProjektOptionen(QWidget* parent, ProjectSettings& settings,
                                         std::function<void(int, QString)> help)
    : QDialog(parent), settings_(settings), help_(std::move(help)) {
  SetTitleButtons(*this, TitleButtons::kCloseOnly);
  auto* layout = new QVBoxLayout(this);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  pcProjektOptionen = new QTabWidget(this);
  pcProjektOptionen->setMinimumWidth(560);
  layout->addWidget(pcProjektOptionen);
  BuildStartTab();
  BuildWindowTab();
  BuildRestrictionsTab();
  BuildFileTypesTab();
  sbAbbruch = new QPushButton(this);
  sbOK = new QPushButton(this);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(sbAbbruch);
  buttons->addWidget(sbOK);
  layout->addLayout(buttons);
  // Enter means OK wherever the focus is, so no other button looks like the default.
  for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(false);
  sbOK->setDefault(true);
  ConnectHandlers();
  InitSprache();
  SettingsToControls();
  LoadFileTypes(settings_.Projekt.Dateitypen);
  lvDateitypenChange();  // nothing is selected yet, whatever the list holds
  SeeKeysFirst();
  pcProjektOptionen->setCurrentWidget(tsStartAusgabedatei);
  pcProjektOptionen->setFocus();
}

void TfrmProjektOptionen::BuildStartTab() {
  tsStartAusgabedatei = new QWidget(pcProjektOptionen);
  pcProjektOptionen->addTab(tsStartAusgabedatei, QString());
  auto* page = new QVBoxLayout(tsStartAusgabedatei);

  gbStartdatei = new QGroupBox(tsStartAusgabedatei);
  auto* start = new QHBoxLayout(gbStartdatei);
  edStartdatei = new QLineEdit(gbStartdatei);
  sbStartdateiBrowse = new QPushButton(gbStartdatei);
  start->addWidget(edStartdatei, 1);
  start->addWidget(sbStartdateiBrowse);
  page->addWidget(gbStartdatei);

  gbKompilieren = new QGroupBox(tsStartAusgabedatei);
  auto* output = new QGridLayout(gbKompilieren);
  edAusgabedatei = new QLineEdit(gbKompilieren);
  sbAusgabedateiBrowse = new QPushButton(gbKompilieren);
  rbAusgabedateiExe = new QRadioButton(gbKompilieren);
  rbAusgabedateiTvx = new QRadioButton(gbKompilieren);
  output->addWidget(edAusgabedatei, 0, 0);
  output->addWidget(sbAusgabedateiBrowse, 0, 1);
  output->addWidget(rbAusgabedateiExe, 1, 0, 1, 2);
  output->addWidget(rbAusgabedateiTvx, 2, 0, 1, 2);
  page->addWidget(gbKompilieren);

  gbSprache = new QGroupBox(tsStartAusgabedatei);
  auto* language = new QVBoxLayout(gbSprache);
  cbSpracheAuswahl = new QComboBox(gbSprache);
  const QPixmap strip = TransparentFlagStrip(FlagStrip());
  cbSpracheAuswahl->setItemDelegate(new LanguageItemDelegate(strip, cbSpracheAuswahl));
  cbSpracheAuswahl->setIconSize(QSize(kFlagWidth, strip.height()));
  cbSpracheAuswahlInAusgabedatei = new QCheckBox(gbSprache);
  language->addWidget(cbSpracheAuswahl);
  language->addWidget(cbSpracheAuswahlInAusgabedatei);
  page->addWidget(gbSprache);
  page->addStretch();
}

void TfrmProjektOptionen::BuildWindowTab() {
  tsFenster = new QWidget(pcProjektOptionen);
  pcProjektOptionen->addTab(tsFenster, QString());
  auto* page = new QGridLayout(tsFenster);

  gbFenster = new QGroupBox(tsFenster);
  auto* window = new QVBoxLayout(gbFenster);
  rbFensterStandard = new QRadioButton(gbFenster);
  rbFensterStandard->setChecked(true);
  rbFensterMaximiert = new QRadioButton(gbFenster);
  cbFensterRahmen = new QCheckBox(gbFenster);
  cbFensterBeenden = new QCheckBox(gbFenster);
  rbFensterSpezielleGroesse = new QRadioButton(gbFenster);
  auto* size = new QHBoxLayout();
  size->addSpacing(20);
  auto* digits = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), this);
  for (auto [label, edit] :
       {std::pair{&lblFensterBreite, &edFensterBreite}, std::pair{&lblFensterHoehe, &edFensterHoehe}}) {
    *label = new QLabel(gbFenster);
    *edit = new QLineEdit(gbFenster);
    (*edit)->setMaxLength(4);
    (*edit)->setValidator(digits);
    (*edit)->setFixedWidth(56);
    (*label)->setBuddy(*edit);
    size->addWidget(*label);
    size->addWidget(*edit);
  }
  size->addStretch();
  cbFensterFixiert = new QCheckBox(gbFenster);
  window->addWidget(rbFensterStandard);
  window->addWidget(rbFensterMaximiert);
  window->addLayout(Indented(cbFensterRahmen, 1));
  window->addLayout(Indented(cbFensterBeenden, 2));
  window->addWidget(rbFensterSpezielleGroesse);
  window->addLayout(size);
  window->addLayout(Indented(cbFensterFixiert, 1));
  window->addStretch();
  page->addWidget(gbFenster, 0, 0, 2, 1);

  gbLeisten = new QGroupBox(tsFenster);
  auto* bars = new QVBoxLayout(gbLeisten);
  for (QCheckBox** box : {&cbLeistenMenue, &cbLeistenNav, &cbLeistenStat}) {
    *box = new QCheckBox(gbLeisten);
    bars->addWidget(*box);
  }
  page->addWidget(gbLeisten, 0, 1);

  bgBrandmarke = new QGroupBox(tsFenster);
  auto* brand = new QGridLayout(bgBrandmarke);
  cbLeistenBrandmarkeAnzeigen = new QCheckBox(bgBrandmarke);
  auto* pnlBrandmarkeVorschau = new QFrame(bgBrandmarke);
  pnlBrandmarkeVorschau->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  pnlBrandmarkeVorschau->setFixedSize(44, 29);
  HTMLBrandmarkeVorschau = new QWebEngineView(pnlBrandmarkeVorschau);
  HTMLBrandmarkeVorschau->setGeometry(2, 2, 40, 25);
  HTMLBrandmarkeVorschau->setFocusPolicy(Qt::NoFocus);  // the field and its button do the same by keyboard
  SetUpBrandPreview(HTMLBrandmarkeVorschau);
  // A clear layer over the view takes the clicks, which the view would keep to itself.
  auto* preview_click = new QWidget(pnlBrandmarkeVorschau);
  preview_click->setObjectName(QStringLiteral("brandPreviewClick"));
  preview_click->setGeometry(2, 2, 40, 25);
  preview_click->setCursor(Qt::PointingHandCursor);
  preview_click->installEventFilter(this);
  preview_click->raise();
  edLeistenBrandmarke = new QLineEdit(bgBrandmarke);
  sbLeistenBrandmarkeBrowse = new QPushButton(bgBrandmarke);
  brand->addWidget(cbLeistenBrandmarkeAnzeigen, 0, 0, 1, 2);
  brand->addWidget(pnlBrandmarkeVorschau, 1, 0, 2, 1, Qt::AlignTop);
  brand->addWidget(edLeistenBrandmarke, 1, 1);
  brand->addWidget(sbLeistenBrandmarkeBrowse, 2, 1, Qt::AlignRight);
  page->addWidget(bgBrandmarke, 1, 1);
}

void TfrmProjektOptionen::BuildRestrictionsTab() {
  tsEinschraenkungen = new QWidget(pcProjektOptionen);
  pcProjektOptionen->addTab(tsEinschraenkungen, QString());
  auto* page = new QGridLayout(tsEinschraenkungen);

  gbEinschraenkungen = new QGroupBox(tsEinschraenkungen);
  auto* restrictions = new QVBoxLayout(gbEinschraenkungen);
  for (QCheckBox** box : {&cbEinschraenkungenKopieren, &cbEinschraenkungenSuchen, &cbEinschraenkungenDrucken,
                          &cbEinschraenkungenExterneLinks, &cbEinschraenkungenBildSpeichernUnter,
                          &cbEinschraenkungenPrintScreenKey, &cbEinschraenkungenSchriftgrad}) {
    *box = new QCheckBox(gbEinschraenkungen);
    restrictions->addWidget(*box);
  }
  restrictions->addStretch();
  page->addWidget(gbEinschraenkungen, 0, 0, 2, 1);

  gbAblaufdatum = new QGroupBox(tsEinschraenkungen);
  auto* expiry = new QGridLayout(gbAblaufdatum);
  cbAblaufdatum = new QCheckBox(gbAblaufdatum);
  cbAblaufdatum->setFixedWidth(16 + cbAblaufdatum->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing));
  lblAblaufdatum = new QLabel(gbAblaufdatum);
  lblAblaufdatum->setWordWrap(true);
  lblAblaufdatum->installEventFilter(this);
  lblAblaufdatum->setBuddy(cbAblaufdatum);
  dtpAblaufdatum = new QDateEdit(gbAblaufdatum);
  dtpAblaufdatum->setCalendarPopup(true);
  dtpAblaufdatum->setDisplayFormat(QStringLiteral("dd.MM.yyyy"));
  // Four-digit years only: the stored form is DDMMYYYY.
  dtpAblaufdatum->setDateRange(QDate(1000, 1, 1), QDate(9999, 12, 31));
  expiry->addWidget(cbAblaufdatum, 0, 0, Qt::AlignTop);
  expiry->addWidget(lblAblaufdatum, 0, 1);
  expiry->addWidget(dtpAblaufdatum, 1, 1);
  page->addWidget(gbAblaufdatum, 0, 1);

  gbPasswort = new QGroupBox(tsEinschraenkungen);
  auto* password = new QVBoxLayout(gbPasswort);
  cbPasswortStart = new QCheckBox(gbPasswort);
  edPasswortStart = new QLineEdit(gbPasswort);
  edPasswortStart->setMaxLength(20);
  edPasswortStart->setValidator(new ByteLengthValidator(settings_.Ausgabe.PasswortStart.capacity(), edPasswortStart));
  edPasswortStart->setEchoMode(QLineEdit::Password);
  password->addWidget(cbPasswortStart);
  password->addWidget(edPasswortStart);
  page->addWidget(gbPasswort, 1, 1);

  gbVolltextsuche = new QGroupBox(tsEinschraenkungen);
  auto* search = new QHBoxLayout(gbVolltextsuche);
  cbVolltextsucheAktivieren = new QCheckBox(gbVolltextsuche);
  lblVolltextsucheErgebnisframe = new QLabel(gbVolltextsuche);
  lblVolltextsucheErgebnisframe->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  edVolltextsucheErgebnisframe = new QLineEdit(gbVolltextsuche);
  edVolltextsucheErgebnisframe->setMaxLength(20);
  edVolltextsucheErgebnisframe->setValidator(
      new ByteLengthValidator(settings_.Ausgabe.VolltextsucheErgebnisframe.capacity(), edVolltextsucheErgebnisframe));
  lblVolltextsucheErgebnisframe->setBuddy(edVolltextsucheErgebnisframe);
  search->addWidget(cbVolltextsucheAktivieren);
  search->addWidget(lblVolltextsucheErgebnisframe, 1);
  search->addWidget(edVolltextsucheErgebnisframe);
  page->addWidget(gbVolltextsuche, 2, 0, 1, 2);
}

void TfrmProjektOptionen::BuildFileTypesTab() {
  tsDateitypen = new QWidget(pcProjektOptionen);
  pcProjektOptionen->addTab(tsDateitypen, QString());
  auto* page = new QGridLayout(tsDateitypen);
  for (QLabel** text : {&lblDateitypenText1, &lblDateitypenText2, &lblDateitypenText3}) {
    *text = new QLabel(tsDateitypen);
    (*text)->setWordWrap(true);
  }
  lblDateitypenText3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lvDateitypen = new QListWidget(tsDateitypen);
  lvDateitypen->setSelectionMode(QAbstractItemView::SingleSelection);
  lvDateitypen->setSelectionBehavior(QAbstractItemView::SelectRows);
  lvDateitypen->setEditTriggers(QAbstractItemView::NoEditTriggers);
  lvDateitypen->setIconSize(QSize(16, 16));
  lvDateitypen->setFixedWidth(140);
  lblDateitypenText3->setBuddy(lvDateitypen);
  sbDateitypenHinzufuegen = new QPushButton(tsDateitypen);
  sbDateitypenEntfernen = new QPushButton(tsDateitypen);
  auto* buttons = new QVBoxLayout();
  buttons->addWidget(sbDateitypenHinzufuegen);
  buttons->addWidget(sbDateitypenEntfernen);
  buttons->addStretch();
  cbDateitypenOhneAbfrageStarten = new QCheckBox(tsDateitypen);
  page->addWidget(lblDateitypenText1, 0, 0, 1, 3);
  page->addWidget(lblDateitypenText2, 1, 0, 1, 3);
  page->addWidget(lblDateitypenText3, 2, 0);
  page->addWidget(lvDateitypen, 2, 1);
  page->addLayout(buttons, 2, 2);
  page->addWidget(cbDateitypenOhneAbfrageStarten, 3, 0, 1, 3);
  page->setColumnStretch(0, 1);
  page->setRowStretch(2, 1);
}

void TfrmProjektOptionen::ConnectHandlers() {
  connect(sbOK, &QPushButton::clicked, this, &TfrmProjektOptionen::sbOKClick);
  connect(sbAbbruch, &QPushButton::clicked, this, &QDialog::reject);
  connect(sbStartdateiBrowse, &QPushButton::clicked, this, &TfrmProjektOptionen::sbStartdateiBrowseClick);
  connect(sbAusgabedateiBrowse, &QPushButton::clicked, this, &TfrmProjektOptionen::sbAusgabedateiBrowseClick);
  connect(sbLeistenBrandmarkeBrowse, &QPushButton::clicked, this, &TfrmProjektOptionen::sbLeistenBrandmarkeBrowseClick);
  for (QRadioButton* kind : {rbAusgabedateiExe, rbAusgabedateiTvx})
    connect(kind, &QRadioButton::clicked, this, &TfrmProjektOptionen::rbAusgabedateiExeClick);
  for (QAbstractButton* mode :
       {static_cast<QAbstractButton*>(rbFensterStandard), static_cast<QAbstractButton*>(rbFensterMaximiert),
        static_cast<QAbstractButton*>(rbFensterSpezielleGroesse), static_cast<QAbstractButton*>(cbFensterRahmen)})
    connect(mode, &QAbstractButton::clicked, this, &TfrmProjektOptionen::FensterFunktionenUpdate);
  connect(cbLeistenNav, &QCheckBox::clicked, this, &TfrmProjektOptionen::cbLeistenNavClick);
  connect(cbLeistenBrandmarkeAnzeigen, &QCheckBox::clicked, this,
          &TfrmProjektOptionen::cbLeistenBrandmarkeAnzeigenClick);
  connect(cbLeistenMenue, &QCheckBox::clicked, this, &TfrmProjektOptionen::cbLeistenMenueClick);
  connect(cbVolltextsucheAktivieren, &QCheckBox::clicked, this, &TfrmProjektOptionen::cbVolltextsucheAktivierenClick);
  connect(edPasswortStart, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!loading_ && isVisible()) cbPasswortStart->setChecked(!Trim(ToStd(text)).empty());
  });
  connect(dtpAblaufdatum, &QDateEdit::dateChanged, this, [this] {
    if (!loading_) cbAblaufdatum->setChecked(true);
  });
  connect(sbDateitypenHinzufuegen, &QPushButton::clicked, this, &TfrmProjektOptionen::sbDateitypenHinzufuegenClick);
  connect(sbDateitypenEntfernen, &QPushButton::clicked, this, &TfrmProjektOptionen::sbDateitypenEntfernenClick);
  connect(lvDateitypen, &QListWidget::itemSelectionChanged, this, &TfrmProjektOptionen::lvDateitypenChange);
  connect(lvDateitypen, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    FileTypeNames.SetPacked(static_cast<size_t>(lvDateitypen->row(item)), item->checkState() == Qt::Checked);
    lvDateitypenChange();
  });
  for (QLineEdit* field : {edStartdatei, edAusgabedatei, edLeistenBrandmarke}) field->installEventFilter(this);
}

// Every control passes its keys through the dialog first, so that F1, Escape and Enter
// act wherever the focus is. Popups (the language list, the calendar) are windows of
// their own and keep their keys.
void TfrmProjektOptionen::SeeKeysFirst() {
  installEventFilter(this);
  for (QWidget* control : findChildren<QWidget*>()) control->installEventFilter(this);
}

void TfrmProjektOptionen::InitSprache() {
  setWindowTitle(CatalogText(Msg::kProjectOptions));
  const std::pair<QWidget*, Msg> tabs[] = {{tsStartAusgabedatei, Msg::kStartAndOutputFile},
                                           {tsFenster, Msg::kWindow},
                                           {tsEinschraenkungen, Msg::kRestrictions},
                                           {tsDateitypen, Msg::kFileTypes}};
  for (const auto& [tab, message] : tabs)
    pcProjektOptionen->setTabText(pcProjektOptionen->indexOf(tab), CatalogText(message));
  SetCaption(gbStartdatei, GroupCaption(Msg::kStartFile));
  SetCaption(gbKompilieren, GroupCaption(Msg::kOutputFile));
  SetCaption(gbSprache, GroupCaption(Msg::kLanguage));
  SetCaption(gbFenster, GroupCaption(Msg::kWindow));
  SetCaption(gbLeisten, GroupCaption(Msg::kBars));
  SetCaption(bgBrandmarke, CatalogText(Msg::kBrandingLabel));
  SetCaption(gbEinschraenkungen, GroupCaption(Msg::kRestrictions));
  SetCaption(gbAblaufdatum, GroupCaption(Msg::kExpiryDate));
  SetCaption(gbPasswort, GroupCaption(Msg::kPasswordProtection));
  SetCaption(gbVolltextsuche, GroupCaption(Msg::kFullTextSearch));
  for (QPushButton* browse : {sbStartdateiBrowse, sbAusgabedateiBrowse, sbLeistenBrandmarkeBrowse})
    SetCaption(browse, Msg::kBrowse);
  // The three browse buttons say the same; their accessible names say what they browse for.
  sbStartdateiBrowse->setAccessibleDescription(gbStartdatei->accessibleName());
  sbAusgabedateiBrowse->setAccessibleDescription(gbKompilieren->accessibleName());
  sbLeistenBrandmarkeBrowse->setAccessibleDescription(bgBrandmarke->accessibleName());
  edStartdatei->setAccessibleName(gbStartdatei->accessibleName());
  edAusgabedatei->setAccessibleName(gbKompilieren->accessibleName());
  edLeistenBrandmarke->setAccessibleName(bgBrandmarke->accessibleName());
  HTMLBrandmarkeVorschau->setAccessibleName(bgBrandmarke->accessibleName());
  SetCaption(rbAusgabedateiExe, Msg::kExecutableOutputType);
  SetCaption(rbAusgabedateiTvx, Msg::kDataOnlyOutputType);
  const int language = cbSpracheAuswahl->currentIndex();
  cbSpracheAuswahl->clear();
  const QPixmap strip = TransparentFlagStrip(FlagStrip());
  const QStringList names = CatalogText(Msg::kOutputLanguageNames).split(QLatin1Char('\n'));
  for (int i = 0; i < names.size(); ++i)
    cbSpracheAuswahl->addItem(QIcon(strip.copy(i * kFlagWidth, 0, kFlagWidth, strip.height())), names[i]);
  cbSpracheAuswahl->setCurrentIndex(language);
  cbSpracheAuswahl->setAccessibleName(gbSprache->accessibleName());
  SetCaption(cbSpracheAuswahlInAusgabedatei, Msg::kShowLanguageMenu);
  SetCaption(rbFensterStandard, Msg::kStandardWindow);
  SetCaption(rbFensterMaximiert, Msg::kMaximizedWindow);
  SetCaption(cbFensterRahmen, Msg::kWithWindowBorder);
  SetCaption(cbFensterBeenden, Msg::kExtraCloseButton);
  SetCaption(rbFensterSpezielleGroesse, Msg::kSpecialSize);
  lblFensterBreite->setText(CatalogText(Msg::kWidthLabel));
  edFensterBreite->setAccessibleName(SpokenName(lblFensterBreite->text()));
  lblFensterHoehe->setText(CatalogText(Msg::kHeightLabel));
  edFensterHoehe->setAccessibleName(SpokenName(lblFensterHoehe->text()));
  SetCaption(cbFensterFixiert, Msg::kFixedWindowBorder);
  SetCaption(cbLeistenMenue, Msg::kShowMenuBar);
  SetCaption(cbLeistenNav, Msg::kShowNavigationBar);
  SetCaption(cbLeistenStat, Msg::kShowStatusBar);
  SetCaption(cbLeistenBrandmarkeAnzeigen, Msg::kShowBranding);
  SetCaption(cbEinschraenkungenKopieren, Msg::kDisableCopy);
  SetCaption(cbEinschraenkungenSuchen, Msg::kDisableFindOnPage);
  SetCaption(cbEinschraenkungenDrucken, Msg::kDisablePrint);
  SetCaption(cbEinschraenkungenExterneLinks, Msg::kDisableExternalLinks);
  SetCaption(cbEinschraenkungenBildSpeichernUnter, Msg::kDisableSaveImage);
  SetCaption(cbEinschraenkungenPrintScreenKey, Msg::kDisablePrintScreenKey);
  SetCaption(cbEinschraenkungenSchriftgrad, Msg::kDisableFontSize);
  lblAblaufdatum->setText(CatalogText(Msg::kExpiresFromLabel));
  cbAblaufdatum->setAccessibleName(SpokenName(lblAblaufdatum->text()));  // its caption is the label beside it
  dtpAblaufdatum->setAccessibleName(gbAblaufdatum->accessibleName());
  SetCaption(cbPasswortStart, Msg::kStartPassword);
  edPasswortStart->setAccessibleName(cbPasswortStart->accessibleName());
  SetCaption(cbVolltextsucheAktivieren, Msg::kActivate);
  lblVolltextsucheErgebnisframe->setText(CatalogText(Msg::kTargetFrame) + QStringLiteral(":"));
  edVolltextsucheErgebnisframe->setAccessibleName(CatalogText(Msg::kTargetFrame));
  lblDateitypenText1->setText(CatalogText(Msg::kFileTypesIntro));
  lblDateitypenText2->setText(CatalogText(Msg::kAlwaysPackedTypes));
  lblDateitypenText3->setText(CatalogText(Msg::kChooseFileTypes));
  lvDateitypen->setAccessibleName(SpokenName(lblDateitypenText3->text()));
  SetCaption(sbDateitypenHinzufuegen, Msg::kAdd);
  SetCaption(sbDateitypenEntfernen, Msg::kRemove);
  SetCaption(cbDateitypenOhneAbfrageStarten, Msg::kOpenFilesWithoutAsking);
  SetCaption(sbOK, Msg::kOk);
  SetCaption(sbAbbruch, Msg::kCancel);
}

void TfrmProjektOptionen::SettingsToControls() {
  loading_ = true;
  const TAusgabeOptionen& a = settings_.Ausgabe;
  const TProjektOptionen& p = settings_.Projekt;
  const TAusgabeOptionen defaults = DefaultOutputOptions();
  edStartdatei->setText(FromStd(Trim(p.Startdatei)));
  edAusgabedatei->setText(FromStd(Trim(p.Ausgabedatei)));
  (p.Ausgabedateityp == "0" ? rbAusgabedateiExe : rbAusgabedateiTvx)->setChecked(true);
  edLeistenBrandmarke->setText(FromStd(Trim(p.LeistenBrandmarke)));
  ShowBrandPreview(edLeistenBrandmarke->text());
  if (a.Fenstermodus == "0") rbFensterStandard->setChecked(true);
  if (a.Fenstermodus == "1") rbFensterMaximiert->setChecked(true);
  if (a.Fenstermodus == "2") rbFensterSpezielleGroesse->setChecked(true);
  cbFensterRahmen->setChecked(TickedWhen(a.FensterRahmen, "0"));
  cbFensterBeenden->setChecked(TickedWhen(a.FensterBeenden, "0"));
  cbFensterFixiert->setChecked(TickedWhen(a.FensterFixiert, "0"));
  edFensterBreite->setText(StoredNumber(a.FensterBreite, defaults.FensterBreite));
  edFensterHoehe->setText(StoredNumber(a.FensterHoehe, defaults.FensterHoehe));
  cbLeistenMenue->setChecked(TickedWhen(a.LeistenMenue, "0"));
  cbLeistenMenueClick();
  cbLeistenNav->setChecked(TickedWhen(a.LeistenNav, "0"));
  cbLeistenStat->setChecked(TickedWhen(a.LeistenStat, "0"));
  cbLeistenBrandmarkeAnzeigen->setChecked(TickedWhen(a.LeistenBrandmarkeAnzeigen, "0"));
  FensterFunktionenUpdate();
  cbLeistenNavClick();
  const std::pair<QCheckBox*, const FixedText*> restrictions[] = {
      {cbEinschraenkungenKopieren, &a.EinschraenkungenKopieren},
      {cbEinschraenkungenSuchen, &a.EinschraenkungenSuchen},
      {cbEinschraenkungenDrucken, &a.EinschraenkungenDrucken},
      {cbEinschraenkungenExterneLinks, &a.EinschraenkungenExterneLinks},
      {cbEinschraenkungenBildSpeichernUnter, &a.EinschraenkungenBildSpeichernUnter},
      {cbEinschraenkungenPrintScreenKey, &a.EinschraenkungenPrintScreenKey},
      {cbEinschraenkungenSchriftgrad, &a.EinschraenkungenSchriftgrad}};
  for (const auto& [box, field] : restrictions) box->setChecked(TickedWhen(*field, "1"));
  cbPasswortStart->setChecked(TickedWhen(a.PasswortStartAktiv, "1"));
  edPasswortStart->setText(FromStd(Trim(a.PasswortStart.str())));
  cbAblaufdatum->setChecked(TickedWhen(a.AblaufdatumAktiv, "1"));
  std::optional<Date> expiry = DateFromStored(a.Ablaufdatum.str());
  if (!expiry) expiry = DateFromStored(defaults.Ablaufdatum.str());
  dtpAblaufdatum->setDate(ToQDate(expiry.value_or(TodayLocal())));
  cbVolltextsucheAktivieren->setChecked(TickedWhen(a.VolltextsucheAktivieren, "0"));
  cbVolltextsucheAktivierenClick();
  edVolltextsucheErgebnisframe->setText(FromStd(Trim(a.VolltextsucheErgebnisframe.str())));
  std::optional<int> language = IntegerFromStored(a.SpracheAuswahl.str());
  if (!language || *language < 0 || *language >= cbSpracheAuswahl->count())
    language = IntegerFromStored(defaults.SpracheAuswahl.str());
  cbSpracheAuswahl->setCurrentIndex(language.value_or(0));
  cbSpracheAuswahlInAusgabedatei->setChecked(TickedWhen(a.SpracheAuswahlInAusgabedatei, "1"));
  cbDateitypenOhneAbfrageStarten->setChecked(TickedWhen(a.DateitypenOhneAbfrageStarten, "1"));
  loading_ = false;
}

void TfrmProjektOptionen::ControlsToSettings() {
  TAusgabeOptionen& a = settings_.Ausgabe;
  TProjektOptionen& p = settings_.Projekt;
  p.Startdatei = TrimmedText(edStartdatei);
  p.Ausgabedatei = TrimmedText(edAusgabedatei);
  p.Ausgabedateityp = rbAusgabedateiExe->isChecked() ? "0" : "1";
  p.LeistenBrandmarke = TrimmedText(edLeistenBrandmarke);
  a.Fenstermodus = rbFensterMaximiert->isChecked() ? "1" : rbFensterSpezielleGroesse->isChecked() ? "2" : "0";
  a.FensterRahmen = FlagOf(cbFensterRahmen, "0");
  a.FensterBeenden = FlagOf(cbFensterBeenden, "0");
  a.FensterFixiert = FlagOf(cbFensterFixiert, "0");
  a.FensterBreite = ToStd(edFensterBreite->text().left(4));
  a.FensterHoehe = ToStd(edFensterHoehe->text().left(4));
  a.LeistenMenue = FlagOf(cbLeistenMenue, "0");
  a.LeistenNav = FlagOf(cbLeistenNav, "0");
  a.LeistenStat = FlagOf(cbLeistenStat, "0");
  a.LeistenBrandmarkeAnzeigen = FlagOf(cbLeistenBrandmarkeAnzeigen, "0");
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
  a.Ablaufdatum = StoredDate({expiry.year(), expiry.month(), expiry.day()});
  a.VolltextsucheAktivieren = FlagOf(cbVolltextsucheAktivieren, "0");
  a.VolltextsucheErgebnisframe = TrimmedText(edVolltextsucheErgebnisframe);
  a.SpracheAuswahl = std::to_string(cbSpracheAuswahl->currentIndex());
  a.SpracheAuswahlInAusgabedatei = FlagOf(cbSpracheAuswahlInAusgabedatei, "1");
  a.DateitypenOhneAbfrageStarten = FlagOf(cbDateitypenOhneAbfrageStarten, "1");
  p.Dateitypen = StoreFileTypes();
}

void TfrmProjektOptionen::FensterFunktionenUpdate() {
  const bool maximized = rbFensterMaximiert->isChecked();
  const bool special = rbFensterSpezielleGroesse->isChecked();
  cbFensterRahmen->setEnabled(maximized);
  cbFensterBeenden->setEnabled(maximized && !cbFensterRahmen->isChecked());
  for (QWidget* size : {static_cast<QWidget*>(lblFensterBreite), static_cast<QWidget*>(edFensterBreite),
                        static_cast<QWidget*>(lblFensterHoehe), static_cast<QWidget*>(edFensterHoehe),
                        static_cast<QWidget*>(cbFensterFixiert)})
    size->setEnabled(special);
}

void TfrmProjektOptionen::cbLeistenNavClick() {
  const bool nav = cbLeistenNav->isChecked();
  bgBrandmarke->setEnabled(nav);
  cbLeistenBrandmarkeAnzeigen->setEnabled(nav);
  cbLeistenBrandmarkeAnzeigenClick();
}

void TfrmProjektOptionen::cbLeistenBrandmarkeAnzeigenClick() {
  // Inside the group, which the navigation bar's box disables as a whole.
  const bool shown = cbLeistenBrandmarkeAnzeigen->isChecked();
  for (QWidget* brand : {static_cast<QWidget*>(HTMLBrandmarkeVorschau), static_cast<QWidget*>(edLeistenBrandmarke),
                         static_cast<QWidget*>(sbLeistenBrandmarkeBrowse)})
    brand->setEnabled(shown);
}

void TfrmProjektOptionen::cbLeistenMenueClick() {
  cbSpracheAuswahlInAusgabedatei->setEnabled(cbLeistenMenue->isChecked());
}

void TfrmProjektOptionen::cbVolltextsucheAktivierenClick() {
  const bool active = cbVolltextsucheAktivieren->isChecked();
  lblVolltextsucheErgebnisframe->setEnabled(active);
  edVolltextsucheErgebnisframe->setEnabled(active);
}

void TfrmProjektOptionen::rbAusgabedateiExeClick() {
  edAusgabedatei->setText(FromStd(WithOutputExtension(TrimmedText(edAusgabedatei), rbAusgabedateiExe->isChecked())));
}

void TfrmProjektOptionen::sbStartdateiBrowseClick() {
  const QString filter =
      Filter(QStringLiteral("HTML-") + CatalogText(Msg::kFiles), {QStringLiteral("htm"), QStringLiteral("html")});
  const QString picked =
      AskForFile(this, FileDialogService::Purpose::kOpen, SpokenName(gbStartdatei->title()), edStartdatei, filter);
  if (picked.isEmpty() || !IsHtmlFile(ToStd(picked))) return;
  edStartdatei->setText(picked);
  if (TrimmedText(edAusgabedatei).empty()) {
    edAusgabedatei->setText(picked);
    rbAusgabedateiExeClick();
  }
}

void TfrmProjektOptionen::sbAusgabedateiBrowseClick() {
  const bool executable = rbAusgabedateiExe->isChecked();
  const QString filter = executable
                             ? Filter(QStringLiteral("Exe-") + CatalogText(Msg::kFiles), {QStringLiteral("exe")})
                             : Filter(QStringLiteral("Tvx-") + CatalogText(Msg::kFiles), {QStringLiteral("tvx")});
  const QString picked =
      AskForFile(this, FileDialogService::Purpose::kSave, SpokenName(gbKompilieren->title()), edAusgabedatei, filter);
  if (picked.isEmpty()) return;
  edAusgabedatei->setText(picked);
  rbAusgabedateiExeClick();
}

void TfrmProjektOptionen::sbLeistenBrandmarkeBrowseClick() {
  const QString filter =
      Filter(CatalogText(Msg::kImageFiles), {QStringLiteral("png"), QStringLiteral("gif"), QStringLiteral("jpg"),
                                             QStringLiteral("jpeg"), QStringLiteral("bmp"), QStringLiteral("jpe")});
  const QString picked =
      AskForFile(this, FileDialogService::Purpose::kOpen, bgBrandmarke->accessibleName(), edLeistenBrandmarke, filter);
  if (picked.isEmpty() || !IsImageFile(ToStd(picked))) return;
  edLeistenBrandmarke->setText(picked);
  ShowBrandPreview(picked);
}

void TfrmProjektOptionen::ShowBrandPreview(const QString& path) {
  tavrin::ShowBrandPreview(HTMLBrandmarkeVorschau, path);
}

void TfrmProjektOptionen::LoadFileTypes(const std::string& stored) {
  const FileTypeList stored_list = FileTypeList::FromStored(stored);
  for (const FileTypeList::Row& row : stored_list.rows()) {
    const size_t index = AddFileType(FromStd(row.extension));
    lvDateitypen->item(static_cast<int>(index))->setCheckState(row.packed ? Qt::Checked : Qt::Unchecked);
  }
}

size_t TfrmProjektOptionen::AddFileType(const QString& extension) {
  bool added = false;
  const size_t index = FileTypeNames.Add(ToStd(extension), &added);
  if (added) {
    const QString name = FromStd(FileTypeNames.rows()[index].extension);
    auto* item = new QListWidgetItem(FileTypeIcon(name, style()), QStringLiteral(" ") + name);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Unchecked);
    lvDateitypen->addItem(item);
  }
  return index;
}

void TfrmProjektOptionen::sbDateitypenHinzufuegenClick() {
  lvDateitypen->setFocus();
  if (FileTypeNames.Full()) {
    MessageService::Current().Show(this, CatalogText(Msg::kProjectOptions), CatalogText(Msg::kFileTypeListFull),
                                   MessageService::Icon::kWarning, MessageService::Buttons::kOk);
    return;
  }
  QString extension;
  {
    TfrmDateityp dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    extension = dialog.Extension();
  }
  if (Trim(ToStd(extension)).empty()) return;
  const int row = static_cast<int>(AddFileType(extension));
  lvDateitypen->setCurrentRow(row);
  lvDateitypen->item(row)->setCheckState(Qt::Checked);
  lvDateitypen->setFocus();
}

void TfrmProjektOptionen::sbDateitypenEntfernenClick() {
  lvDateitypen->setFocus();
  const QList<QListWidgetItem*> selected = lvDateitypen->selectedItems();
  if (selected.isEmpty()) return;
  const int row = lvDateitypen->row(selected.first());
  FileTypeNames.Remove(static_cast<size_t>(row));
  delete lvDateitypen->takeItem(row);
}

void TfrmProjektOptionen::lvDateitypenChange() {
  sbDateitypenEntfernen->setEnabled(!lvDateitypen->selectedItems().isEmpty());
}

bool TfrmProjektOptionen::Refuse(QWidget* tab, Msg message) {
  pcProjektOptionen->setCurrentWidget(tab);
  setEnabled(false);
  MessageService::Current().Show(parentWidget(), CatalogText(Msg::kProjectOptions), CatalogText(message),
                                 MessageService::Icon::kWarning, MessageService::Buttons::kOk);
  setEnabled(true);
  return false;
}

bool TfrmProjektOptionen::ChecksPass() {
  const std::string start = TrimmedText(edStartdatei);
  if (start.empty()) return Refuse(tsStartAusgabedatei, Msg::kChooseStartFileFirst);
  if (!QFileInfo(FromStd(start)).isFile()) return Refuse(tsStartAusgabedatei, Msg::kStartFileMissing);
  if (TrimmedText(edAusgabedatei).empty()) return Refuse(tsStartAusgabedatei, Msg::kChooseOutputFileFirst);
  if (edLeistenBrandmarke->isEnabledTo(this)) {
    const std::string brand = TrimmedText(edLeistenBrandmarke);
    if (brand.empty()) return Refuse(tsFenster, Msg::kChooseBrandingFileFirst);
    if (!QFileInfo(FromStd(brand)).isFile()) return Refuse(tsFenster, Msg::kBrandingFileMissing);
  }
  if (cbPasswortStart->isChecked() && TrimmedText(edPasswortStart).empty())
    return Refuse(tsEinschraenkungen, Msg::kEnterStartPasswordFirst);
  return true;
}

void TfrmProjektOptionen::sbOKClick() {
  if (!ChecksPass()) return;
  ControlsToSettings();
  settings_.Projekt.Gespeichert = false;
  accept();
}

bool TfrmProjektOptionen::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this) return QDialog::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_F1) {
      if (help_) help_(20, QString::fromLatin1(kTabAnchors[pcProjektOptionen->currentIndex()]));
      return true;
    }
    if (key == Qt::Key_Escape) {
      reject();
      return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      sbOKClick();
      return true;
    }
  }
  if (event->type() == QEvent::FocusIn) {
    // Entering a path field by mouse or Tab offers its file dialog at once; focus coming
    // back from that dialog (or from another window) does not, or it would never end.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
      if (watched == edStartdatei) sbStartdateiBrowseClick();
      if (watched == edAusgabedatei) sbAusgabedateiBrowseClick();
      if (watched == edLeistenBrandmarke) sbLeistenBrandmarkeBrowseClick();
    }
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    if (watched == lblAblaufdatum && lblAblaufdatum->isEnabled()) cbAblaufdatum->toggle();
    if (watched->objectName() == QLatin1String("brandPreviewClick") && HTMLBrandmarkeVorschau->isEnabledTo(this))
      sbLeistenBrandmarkeBrowseClick();
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace tavrin
