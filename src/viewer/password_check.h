// Messages and password questions of the reader, usable before its window exists.
#pragma once

#include <QString>
#include <QWidget>

#include "project/settings.h"

namespace tavrin {

// A message: a box, or in quiet mode a line on standard error.
void TellUser(QWidget* parent, const QString& text, bool is_error, bool quiet);

// Asks for a password, three tries. `given` (when not null) is the only answer, as a
// test or a script passes it. False when it was not given right.
bool AskPassword(QWidget* parent, const QString& expected, const QString& prompt, int language, const QString& given,
                 bool quiet);

// A password as the settings hold it: without the padding in front.
QString StoredPassword(const FixedText& field);

}  // namespace tavrin
