// Serves the document to the HTML view: entries at their "tvx" URLs, and the files
// the build left outside, beside the output. Nothing else of the disk is served, and
// nothing at any other host than the document's own.
#pragma once

#include <QWebEngineUrlSchemeHandler>

#include "reader/request_log.h"
#include "reader/viewer_document.h"

namespace tavrin {

class EntrySchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
 public:
  // `requests` (may be null) notes every request that found nothing or was refused.
  EntrySchemeHandler(ViewerDocument& document, RequestLog* requests, QObject* parent)
      : QWebEngineUrlSchemeHandler(parent), document_(document), requests_(requests), language_(document.Language()) {}

  void requestStarted(QWebEngineUrlRequestJob* job) override;

  // Registers the scheme; must run before the application object is made.
  static void RegisterScheme();

 public slots:
  // The language of the reader's own pages (0 to 9), as the window's Language menu sets it.
  void SetLanguage(int language) { language_ = language; }

 private:
  // Replies with the entry's content, streamed; a page above kMaxPageSize gets a page
  // of ours that says why it is not shown.
  void ReplyWithEntry(QWebEngineUrlRequestJob* job, size_t entry);
  QByteArray PageTooLargeHtml(const QString& name) const;
  // Replies with a file the build left outside, in the output's folder or below it.
  void ReplyWithOutsideFile(QWebEngineUrlRequestJob* job, const std::string& relative);
  void FailNotFound(QWebEngineUrlRequestJob* job);
  void FailRefused(QWebEngineUrlRequestJob* job, Refusal why);

  ViewerDocument& document_;
  RequestLog* requests_;
  int language_;
};

// Whether the view parses an entry of this name and type as a page.
bool IsPage(const QString& name, const QByteArray& mime_type);

}  // namespace tavrin
