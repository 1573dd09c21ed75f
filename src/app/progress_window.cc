/*
 * Runs one build from the progress window and then turns the window into its finished state.
 * RunBuildHere makes the BuildThread, then the BuildState that is built on it, opens the temporary
 * link-report file and stays in Run until the build ends. While the build runs, the texts it sends
 * are copied into the three panels by ShowChangedPanels. Cancel, Escape and the close box all pass
 * through CloseCancels and sbAbbruchClick, so closing while the build runs becomes a cancel
 * request. After a complete build, ShowFinishedState lays out the summary and the Execute,
 * Finished and save buttons below the group box, and done drops the report and its file when the
 * window closes.
 */
#include "app/progress_window.h"
#include "app/desktop_launch.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include "app/catalog_text.h"
#include "app/file_dialog_service.h"
#include "app/message_service.h"
#include "app/outside_summary.h"
#include "app/path_elision.h"
#include "i18n/message_catalog.h"
#include "pack/build_driver.h"
#include "platform/file_error.h"
#include "platform/paths.h"
#include "platform/program_folder.h"
#include "platform/text.h"
#include "ui_common/window_frame.h"

namespace tavrin {

namespace {

// Panels show plain text, so a file name holding '<' appears as typed instead of being read as
// markup.
QLabel* MakePanel(QWidget* parent, const QRect& geometry) {
  auto* panel = new QLabel(parent);
  panel->setGeometry(geometry);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setTextFormat(Qt::PlainText);
  return panel;
}

// The button's caption as a title: without its mnemonic mark and its "...".
QString AsTitle(QString caption) {
  // For example, a caption "&Save..." becomes "Save".
  caption.remove(QLatin1Char('&'));
  if (caption.endsWith(QStringLiteral("..."))) caption.chop(3);
  return caption;
}

QLabel* MakeBoldLabel(QWidget* parent, const QRect& geometry) {
  auto* label = new QLabel(parent);
  label->setGeometry(geometry);
  QFont bold = label->font();
  bold.setBold(true);
  label->setFont(bold);
  return label;
}

}  // namespace

// Coordinates inside the group box are written as window coordinates minus the box's offset of 8,
// so the output-file panel at window position (16, 32) lands at (8, 24) in the box. Finished,
// Execute, the summary and the save button start hidden; ShowFinishedState places them, and the
// save button has no geometry until then.
TfrmErstellen::TfrmErstellen(ProjectSettings& settings, QWidget* parent, std::string program_folder)
    : QDialog(parent),
      settings_(settings),
      program_folder_(program_folder.empty() ? tavrin::ProgramFolder() : std::move(program_folder)) {
  SetTitleButtons(*this, TitleButtons::kNone);
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(11);
  setFont(font);
  setFixedSize(376, 202);

  group_ = new QGroupBox(this);
  QGroupBox* group = group_;
  group->setGeometry(8, 8, 361, 161);
  lblAusgabedatei_ = MakeBoldLabel(group, QRect(16 - 8, 16 - 8, 281, 17));
  pnlAusgabedatei = MakePanel(group, QRect(16 - 8, 32 - 8, 329, 17));
  lblAktuelleDatei_ = MakeBoldLabel(group, QRect(16 - 8, 64 - 8, 281, 17));
  pnlAktuelleDatei = MakePanel(group, QRect(16 - 8, 80 - 8, 329, 17));
  lblGroesse_ = MakeBoldLabel(group, QRect(16 - 8, 112 - 8, 281, 17));
  pnlGroesse = MakePanel(group, QRect(16 - 8, 128 - 8, 145, 17));
  // The size panel reads "0 KB" until the build sends a size.
  pnlGroesse->setText(QStringLiteral("0 KB"));

  sbAbbruch = new QPushButton(this);
  sbAbbruch->setGeometry(256, 176, 113, 22);
  sbAbbruch->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
  sbFertig = new QPushButton(this);
  sbFertig->setGeometry(15, 176, 113, 22);
  sbFertig->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
  sbFertig->hide();
  sbAusfuehren = new QPushButton(this);
  sbAusfuehren->setGeometry(135, 176, 113, 22);
  sbAusfuehren->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  sbAusfuehren->hide();
  lblSummary = new QLabel(this);
  lblSummary->setObjectName(QStringLiteral("lblSummary"));
  lblSummary->setTextFormat(Qt::PlainText);
  lblSummary->setWordWrap(true);
  lblSummary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  lblSummary->hide();
  sbSaveLinkReport = new QPushButton(this);
  sbSaveLinkReport->setObjectName(QStringLiteral("sbSaveLinkReport"));
  sbSaveLinkReport->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  sbSaveLinkReport->hide();
  connect(sbSaveLinkReport, &QPushButton::clicked, this, &TfrmErstellen::sbSaveLinkReportClick);
  connect(sbAbbruch, &QPushButton::clicked, this, &TfrmErstellen::sbAbbruchClick);
  connect(sbFertig, &QPushButton::clicked, this, &TfrmErstellen::sbFertigClick);
  connect(sbAusfuehren, &QPushButton::clicked, this, &TfrmErstellen::sbAusfuehrenClick);

  // InitSprache runs last because it writes into every label and button made above.
  InitSprache();
}

TfrmErstellen::~TfrmErstellen() {
  // A build that still runs is cancelled and waited for while its state is there.
  build_.reset();
}

void TfrmErstellen::InitSprache() {
  setWindowTitle(CatalogText(Msg::kCreateOutputFile) + QStringLiteral("..."));
  lblAusgabedatei_->setText(CatalogText(Msg::kOutputFile) + QStringLiteral(":"));
  lblAktuelleDatei_->setText(CatalogText(Msg::kCurrentFileLabel));
  lblGroesse_->setText(CatalogText(Msg::kOutputSizeLabel));
  sbAbbruch->setText(CatalogText(Msg::kCancel));
  sbAusfuehren->setText(CatalogText(Msg::kExecute));
  sbFertig->setText(CatalogText(Msg::kFinished));
  sbSaveLinkReport->setText(CatalogText(Msg::kSaveLinkReport));
  // The accessible name is the caption without its '&' mnemonic mark.
  sbSaveLinkReport->setAccessibleName(sbSaveLinkReport->text().remove(QLatin1Char('&')));
}

bool TfrmErstellen::RunBuildHere() {
  // The thread comes first because BuildState is built on it as its host. The PanelsChanged
  // connection is made before Run, so texts sent during the run reach the panels while the build
  // goes on.
  build_ = std::make_unique<BuildThread>(this, program_folder_);
  connect(build_.get(), &BuildThread::PanelsChanged, this, &TfrmErstellen::ShowChangedPanels);
  state_ = std::make_unique<BuildState>(settings_, *build_);
  state_->WebLinks = web_links_;
  // The start page's folder as the project names it; the build finds it as it finds
  // the start page.
  if (start_folder_only_) state_->SiteRoot = FolderOf(settings_.Projekt.Startdatei);
  // The report file is opened before Outside is set, so when opening failed report_ stays empty,
  // Outside is null, and the build runs without a report.
  KeepLinkReport();
  state_->Outside = report_.get();
  show();
  // running_ is true only for the length of Run; CloseCancels and sbAbbruchClick use it to tell a
  // live build from an ended one.
  running_ = true;
  QApplication::setOverrideCursor(Qt::BusyCursor);
  result_ = build_->Run(*state_);
  bool completed = result_.complete();
  QApplication::restoreOverrideCursor();
  running_ = false;
  // One more call picks up texts that were still waiting when Run returned.
  ShowChangedPanels();
  // Finish is called only when nothing has failed yet; its own failure becomes report_error_,
  // which the save button then shows.
  if (report_ && !report_error_) report_error_ = report_->Finish();
  // In batch mode neither branch runs: the window stays as it is, and the caller gets only the
  // return value.
  if (completed && !settings_.Projekt.BatchMode) ShowFinishedState();
  if (!completed && !settings_.Projekt.BatchMode) close();
  return completed;
}

void TfrmErstellen::KeepLinkReport() {
  // Unnamed where the file system allows, so nothing is left behind even when the
  // program is killed; otherwise named, and removed when the window closes.
  try {
    report_file_ = TemporaryFile::CreateFor(QDir::tempPath().toStdString() + "/tavrin-link-report.tsv", 0600);
    report_ = std::make_unique<LinkReportFile>(report_file_.file());
  } catch (const FileError& error) {
    // The build goes on without its report; saving it says why there is none.
    report_error_ = error.what();
  }
}

void TfrmErstellen::ShowFinishedState() {
  // The summary goes where the buttons were, and the buttons below it. A caption of
  // the save button wider than the button's place widens the window.
  constexpr int kLeft = 8, kSummaryTop = 176, kButtonWidth = 113, kButtonHeight = 22, kGap = 8;
  // The report lists the files packed from outside the start page's folder too.
  const bool outside = result_.outside.Total() > 0 || result_.outside.PackedFromOutside() > 0;
  // With outside files and a save caption that needs 140 pixels, save_width is 140 and widen is
  // 27. The group, the summary and the window then grow by 27, Execute moves to x 162 and Cancel
  // to x 283. Without outside files widen is 0 and the save button stays hidden.
  const int save_width = outside ? std::max(kButtonWidth, sbSaveLinkReport->sizeHint().width()) : kButtonWidth;
  const int widen = save_width - kButtonWidth;
  const int summary_width = group_->width() + widen;
  group_->resize(summary_width, group_->height());
  lblSummary->setText(OutsideSummary(result_));
  // The summary's height follows from its word-wrapped text at that width, and the button row and
  // the window's height both follow from that height.
  const int summary_height = lblSummary->heightForWidth(summary_width);
  lblSummary->setGeometry(kLeft, kSummaryTop, summary_width, summary_height);
  lblSummary->show();

  const int buttons_top = kSummaryTop + summary_height + kGap;
  sbSaveLinkReport->setGeometry(15, buttons_top, save_width, kButtonHeight);
  sbSaveLinkReport->setVisible(outside);
  sbAusfuehren->move(135 + widen, buttons_top);
  sbAusfuehren->show();
  sbAbbruch->move(256 + widen, buttons_top);
  // Cancel is disabled, so Escape now closes through Finished; Finished sits in Cancel's place and
  // is raised over it.
  sbAbbruch->setEnabled(false);
  sbFertig->move(sbAbbruch->pos());
  sbFertig->show();
  sbFertig->raise();
  // The window's height is the buttons' top plus their height plus a 4-pixel margin.
  setFixedSize(width() + widen, buttons_top + kButtonHeight + 4);
}

void TfrmErstellen::sbSaveLinkReportClick() {
  const QString title = AsTitle(sbSaveLinkReport->text());
  // With no open report file, or with a recorded failure, the user sees the reason instead of a
  // file dialog; when no failure was recorded, the message text is empty.
  if (!report_file_.is_open() || report_error_) {
    MessageService::Current().Show(this, title, QString::fromStdString(report_error_.value_or("")),
                                   MessageService::Icon::kError, MessageService::Buttons::kOk);
    return;
  }
  // Proposed beside the output, under the output's name: "site.tvx" gives "site-links.txt".
  const std::string& output = settings_.Projekt.Ausgabedatei;
  std::string name = FileNameOf(output);
  name.resize(name.size() - ExtensionOf(name).size());
  const QString proposed = QString::fromStdString(FolderOf(output) + name + "-links.txt");
  const QString filter = QStringLiteral("Text-") + CatalogText(Msg::kFiles) + QStringLiteral(" (*.txt *.tsv)");
  const QString chosen =
      FileDialogService::Current().Ask(this, {FileDialogService::Purpose::kSave, title, proposed, filter});
  // An empty answer copies nothing.
  if (chosen.isEmpty()) return;
  // A returned text is the failure, shown under the same title as the dialog.
  if (std::optional<std::string> failed = CopyReportTo(report_file_.file(), chosen.toStdString())) {
    MessageService::Current().Show(this, title, QString::fromStdString(*failed), MessageService::Icon::kError,
                                   MessageService::Buttons::kOk);
  }
}

// Maps each panel id of the build host to its label.
QLabel* TfrmErstellen::Panel(BuildHost::Panel panel) const {
  switch (panel) {
    case BuildHost::Panel::kOutputFile: return pnlAusgabedatei;
    case BuildHost::Panel::kCurrentFile: return pnlAktuelleDatei;
    case BuildHost::Panel::kOutputSize: return pnlGroesse;
  }
  return nullptr;
}

void TfrmErstellen::ShowChangedPanels() {
  if (!build_) return;
  for (const auto& [panel, text] : build_->TakeChangedPanels()) {
    QLabel* label = Panel(panel);
    // The output file and the current file are paths, shortened with the panel's font to fit 4
    // pixels less than the panel's width; the size text is shown unchanged.
    bool is_path = panel != BuildHost::Panel::kOutputSize;
    label->setText(is_path ? ShortenPath(text, label->width() - 4, label->fontMetrics()) : text);
  }
}

void TfrmErstellen::sbAbbruchClick() {
  // Once the build has ended, a cancel goes to AbortBuild on the kept state. Before any build
  // state_ is empty, and the click does nothing.
  if (running_) {
    build_->RequestCancel();
  } else if (state_) {
    AbortBuild(*state_);
  }
}

void TfrmErstellen::sbFertigClick() { close(); }

void TfrmErstellen::sbAusfuehrenClick() {
  const std::string& output = settings_.Projekt.Ausgabedatei;
  // The output's own extension decides: an executable is started, anything else is
  // opened with the reader.
  if (AsciiUpper(Trim(ExtensionOf(output))) == ".EXE") {
    StartProgram(this, QString::fromStdString(output), {});
    return;
  }
  QString viewer = QString::fromStdString(program_folder_) + QStringLiteral("TvxView.exe");
  // The viewer is looked for first, so when both files are missing only the viewer's message
  // shows.
  if (!QFile::exists(viewer)) {
    MessageService::Current().Show(
        this, CatalogText(Msg::kViewerNotFound),
        QString::fromUtf8(FillPlaceholders(MessageText(Msg::kNamedFileNotFound), {"TvxView.exe"}).c_str()) +
            QStringLiteral("\r\n\r\n") + CatalogText(Msg::kViewerNeededForOutputs),
        MessageService::Icon::kError, MessageService::Buttons::kOk);
  } else if (QFile::exists(QString::fromStdString(output))) {
    StartProgram(this, viewer, {QString::fromStdString(output)});
  } else {
    MessageService::Current().Show(this, CatalogText(Msg::kFileNotFound), CatalogText(Msg::kOutputNotFound),
                                   MessageService::Icon::kError, MessageService::Buttons::kOk);
  }
}

void TfrmErstellen::ShowFileList() {
  // The packed files, numbered from the start page on; the brand mark and the expiry
  // page are not listed.
  if (!state_ || !sbFertig->isVisible()) return;
  const std::vector<BuildEntry>& entries = result_.entries;
  // With first = 3 the loop starts at entries[2] and numbers it k - first + 2 = 1. entries[0] and
  // entries[1] are left out, the rest count up from 1, and each name is lower-cased in ASCII.
  int first = 3;
  QString lines;
  for (int k = first - 1; k < static_cast<int>(entries.size()); ++k) {
    lines += QString::number(k - first + 2) + QLatin1Char('\t') +
             QString::fromUtf8(AsciiLower(entries[k].name).c_str()) + QLatin1Char('\n');
  }
  // The list is a local dialog run with exec, so it is gone as soon as the user closes it.
  QDialog list(this);
  list.setWindowTitle(CatalogText(Msg::kFileList));
  list.resize(561, 393);
  auto* layout = new QVBoxLayout(&list);
  auto* memDateiListe = new QPlainTextEdit(&list);
  memDateiListe->setObjectName(QStringLiteral("memDateiListe"));
  memDateiListe->setReadOnly(true);
  memDateiListe->setLineWrapMode(QPlainTextEdit::NoWrap);
  memDateiListe->setPlainText(lines);
  layout->addWidget(memDateiListe);
  list.exec();
}

void TfrmErstellen::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_L && (event->modifiers() & Qt::ControlModifier)) {
    // ShowFileList itself does nothing until the build has finished and Finished shows.
    ShowFileList();
    return;
  }
  if (event->key() == Qt::Key_Escape) {
    // After ShowFinishedState Cancel is disabled, so Escape closes through Finished; before that,
    // Escape cancels.
    if (sbAbbruch->isEnabled()) {
      sbAbbruchClick();
    } else {
      sbFertigClick();
    }
    return;
  }
  QDialog::keyPressEvent(event);
}

void TfrmErstellen::reject() {
  // Escape and the close box go through the same rules as the buttons.
  if (CloseCancels()) {
    // When a close would cancel, the dialog stays open and the cancel path runs instead.
    sbAbbruchClick();
    return;
  }
  QDialog::reject();
}

void TfrmErstellen::done(int result) {
  // The report lives as long as the window shows it.
  report_.reset();
  report_file_.Discard();
  QDialog::done(result);
}

bool TfrmErstellen::CloseCancels() const {
  // While the build runs (or in batch mode, where Execute never shows) a close cancels.
  // The window closes once the build has ended.
  if (running_) return true;
  // After a build, closing is allowed once the build was cancelled or the finished state shows
  // Execute. Before any build state_ is empty, and closing is allowed.
  return state_ && !state_->BuildCancelled && !sbAusfuehren->isVisible();
}

void TfrmErstellen::closeEvent(QCloseEvent* event) {
  if (CloseCancels()) {
    // Ignoring the event keeps the window open while the cancel goes through.
    event->ignore();
    sbAbbruchClick();
    return;
  }
  QDialog::closeEvent(event);
}

}  // namespace tavrin
