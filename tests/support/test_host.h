// A build host for tests: records what the build shows and can cancel the build at a
// chosen check point, either directly (AbortBuild in on_check_point) or by asking for
// it as the progress window does (cancel_requested).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "pack/build_host.h"

namespace tavrin::test {

class TestHost : public BuildHost {
 public:
  explicit TestHost(std::string program_folder = "/nonexistent/") : program_folder_(std::move(program_folder)) {}

  bool CheckPoint() override {
    ++check_points;
    if (on_check_point) on_check_point(check_points);
    return cancel_requested;
  }
  bool IsTerminating() const override { return terminating; }
  void RequestTerminate() override { terminating = true; }
  void ShowPanelText(Panel panel, const std::string& text) override {
    if (panel == Panel::kCurrentFile) current_files.push_back(text);
    if (panel == Panel::kOutputSize) last_size_text = text;
  }
  bool AskOverwrite(const std::string& message) override {
    questions.push_back(message);
    return answer_overwrite;
  }
  bool AskReplaceForeign(const std::string& message) override {
    foreign_questions.push_back(message);
    return answer_replace_foreign;
  }
  void ShowError(const std::string& caption, const std::string& text) override {
    errors.push_back(caption + "\n" + text);
  }
  std::string ProgramFolder() const override { return program_folder_; }

  long check_points = 0;
  std::function<void(long)> on_check_point;
  bool cancel_requested = false;  // what CheckPoint answers
  bool terminating = false;
  bool answer_overwrite = true;
  bool answer_replace_foreign = false;
  std::vector<std::string> questions;
  std::vector<std::string> foreign_questions;  // the question before a file that is no output is replaced
  std::vector<std::string> errors;
  std::vector<std::string> current_files;
  std::string last_size_text;

 private:
  std::string program_folder_;
};

}  // namespace tavrin::test
