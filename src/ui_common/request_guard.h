// Keeps a web view off the network and off the disk: every request whose scheme is not
// one of the view's own (the schemes its handlers serve) or an inline resource
// ("data:", "blob:", "about:") is refused before it leaves, whatever asked for it: a
// page, a stylesheet, a picture, a frame, a form or a redirect.
#pragma once

#include <QStringList>
#include <QWebEngineUrlRequestInterceptor>

namespace tavrin {

class RequestGuard : public QWebEngineUrlRequestInterceptor {
  Q_OBJECT
 public:
  // `own_schemes`: the schemes that the view's profile serves itself.
  RequestGuard(QStringList own_schemes, QObject* parent);
  void interceptRequest(QWebEngineUrlRequestInfo& info) override;

  // Whether a URL of this scheme may be loaded inside the view.
  bool IsInside(const QString& scheme) const;
  // Whether a scheme is an inline resource of a page, never a request to anywhere.
  static bool IsInline(const QString& scheme);

 private:
  QStringList own_schemes_;
};

}  // namespace tavrin
