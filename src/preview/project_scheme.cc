/*
 * Serves the project's files to the web engine under a registered local scheme whose host is fixed
 * and whose path is the file's percent-encoded path. Each request decodes the path, finds the file
 * through ProjectFileFinder and refuses types the preview does not show. It replies with HTML
 * after include expansion, or streams any other file from the opened descriptor. With web links on
 * and a start file set, a path not found as it is may be read again against the start file's
 * folder as site root.
 */
#include "preview/project_scheme.h"

#include <QBuffer>
#include <QFile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include "pack/reference_resolver.h"
#include "platform/file_lookup.h"
#include "platform/paths.h"
#include "platform/posix_file.h"
#include "platform/text.h"
#include "project/file_kinds.h"
#include "reader/entry_limits.h"
#include "ui_common/mime_types.h"

namespace tavrin {

namespace {

constexpr char kHost[] = "files";

// Reads the whole page from `file`; nothing when it is larger than a page may be.
// REQUIRES: `file` is open (read errors raise FileError).
std::optional<std::string> ReadPage(PosixFile& file) {
  std::string page;
  char buffer[65536];
  // The loop ends when Read returns zero; a page even one byte over kMaxPageSize gives nothing
  // rather than a cut page.
  while (size_t got = file.Read(buffer, sizeof buffer)) {
    if (page.size() + got > kMaxPageSize) return std::nullopt;
    page.append(buffer, got);
  }
  return page;
}

}  // namespace

void RegisterProjectScheme() {
  // The name matches only once the scheme is registered, so a second call does nothing.
  if (QWebEngineUrlScheme::schemeByName(kProjectScheme).name() == kProjectScheme) return;
  QWebEngineUrlScheme scheme(kProjectScheme);
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme |
                  QWebEngineUrlScheme::LocalAccessAllowed | QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
  QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl ProjectFileUrl(const std::string& path) {
  // Slashes stay literal so the path keeps its folders; every other reserved byte is escaped, and
  // PathOfProjectUrl undoes it.
  QByteArray encoded = QUrl::toPercentEncoding(QByteArray::fromStdString(path), "/");
  return QUrl(
      QStringLiteral("%1://%2").arg(QLatin1String(kProjectScheme), QLatin1String(kHost)) + QString::fromLatin1(encoded),
      QUrl::StrictMode);
}

std::optional<std::string> PathOfProjectUrl(const QUrl& url) {
  if (url.scheme() != QLatin1String(kProjectScheme)) return std::nullopt;
  return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1()).toStdString();
}

std::optional<std::string> FindProjectFile(const std::string& path, const std::string& site_root) {
  // A new lookup each time: the person edits the site while it is shown.
  FileLookup files;
  auto find = [&files](std::string found_as) -> std::optional<std::string> {
    FileLookup::Found found = FindReferencedFile(files, found_as);
    if (found.kind != FileLookup::Kind::kFile) return std::nullopt;
    return found.path;
  };
  std::optional<std::string> found = find(path);
  // Without a site root there is no second reading.
  if (found || site_root.empty()) return found;
  // The view has already resolved the page's reference against the scheme's root, so
  // a reference from the site's root arrives as a path outside the site.
  const std::string root = WithTrailingSeparator(site_root);
  // Compared without regard to ASCII case; a path already inside the site gets no second reading.
  if (AsciiUpper(path).starts_with(AsciiUpper(root))) return std::nullopt;
  std::optional<WebReading> web = WebServerReading(path);
  // Only a reference that the web reading takes from the site root is looked up again, under the
  // root.
  if (!web || !web->from_site_root) return std::nullopt;
  return find(root + web->reference);
}

std::optional<std::string> ProjectFileFinder::Find(const std::string& path) const {
  // Without web links, or with no start file, paths are found only as they are.
  if (!web_links_ || settings_.Projekt.Startdatei.empty()) return FindProjectFile(path);
  return FindProjectFile(path, FolderOf(settings_.Projekt.Startdatei));
}

bool IsShownInPreview(const std::string& name) {
  static const char* const kOthers[] = {".css", ".svg", ".ico", ".webp", ".woff", ".woff2", ".ttf", ".otf"};
  if (IsHtmlFile(name) || IsImageFile(name)) return true;
  std::string extension = AsciiLower(ExtensionOf(name));
  for (const char* other : kOthers) {
    if (extension == other) return true;
  }
  return false;
}

ProjectSchemeHandler::ProjectSchemeHandler(IncludeText include_text, std::shared_ptr<const ProjectFileFinder> finder,
                                           QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), include_text_(std::move(include_text)), finder_(std::move(finder)) {}

void ProjectSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  std::optional<std::string> path = PathOfProjectUrl(job->requestUrl());
  std::optional<std::string> file = path ? finder_->Find(*path) : std::nullopt;
  // A missing file and one of a type the preview does not show fail alike as not found.
  if (!file || !IsShownInPreview(*file)) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  try {
    // Opened without blocking and checked by the descriptor: a pipe put in the file's
    // place cannot hang the view.
    PosixFile opened = PosixFile::OpenForReading(*file);
    if (IsHtmlFile(*file)) {
      ReplyWithPage(job, opened);
    } else {
      ReplyWithStream(job, opened, *file);
    }
  } catch (const FileError&) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
  }
}

void ProjectSchemeHandler::ReplyWithPage(QWebEngineUrlRequestJob* job, PosixFile& opened) {
  std::optional<std::string> page = ReadPage(opened);
  if (!page) {
    job->fail(QWebEngineUrlRequestJob::RequestFailed);
    return;
  }
  auto* buffer = new QBuffer(job);
  // The buffer belongs to the job and holds the page after its include directives are expanded.
  buffer->setData(QByteArray::fromStdString(ExpandIncludeDirectives(*page, include_text_)));
  job->reply("text/html", buffer);
}

void ProjectSchemeHandler::ReplyWithStream(QWebEngineUrlRequestJob* job, PosixFile& opened, const std::string& file) {
  auto* stream = new QFile(job);
  // AutoCloseHandle gives the descriptor to the QFile, which the job owns.
  if (!stream->open(opened.fd(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    job->fail(QWebEngineUrlRequestJob::RequestFailed);
    return;
  }
  // Released only after open succeeds, so on failure the PosixFile still holds the descriptor.
  opened.Release();  // the QFile closes it now
  job->reply(MimeTypeOf(QString::fromStdString(file)), stream);
}

}  // namespace tavrin
