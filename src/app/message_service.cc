/*
 * Chooses which message service is in use and shows messages as Qt boxes. Current() returns the
 * installed service when one is set, otherwise a function-local BoxMessageService that shows boxes
 * and writes nothing to standard error. Install() swaps the pointer and returns the previous one,
 * so a caller can put it back later.
 */
#include "app/message_service.h"

#include <QMessageBox>

#include <cstdio>

namespace tavrin {

namespace {

MessageService* g_installed = nullptr;

}  // namespace

MessageService& MessageService::Current() {
  static BoxMessageService boxes(false, true);
  return g_installed ? *g_installed : boxes;
}

MessageService* MessageService::Install(MessageService* service) {
  MessageService* previous = g_installed;
  g_installed = service;
  return previous;
}

MessageService::Answer BoxMessageService::Show(QWidget* parent, const QString& caption, const QString& text, Icon icon,
                                               Buttons buttons) {
  // Windows line ends are turned into "\n" so each message prints as plain lines, and the stream
  // is flushed at once so the line is written before any box waits for an answer.
  if (also_to_stderr_) {
    QString line = text;
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::fprintf(stderr, "%s: %s\n", caption.toUtf8().constData(), line.toUtf8().constData());
    std::fflush(stderr);
  }
  // Without boxes, each kind of question gets a fixed answer: kOk for kOk, kNo for
  // kYesNoDefaultNo, and kYes for both kYesNo and kYesNoCancel.
  if (!boxes_) {
    return buttons == Buttons::kOk ? Answer::kOk : buttons == Buttons::kYesNoDefaultNo ? Answer::kNo : Answer::kYes;
  }
  QMessageBox::Icon box_icon = icon == Icon::kError      ? QMessageBox::Critical
                               : icon == Icon::kWarning  ? QMessageBox::Warning
                               : icon == Icon::kQuestion ? QMessageBox::Question
                                                         : QMessageBox::Information;
  QMessageBox::StandardButtons standard = buttons == Buttons::kOk ? QMessageBox::Ok
                                          : buttons == Buttons::kYesNoCancel
                                              ? QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel
                                              : QMessageBox::Yes | QMessageBox::No;
  QMessageBox box(box_icon, caption, text, standard, parent);
  if (buttons == Buttons::kYesNoDefaultNo) box.setDefaultButton(QMessageBox::No);
  // An Ok press, and any result not listed here, becomes kOk.
  switch (box.exec()) {
    case QMessageBox::Yes: return Answer::kYes;
    case QMessageBox::No: return Answer::kNo;
    case QMessageBox::Cancel: return Answer::kCancel;
    default: return Answer::kOk;
  }
}

}  // namespace tavrin
