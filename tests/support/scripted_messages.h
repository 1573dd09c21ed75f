// A message service for tests: answers every question alike and keeps every message as
// "caption|text".
#pragma once

#include <QString>

#include <vector>

#include "app/message_service.h"

namespace tavrin::test {

class ScriptedMessages : public MessageService {
 public:
  explicit ScriptedMessages(Answer default_answer) : answer(default_answer) {}
  Answer Show(QWidget*, const QString& caption, const QString& text, Icon, Buttons) override {
    shown.push_back(caption + QStringLiteral("|") + text);
    return answer;
  }
  Answer answer;
  std::vector<QString> shown;
};

}  // namespace tavrin::test
