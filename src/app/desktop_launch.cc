/*
 * Hands an address or a program to the desktop and, when that fails, shows an error box naming
 * what could not be opened or started. Both public functions share Report, which puts the name in
 * place of each "%s" in the catalog text.
 */
#include "app/desktop_launch.h"

#include <QProcess>

#include "app/catalog_text.h"
#include "app/message_service.h"
#include "i18n/message_catalog.h"
#include "ui_common/desktop_opener.h"

namespace tavrin {

namespace {

void Report(QWidget* parent, Msg message, const QString& name) {
  QString text = CatalogText(message);
  text.replace(QStringLiteral("%s"), name);
  MessageService::Current().Show(parent, QStringLiteral("Tavrin"), text, MessageService::Icon::kError,
                                 MessageService::Buttons::kOk);
}

}  // namespace

bool OpenWithDesktop(QWidget* parent, const QUrl& url, const QString& shown) {
  if (DesktopOpener::Current().Open(url)) return true;
  // The name shown is the caller's `shown` when given, else the local path for a file URL, else
  // the address as displayed.
  QString name = !shown.isEmpty() ? shown : url.isLocalFile() ? url.toLocalFile() : url.toDisplayString();
  Report(parent, Msg::kNoProgramToOpen, name);
  return false;
}

bool StartProgram(QWidget* parent, const QString& program, const QStringList& arguments) {
  if (QProcess::startDetached(program, arguments)) return true;
  Report(parent, Msg::kProgramNotStarted, program);
  return false;
}

}  // namespace tavrin
