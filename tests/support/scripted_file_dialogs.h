// A file-dialog service for tests: keeps every request and answers with the next
// prepared path (empty, as a cancel, when none is left).
#pragma once

#include <QString>

#include <deque>
#include <vector>

#include "app/file_dialog_service.h"

namespace tavrin::test {

class ScriptedFileDialogs : public FileDialogService {
 public:
  ScriptedFileDialogs() { before_ = Install(this); }
  ~ScriptedFileDialogs() override { Install(before_); }
  QString Ask(QWidget*, const Request& request) override {
    asked.push_back(request);
    if (answers.empty()) return {};
    QString answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::deque<QString> answers;
  std::vector<Request> asked;

 private:
  FileDialogService* before_ = nullptr;
};

}  // namespace tavrin::test
