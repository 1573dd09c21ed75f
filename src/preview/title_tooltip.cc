/*
 * Shows the title the engine reports for the element under the mouse in a frameless label of its
 * own, timed by a repeating timer. The event filter on the view swallows the engine's tooltip
 * events, turns each tooltip change into MouseMoved and stops everything when the view hides.
 * MouseMoved starts the timer for a new title, and Tick then shows, replaces or ends the hint.
 */
#include "preview/title_tooltip.h"

#include <QCursor>
#include <QEvent>
#include <QTextDocumentFragment>

namespace tavrin {

namespace {

constexpr int kHintWidth = 300;
constexpr int kHintBelowMouse = 18;

// The engine may hand the title over as rich text; the hint shows it as written.
QString PlainTitle(const QString& tooltip) {
  return Qt::mightBeRichText(tooltip) ? QTextDocumentFragment::fromHtml(tooltip).toPlainText() : tooltip;
}

}  // namespace

TitleTooltip::TitleTooltip(QWebEngineView* view) : QObject(view), view_(view) {
  // With no parent, the hint is a top-level tooltip window that can lie over other windows; the
  // destructor deletes it.
  hint_ = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
  hint_->setAutoFillBackground(true);
  QPalette palette = hint_->palette();
  palette.setColor(QPalette::Window, QColor(255, 255, 223));
  palette.setColor(QPalette::WindowText, Qt::black);
  hint_->setPalette(palette);
  hint_->setFrameStyle(QFrame::Box | QFrame::Plain);
  hint_->setMargin(2);
  hint_->setWordWrap(true);
  hint_->setTextFormat(Qt::PlainText);
  timer_.setInterval(kTickMs);
  connect(&timer_, &QTimer::timeout, this, &TitleTooltip::Tick);
  view_->installEventFilter(this);
}

TitleTooltip::~TitleTooltip() { delete hint_; }

bool TitleTooltip::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_) {
    if (event->type() == QEvent::ToolTip) return true;  // ours shows instead
    if (event->type() == QEvent::ToolTipChange) {
      title_ = PlainTitle(view_->toolTip());
      MouseMoved();
    }
    if (event->type() == QEvent::Hide) Stop();
  }
  return QObject::eventFilter(watched, event);
}

bool TitleTooltip::MouseInsideView(const QPoint& global) const {
  return view_->isVisible() && view_->rect().contains(view_->mapFromGlobal(global));
}

void TitleTooltip::MouseMoved() {
  // While the timer runs, Tick follows title changes itself. An empty title clears last_title_, so
  // the same element can show again once the mouse has left it; an unchanged title leaves the
  // timer off.
  if (timer_.isActive()) return;
  watching_ = true;
  const QString title = TitleUnderMouse();
  if (title.isEmpty()) {
    last_title_.clear();
  } else if (title != last_title_) {
    counter_ = 0;
    timer_.start();
    last_title_ = title;
  }
}

void TitleTooltip::Tick() {
  // A tick with no MouseMoved since the last Stop only stops the timer.
  if (!watching_) {
    Stop();
    return;
  }
  ++counter_;
  const QPoint mouse = QCursor::pos();
  const QString title = TitleUnderMouse();
  if (title.isEmpty() || !MouseInsideView(mouse)) {
    last_title_.clear();
    Stop();
    return;
  }
  if (title != last_title_) {
    counter_ = 0;
    last_title_ = title;
    hint_->hide();
    shown_ = false;
  } else if (counter_ > kLastShownTick) {
    Stop();
  } else if (counter_ >= kFirstShownTick && !shown_) {
    hint_->setText(title);
    // One line where it fits in the hint's width, wrapped at that width otherwise.
    const int frame = 2 * (hint_->margin() + hint_->frameWidth()) + 2;
    const int width = qMin(kHintWidth, hint_->fontMetrics().horizontalAdvance(title) + frame);
    hint_->setFixedWidth(width);
    hint_->setFixedHeight(hint_->heightForWidth(width));
    hint_->move(mouse + QPoint(0, kHintBelowMouse));
    hint_->show();
    shown_ = true;
  }
}

void TitleTooltip::Stop() {
  timer_.stop();
  hint_->hide();
  shown_ = false;
  watching_ = false;
}

}  // namespace tavrin
