// Keeps the reader off the network and off the disk: every request that is not for
// the document itself (or an inline "data:"/"blob:" resource) is refused.
#pragma once

#include <QWebEngineUrlRequestInterceptor>

namespace tavrin {

class RequestGuard : public QWebEngineUrlRequestInterceptor {
  Q_OBJECT
 public:
  using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
  void interceptRequest(QWebEngineUrlRequestInfo& info) override;

  // Whether a URL of this scheme may be loaded inside the reader.
  static bool IsInside(const QString& scheme);
};

}  // namespace tavrin
