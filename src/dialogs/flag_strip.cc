/*
 * Paints a row of small flags into one image, kFlagWidth pixels per flag, and draws list rows with
 * the flag at the row's index before their text. FlagStrip fills the image with kFlagTransparent,
 * then paints each flag through a QPainter whose viewport maps flag-local coordinates into its
 * slot, clipped so the slot's last column keeps the fill; TransparentFlagStrip turns that colour
 * into a mask. LanguageItemDelegate cuts flag i out of its strip for row i.
 */
#include "dialogs/flag_strip.h"

#include <QBitmap>
#include <QPainter>

#include <functional>

namespace tavrin {
namespace {

constexpr int kFlagHeight = 11;
const QColor kRed(204, 0, 28);
const QColor kWhite(255, 255, 255);
const QColor kBlue(0, 40, 130);

// Horizontal bands of the given heights, top to bottom.
void Bands(QPainter& p, std::initializer_list<std::pair<int, QColor>> bands) {
  int y = 0;
  for (const auto& [height, color] : bands) {
    p.fillRect(0, y, kFlagWidth, height, color);
    y += height;
  }
}

// Three vertical bands.
void Columns(QPainter& p, const QColor& left, const QColor& middle, const QColor& right) {
  // The widths add up to 16, so the three columns fill a flag only when kFlagWidth is 16.
  p.fillRect(0, 0, 5, kFlagHeight, left);
  p.fillRect(5, 0, 6, kFlagHeight, middle);
  p.fillRect(11, 0, 5, kFlagHeight, right);
}

// A Nordic cross on `field`, with an optional inner cross.
void NordicCross(QPainter& p, const QColor& field, const QColor& cross, const QColor* inner) {
  p.fillRect(0, 0, kFlagWidth, kFlagHeight, field);
  // The cross is three pixels wide, at x 4 to 6 and y 4 to 6; the inner cross is the middle pixel
  // of each, at 5.
  p.fillRect(4, 0, 3, kFlagHeight, cross);
  p.fillRect(0, 4, kFlagWidth, 3, cross);
  if (inner) {
    p.fillRect(5, 0, 1, kFlagHeight, *inner);
    p.fillRect(0, 5, kFlagWidth, 1, *inner);
  }
}

void UnitedStates(QPainter& p) {
  // Even rows are red and odd rows white, six red and five white stripes; the points fall on odd x
  // and y from 1 to 5, nine in all.
  for (int y = 0; y < kFlagHeight; ++y) p.fillRect(0, y, kFlagWidth, 1, y % 2 ? kWhite : kRed);
  p.fillRect(0, 0, 7, 6, QColor(40, 50, 120));
  p.setPen(kWhite);
  for (int y = 1; y < 6; y += 2)
    for (int x = 1; x < 7; x += 2) p.drawPoint(x, y);
}

void Esperanto(QPainter& p) {
  const QColor green(0, 150, 60);
  p.fillRect(0, 0, kFlagWidth, kFlagHeight, green);
  p.fillRect(0, 0, 6, 6, kWhite);
  p.fillRect(2, 2, 2, 2, green);  // the star, as small as a flag this size allows
}

void Portugal(QPainter& p) {
  p.fillRect(0, 0, 6, kFlagHeight, QColor(0, 102, 0));
  p.fillRect(6, 0, 10, kFlagHeight, QColor(218, 41, 28));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(255, 220, 0));
  p.drawEllipse(QRectF(3.5, 3, 5, 5));
}

void SouthAfrica(QPainter& p) {
  Bands(p, {{4, QColor(222, 56, 49)}, {3, kWhite}, {4, QColor(0, 35, 149)}});
  const QColor green(0, 122, 77);
  // The green band over rows 4 to 6 covers the white middle band, and the triangles are painted
  // largest first so each smaller one stays visible.
  p.fillRect(0, 4, kFlagWidth, 3, green);
  p.setPen(Qt::NoPen);
  p.setBrush(green);
  p.drawPolygon(QPolygon({QPoint(0, 0), QPoint(7, 5), QPoint(0, 10)}));
  p.setBrush(QColor(255, 184, 28));
  p.drawPolygon(QPolygon({QPoint(0, 2), QPoint(4, 5), QPoint(0, 8)}));
  p.setBrush(Qt::black);
  p.drawPolygon(QPolygon({QPoint(0, 3), QPoint(3, 5), QPoint(0, 7)}));
}

void Turkey(QPainter& p) {
  const QColor red(227, 10, 23);
  p.fillRect(0, 0, kFlagWidth, kFlagHeight, red);
  p.setPen(Qt::NoPen);
  p.setBrush(kWhite);
  p.drawEllipse(QRectF(3, 2, 7, 7));
  p.setBrush(red);
  p.drawEllipse(QRectF(4.5, 2.8, 5.6, 5.4));
  p.setBrush(kWhite);
  p.drawEllipse(QRectF(10, 4.5, 2, 2));
}

}  // namespace

QImage FlagStrip() {
  // Format_RGB32 has no alpha channel, so transparency comes from filling with kFlagTransparent
  // and masking that colour later.
  QImage strip(kFlagWidth * kFlagCount, kFlagHeight, QImage::Format_RGB32);
  strip.fill(kFlagTransparent);
  const QColor yellow(255, 204, 0);
  const QColor nordic_blue(0, 106, 167);
  const QColor norway_blue(0, 32, 91);
  // Twelve painters for kFlagCount slots; a slot left unfilled would hold an empty std::function,
  // and calling it throws std::bad_function_call.
  const std::function<void(QPainter&)> flags[kFlagCount] = {
      UnitedStates,
      [&](QPainter& p) {
        Bands(p, {{4, Qt::black}, {3, QColor(221, 0, 0)}, {4, yellow}});
      },
      [&](QPainter& p) {
        Bands(p, {{3, QColor(170, 21, 27)}, {5, QColor(241, 191, 0)}, {3, QColor(170, 21, 27)}});
      },
      [&](QPainter& p) { Columns(p, QColor(0, 146, 70), kWhite, QColor(206, 43, 55)); },
      [&](QPainter& p) { Columns(p, QColor(0, 35, 149), kWhite, QColor(237, 41, 57)); },
      [&](QPainter& p) {
        Bands(p, {{4, QColor(174, 28, 40)}, {3, kWhite}, {4, QColor(33, 70, 139)}});
      },
      Esperanto,
      Portugal,
      SouthAfrica,
      [&](QPainter& p) { NordicCross(p, nordic_blue, yellow, nullptr); },
      [&](QPainter& p) { NordicCross(p, QColor(186, 12, 47), kWhite, &norway_blue); },
      Turkey,
  };
  for (int i = 0; i < kFlagCount; ++i) {
    // A new painter per flag starts with fresh pen, brush, viewport and clip.
    QPainter painter(&strip);
    painter.setViewport(i * kFlagWidth, 0, kFlagWidth, kFlagHeight);
    painter.setWindow(0, 0, kFlagWidth, kFlagHeight);
    painter.setClipRect(0, 0, kFlagWidth - 1, kFlagHeight);  // the last column stays clear between flags
    flags[i](painter);
  }
  return strip;
}

QPixmap TransparentFlagStrip(const QImage& strip) {
  QPixmap pixmap = QPixmap::fromImage(strip);
  // MaskInColor makes every pixel of the key colour transparent, including any a flag itself
  // paints in that colour.
  pixmap.setMask(pixmap.createMaskFromColor(QColor(kFlagTransparent), Qt::MaskInColor));
  return pixmap;
}

void LanguageItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const QRect r = option.rect;
  const bool selected = option.state & QStyle::State_Selected;
  painter->fillRect(r, option.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
  int text_x = r.left() + 2;
  if (!strip_.isNull()) {
    const int y = r.top() + (r.height() - strip_.height()) / 2;
    // Row i shows the slice at i * kFlagWidth, so row order and flag order must match; the text
    // then starts 22 pixels in instead of 2.
    painter->drawPixmap(r.left() + 2, y, strip_, index.row() * kFlagWidth, 0, kFlagWidth, strip_.height());
    text_x = r.left() + 22;
  }
  painter->setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
  painter->drawText(QRect(text_x, r.top(), r.right() - text_x, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                    index.data(Qt::DisplayRole).toString());
}

QSize LanguageItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  // The 22 pixels match the room paint gives the flag.
  return QSize(size.width() + 22, std::max(size.height(), 16));
}

}  // namespace tavrin
