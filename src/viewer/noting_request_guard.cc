/*
 * Splits each request two ways: a report at the removed-interface host is blocked and noted by the
 * interface name in its path, and anything else gets RequestGuard's verdict and is noted when that
 * verdict blocks its scheme.
 */
#include "viewer/noting_request_guard.h"

#include <QUrl>
#include <QWebEngineUrlRequestInfo>

#include "reader/entry_urls.h"

namespace tavrin {

namespace {

// Not the document's host (kEntryHost), so the scheme's handler would refuse it too.
constexpr char kRemovedInterfaceHost[] = "removed-interface";

}  // namespace

QString NotingRequestGuard::RemovedInterfaceAddress() {
  return QStringLiteral("%1://%2/").arg(QLatin1String(kEntryScheme), QLatin1String(kRemovedInterfaceHost));
}

void NotingRequestGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
  const QUrl url = info.requestUrl();
  if (url.scheme() == QLatin1String(kEntryScheme) && url.host() == QLatin1String(kRemovedInterfaceHost)) {
    info.block(true);
    // mid(1) drops the path's leading slash, so a path of /foo is noted as foo.
    requests_.NoteRefused(url.path().mid(1).toStdString(), Refusal::kInterface);
    return;
  }
  RequestGuard::interceptRequest(info);
  if (!IsInside(url.scheme())) requests_.NoteRefused(url.toString(QUrl::FullyEncoded).toStdString(), Refusal::kScheme);
}

}  // namespace tavrin
