// Catalog messages as the windows show them.
#pragma once

#include <QString>

#include "i18n/message_catalog.h"

namespace tavrin {

// Message n in the current UI language.
inline QString CatalogText(int n) { return QString::fromUtf8(MessageText(n).c_str()); }

}  // namespace tavrin
