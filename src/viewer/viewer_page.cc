#include "viewer/viewer_page.h"

#include <QUrl>

#include "build/file_kinds.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "reader/entry_urls.h"
#include "viewer/request_guard.h"

namespace tavrin {

bool IsShownInReader(const std::string& name) {
  std::string extension = AsciiLower(ExtensionOf(name));
  return IsHtmlFile(name) || IsImageFile(name) || extension == ".svg" || extension == ".ico" || extension == ".webp";
}

bool ViewerPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) {
  const QString scheme = url.scheme();
  if (scheme == QLatin1String(kEntryScheme)) {
    UrlTarget target = TargetOfUrl(url.path(QUrl::FullyEncoded).toStdString(), url.query(QUrl::FullyEncoded).toStdString());
    if (only_entry_ != 0 && (target.kind != UrlTarget::Kind::kEntry || target.entry != only_entry_)) return false;
    if (target.kind == UrlTarget::Kind::kEntry && target.entry >= 1 && target.entry <= document_.EntryCount()) {
      std::string name = document_.EntryName(target.entry);
      if (!name.empty() && !IsShownInReader(name)) {
        if (type == NavigationTypeLinkClicked) emit extraFileClicked(target.entry);
        return false;
      }
    }
    return true;
  }
  if (RequestGuard::IsInside(scheme)) return true;
  // An address outside the document: only a click opens it, and only outside the reader.
  if (type == NavigationTypeLinkClicked && (scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "ftp")) {
    emit externalLinkClicked(url);
  }
  Q_UNUSED(is_main_frame);
  return false;
}

QWebEnginePage* ViewerPage::createWindow(WebWindowType) {
  // A link meant for a new window opens in the reader's own window.
  return this;
}

}  // namespace tavrin
