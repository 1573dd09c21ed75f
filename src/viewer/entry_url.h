// The reader's addresses as Qt holds them.
#pragma once

#include <QUrl>

#include "reader/entry_urls.h"

namespace tavrin {

// What `url` names, read from its path and query as the URL carries them; the caller
// checks the scheme and the host.
inline UrlTarget TargetOfUrl(const QUrl& url) {
  return TargetOfUrl(url.path(QUrl::FullyEncoded).toStdString(), url.query(QUrl::FullyEncoded).toStdString());
}

}  // namespace tavrin
