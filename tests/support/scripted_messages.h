// A message service for tests: answers every question alike, keeps every message as
// "caption|text" and the buttons of every question, and counts the messages shown from
// a thread other than the GUI's.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QThread>

#include <vector>

#include "app/message_service.h"

namespace tavrin::test {

class ScriptedMessages : public MessageService {
 public:
  explicit ScriptedMessages(Answer default_answer) : answer(default_answer) {}
  Answer Show(QWidget*, const QString& caption, const QString& text, Icon, Buttons asked_with) override {
    shown.push_back(caption + QStringLiteral("|") + text);
    if (asked_with != Buttons::kOk) buttons.push_back(asked_with);
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++shown_off_the_gui_thread;
    return answer;
  }
  Answer answer;
  std::vector<QString> shown;
  std::vector<Buttons> buttons;  // of the questions among them
  int shown_off_the_gui_thread = 0;
};

}  // namespace tavrin::test
