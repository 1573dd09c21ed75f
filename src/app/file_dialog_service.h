// Every file dialog of the application goes through one service, as every message box
// goes through MessageService, so that tests can pick the files and read what was asked.
#pragma once

#include <QString>
#include <QWidget>

namespace tavrin {

class FileDialogService {
 public:
  enum class Purpose { kOpen, kSave };

  struct Request {
    Purpose purpose = Purpose::kOpen;
    QString caption;
    QString proposed;  // the proposed file, or a folder to start in
    QString filter;    // Qt's form: "Name (*.a *.b)"
  };

  virtual ~FileDialogService() = default;
  // The chosen file's path; empty when the user cancelled.
  virtual QString Ask(QWidget* parent, const Request& request) = 0;

  // The service in use; the desktop's dialogs until another is installed.
  static FileDialogService& Current();
  // Installs `service` (not owned; nullptr restores the desktop's dialogs). Gives the one before.
  static FileDialogService* Install(FileDialogService* service);
};

// The desktop's file dialogs. An open dialog only accepts existing files; a save dialog
// does not ask about overwriting (whoever writes the file asks when it matters).
class DesktopFileDialogService : public FileDialogService {
 public:
  QString Ask(QWidget* parent, const Request& request) override;
};

}  // namespace tavrin
