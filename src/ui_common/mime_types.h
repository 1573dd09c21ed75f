// The content type a view is given for a file, by its name's extension.
#pragma once

#include <QByteArray>
#include <QString>

namespace tavrin {

// The MIME type for a file name, by its extension. Pages, stylesheets and scripts are
// given without a character set: a page's own meta tag names its charset.
QByteArray MimeTypeOf(const QString& name);

}  // namespace tavrin
