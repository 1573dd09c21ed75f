// One QApplication for the tests that drive widgets, on Qt's offscreen platform.
#pragma once

namespace tavrin::test {

// Makes the application object on first use.
void EnsureQtApplication();

}  // namespace tavrin::test
