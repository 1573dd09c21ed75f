/*
 * Shows a modal dialog that edits a project's settings on four tabs: start and output file,
 * window, restrictions, and file types. The constructor builds the tabs, then runs the shared
 * set-up, captions and loading in their required order and fills the file-type list from its
 * stored text. The list's rows and FileTypeNames are kept in step by row index. OK checks the
 * fields, writes them into the referenced settings and marks them unsaved, while Cancel leaves the
 * settings untouched. A single event filter on every child handles F1, Escape and Enter, opens
 * file dialogs when a path field is entered, and turns clicks on a label or the preview into
 * actions.
 */
#include "dialogs/project_options.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMimeDatabase>
#include <QStyle>
#include <QVBoxLayout>

#include "app/catalog_text.h"
#include "app/message_service.h"
#include "dialogs/file_type_dialog.h"
#include "platform/text.h"
#include "preview/brand_preview.h"
#include "ui_common/window_frame.h"

namespace tavrin {
namespace {

QString FromStd(const std::string& text) { return QString::fromUtf8(text.c_str()); }
std::string ToStd(const QString& text) { return text.toUtf8().toStdString(); }
std::string TrimmedText(const QLineEdit* edit) { return Trim(ToStd(edit->text())); }

// A group's caption: the catalog text and " :".
QString GroupCaption(Msg message) { return CatalogText(message) + QStringLiteral(" :"); }

// The accessible name passes through SpokenName, so a caption such as "Window :" is spoken as
// "Window".
void SetCaption(QGroupBox* group, const QString& caption) {
  group->setTitle(caption);
  group->setAccessibleName(SpokenName(caption));
}

// The desktop's icon for files with this extension, found by MIME type without touching
// any file; a generic file icon otherwise.
QIcon FileTypeIcon(const QString& extension, const QStyle* style) {
  // Only the name "x." plus the lower-cased extension is matched, so "PDF" is looked up as
  // "x.pdf". The MIME type's own icon name is tried first, then its generic one, then the style's
  // plain file icon.
  const QMimeType mime =
      QMimeDatabase().mimeTypeForFile(QStringLiteral("x.") + extension.toLower(), QMimeDatabase::MatchExtension);
  QIcon icon = QIcon::fromTheme(mime.iconName());
  if (icon.isNull()) icon = QIcon::fromTheme(mime.genericIconName());
  return icon.isNull() ? style->standardIcon(QStyle::SP_FileIcon) : icon;
}

// These are the F1 help anchors, indexed by the current tab's position. Their order matches the
// order in which the constructor adds the four tabs.
constexpr const char* kTabAnchors[] = {"laschestartausgabedatei", "laschefenster", "lascheeinschraenkungen",
                                       "laschedateitypen"};

}  // namespace

TfrmProjektOptionen::TfrmProjektOptionen(QWidget* parent, ProjectSettings& settings,
                                         std::function<void(int, QString)> help)
    : QDialog(parent), settings_(settings), help_(std::move(help)) {
  SetTitleButtons(*this, TitleButtons::kCloseOnly);
  auto* layout = new QVBoxLayout(this);
  // The dialog takes its layout's size and cannot be resized.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  pcProjektOptionen = new QTabWidget(this);
  pcProjektOptionen->setMinimumWidth(560);
  layout->addWidget(pcProjektOptionen);
  BuildStartTab();
  BuildWindowTab();
  BuildRestrictionsTab();
  BuildFileTypesTab();
  // Runs after the tabs exist, because it sets validators and the delegate on their controls, and
  // before the captions.
  SetUpControls(this);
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
  // Handlers are connected before the fields load. During SettingsToControls, loading_ keeps the
  // password and date handlers from ticking boxes.
  ConnectHandlers();
  // The captions come first because they fill the output-language list, and LoadSharedFields keeps
  // a stored language index only if it lies within that list.
  InitSprache();
  SettingsToControls();
  // Each loaded row's check state also passes through itemChanged into FileTypeNames at the same
  // row.
  LoadFileTypes(settings_.Projekt.Dateitypen);
  lvDateitypenChange();  // nothing is selected yet, whatever the list holds
  // Runs last so the filter reaches every child created above, including the widgets inside the
  // tab pages and the list.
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
  // Stretch factor 1 lets the path field take all the width the browse button leaves.
  start->addWidget(edStartdatei, 1);
  start->addWidget(sbStartdateiBrowse);
  page->addWidget(gbStartdatei);

  gbKompilieren = new QGroupBox(tsStartAusgabedatei);
  auto* output = new QGridLayout(gbKompilieren);
  edAusgabedatei = new QLineEdit(gbKompilieren);
  sbAusgabedateiBrowse = new QPushButton(gbKompilieren);
  // The two output kinds share gbKompilieren as their parent, which makes them one exclusive pair,
  // separate from the window-mode buttons.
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
  // The window-mode buttons get gbFenster as their parent, so they form an exclusive group of
  // their own.
  BuildWindowModeControls(*this, gbFenster, window);
  // The window group spans both rows of the left column, and the bars and branding groups stack on
  // the right.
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
  // The sunken frame is 44 × 29 and the view inside it is 40 × 25 at (2, 2), which leaves room for
  // the border.
  pnlBrandmarkeVorschau->setFixedSize(44, 29);
  HTMLBrandmarkeVorschau = new QWebEngineView(pnlBrandmarkeVorschau);
  HTMLBrandmarkeVorschau->setGeometry(2, 2, 40, 25);
  HTMLBrandmarkeVorschau->setFocusPolicy(Qt::NoFocus);  // the field and its button do the same by keyboard
  SetUpBrandPreview(HTMLBrandmarkeVorschau);
  // A clear layer over the view takes the clicks, which the view would keep to itself.
  auto* preview_click = new QWidget(pnlBrandmarkeVorschau);
  // The event filter recognizes this layer by its object name, since no member points to it.
  preview_click->setObjectName(QStringLiteral("brandPreviewClick"));
  preview_click->setGeometry(2, 2, 40, 25);
  preview_click->setCursor(Qt::PointingHandCursor);
  preview_click->installEventFilter(this);
  // Raised above the view, which was created first, so the layer is on top and receives the
  // clicks.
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
  // The box has no text of its own and is only 16 pixels plus the style's label spacing wide. The
  // wrapping label beside it acts as its caption.
  cbAblaufdatum->setFixedWidth(16 + cbAblaufdatum->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing));
  lblAblaufdatum = new QLabel(gbAblaufdatum);
  lblAblaufdatum->setWordWrap(true);
  // The filter toggles the box when this label is clicked, and the buddy lets the label's mnemonic
  // move focus to the box.
  lblAblaufdatum->installEventFilter(this);
  lblAblaufdatum->setBuddy(cbAblaufdatum);
  dtpAblaufdatum = new QDateEdit(gbAblaufdatum);
  expiry->addWidget(cbAblaufdatum, 0, 0, Qt::AlignTop);
  expiry->addWidget(lblAblaufdatum, 0, 1);
  expiry->addWidget(dtpAblaufdatum, 1, 1);
  page->addWidget(gbAblaufdatum, 0, 1);

  gbPasswort = new QGroupBox(tsEinschraenkungen);
  auto* password = new QVBoxLayout(gbPasswort);
  cbPasswortStart = new QCheckBox(gbPasswort);
  edPasswortStart = new QLineEdit(gbPasswort);
  password->addWidget(cbPasswortStart);
  password->addWidget(edPasswortStart);
  page->addWidget(gbPasswort, 1, 1);

  gbVolltextsuche = new QGroupBox(tsEinschraenkungen);
  auto* search = new QHBoxLayout(gbVolltextsuche);
  cbVolltextsucheAktivieren = new QCheckBox(gbVolltextsuche);
  lblVolltextsucheErgebnisframe = new QLabel(gbVolltextsuche);
  lblVolltextsucheErgebnisframe->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  edVolltextsucheErgebnisframe = new QLineEdit(gbVolltextsuche);
  search->addWidget(cbVolltextsucheAktivieren);
  // The label stretches and is right-aligned, so its text sits directly before the frame field.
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
  // Allows one row at a time and no editing, so items can only be selected and checked.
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
  // This window has the optional file-type box, so the shared code loads, stores and captions it.
  page->addWidget(cbDateitypenOhneAbfrageStarten, 3, 0, 1, 3);
  // Column 0, with the explanatory label, takes the spare width, and row 2, with the list, takes
  // the spare height.
  page->setColumnStretch(0, 1);
  page->setRowStretch(2, 1);
}

void TfrmProjektOptionen::ConnectHandlers() {
  connect(sbOK, &QPushButton::clicked, this, &TfrmProjektOptionen::sbOKClick);
  // Cancel closes the dialog without writing anything into the settings.
  connect(sbAbbruch, &QPushButton::clicked, this, &QDialog::reject);
  connect(sbStartdateiBrowse, &QPushButton::clicked, this, &TfrmProjektOptionen::sbStartdateiBrowseClick);
  connect(sbAusgabedateiBrowse, &QPushButton::clicked, this, &TfrmProjektOptionen::sbAusgabedateiBrowseClick);
  connect(sbLeistenBrandmarkeBrowse, &QPushButton::clicked, this, &TfrmProjektOptionen::sbLeistenBrandmarkeBrowseClick);
  ConnectSharedRules(this);
  // These handlers are also bound to `clicked`, so they run only on user clicks;
  // SettingsToControls calls them itself after loading.
  connect(cbLeistenNav, &QCheckBox::clicked, this, &TfrmProjektOptionen::cbLeistenNavClick);
  connect(cbLeistenBrandmarkeAnzeigen, &QCheckBox::clicked, this,
          &TfrmProjektOptionen::cbLeistenBrandmarkeAnzeigenClick);
  connect(cbLeistenMenue, &QCheckBox::clicked, this, &TfrmProjektOptionen::cbLeistenMenueClick);
  connect(cbVolltextsucheAktivieren, &QCheckBox::clicked, this, &TfrmProjektOptionen::cbVolltextsucheAktivierenClick);
  // Typing a password ticks its box, and clearing it to blank unticks it. This never happens while
  // loading or before the dialog is shown.
  connect(edPasswortStart, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!loading_ && isVisible()) cbPasswortStart->setChecked(!Trim(ToStd(text)).empty());
  });
  // Any date change outside loading ticks the expiry box, so choosing a date also switches the
  // expiry on.
  connect(dtpAblaufdatum, &QDateEdit::dateChanged, this, [this] {
    if (!loading_) cbAblaufdatum->setChecked(true);
  });
  connect(sbDateitypenHinzufuegen, &QPushButton::clicked, this, &TfrmProjektOptionen::sbDateitypenHinzufuegenClick);
  connect(sbDateitypenEntfernen, &QPushButton::clicked, this, &TfrmProjektOptionen::sbDateitypenEntfernenClick);
  connect(lvDateitypen, &QListWidget::itemSelectionChanged, this, &TfrmProjektOptionen::lvDateitypenChange);
  // A check-state change is written to FileTypeNames at the item's row, which relies on the list
  // and FileTypeNames holding the same rows in the same order.
  connect(lvDateitypen, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    FileTypeNames.SetPacked(static_cast<size_t>(lvDateitypen->row(item)), item->checkState() == Qt::Checked);
    lvDateitypenChange();
  });
  // These three fields need the filter so that entering them opens their file dialogs.
  // SeeKeysFirst later adds the filter to every child.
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
  // Tabs are found through indexOf, so this table's order need not match the order the tabs were
  // added in.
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
  // The branding group's caption is the catalog label as it stands, without GroupCaption's " :".
  SetCaption(bgBrandmarke, CatalogText(Msg::kBrandingLabel));
  SetCaption(gbEinschraenkungen, GroupCaption(Msg::kRestrictions));
  SetCaption(gbAblaufdatum, GroupCaption(Msg::kExpiryDate));
  SetCaption(gbPasswort, GroupCaption(Msg::kPasswordProtection));
  SetCaption(gbVolltextsuche, GroupCaption(Msg::kFullTextSearch));
  InitSharedCaptions();
  // The preview shares the branding group's accessible name.
  HTMLBrandmarkeVorschau->setAccessibleName(bgBrandmarke->accessibleName());
  lblAblaufdatum->setText(CatalogText(Msg::kExpiresFromLabel));
  cbAblaufdatum->setAccessibleName(SpokenName(lblAblaufdatum->text()));  // its caption is the label beside it
  lblDateitypenText1->setText(CatalogText(Msg::kFileTypesIntro));
  lblDateitypenText2->setText(CatalogText(Msg::kAlwaysPackedTypes));
  lblDateitypenText3->setText(CatalogText(Msg::kChooseFileTypes));
  // The list's accessible name comes from its label, without the trailing colon.
  lvDateitypen->setAccessibleName(SpokenName(lblDateitypenText3->text()));
  SetCaption(sbDateitypenHinzufuegen, Msg::kAdd);
  SetCaption(sbDateitypenEntfernen, Msg::kRemove);
  SetCaption(sbOK, Msg::kOk);
  SetCaption(sbAbbruch, Msg::kCancel);
}

// The fields in the order of the settings table, with the enabling rules run once
// they have their values.
void TfrmProjektOptionen::SettingsToControls() {
  // While loading_ is set, the password and date handlers do not tick their boxes.
  loading_ = true;
  LoadSharedFields(settings_);
  ShowBrandPreview(edLeistenBrandmarke->text());
  // The enabling rules run only after all values are in place, because each reads boxes set above.
  // cbLeistenNavClick also runs the branding box's rule.
  cbLeistenMenueClick();
  FensterFunktionenUpdate();
  cbLeistenNavClick();
  cbVolltextsucheAktivierenClick();
  loading_ = false;
}

void TfrmProjektOptionen::ControlsToSettings() {
  StoreSharedFields(settings_);
  // The stored file types are replaced entirely by the list's current rows.
  settings_.Projekt.Dateitypen = StoreFileTypes();
}

void TfrmProjektOptionen::cbLeistenNavClick() {
  const bool nav = cbLeistenNav->isChecked();
  // Disabling the group also disables the preview, field and browse button inside it, whatever
  // their own enabled flags say.
  bgBrandmarke->setEnabled(nav);
  cbLeistenBrandmarkeAnzeigen->setEnabled(nav);
  // Running the inner rule keeps the branding controls' own flags in line with their box for the
  // moment the group is enabled again.
  cbLeistenBrandmarkeAnzeigenClick();
}

void TfrmProjektOptionen::cbLeistenBrandmarkeAnzeigenClick() {
  // Inside the group, which the navigation bar's box disables as a whole.
  const bool shown = cbLeistenBrandmarkeAnzeigen->isChecked();
  // These flags are set even while the group is disabled, so ChecksPass asks isEnabledTo, which
  // takes the group's state into account.
  for (QWidget* brand : {static_cast<QWidget*>(HTMLBrandmarkeVorschau), static_cast<QWidget*>(edLeistenBrandmarke),
                         static_cast<QWidget*>(sbLeistenBrandmarkeBrowse)})
    brand->setEnabled(shown);
}

void TfrmProjektOptionen::cbLeistenMenueClick() {
  // The language-menu box is usable only while the menu bar box is ticked.
  cbSpracheAuswahlInAusgabedatei->setEnabled(cbLeistenMenue->isChecked());
}

void TfrmProjektOptionen::cbVolltextsucheAktivierenClick() {
  const bool active = cbVolltextsucheAktivieren->isChecked();
  lblVolltextsucheErgebnisframe->setEnabled(active);
  edVolltextsucheErgebnisframe->setEnabled(active);
}

void TfrmProjektOptionen::sbStartdateiBrowseClick() {
  // The dialog's caption is the group's accessible name.
  const QString picked = PickStartFile(this, gbStartdatei->accessibleName());
  if (picked.isEmpty()) return;
  edStartdatei->setText(picked);
  // If the output field is empty it takes the start path, and then the selected kind's extension
  // is applied to it.
  if (TrimmedText(edAusgabedatei).empty()) {
    edAusgabedatei->setText(picked);
    rbAusgabedateiExeClick();
  }
}

void TfrmProjektOptionen::sbAusgabedateiBrowseClick() {
  const QString picked = PickOutputFile(this, gbKompilieren->accessibleName());
  if (picked.isEmpty()) return;
  edAusgabedatei->setText(picked);
  rbAusgabedateiExeClick();
}

void TfrmProjektOptionen::sbLeistenBrandmarkeBrowseClick() {
  const QString picked = PickBrandMark(this, bgBrandmarke->accessibleName());
  if (picked.isEmpty()) return;
  edLeistenBrandmarke->setText(picked);
  // The preview is refreshed from the newly picked path.
  ShowBrandPreview(picked);
}

void TfrmProjektOptionen::ShowBrandPreview(const QString& path) {
  // The namespace qualifier calls the free function of the same name rather than this member.
  tavrin::ShowBrandPreview(HTMLBrandmarkeVorschau, path);
}

void TfrmProjektOptionen::LoadFileTypes(const std::string& stored) {
  // Each stored row goes through AddFileType, which returns the existing row for a repeated
  // extension. A duplicate in the stored text therefore sets that row's check state again, and the
  // later entry wins.
  const FileTypeList stored_list = FileTypeList::FromStored(stored);
  for (const FileTypeList::Row& row : stored_list.rows()) {
    const size_t index = AddFileType(FromStd(row.extension));
    lvDateitypen->item(static_cast<int>(index))->setCheckState(row.packed ? Qt::Checked : Qt::Unchecked);
  }
}

size_t TfrmProjektOptionen::AddFileType(const QString& extension) {
  bool added = false;
  // Add reports through `added` whether it appended a row, and a list item is made only then,
  // which keeps the list and FileTypeNames one to one. The item's name is read back from the row
  // Add stored.
  const size_t index = FileTypeNames.Add(ToStd(extension), &added);
  if (added) {
    const QString name = FromStd(FileTypeNames.rows()[index].extension);
    // The leading space separates the icon from the text.
    auto* item = new QListWidgetItem(FileTypeIcon(name, style()), QStringLiteral(" ") + name);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    // The check state is set before the item joins the list, so no itemChanged fires for it here.
    item->setCheckState(Qt::Unchecked);
    lvDateitypen->addItem(item);
  }
  return index;
}

void TfrmProjektOptionen::sbDateitypenHinzufuegenClick() {
  lvDateitypen->setFocus();
  // When the list is full, a warning replaces the extension dialog and nothing changes.
  if (FileTypeNames.Full()) {
    MessageService::Current().Show(this, CatalogText(Msg::kProjectOptions), CatalogText(Msg::kFileTypeListFull),
                                   MessageService::Icon::kWarning, MessageService::Buttons::kOk);
    return;
  }
  QString extension;
  {
    // The dialog lives in this inner scope, so it is destroyed before the list changes.
    TfrmDateityp dialog(this);
    if (dialog.exec() != QDialog::Accepted) return;
    extension = dialog.Extension();
  }
  // A blank or all-space extension adds nothing.
  if (Trim(ToStd(extension)).empty()) return;
  // An extension that is already listed returns its existing row. Either way that row is selected
  // and ticked, and the tick reaches FileTypeNames through itemChanged.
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
  // The row is removed from FileTypeNames and from the list at the same index to keep them in
  // step. takeItem hands the item over, and it is deleted here.
  FileTypeNames.Remove(static_cast<size_t>(row));
  delete lvDateitypen->takeItem(row);
}

void TfrmProjektOptionen::lvDateitypenChange() {
  // Remove is usable only while a row is selected.
  sbDateitypenEntfernen->setEnabled(!lvDateitypen->selectedItems().isEmpty());
}

bool TfrmProjektOptionen::Refuse(QWidget* tab, Msg message) {
  // Shows the tab that holds the problem field and disables the dialog while the warning, parented
  // to this dialog's parent, is open. Re-enables the dialog and returns false, so a check can end
  // with return Refuse(...).
  pcProjektOptionen->setCurrentWidget(tab);
  setEnabled(false);
  MessageService::Current().Show(parentWidget(), CatalogText(Msg::kProjectOptions), CatalogText(message),
                                 MessageService::Icon::kWarning, MessageService::Buttons::kOk);
  setEnabled(true);
  return false;
}

bool TfrmProjektOptionen::ChecksPass() {
  const std::string start = TrimmedText(edStartdatei);
  // The checks run in this order and the first failure is reported: empty start path, start path
  // not an existing file, empty output path, then the branding file and the start password.
  if (start.empty()) return Refuse(tsStartAusgabedatei, Msg::kChooseStartFileFirst);
  if (!QFileInfo(FromStd(start)).isFile()) return Refuse(tsStartAusgabedatei, Msg::kStartFileMissing);
  if (TrimmedText(edAusgabedatei).empty()) return Refuse(tsStartAusgabedatei, Msg::kChooseOutputFileFirst);
  // Branding is checked only when its field is enabled up to the dialog, which requires both the
  // navigation-bar box and the branding box to be ticked.
  if (edLeistenBrandmarke->isEnabledTo(this)) {
    const std::string brand = TrimmedText(edLeistenBrandmarke);
    if (brand.empty()) return Refuse(tsFenster, Msg::kChooseBrandingFileFirst);
    if (!QFileInfo(FromStd(brand)).isFile()) return Refuse(tsFenster, Msg::kBrandingFileMissing);
  }
  // A ticked password box with a blank password is refused.
  if (cbPasswortStart->isChecked() && TrimmedText(edPasswortStart).empty())
    return Refuse(tsEinschraenkungen, Msg::kEnterStartPasswordFirst);
  return true;
}

void TfrmProjektOptionen::sbOKClick() {
  // If a check fails, nothing is written back and the dialog stays open.
  if (!ChecksPass()) return;
  ControlsToSettings();
  // Storing the settings sets Gespeichert to false.
  settings_.Projekt.Gespeichert = false;
  accept();
}

bool TfrmProjektOptionen::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  // Events for widgets in other windows, such as the language popup or the calendar, pass through
  // unchanged.
  if (!widget || widget->window() != this) return QDialog::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_F1) {
      // Help is called with 20 and the current tab's anchor. F1 is consumed even when no help
      // callback was given.
      if (help_) help_(20, QString::fromLatin1(kTabAnchors[pcProjektOptionen->currentIndex()]));
      return true;
    }
    if (key == Qt::Key_Escape) {
      reject();
      return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Enter takes the same path as the OK button, checks included, whichever control has focus,
      // the list and the check boxes among them.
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
    // Clicking the expiry label toggles the box beside it, while the label is enabled.
    if (watched == lblAblaufdatum && lblAblaufdatum->isEnabled()) cbAblaufdatum->toggle();
    // A click on the preview layer opens the brand-mark picker only while the branding controls
    // are enabled up to the dialog.
    if (watched->objectName() == QLatin1String("brandPreviewClick") && HTMLBrandmarkeVorschau->isEnabledTo(this))
      sbLeistenBrandmarkeBrowseClick();
  }
  // Every event, handled or not, then goes on to QDialog's own filter.
  return QDialog::eventFilter(watched, event);
}

}  // namespace tavrin
