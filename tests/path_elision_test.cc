// Fitting paths into the progress window's panels.
#include <gtest/gtest.h>

#ifdef TAVRIN_HAS_APP

#include <QString>

#include "app/path_elision.h"

namespace tavrin {
namespace {

// One pixel per character keeps the expected results countable.
int OnePixelEach(const QString& text) { return static_cast<int>(text.size()); }

// n copies of one character, so that under OnePixelEach a string's width equals its length.
QString Repeat(char c, int n) { return QString(n, QLatin1Char(c)); }

TEST(ShortenPathTest, APathThatFitsStaysAsItIs) {
  EXPECT_EQ(ShortenPath(QStringLiteral("/short/a.htm"), 100, OnePixelEach), QStringLiteral("/short/a.htm"));
  QString exact = QLatin1Char('/') + Repeat('a', 90) + QStringLiteral("/b.htm");
  // A path exactly as wide as the limit counts as fitting.
  EXPECT_EQ(ShortenPath(exact, static_cast<int>(exact.size()), OnePixelEach), exact);
}

TEST(ShortenPathTest, CutsTheMiddleOfTheFolderAndKeepsTheName) {
  // The folder is 154 characters and the whole path is 162, so it cannot fit in 100. "..." plus
  // "name.htm" is 11, and 89 halved rounds down to 44.
  QString folder = QLatin1Char('/') + Repeat('a', 50) + QLatin1Char('/') + Repeat('b', 50) + QLatin1Char('/') +
                   Repeat('c', 50) + QLatin1Char('/');
  // (100 - width of ".../name.htm") / 2 = 44 characters on each side of "..."
  EXPECT_EQ(ShortenPath(folder + QStringLiteral("name.htm"), 100, OnePixelEach),
            folder.left(44) + QStringLiteral("...") + folder.right(44) + QStringLiteral("name.htm"));
  // A backslash separates as a slash does.
  QString windows_folder = QString(folder).replace(QLatin1Char('/'), QLatin1Char('\\'));
  EXPECT_EQ(ShortenPath(windows_folder + QStringLiteral("name.htm"), 100, OnePixelEach),
            windows_folder.left(44) + QStringLiteral("...") + windows_folder.right(44) + QStringLiteral("name.htm"));
}

// With a width of 50 the share per side would be negative, so each side is held at 35 and the
// result stays wider than asked.
TEST(ShortenPathTest, EachSideKeepsAtLeast35AndTheNameIsNeverShortened) {
  QString folder = QLatin1Char('/') + Repeat('f', 100) + QLatin1Char('/');
  QString long_name = Repeat('n', 200);
  EXPECT_EQ(ShortenPath(folder + long_name, 50, OnePixelEach),
            folder.left(35) + QStringLiteral("...") + folder.right(35) + long_name);
  // A path with only the root as its folder becomes "/..." followed by the untouched name.
  EXPECT_EQ(ShortenPath(QLatin1Char('/') + long_name, 50, OnePixelEach), QStringLiteral("/...") + long_name);
}

}  // namespace
}  // namespace tavrin

#endif
