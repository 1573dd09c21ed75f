// The preview's history: the last pages shown in its main frame, at most ten, with the
// place of the one shown now. The engine keeps a history without limit; this list is
// the one Back and Forward follow.
#pragma once

#include <QUrl>

#include <cstddef>
#include <deque>

namespace tavrin {

class PreviewHistory {
 public:
  static constexpr size_t kMaxPages = 10;

  // A page was shown by anything but Back or Forward: the pages ahead of the current one
  // are dropped, the page becomes the current one, and the oldest page goes when there
  // are more than kMaxPages. Showing the current page again changes nothing.
  void Visit(const QUrl& url);
  void Clear();

  bool CanGoBack() const { return current_ > 0; }
  bool CanGoForward() const { return current_ + 1 < pages_.size(); }
  // Moves one page back or forward and gives that page. REQUIRES: CanGoBack() /
  // CanGoForward().
  QUrl Back();
  QUrl Forward();

  size_t size() const { return pages_.size(); }
  // The page shown now; empty when the list is empty.
  QUrl Current() const { return pages_.empty() ? QUrl() : pages_[current_]; }

 private:
  std::deque<QUrl> pages_;
  size_t current_ = 0;
};

}  // namespace tavrin
