// Catalog messages as the windows show them.
#pragma once

#include <QString>

#include "i18n/message_catalog.h"

namespace tavrin {

// The message in the current UI language.
inline QString CatalogText(Msg message) { return QString::fromUtf8(MessageText(message).c_str()); }

}  // namespace tavrin
