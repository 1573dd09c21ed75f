// Serves the document to the HTML view: entries at their "tvx" URLs, and the files
// the build left outside, beside the output. Nothing else of the disk is served.
#pragma once

#include <QWebEngineUrlSchemeHandler>

#include "viewer/viewer_document.h"

namespace tavrin {

class EntrySchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
 public:
  EntrySchemeHandler(ViewerDocument& document, QObject* parent) : QWebEngineUrlSchemeHandler(parent), document_(document) {}

  void requestStarted(QWebEngineUrlRequestJob* job) override;

  // Registers the scheme; must run before the application object is made.
  static void RegisterScheme();

 private:
  ViewerDocument& document_;
};

// The MIME type for a file name, by its extension.
QByteArray MimeTypeOf(const QString& name);

}  // namespace tavrin
