/*
 * Builds the new-project choice and the about box as fixed-size dialogs, one with controls placed
 * by hand and the other with layouts. Every caption is set from the message catalog in
 * InitSprache, which each constructor calls last, after all widgets exist, and which can be called
 * again to relabel them. The new-project dialog starts with the wizard option checked; OK accepts
 * and Cancel rejects, so the dialog's result tells which button closed it. The about box shows the
 * logo, the program's name and version and the notices on one tab, with an OK button below.
 */
#include "app/small_dialogs.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QTabWidget>
#include <QVBoxLayout>

#include "app/catalog_text.h"
#include "i18n/version.h"
#include "preview/intro_page.h"
#include "ui_common/window_frame.h"

namespace tavrin {

TfrmNeuesProjekt::TfrmNeuesProjekt(QWidget* parent, std::function<void(int, QString)> help)
    : QDialog(parent), help_(std::move(help)) {
  SetTitleButtons(*this, TitleButtons::kCloseOnly);
  setFixedSize(298, 161);
  gbNeuesProjekt_ = new QGroupBox(this);
  gbNeuesProjekt_->setGeometry(8, 8, 282, 113);
  lblNeuesProjekt_ = new QLabel(gbNeuesProjekt_);
  lblNeuesProjekt_->setGeometry(16, 22, 250, 17);
  QFont bold = lblNeuesProjekt_->font();
  bold.setBold(true);
  lblNeuesProjekt_->setFont(bold);
  rbNeuesProjektWizard = new QRadioButton(gbNeuesProjekt_);
  rbNeuesProjektWizard->setGeometry(24, 50, 240, 20);
  // The wizard is the preselected choice; both radio buttons share the group box, so checking one
  // clears the other.
  rbNeuesProjektWizard->setChecked(true);
  rbNeuesProjektLeereVorlage = new QRadioButton(gbNeuesProjekt_);
  rbNeuesProjektLeereVorlage->setGeometry(24, 78, 240, 20);
  sbAbbruch = new QPushButton(this);
  sbAbbruch->setGeometry(114, 130, 84, 24);
  sbOK = new QPushButton(this);
  sbOK->setGeometry(206, 130, 84, 24);
  // OK is the default button, so Enter accepts the dialog.
  sbOK->setDefault(true);
  connect(sbOK, &QPushButton::clicked, this, &QDialog::accept);
  connect(sbAbbruch, &QPushButton::clicked, this, &QDialog::reject);
  InitSprache();
}

void TfrmNeuesProjekt::InitSprache() {
  setWindowTitle(CatalogText(Msg::kNew) + QStringLiteral("..."));
  gbNeuesProjekt_->setTitle(CatalogText(Msg::kProject) + QStringLiteral(":"));
  lblNeuesProjekt_->setText(CatalogText(Msg::kNewProject));
  rbNeuesProjektWizard->setText(CatalogText(Msg::kWithWizard));
  rbNeuesProjektLeereVorlage->setText(CatalogText(Msg::kAsBlankTemplate));
  sbAbbruch->setText(CatalogText(Msg::kCancel));
  sbOK->setText(CatalogText(Msg::kOk));
}

void TfrmNeuesProjekt::keyPressEvent(QKeyEvent* event) {
  // Without a help function, F1 goes on to QDialog like any other key.
  if (event->key() == Qt::Key_F1 && help_) {
    help_(20, QStringLiteral("neu"));
    return;
  }
  QDialog::keyPressEvent(event);  // Escape cancels, Enter confirms
}

TfrmInfo::TfrmInfo(QWidget* parent) : QDialog(parent) {
  SetTitleButtons(*this, TitleButtons::kCloseOnly);
  setFixedSize(449, 352);
  auto* layout = new QVBoxLayout(this);
  tabs_ = new QTabWidget(this);
  auto* page = new QWidget(tabs_);
  auto* row = new QHBoxLayout(page);
  // Our logo in a white, framed panel at the left.
  EnsureIntroResources();
  auto* imgInfoLogo = new QLabel(page);
  imgInfoLogo->setObjectName(QStringLiteral("imgInfoLogo"));
  imgInfoLogo->setPixmap(QPixmap(QStringLiteral(":/intro/logo.png")));
  imgInfoLogo->setAlignment(Qt::AlignCenter);
  imgInfoLogo->setFixedSize(140, 220);
  // Auto-fill makes the label paint its palette's Window colour, which is set to white below;
  // without it the background would stay the dialog's.
  imgInfoLogo->setAutoFillBackground(true);
  imgInfoLogo->setFrameStyle(QFrame::Box | QFrame::Plain);
  QPalette white = imgInfoLogo->palette();
  white.setColor(QPalette::Window, Qt::white);
  imgInfoLogo->setPalette(white);
  row->addWidget(imgInfoLogo, 0, Qt::AlignTop);
  auto* page_layout = new QVBoxLayout();
  row->addLayout(page_layout, 1);
  // The name and version are string views, so they are converted with their explicit sizes rather
  // than read up to a terminating zero.
  QString version = QString::fromUtf8(kProgramName.data(), static_cast<qsizetype>(kProgramName.size())) +
                    QLatin1Char(' ') +
                    QString::fromUtf8(kProgramVersion.data(), static_cast<qsizetype>(kProgramVersion.size()));
  auto* title = new QLabel(version, page);
  QFont title_font(QStringLiteral("Arial"));
  title_font.setPixelSize(24);
  title_font.setBold(true);
  title->setFont(title_font);
  lblBetriebssystem_ = new QLabel(page);
  QFont system_font(QStringLiteral("Arial"));
  system_font.setPixelSize(15);
  lblBetriebssystem_->setFont(system_font);
  lblRechte_ = new QLabel(page);
  lblRechte_->setWordWrap(true);
  // Links in the notice text are not opened on a click.
  lblRechte_->setOpenExternalLinks(false);
  // Stretches above and below centre the text column vertically beside the top-aligned logo.
  page_layout->addStretch();
  page_layout->addWidget(title);
  page_layout->addWidget(lblBetriebssystem_);
  page_layout->addSpacing(12);
  page_layout->addWidget(lblRechte_);
  page_layout->addStretch();
  // The tab starts without a caption; InitSprache names tab 0, so the tab must exist before it
  // runs.
  tabs_->addTab(page, QString());
  layout->addWidget(tabs_);
  sbOK_ = new QPushButton(this);
  connect(sbOK_, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  buttons->addWidget(sbOK_);
  layout->addLayout(buttons);
  InitSprache();
}

void TfrmInfo::InitSprache() {
  setWindowTitle(CatalogText(Msg::kInfo));
  tabs_->setTabText(0, CatalogText(Msg::kInfoTab));
  lblBetriebssystem_->setText(CatalogText(Msg::kForLinux));
  // The notice, support and home-page texts go on separate lines of one word-wrapped label.
  lblRechte_->setText(CatalogText(Msg::kLicenseNotice) + QStringLiteral("\n") + CatalogText(Msg::kSupportAddress) +
                      QStringLiteral("\n") + CatalogText(Msg::kHomePageAddress));
  sbOK_->setText(CatalogText(Msg::kOk));
}

}  // namespace tavrin
