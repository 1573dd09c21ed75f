// The reader's request guard when a screenshot is asked for: refuses exactly what
// RequestGuard refuses, and notes each refusal, so that the screenshot's report lists
// what the page asked for outside the document. The addresses below
// RemovedInterfaceAddress() are where the reader's own script reports that the page
// reached for an interface the reader removed; they are noted by the interface's name
// and go no further. (A page that asks for one itself only adds a line to the report.)
#pragma once

#include "reader/request_log.h"
#include "ui_common/request_guard.h"

namespace tavrin {

class NotingRequestGuard : public RequestGuard {
  Q_OBJECT
 public:
  // `requests` must outlive the guard.
  NotingRequestGuard(QStringList own_schemes, RequestLog& requests, QObject* parent)
      : RequestGuard(std::move(own_schemes), parent), requests_(requests) {}
  void interceptRequest(QWebEngineUrlRequestInfo& info) override;

  // Where the script of the reader's profile reports a removed interface (see
  // KeepProfileOffline): an address of the reader's scheme that no document names.
  static QString RemovedInterfaceAddress();

 private:
  RequestLog& requests_;
};

}  // namespace tavrin
