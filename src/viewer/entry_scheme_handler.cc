#include "viewer/entry_scheme_handler.h"

#include <QBuffer>
#include <QFile>
#include <QUrl>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "i18n/message_catalog.h"
#include "project/file_kinds.h"
#include "reader/entry_limits.h"
#include "reader/entry_urls.h"
#include "reader/viewer_texts.h"
#include "ui_common/mime_types.h"
#include "viewer/entry_device.h"
#include "viewer/entry_url.h"

namespace tavrin {

bool IsPage(const QString& name, const QByteArray& mime_type) {
  return mime_type == "text/html" || IsHtmlFile(name.toStdString());
}

void EntrySchemeHandler::RegisterScheme() {
  QWebEngineUrlScheme scheme(kEntryScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
  QWebEngineUrlScheme::registerScheme(scheme);
}

void EntrySchemeHandler::ReplyWithEntry(QWebEngineUrlRequestJob* job, size_t entry) {
  std::unique_ptr<EntryStream> stream = document_.OpenEntry(entry);
  if (!stream) {
    FailNotFound(job);
    return;
  }
  const QString name = QString::fromStdString(document_.EntryName(entry));
  const QByteArray type = MimeTypeOf(name);
  // The view parses a page whole. The stream never gives more than the archive records,
  // so the recorded size is the one to hold to the limit.
  if (IsPage(name, type) && stream->recordedSize() > kMaxPageSize) {
    auto* buffer = new QBuffer(job);
    buffer->setData(PageTooLargeHtml(name));
    job->reply("text/html", buffer);
    return;
  }
  // Players ask for ranges of sound and video; everything else is read once, in order.
  EntryDevice::Reopen reopen;
  if (type.startsWith("audio/") || type.startsWith("video/")) {
    reopen = [&document = document_, entry] { return document.OpenEntry(entry); };
  }
  job->reply(type, new EntryDevice(std::move(stream), job, std::move(reopen)));
}

QByteArray EntrySchemeHandler::PageTooLargeHtml(const QString& name) const {
  const std::string text = FillPlaceholders(ViewerTextIn(ViewerText::PageTooLarge, language_), {name.toStdString()});
  const QString escaped = QString::fromStdString(text).toHtmlEscaped();
  return QStringLiteral(
             "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>%1</title></head>"
             "<body style=\"font-family: sans-serif; margin: 2em\"><h2>%1</h2></body></html>")
      .arg(escaped)
      .toUtf8();
}

void EntrySchemeHandler::ReplyWithOutsideFile(QWebEngineUrlRequestJob* job, const std::string& relative) {
  // Streamed from the file that was opened and checked, so a large file beside the
  // output costs no memory.
  PosixFile opened = document_.OpenOutsideFile(relative);
  auto* file = new QFile(job);
  if (!opened.is_open() || !file->open(opened.fd(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    FailNotFound(job);
    return;
  }
  opened.Release();  // the QFile closes it now
  job->reply(MimeTypeOf(QString::fromStdString(relative)), file);
}

void EntrySchemeHandler::FailNotFound(QWebEngineUrlRequestJob* job) {
  if (requests_) requests_->NoteNotFound(job->requestUrl().toString(QUrl::FullyEncoded).toStdString());
  job->fail(QWebEngineUrlRequestJob::UrlNotFound);
}

void EntrySchemeHandler::FailRefused(QWebEngineUrlRequestJob* job, Refusal why) {
  if (requests_) requests_->NoteRefused(job->requestUrl().toString(QUrl::FullyEncoded).toStdString(), why);
  job->fail(QWebEngineUrlRequestJob::UrlInvalid);
}

void EntrySchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QUrl url = job->requestUrl();
  // A reference such as "//cdn.example.com/x.js?3" keeps the scheme but names another
  // host: it is no address of this document, whatever its path or query.
  if (url.host() != QLatin1String(kEntryHost)) {
    FailRefused(job, Refusal::kHost);
    return;
  }
  UrlTarget target = TargetOfUrl(url);
  if (target.kind == UrlTarget::Kind::kEntry) {
    ReplyWithEntry(job, target.entry);
  } else if (target.kind == UrlTarget::Kind::kOutsideFile) {
    ReplyWithOutsideFile(job, target.relative_path);
  } else {
    FailRefused(job, Refusal::kPath);
  }
}

}  // namespace tavrin
