/*
 * Keeps one replaceable FileDialogService behind a function-local static pointer. Current gives
 * the installed service or, when none is, a desktop service made on first use that lives until the
 * program ends.
 */
#include "app/file_dialog_service.h"

#include <QFileDialog>

namespace tavrin {
namespace {

FileDialogService*& Installed() {
  static FileDialogService* service = nullptr;
  return service;
}

}  // namespace

FileDialogService& FileDialogService::Current() {
  static DesktopFileDialogService desktop;
  return Installed() ? *Installed() : desktop;
}

FileDialogService* FileDialogService::Install(FileDialogService* service) {
  FileDialogService* before = Installed();
  Installed() = service;
  return before;
}

QString DesktopFileDialogService::Ask(QWidget* parent, const Request& request) {
  // Only kOpen gives the open dialog; the other purpose gets the save dialog.
  if (request.purpose == Purpose::kOpen) {
    return QFileDialog::getOpenFileName(parent, request.caption, request.proposed, request.filter);
  }
  return QFileDialog::getSaveFileName(parent, request.caption, request.proposed, request.filter, nullptr,
                                      QFileDialog::DontConfirmOverwrite);
}

}  // namespace tavrin
