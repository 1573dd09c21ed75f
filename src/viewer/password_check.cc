/*
 * Shows messages and asks for passwords through dialogs, or in quiet mode prints messages as lines
 * on standard error; AskPassword reports each wrong answer and the final refusal through TellUser.
 */
#include "viewer/password_check.h"

#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

#include <cstdio>

#include "reader/viewer_document.h"
#include "reader/viewer_texts.h"

namespace tavrin {

namespace {

QString Text(ViewerText key, int language) { return QString::fromUtf8(ViewerTextIn(key, language).c_str()); }

}  // namespace

void TellUser(QWidget* parent, const QString& text, bool is_error, bool quiet) {
  if (quiet) {
    std::fprintf(stderr, "TvxView.exe: %s\n", text.toUtf8().constData());
  } else if (is_error) {
    QMessageBox::critical(parent, QStringLiteral("Tavrin"), text);
  } else {
    QMessageBox::information(parent, QStringLiteral("Tavrin"), text);
  }
}

bool AskPassword(QWidget* parent, const QString& expected, const QString& prompt, int language, const QString& given,
                 bool quiet) {
  // With three tries, wrong answers at 3 and 2 left tell the person 2, then 1 tries remain; a
  // wrong answer at 1 left breaks out to the give-up message.
  for (int tries_left = 3; tries_left > 0; --tries_left) {
    QString answer = given;
    if (given.isNull()) {
      bool ok = false;
      answer = QInputDialog::getText(parent, Text(ViewerText::PasswordTitle, language), prompt, QLineEdit::Password,
                                     QString(), &ok);
      // Cancelling the dialog returns false at once, without the give-up message.
      if (!ok) return false;
    }
    if (answer == expected) return true;
    // A given answer has a single try: a wrong one goes straight to the give-up message.
    if (!given.isNull() || tries_left == 1) break;
    TellUser(parent,
             Text(ViewerText::PasswordWrong, language).replace(QStringLiteral("%s"), QString::number(tries_left - 1)),
             false, quiet);
  }
  TellUser(parent, Text(ViewerText::PasswordGiveUp, language), true, quiet);
  return false;
}

QString StoredPassword(const FixedText& field) { return QString::fromUtf8(PasswordOf(field).c_str()); }

}  // namespace tavrin
