// Handing an address or a program to the desktop, and telling the person when the desktop
// could not do it: a link that silently does nothing looks like a broken program.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

class QWidget;

namespace tavrin {

// Opens `url` with the desktop's program for it. When the desktop has none (or no opener
// such as xdg-open exists), a message box under `parent` names `shown`, or the address.
bool OpenWithDesktop(QWidget* parent, const QUrl& url, const QString& shown = QString());

// Starts `program` on its own. When it cannot be started, a message box under `parent`
// names the program.
bool StartProgram(QWidget* parent, const QString& program, const QStringList& arguments);

}  // namespace tavrin
