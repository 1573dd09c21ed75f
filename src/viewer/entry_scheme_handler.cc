#include "viewer/entry_scheme_handler.h"

#include <QBuffer>
#include <QFile>
#include <QMimeDatabase>
#include <QUrl>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include <unistd.h>

#include "reader/entry_urls.h"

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

void EntrySchemeHandler::RegisterScheme() {
  QWebEngineUrlScheme scheme(kEntryScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
  QWebEngineUrlScheme::registerScheme(scheme);
}

void EntrySchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  UrlTarget target = TargetOfUrl(url.path(QUrl::FullyEncoded).toStdString(), url.query(QUrl::FullyEncoded).toStdString());
  QByteArray content;
  QString name;
  if (target.kind == UrlTarget::Kind::kEntry) {
    std::optional<std::string> bytes = document_.ReadEntry(target.entry);
    if (!bytes) {
      job->fail(QWebEngineUrlRequestJob::UrlNotFound);
      return;
    }
    content = QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size()));
    name = QString::fromStdString(document_.EntryName(target.entry));
  } else if (target.kind == UrlTarget::Kind::kOutsideFile) {
    // Streamed from the open file, so a large file beside the output costs no memory.
    int fd = document_.OpenOutsideFile(target.relative_path);
    auto* file = new QFile(job);
    if (fd < 0 || !file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
      if (fd >= 0) ::close(fd);
      job->fail(QWebEngineUrlRequestJob::UrlNotFound);
      return;
    }
    job->reply(MimeTypeOf(QString::fromStdString(target.relative_path)), file);
    return;
  } else {
    job->fail(QWebEngineUrlRequestJob::UrlInvalid);
    return;
  }
  auto* buffer = new QBuffer(job);
  buffer->setData(content);
  job->reply(MimeTypeOf(name), buffer);
}

}  // namespace tavrin
