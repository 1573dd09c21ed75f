// The reader's request guard when a screenshot is asked for: refuses exactly what
// RequestGuard refuses, and notes each refusal, so that the screenshot's report lists
// what the page asked for outside the document.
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

 private:
  RequestLog& requests_;
};

}  // namespace tavrin
