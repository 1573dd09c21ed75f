/*
 * Arm copies the current target and restarts the clock; Consume matches path-normalized URLs
 * within 5000 ms, then clears the arming, so one gesture admits one action.
 */
#include "viewer/user_gesture.h"

namespace tavrin {

namespace {

QString Comparable(const QUrl& url) { return url.adjusted(QUrl::NormalizePathSegments).toString(QUrl::FullyEncoded); }

}  // namespace

void UserGesture::Arm() {
  armed_ = target_;
  armed_at_.start();
}

bool UserGesture::Consume(const QUrl& url) {
  if (armed_.isEmpty() || !armed_at_.isValid() || armed_at_.elapsed() > kValidForMs ||
      Comparable(armed_) != Comparable(url)) {
    return false;
  }
  armed_.clear();
  return true;
}

}  // namespace tavrin
