// A message service for tests: answers every question alike, keeps every message as
// "caption|text" and counts the messages shown from a thread other than the GUI's.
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
  Answer Show(QWidget*, const QString& caption, const QString& text, Icon, Buttons) override {
    shown.push_back(caption + QStringLiteral("|") + text);
    if (QThread::currentThread() != QCoreApplication::instance()->thread()) ++shown_off_the_gui_thread;
    return answer;
  }
  Answer answer;
  std::vector<QString> shown;
  int shown_off_the_gui_thread = 0;
};

}  // namespace tavrin::test
