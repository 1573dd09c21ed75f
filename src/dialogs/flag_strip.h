// The output-language list's pictures: a strip of twelve 16 x 11 flags, drawn by us, and
// the drawing of one list entry with its flag in front.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QStyledItemDelegate>

namespace tavrin {

inline constexpr int kFlagWidth = 16;
inline constexpr int kFlagCount = 12;
// Pure red marks the strip's transparent pixels.
inline constexpr QRgb kFlagTransparent = qRgb(255, 0, 0);

// The strip, 192 x 11: the flags of the United States, Germany, Spain, Italy, France,
// the Netherlands, Esperanto, Portugal, South Africa, Sweden, Norway and Turkey; cell i
// belongs to the output language with index i. Red parts of flags are drawn in other
// shades of red, so only the transparent pixels are pure red.
QImage FlagStrip();

// The strip with its pure red pixels made transparent.
QPixmap TransparentFlagStrip(const QImage& strip);

// cbSpracheAuswahlDrawItem: each entry on the list's background, its flag cell at
// x + 2, vertically centred, and its text from x + 22; without a strip the text starts
// at x + 2.
class LanguageItemDelegate : public QStyledItemDelegate {
 public:
  LanguageItemDelegate(QPixmap strip, QObject* parent) : QStyledItemDelegate(parent), strip_(std::move(strip)) {}
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

 private:
  QPixmap strip_;
};

}  // namespace tavrin
