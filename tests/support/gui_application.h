// The one QApplication of the test process, for tests that drive widgets and HTML views.
// Only where the tests are built with Qt (TAVRIN_HAS_PREVIEW).
#pragma once

#include <QString>

#include <functional>
#include <ostream>

namespace tavrin::test {

// Makes the application on first use, on the virtual display and with what Qt WebEngine
// needs here (no sandbox, as tests may run as root; no GPU). Registers the program's URL
// schemes and keeps the web engines off the network, as the programs' own start does. The application is destroyed when
// the tests end, while the process still runs, so WebEngine shuts down in order.
void EnsureGuiApplication();

// Processes events until `done` holds or a minute has passed; gives `done`'s last
// answer. The minute only keeps a broken test from hanging.
bool ProcessEventsUntil(const std::function<bool()>& done);

}  // namespace tavrin::test

QT_BEGIN_NAMESPACE
// Lets test failures show a QString as its text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
QT_END_NAMESPACE
