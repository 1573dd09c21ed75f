// Every message box of the application goes through one service, so that tests can
// answer the questions and read the messages, and an unattended run can write them to
// standard error as well.
#pragma once

#include <QString>
#include <QWidget>

namespace tavrin {

class MessageService {
 public:
  enum class Icon { kInformation, kWarning, kError, kQuestion };
  enum class Answer { kYes, kNo, kCancel, kOk };
  // kYesNoDefaultNo: Yes and No with No as the default answer, for a question whose Yes
  // loses something; a run without boxes answers it No.
  enum class Buttons { kOk, kYesNo, kYesNoCancel, kYesNoDefaultNo };

  virtual ~MessageService() = default;
  virtual Answer Show(QWidget* parent, const QString& caption, const QString& text, Icon icon, Buttons buttons) = 0;

  // The service in use; the boxes of the desktop until another is installed.
  static MessageService& Current();
  // Installs `service` (not owned; nullptr restores the boxes). Gives the one before.
  static MessageService* Install(MessageService* service);
};

// Message boxes, with every text also on standard error when `also_to_stderr`, and
// without any box when `boxes` is off (an unattended run without a display).
class BoxMessageService : public MessageService {
 public:
  BoxMessageService(bool also_to_stderr, bool boxes) : also_to_stderr_(also_to_stderr), boxes_(boxes) {}
  Answer Show(QWidget* parent, const QString& caption, const QString& text, Icon icon, Buttons buttons) override;

 private:
  bool also_to_stderr_;
  bool boxes_;
};

}  // namespace tavrin
