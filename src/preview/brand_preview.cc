/*
 * Shows a picture file in a web view through a scheme of its own. BrandPreviewHtml points an IMG
 * at a scheme address whose path is the file path. The handler answers only for paths with a
 * picture-file extension and replies with the file's bytes and a MIME type taken from the
 * extension. SetUpBrandPreview installs the handler once per profile; ShowBrandPreview then loads
 * the HTML and clears the history.
 */
#include "preview/brand_preview.h"

#include <QBuffer>
#include <QFile>
#include <QMimeDatabase>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineView>

#include "project/file_kinds.h"

namespace tavrin {

void RegisterBrandScheme() {
  // An unregistered name gives a scheme whose name does not match, so only the first call
  // registers it.
  if (QWebEngineUrlScheme::schemeByName(kBrandScheme).name() == kBrandScheme) return;
  QWebEngineUrlScheme scheme(kBrandScheme);
  // Path syntax: the address has no host, and its whole path is the file's path.
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Path);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme |
                  QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
  QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl BrandPictureUrl(const QString& path) {
  QUrl url;
  url.setScheme(QString::fromLatin1(kBrandScheme));
  url.setPath(path.trimmed());
  return url;
}

QString BrandPreviewHtml(const QString& path) {
  // The address is fully percent-encoded and then HTML-escaped, so no quote in a path can end the
  // SRC attribute.
  const QString address = QString::fromLatin1(BrandPictureUrl(path).toEncoded(QUrl::FullyEncoded)).toHtmlEscaped();
  return QStringLiteral(
             "<HTML><BODY style=\"margin:0;overflow:hidden;user-select:none;background:white\">"
             "<IMG SRC=\"%1\" BORDER=0 WIDTH=40 HEIGHT=25 style=\"display:block\"></BODY></HTML>")
      .arg(address);
}

void BrandSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  const QString path = job->requestUrl().path();
  QFile file(path);
  // The extension is checked before the file is opened; both a file of another kind and an
  // unreadable file answer "not found".
  if (!IsImageFile(path.toStdString()) || !file.open(QIODevice::ReadOnly)) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  // The buffer is a child of the job, so it lasts as long as the request.
  auto* buffer = new QBuffer(job);
  buffer->setData(file.readAll());
  buffer->open(QIODevice::ReadOnly);
  // The content type comes from the extension alone, matching the check above.
  job->reply(QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toLatin1(), buffer);
}

void SetUpBrandPreview(QWebEngineView* view) {
  QWebEngineProfile* profile = view->page()->profile();
  // One handler per profile, owned by that profile.
  if (!profile->urlSchemeHandler(kBrandScheme))
    profile->installUrlSchemeHandler(kBrandScheme, new BrandSchemeHandler(profile));
  view->page()->setBackgroundColor(Qt::white);
  view->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
  view->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
  view->setContextMenuPolicy(Qt::NoContextMenu);
}

void ShowBrandPreview(QWebEngineView* view, const QString& path) {
  // The base address lies on the brand scheme, not in the file system.
  view->setHtml(BrandPreviewHtml(path), BrandPictureUrl(QStringLiteral("/")));
  // Each preview replaces the last one, so the view keeps no back entries.
  view->history()->clear();
}

}  // namespace tavrin
