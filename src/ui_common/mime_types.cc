#include "ui_common/mime_types.h"

#include <QMimeDatabase>

namespace tavrin {

QByteArray MimeTypeOf(const QString& name) {
  QString lower = name.toLower();
  // Pages and stylesheets are 8-bit text; the page's own meta tag names its charset.
  if (lower.endsWith(".htm") || lower.endsWith(".html") || lower.endsWith(".shtml") || lower.endsWith(".php")) {
    return "text/html";
  }
  if (lower.endsWith(".css")) return "text/css";
  if (lower.endsWith(".js")) return "text/javascript";
  static QMimeDatabase database;
  return database.mimeTypeForFile(name, QMimeDatabase::MatchExtension).name().toUtf8();
}

}  // namespace tavrin
