// The options dialog's pictures: the flag strip of the output-language list and the
// brand-mark preview served through our own scheme.
#include <gtest/gtest.h>

#if defined(TAVRIN_HAS_APP) && defined(TAVRIN_HAS_PREVIEW)

#include <QFile>
#include <QWebEngineView>

#include <optional>

#include "dialogs/flag_strip.h"
#include "preview/brand_preview.h"
#include "support/gui_application.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

// The strip is 192 by 11 pixels, and twelve cells across 192 pixels make each cell 16 wide. In
// each cell, every column but the last must differ from kFlagTransparent, and the last column must
// equal it in every row.
TEST(OptionsPicturesTest, FlagStripHasTwelveCellsWithPureRedOnlyBetweenThem) {
  test::EnsureGuiApplication();
  const QImage strip = FlagStrip();
  ASSERT_EQ(strip.size(), QSize(192, 11));
  for (int cell = 0; cell < kFlagCount; ++cell) {
    int drawn = 0;
    for (int x = cell * kFlagWidth; x < (cell + 1) * kFlagWidth - 1; ++x)
      for (int y = 0; y < strip.height(); ++y) drawn += strip.pixel(x, y) != kFlagTransparent;
    EXPECT_EQ(drawn, (kFlagWidth - 1) * strip.height()) << "cell " << cell << " is a whole flag";
    for (int y = 0; y < strip.height(); ++y) EXPECT_EQ(strip.pixel((cell + 1) * kFlagWidth - 1, y), kFlagTransparent);
  }
  EXPECT_NE(strip.copy(0, 0, 16, 11), strip.copy(16, 0, 16, 11)) << "the flags differ";

  // TransparentFlagStrip turns that colour into alpha 0. Column 15 is the first cell's separator
  // column, so it becomes clear, while column 7 lies inside the first flag and stays fully opaque.
  const QImage transparent = TransparentFlagStrip(strip).toImage();
  EXPECT_EQ(qAlpha(transparent.pixel(15, 5)), 0);
  EXPECT_EQ(qAlpha(transparent.pixel(7, 5)), 255);
}

TEST(OptionsPicturesTest, BrandPreviewPageEncodesThePath) {
  // The path is trimmed, and its space, quotes and angle brackets are percent-encoded into the
  // tavrin-brand URL. This keeps the SRC attribute and the HTML around it intact.
  const QString html = BrandPreviewHtml(QStringLiteral("  /my pics/\"a\"<b>.gif "));
  EXPECT_TRUE(html.contains(QStringLiteral("SRC=\"tavrin-brand:/my%20pics/%22a%22%3Cb%3E.gif\"")))
      << html.toStdString();
  EXPECT_TRUE(html.contains(QStringLiteral("WIDTH=40 HEIGHT=25")));
}

// The natural width of the preview's picture once the view has loaded it; 0 when it
// could not be loaded.
std::optional<int> PreviewWidth(const QString& path) {
  // The view gets the preview's own 40 by 25 size and is shown, and the brand scheme is set up on
  // it before the page is loaded into it.
  QWebEngineView view;
  view.resize(40, 25);
  view.show();
  SetUpBrandPreview(&view);
  bool loaded = false;
  QObject::connect(&view, &QWebEngineView::loadFinished, [&loaded](bool) { loaded = true; });
  ShowBrandPreview(&view, path);
  // No value comes back when loading never finishes within the wait of ProcessEventsUntil.
  if (!test::ProcessEventsUntil([&] { return loaded; })) return std::nullopt;
  std::optional<int> width;
  // runJavaScript answers asynchronously, so its callback only runs while events are processed. In
  // the DOM, naturalWidth is 0 for an image that failed to load.
  view.page()->runJavaScript(QStringLiteral("document.images[0].naturalWidth"),
                             [&width](const QVariant& value) { width = value.toInt(); });
  // If the answer never arrives, width stays empty and the caller sees no value.
  test::ProcessEventsUntil([&] { return width.has_value(); });
  return width;
}

TEST(OptionsPicturesTest, BrandPreviewShowsPicturesAndNothingElse) {
  test::EnsureGuiApplication();
  test::TempDir dir;
  QFile mark(QStringLiteral(TAVRIN_SOURCE_DIR "/resources/program/Branding/qmark.gif"));
  ASSERT_TRUE(mark.open(QIODevice::ReadOnly));
  const std::string gif = mark.readAll().toStdString();
  // A space, quotes and '#' in the name would break a URL if left raw, since '#' starts a
  // fragment, so the file must still be found through the encoded path.
  const QString odd_name = QString::fromStdString(dir.Write("my \"mark\" #1.gif", gif));
  // value_or(-1) makes a timed-out load fail both the greater-than-0 and the equal-to-0 checks.
  EXPECT_GT(PreviewWidth(odd_name).value_or(-1), 0) << "any file name reaches the handler whole";
  // The same GIF bytes under a .txt name must give width 0, so serving depends on the file's
  // extension and not on its content.
  EXPECT_EQ(PreviewWidth(QString::fromStdString(dir.Write("mark.txt", gif))).value_or(-1), 0)
      << "only picture files are served";
  EXPECT_EQ(PreviewWidth(QString::fromStdString(dir / "missing.gif")).value_or(-1), 0);
}

}  // namespace
}  // namespace tavrin

#endif
