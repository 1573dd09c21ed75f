/*
 * Runs a ten-page wizard that collects a new project's settings and then hands off to a build. The
 * constructor builds every page into one stacked widget, captions them in the current language,
 * fixes the page area to fit the largest page, loads the settings, and opens on page 1. Forward
 * checks the current page and then either advances or, on the last page, runs Create. Create
 * writes the controls into the settings, calls the build hook and closes. Nothing is written to
 * the settings on Cancel, Escape or the title bar's close. The hooks are optional and are called
 * only when set.
 */
#include "dialogs/wizard.h"

#include <QFileInfo>
#include <QFrame>
#include <QKeyEvent>
#include <QVBoxLayout>

#include "app/catalog_text.h"
#include "app/message_service.h"
#include "platform/text.h"
#include "ui_common/window_frame.h"

// The side picture lives in a static library of its own; naming its initialiser here is
// what links it into the program. (Q_INIT_RESOURCE must be used outside any namespace.)
static void InitWizardResources() { Q_INIT_RESOURCE(wizard); }

namespace tavrin {
namespace {

// Uses Trim so that a path or password made only of what Trim removes counts as empty in the page
// checks.
std::string TrimmedText(const QLineEdit* edit) { return Trim(edit->text().toUtf8().toStdString()); }
QString FromStd(const std::string& text) { return QString::fromUtf8(text.c_str()); }

// One anchor per page, indexed by page − 1, in the same order BuildPages numbers the pages;
// kHeadings follows the same order.
constexpr const char* kHelpAnchors[TfrmWizard::kPageCount] = {
    "willkommen", "startdatei",       "ausgabedatei",  "fenster",
    "leisten",    "einschraenkungen", "volltextsuche", "passwortschutzablaufdatum",
    "sprache",    "letzterschritt"};

// The pages' headings.
constexpr Msg kHeadings[TfrmWizard::kPageCount] = {
    Msg::kWelcome,      Msg::kStartFile,      Msg::kOutputFile, Msg::kWindow,   Msg::kBars,
    Msg::kRestrictions, Msg::kFullTextSearch, Msg::kNone,       Msg::kLanguage, Msg::kCongratulations};

// The page area's least size and the side picture's size.
constexpr int kPageWidth = 345;
// These are floors, not fixed sizes: FitPageArea only ever raises them.
constexpr int kPageHeight = 225;
// The picture panel is made 4 pixels wider than the picture, for the one-pixel margin and the
// one-pixel box border on each side (93 + 4 = 97).
constexpr QSize kPictureSize(93, 220);

}  // namespace

// The order of the steps below matters. Captions exist before FitPageArea measures the pages, and
// settings are loaded once the controls and their rules are connected.
TfrmWizard::TfrmWizard(QWidget* parent, ProjectSettings& settings, WizardHooks hooks)
    : QDialog(parent), settings_(settings), hooks_(std::move(hooks)) {
  // A function-local static, so the resource initialiser runs once per process however often a
  // wizard is opened.
  static const bool resources = (InitWizardResources(), true);
  (void)resources;
  SetTitleButtons(*this, TitleButtons::kCloseOnly);
  auto* layout = new QVBoxLayout(this);
  // The dialog takes its layout's size and cannot be resized; with the page area fixed by
  // FitPageArea, every page shows in the same window size.
  layout->setSizeConstraint(QLayout::SetFixedSize);
  auto* top = new QHBoxLayout();
  BuildPicture();
  pages_ = new QStackedWidget(this);
  BuildPages();  // before the buttons, so Tab goes through a page before reaching them
  top->addWidget(pnlBild);
  top->addWidget(pages_);
  layout->addLayout(top);
  auto* pnlLinie = new QFrame(this);
  pnlLinie->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  layout->addWidget(pnlLinie);
  layout->addLayout(BuildButtons());
  SetUpControls(this);
  ConnectHandlers();
  InitSprache();
  FitPageArea();
  SettingsToControls();
  // Opens on the welcome page; ShowPage then disables Back and shows "1/10" in the title.
  current_page_ = 1;
  ShowPage();
  // Every control passes its keys through the wizard first (F1, Escape).
  installEventFilter(this);
  // Only widgets that exist at this point get the filter; a control created later would not see F1
  // or Escape handled.
  for (QWidget* control : findChildren<QWidget*>()) control->installEventFilter(this);
  // Focus starts on Forward, not in a page control.
  btnVorwaerts->setFocus();
}

// The side picture in a white panel with a single border.
void TfrmWizard::BuildPicture() {
  pnlBild = new QFrame(this);
  pnlBild->setFrameStyle(QFrame::Box | QFrame::Plain);
  pnlBild->setAutoFillBackground(true);
  QPalette white = pnlBild->palette();
  white.setColor(QPalette::Window, Qt::white);
  pnlBild->setPalette(white);
  auto* picture = new QVBoxLayout(pnlBild);
  // One pixel of white shows between the border and the picture.
  picture->setContentsMargins(1, 1, 1, 1);
  imgBild = new QLabel(pnlBild);
  imgBild->setFixedSize(kPictureSize);
  // Loads from the resource linked in by InitWizardResources; the side picture stays empty if the
  // path is not found.
  imgBild->setPixmap(QPixmap(QStringLiteral(":/wizard/wizard.png")));
  picture->addWidget(imgBild, 0, Qt::AlignCenter);
}

// Cancel at the left; Back, Forward and Help at the right.
QHBoxLayout* TfrmWizard::BuildButtons() {
  // The buttons are created after the pages, so the parent's Tab order reaches them last.
  btnAbbruch = new QPushButton(this);
  btnZurueck = new QPushButton(this);
  btnVorwaerts = new QPushButton(this);
  btnHilfe = new QPushButton(this);
  auto* buttons = new QHBoxLayout();
  buttons->addWidget(btnAbbruch);
  buttons->addStretch();
  buttons->addWidget(btnZurueck);
  buttons->addWidget(btnVorwaerts);
  buttons->addSpacing(8);
  buttons->addWidget(btnHilfe);
  // Enter means nothing wizard-wide, so no button may become the default one.
  for (QPushButton* button : {btnAbbruch, btnZurueck, btnVorwaerts, btnHilfe}) button->setAutoDefault(false);
  return buttons;
}

// Pages are numbered from 1. Page n's panel and heading are stored at index n − 1, which is what
// ShowPage, InitSprache and the browse titles index by. The heading stays blank until InitSprache.
QWidget* TfrmWizard::NewPage(int page) {
  auto* panel = new QWidget(pages_);
  auto* column = new QVBoxLayout(panel);
  // The 8-pixel left margin keeps page text away from the picture panel.
  column->setContentsMargins(8, 0, 0, 0);
  QLabel* heading = new QLabel(panel);
  QFont bold = heading->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() * 1.2);
  heading->setFont(bold);
  column->addWidget(heading);
  column->addSpacing(4);
  lblUeberschriften[static_cast<size_t>(page - 1)] = heading;
  pnlPages[static_cast<size_t>(page - 1)] = panel;
  pages_->addWidget(panel);
  return panel;
}

// A page's explanation: read-only, word-wrapped, never focused, no caret, no menu.
QLabel* TfrmWizard::NewText(QWidget* page) {
  // Added to the page's layout at the moment of the call, so the order of calls in BuildPages is
  // the order on screen.
  auto* text = new QLabel(page);
  text->setWordWrap(true);
  text->setTextFormat(Qt::PlainText);
  text->setTextInteractionFlags(Qt::NoTextInteraction);
  text->setFocusPolicy(Qt::NoFocus);
  text->setContextMenuPolicy(Qt::NoContextMenu);
  text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  page->layout()->addWidget(text);
  return text;
}

void TfrmWizard::BuildPages() {
  // The cast holds because NewPage always gives a page a QVBoxLayout.
  auto column = [](QWidget* page) { return static_cast<QVBoxLayout*>(page->layout()); };
  // The field gets stretch 1 and the browse button keeps its natural width.
  auto path_row = [](QWidget* page, QLineEdit** field, QPushButton** browse) {
    *field = new QLineEdit(page);
    *browse = new QPushButton(page);
    (*browse)->setAutoDefault(false);
    auto* row = new QHBoxLayout();
    row->addWidget(*field, 1);
    row->addWidget(*browse);
    static_cast<QVBoxLayout*>(page->layout())->addLayout(row);
  };

  // The page numbers here must match kHelpAnchors and kHeadings.
  QWidget* page = NewPage(1);
  memWillkommenText = NewText(page);
  column(page)->addStretch();

  page = NewPage(2);
  memStartdateiText = NewText(page);
  path_row(page, &edStartdatei, &sbStartdateiBrowse);
  column(page)->addStretch();

  page = NewPage(3);
  memAusgabedateiText1 = NewText(page);
  path_row(page, &edAusgabedatei, &sbAusgabedateiBrowse);
  column(page)->addSpacing(8);
  memAusgabedateiText2 = NewText(page);
  rbAusgabedateiExe = new QRadioButton(page);
  rbAusgabedateiTvx = new QRadioButton(page);
  column(page)->addWidget(rbAusgabedateiExe);
  column(page)->addWidget(rbAusgabedateiTvx);
  column(page)->addStretch();

  page = NewPage(4);
  memFensterText = NewText(page);
  // Page 4's controls and layout come from the shared window-mode builder.
  BuildWindowModeControls(*this, page, column(page));

  page = NewPage(5);
  memLeistenText1 = NewText(page);
  // The navigation bar's box also governs the brand-mark row below, through cbLeistenNavClick.
  for (QCheckBox** bar : {&cbLeistenMenue, &cbLeistenNav, &cbLeistenStat}) {
    *bar = new QCheckBox(page);
    column(page)->addWidget(*bar);
  }
  column(page)->addSpacing(8);
  memLeistenText2 = NewText(page);
  path_row(page, &edLeistenBrandmarke, &sbLeistenBrandmarkeBrowse);
  column(page)->addStretch();

  page = NewPage(6);
  memEinschraenkungenText = NewText(page);
  for (QCheckBox** box : {&cbEinschraenkungenKopieren, &cbEinschraenkungenSuchen, &cbEinschraenkungenDrucken,
                          &cbEinschraenkungenExterneLinks, &cbEinschraenkungenBildSpeichernUnter,
                          &cbEinschraenkungenPrintScreenKey, &cbEinschraenkungenSchriftgrad}) {
    *box = new QCheckBox(page);
    column(page)->addWidget(*box);
  }
  column(page)->addStretch();

  page = NewPage(7);
  memVolltextsucheText = NewText(page);
  cbVolltextsucheAktivieren = new QCheckBox(page);
  column(page)->addWidget(cbVolltextsucheAktivieren);
  column(page)->addSpacing(4);
  memVolltextsucheText2 = NewText(page);
  lblVolltextsucheErgebnisframe = new QLabel(page);
  edVolltextsucheErgebnisframe = new QLineEdit(page);
  auto* frame = new QHBoxLayout();
  frame->addWidget(lblVolltextsucheErgebnisframe);
  frame->addWidget(edVolltextsucheErgebnisframe, 1);
  column(page)->addLayout(frame);
  column(page)->addStretch();

  // Page 8 has no single heading; InitSprache joins two messages for it.
  page = NewPage(8);
  memPasswortText1 = NewText(page);
  cbPasswortStart = new QCheckBox(page);
  edPasswortStart = new QLineEdit(page);
  auto* password = new QHBoxLayout();
  password->addWidget(cbPasswortStart);
  password->addWidget(edPasswortStart, 1);
  column(page)->addLayout(password);
  column(page)->addSpacing(8);
  memPasswortText2 = NewText(page);
  cbAblaufdatum = new QCheckBox(page);
  dtpAblaufdatum = new QDateEdit(page);
  auto* expiry = new QHBoxLayout();
  expiry->addWidget(cbAblaufdatum);
  expiry->addWidget(dtpAblaufdatum);
  expiry->addStretch();
  column(page)->addLayout(expiry);
  column(page)->addStretch();

  page = NewPage(9);
  memSpracheText = NewText(page);
  cbSpracheAuswahl = new QComboBox(page);
  column(page)->addWidget(cbSpracheAuswahl);
  column(page)->addSpacing(8);
  memSpracheText2 = NewText(page);
  cbSpracheAuswahlInAusgabedatei = new QCheckBox(page);
  column(page)->addWidget(cbSpracheAuswahlInAusgabedatei);
  column(page)->addStretch();

  page = NewPage(10);
  memErstellenText = NewText(page);
  column(page)->addStretch();
}

void TfrmWizard::ConnectHandlers() {
  connect(btnVorwaerts, &QPushButton::clicked, this, &TfrmWizard::btnVorwaertsClick);
  connect(btnZurueck, &QPushButton::clicked, this, &TfrmWizard::btnZurueckClick);
  connect(btnHilfe, &QPushButton::clicked, this, &TfrmWizard::btnHilfeClick);
  connect(btnAbbruch, &QPushButton::clicked, this, &TfrmWizard::btnAbbruchClick);
  connect(sbStartdateiBrowse, &QPushButton::clicked, this, &TfrmWizard::sbStartdateiBrowseClick);
  connect(sbAusgabedateiBrowse, &QPushButton::clicked, this, &TfrmWizard::sbAusgabedateiBrowseClick);
  connect(sbLeistenBrandmarkeBrowse, &QPushButton::clicked, this, &TfrmWizard::sbLeistenBrandmarkeBrowseClick);
  // Rules shared with the options dialog; the wizard's own rules follow.
  ConnectSharedRules(this);
  connect(cbLeistenNav, &QCheckBox::clicked, this, &TfrmWizard::cbLeistenNavClick);
  connect(cbLeistenMenue, &QCheckBox::clicked, this, &TfrmWizard::cbLeistenMenueClick);
  connect(cbVolltextsucheAktivieren, &QCheckBox::clicked, this, &TfrmWizard::cbVolltextsucheAktivierenClick);
  // Unlike the options dialog's, the wizard's password rule also runs on opening, so a
  // stored password that is not blank ticks its box.
  connect(edPasswortStart, &QLineEdit::textChanged, this,
          [this](const QString& text) { cbPasswortStart->setChecked(!Trim(text.toUtf8().toStdString()).empty()); });
  // Setting the stored date while loading also emits dateChanged; loading_ keeps the box as it was
  // loaded. After that, any date change ticks it.
  connect(dtpAblaufdatum, &QDateEdit::dateChanged, this, [this] {
    if (!loading_) cbAblaufdatum->setChecked(true);
  });
  // Path fields need the filter for FocusIn, which opens their file dialogs.
  for (QLineEdit* field : {edStartdatei, edAusgabedatei, edLeistenBrandmarke}) field->installEventFilter(this);
}

// Ends with ShowPage, so Forward's caption and the window title follow the language too.
void TfrmWizard::InitSprache() {
  SetCaption(btnAbbruch, Msg::kCancel);
  SetCaption(btnHilfe, Msg::kHelp);
  // The visible text carries an arrow, so the accessible name is set to the bare word.
  btnZurueck->setText(QStringLiteral("<  ") + CatalogText(Msg::kBack));
  btnZurueck->setAccessibleName(CatalogText(Msg::kBack));
  for (int page = 1; page <= kPageCount; ++page) {
    // Msg::kNone marks page 8, whose heading reads "<password protection> / <expiry date>".
    const Msg heading = kHeadings[page - 1];
    lblUeberschriften[static_cast<size_t>(page - 1)]->setText(
        heading != Msg::kNone
            ? CatalogText(heading)
            : CatalogText(Msg::kPasswordProtection) + QStringLiteral(" / ") + CatalogText(Msg::kExpiryDate));
  }
  // Paragraphs are separated by one empty line.
  const QString blank_line = QStringLiteral("\n\n");
  memWillkommenText->setText(QStringList{CatalogText(Msg::kWizardIntro), CatalogText(Msg::kWizardCancelHint),
                                         CatalogText(Msg::kWizardNavigationHint), CatalogText(Msg::kWizardHelpHint)}
                                 .join(blank_line));
  memStartdateiText->setText(CatalogText(Msg::kStartFileIntro));
  memAusgabedateiText1->setText(CatalogText(Msg::kChooseOutputFile));
  memAusgabedateiText2->setText(CatalogText(Msg::kChooseOutputType));
  memFensterText->setText(CatalogText(Msg::kWindowAppearanceIntro));
  memLeistenText1->setText(CatalogText(Msg::kBarsIntro));
  memLeistenText2->setText(CatalogText(Msg::kBrandingIntro));
  memEinschraenkungenText->setText(CatalogText(Msg::kRestrictionsIntro));
  memVolltextsucheText->setText(CatalogText(Msg::kFullTextSearchIntro));
  memVolltextsucheText2->setText(CatalogText(Msg::kTargetFrameIntro));
  memPasswortText1->setText(CatalogText(Msg::kStartPasswordIntro));
  memPasswortText2->setText(CatalogText(Msg::kExpiryDateIntro));
  memSpracheText->setText(CatalogText(Msg::kOutputLanguageIntro));
  memSpracheText2->setText(CatalogText(Msg::kLanguageMenuIntro));
  // The leading blank line pushes the closing text down the page.
  memErstellenText->setText(blank_line + CatalogText(Msg::kWizardDone));
  InitSharedCaptions();
  // Set after InitSharedCaptions, so this is the last caption given to the box.
  SetCaption(cbAblaufdatum, Msg::kExpiresFromLabel);
  ShowPage();
}

// The page area takes the room its widest and tallest page needs in the current
// language, and never less than its usual 345 x 225, so no text is cut off.
void TfrmWizard::FitPageArea() {
  // Example: if the widest page's minimum width is 400, the area is 400 wide; if every page needs
  // less, it stays 345.
  int width = kPageWidth;
  for (QWidget* page : pnlPages) width = std::max(width, page->minimumSizeHint().width());
  int height = kPageHeight;
  for (QWidget* page : pnlPages) {
    QLayout* layout = page->layout();
    // Word-wrapped labels grow taller as they narrow, so the height is measured at the final
    // width. A page needing 260 at that width raises 225 to 260.
    height = std::max(
        height, layout->hasHeightForWidth() ? layout->totalHeightForWidth(width) : layout->totalSizeHint().height());
  }
  // Fixed, so switching pages never resizes the window.
  pages_->setFixedSize(width, height);
  pnlBild->setFixedWidth(kPictureSize.width() + 4);
}

// setChecked does not emit clicked, so the click handlers are called here to set the enabled
// states that match the loaded ticks.
void TfrmWizard::SettingsToControls() {
  loading_ = true;
  LoadSharedFields(settings_);
  FensterFunktionenUpdate();
  cbLeistenMenueClick();
  cbLeistenNavClick();
  cbVolltextsucheAktivierenClick();
  loading_ = false;
}

void TfrmWizard::ControlsToSettings() {
  StoreSharedFields(settings_);
  // Without a navigation bar there is no place for a brand mark.
  if (!edLeistenBrandmarke->isEnabledTo(this)) settings_.Projekt.LeistenBrandmarke.clear();
}

// Out-of-range pages are clamped: 0 gives the welcome anchor, 11 gives the last one.
const char* TfrmWizard::HelpAnchor(int page) { return kHelpAnchors[std::clamp(page, 1, kPageCount) - 1]; }

void TfrmWizard::ShowPage() {
  // Every panel is hidden first, so only the current page is visible.
  for (QWidget* page : pnlPages) page->hide();
  QWidget* shown = pnlPages[static_cast<size_t>(current_page_ - 1)];
  pages_->setCurrentWidget(shown);
  shown->show();
  btnZurueck->setEnabled(current_page_ != 1);
  if (current_page_ == kPageCount) {
    SetCaption(btnVorwaerts, Msg::kCreate);
  } else {
    btnVorwaerts->setText(CatalogText(Msg::kForward) + QStringLiteral("  >"));
    btnVorwaerts->setAccessibleName(CatalogText(Msg::kForward));
  }
  // Example: page 3 gives "<wizard title> - 3/10".
  setWindowTitle(CatalogText(Msg::kProjectWizard) + QStringLiteral(" - ") + QString::number(current_page_) +
                 QStringLiteral("/") + QString::number(kPageCount));
}

// Focus goes to Forward when nothing has it, when it is in a page control about to be hidden or
// checked, or when it is on a disabled button.
void TfrmWizard::MoveFocusOffThePage() {
  QWidget* focused = focusWidget();
  if (!focused || pages_->isAncestorOf(focused) || !focused->isEnabled()) btnVorwaerts->setFocus();
}

// Focus leaves the page before the checks, so a refusal or a page change never strands it on a
// control that is about to be hidden.
void TfrmWizard::btnVorwaertsClick() {
  MoveFocusOffThePage();
  if (!PageChecksPass()) return;
  // Leaving the start page hands the start path to the preview hook. An empty output path is
  // filled from it.
  if (current_page_ == 2) {
    const QString start = FromStd(TrimmedText(edStartdatei));
    if (hooks_.preview_start) hooks_.preview_start(start);
    if (TrimmedText(edAusgabedatei).empty()) {
      // The start page's own extension is what gives way to the output's.
      edAusgabedatei->setText(start);
      rbAusgabedateiExeClick();
    }
  }
  if (current_page_ == kPageCount) {
    Create();
    return;
  }
  NextPage();
}

// Only pages 2, 3, 5 and 8 have checks; every other page passes.
bool TfrmWizard::PageChecksPass() {
  switch (current_page_) {
    case 2: {
      const std::string start = TrimmedText(edStartdatei);
      if (start.empty()) return Refuse(Msg::kChooseStartFileFirst);
      if (!QFileInfo(FromStd(start)).isFile()) return Refuse(Msg::kStartFileMissing);
      return true;
    }
    case 3:
      if (TrimmedText(edAusgabedatei).empty()) return Refuse(Msg::kChooseOutputFileFirst);
      return true;
    case 5:
      // The brand mark is required only while the navigation bar is ticked, which is what enables
      // its field.
      if (edLeistenBrandmarke->isEnabledTo(this)) {
        const std::string brand = TrimmedText(edLeistenBrandmarke);
        if (brand.empty()) return Refuse(Msg::kChooseBrandingFileFirst);
        if (!QFileInfo(FromStd(brand)).isFile()) return Refuse(Msg::kBrandingFileMissing);
      }
      return true;
    case 8:
      // Only a ticked password box needs a password; an unticked box passes with any text.
      if (cbPasswortStart->isChecked() && TrimmedText(edPasswortStart).empty())
        return Refuse(Msg::kEnterStartPasswordFirst);
      return true;
    default: return true;
  }
}

// Always returns false, so checks can return Refuse(...) directly. The wizard is disabled while
// the message is open, so its own buttons take no clicks.
bool TfrmWizard::Refuse(Msg message) {
  setEnabled(false);
  MessageService::Current().Show(parentWidget(), CatalogText(Msg::kProjectWizard), CatalogText(message),
                                 MessageService::Icon::kWarning, MessageService::Buttons::kOk);
  setEnabled(true);
  return false;
}

void TfrmWizard::NextPage() {
  ++current_page_;
  ShowPage();
}

void TfrmWizard::btnZurueckClick() {
  MoveFocusOffThePage();
  if (current_page_ <= 1) return;
  --current_page_;
  ShowPage();
  MoveFocusOffThePage();  // Back is disabled on the first page
}

void TfrmWizard::btnHilfeClick() {
  // Help topic 22 is the wizard's; the anchor is the current page's.
  if (hooks_.help) hooks_.help(22, QString::fromLatin1(HelpAnchor(current_page_)));
}

void TfrmWizard::btnAbbruchClick() { reject(); }

// QDialog routes Escape and the title bar's close through reject, so every cancel path reaches
// CloseWizard.
void TfrmWizard::reject() { CloseWizard(QDialog::Rejected); }

void TfrmWizard::CloseWizard(int result) {
  // The preview is reloaded only once the start page has been reached.
  if (current_page_ >= 2 && hooks_.reload_preview) hooks_.reload_preview();
  done(result);
}

// Create: every page into the settings, the build in the progress window with the wizard
// out of the way, and the main window told once the build has ended, however it ended.
void TfrmWizard::Create() {
  // The settings are written before the build hook runs, so the build sees them. Afterwards the
  // project is marked unsaved.
  ControlsToSettings();
  hide();
  if (hooks_.build) hooks_.build();
  settings_.Projekt.Gespeichert = false;
  if (hooks_.enable_project_commands) hooks_.enable_project_commands();
  // current_page_ is 10 here, so CloseWizard also reloads the preview.
  CloseWizard(QDialog::Accepted);
}

// The brand-mark explanation, field and browse button follow the navigation bar's tick.
void TfrmWizard::cbLeistenNavClick() {
  const bool nav = cbLeistenNav->isChecked();
  for (QWidget* brand : {static_cast<QWidget*>(memLeistenText2), static_cast<QWidget*>(edLeistenBrandmarke),
                         static_cast<QWidget*>(sbLeistenBrandmarkeBrowse)})
    brand->setEnabled(nav);
}

// The output file's language menu is offered only with a menu bar.
void TfrmWizard::cbLeistenMenueClick() {
  const bool menu = cbLeistenMenue->isChecked();
  cbSpracheAuswahlInAusgabedatei->setEnabled(menu);
  memSpracheText2->setEnabled(menu);
}

// The result frame applies only when full-text search is on.
void TfrmWizard::cbVolltextsucheAktivierenClick() {
  const bool active = cbVolltextsucheAktivieren->isChecked();
  memVolltextsucheText2->setEnabled(active);
  lblVolltextsucheErgebnisframe->setEnabled(active);
  edVolltextsucheErgebnisframe->setEnabled(active);
}

// Moving focus away means a later click or Tab into the field is a new FocusIn, so the file dialog
// is offered again.
void TfrmWizard::LeavePathField(QLineEdit* field) {
  if (field->hasFocus()) focusNextChild();
}

void TfrmWizard::sbStartdateiBrowseClick() {
  LeavePathField(edStartdatei);
  // The output path follows from the start file only when Forward leaves this page.
  const QString picked = PickStartFile(this, lblUeberschriften[1]->text());
  if (!picked.isEmpty()) edStartdatei->setText(picked);
}

void TfrmWizard::sbAusgabedateiBrowseClick() {
  LeavePathField(edAusgabedatei);
  const QString picked = PickOutputFile(this, lblUeberschriften[2]->text());
  // A cancelled dialog leaves the field and the output type alone.
  if (picked.isEmpty()) return;
  edAusgabedatei->setText(picked);
  rbAusgabedateiExeClick();
}

void TfrmWizard::sbLeistenBrandmarkeBrowseClick() {
  LeavePathField(edLeistenBrandmarke);
  const QString picked = PickBrandMark(this, edLeistenBrandmarke->accessibleName());
  if (!picked.isEmpty()) edLeistenBrandmarke->setText(picked);
}

// Only widgets in this window are handled. F1 and Escape are consumed here, so no control acts on
// them itself.
bool TfrmWizard::eventFilter(QObject* watched, QEvent* event) {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this) return QDialog::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_F1) {
      btnHilfeClick();
      return true;
    }
    if (key == Qt::Key_Escape) {
      reject();
      return true;
    }
  }
  if (event->type() == QEvent::FocusIn) {
    // Entering a path field by mouse or Tab offers its file dialog at once; focus that
    // comes back from elsewhere does not.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Focus set by code, by window activation or by a closing dialog has other reasons and opens
    // nothing.
    if (reason == Qt::MouseFocusReason || reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason) {
      if (watched == edStartdatei) sbStartdateiBrowseClick();
      if (watched == edAusgabedatei) sbAusgabedateiBrowseClick();
      if (watched == edLeistenBrandmarke) sbLeistenBrandmarkeBrowseClick();
    }
  }
  return QDialog::eventFilter(watched, event);
}

}  // namespace tavrin
