/*
 * Judges each intercepted request by its URL's scheme alone: anything neither in the list given at
 * construction nor data, blob or about is blocked.
 */
#include "ui_common/request_guard.h"

namespace tavrin {

RequestGuard::RequestGuard(QStringList own_schemes, QObject* parent)
    : QWebEngineUrlRequestInterceptor(parent), own_schemes_(std::move(own_schemes)) {}

bool RequestGuard::IsInline(const QString& scheme) {
  return scheme == QLatin1String("data") || scheme == QLatin1String("blob") || scheme == QLatin1String("about");
}

bool RequestGuard::IsInside(const QString& scheme) const { return own_schemes_.contains(scheme) || IsInline(scheme); }

void RequestGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
  // Host and path play no part in this check.
  if (!IsInside(info.requestUrl().scheme())) info.block(true);
}

}  // namespace tavrin
