#include "viewer/noting_request_guard.h"

#include <QUrl>
#include <QWebEngineUrlRequestInfo>

namespace tavrin {

void NotingRequestGuard::interceptRequest(QWebEngineUrlRequestInfo& info) {
  RequestGuard::interceptRequest(info);
  const QUrl url = info.requestUrl();
  if (!IsInside(url.scheme())) requests_.NoteRefused(url.toString(QUrl::FullyEncoded).toStdString(), Refusal::kScheme);
}

}  // namespace tavrin
