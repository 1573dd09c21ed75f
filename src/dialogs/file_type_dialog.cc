/*
 * Builds the extension dialog's widgets with fixed geometry and takes its texts from the message
 * catalog in InitSprache. Every change of the field goes through edDateitypChange, which rewrites
 * the text and enables OK only while text remains; Enter in the field and the OK button both end
 * in sbOKClick, so neither can accept an empty field.
 */
#include "dialogs/file_type_dialog.h"

#include <QKeyEvent>
#include <QSignalBlocker>

#include "app/catalog_text.h"
#include "project/file_type_list.h"
#include "ui_common/window_frame.h"

namespace tavrin {

TfrmDateityp::TfrmDateityp(QWidget* parent) : QDialog(parent) {
  SetTitleButtons(*this, TitleButtons::kNone);
  setFixedSize(260, 104);
  lblDateiendung = new QLabel(this);
  lblDateiendung->setGeometry(12, 12, 236, 18);
  edDateityp = new QLineEdit(this);
  edDateityp->setGeometry(12, 34, 236, 24);
  edDateityp->setMaxLength(5);
  lblDateiendung->setBuddy(edDateityp);
  sbAbbruch = new QPushButton(this);
  sbAbbruch->setGeometry(72, 70, 84, 26);
  sbOK = new QPushButton(this);
  sbOK->setGeometry(164, 70, 84, 26);
  // OK starts disabled; edDateitypChange enables it once the field holds text.
  sbOK->setEnabled(false);
  setTabOrder(edDateityp, sbAbbruch);
  setTabOrder(sbAbbruch, sbOK);
  connect(edDateityp, &QLineEdit::textChanged, this, &TfrmDateityp::edDateitypChange);
  connect(sbOK, &QPushButton::clicked, this, &TfrmDateityp::sbOKClick);
  connect(sbAbbruch, &QPushButton::clicked, this, &QDialog::reject);
  InitSprache();
  edDateityp->setFocus();
}

void TfrmDateityp::InitSprache() {
  setWindowTitle(CatalogText(Msg::kAddFileExtension));
  lblDateiendung->setText(CatalogText(Msg::kAddFileExtension) + QStringLiteral(":"));
  edDateityp->setAccessibleName(CatalogText(Msg::kAddFileExtension));
  sbAbbruch->setText(CatalogText(Msg::kCancel));
  sbAbbruch->setAccessibleName(sbAbbruch->text());
  sbOK->setText(CatalogText(Msg::kOk));
  sbOK->setAccessibleName(sbOK->text());
}

// Typing and pasting alike end here: forbidden characters go, letters become capitals,
// and the cursor stays where the user was typing.
void TfrmDateityp::edDateitypChange() {
  const QString typed = edDateityp->text();
  QString kept;
  // Each dropped character before the cursor moves it back one: with the cursor at 3 and a
  // forbidden character at index 1, it ends at 2. Characters from 128 up are never checked and are
  // kept, in capitals.
  int cursor = edDateityp->cursorPosition();
  for (int i = 0; i < typed.size(); ++i) {
    const QChar c = typed[i];
    if (c.unicode() < 128 && IsForbiddenExtensionCharacter(static_cast<char>(c.unicode()))) {
      if (i < edDateityp->cursorPosition()) --cursor;
      continue;
    }
    kept += c.toUpper();
  }
  if (kept != typed) {
    // Without the blocker, setText would emit textChanged and run this slot again.
    QSignalBlocker quiet(edDateityp);
    edDateityp->setText(kept);
    edDateityp->setCursorPosition(cursor);
  }
  sbOK->setEnabled(!kept.isEmpty());
}

void TfrmDateityp::sbOKClick() {
  // Checked here because Enter in the field calls this directly, not through the button.
  if (sbOK->isEnabled()) accept();
}

void TfrmDateityp::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && focusWidget() == edDateityp) {
    sbOKClick();
    return;
  }
  QDialog::keyPressEvent(event);  // Escape cancels; Enter on a button presses it
}

}  // namespace tavrin
