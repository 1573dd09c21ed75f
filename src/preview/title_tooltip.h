// Title tooltips of the preview with a timing of their own: the title of the element
// under the mouse shows in a hint window on the second tick of a 200 ms timer (about
// 400 ms after the mouse came to rest), goes after the 21st tick (about 4.2 s) or as
// soon as the mouse leaves the element or the view, and comes back only after the
// mouse has been over another element. The engine's own tooltip is kept away.
//
// The engine reports the title under the mouse, in whichever frame, by setting the
// view's tooltip text; that is the title read here.
#pragma once

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWebEngineView>

namespace tavrin {

class TitleTooltip : public QObject {
  Q_OBJECT
 public:
  static constexpr int kTickMs = 200;
  static constexpr int kFirstShownTick = 2;
  static constexpr int kLastShownTick = 20;

  explicit TitleTooltip(QWebEngineView* view);
  ~TitleTooltip() override;

  // HTMLMouseMove: the mouse moved over the view (or the title under it changed).
  void MouseMoved();
  // One tick of timHint.
  void Tick();

  QTimer& timHint() { return timer_; }
  QLabel* hint() const { return hint_; }
  bool shown() const { return shown_; }
  // The title under the mouse, as the engine last reported it.
  const QString& TitleUnderMouse() const { return title_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Stop();
  bool MouseInsideView(const QPoint& global) const;

  QWebEngineView* view_;
  QPointer<QLabel> hint_;
  QTimer timer_;
  QString title_;
  QString last_title_;
  int counter_ = 0;
  bool shown_ = false;
  bool watching_ = false;
};

}  // namespace tavrin
