/*
 * Admits only URLs of the entry scheme and data, blob and about; every other scheme is blocked
 * before it loads.
 */
#include "viewer/request_guard.h"

#include "reader/entry_urls.h"

namespace tavrin {

bool RequestGuard::IsInside(const QString& scheme) {
  return scheme == QLatin1String(kEntryScheme) || scheme == QLatin1String("data") || scheme == QLatin1String("blob") ||
         scheme == QLatin1String("about");
}

void RequestGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
  if (!IsInside(info.requestUrl().scheme())) info.block(true);
}

}  // namespace tavrin
