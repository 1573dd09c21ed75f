/*
 * Keeps at most kMaxPages pages in a deque with the index of the current one; Visit trims and
 * appends, while Back and Forward only move that index.
 */
#include "preview/preview_history.h"

namespace tavrin {

void PreviewHistory::Visit(const QUrl& url) {
  if (!pages_.empty() && pages_[current_] == url) return;
  if (!pages_.empty()) pages_.erase(pages_.begin() + static_cast<std::ptrdiff_t>(current_) + 1, pages_.end());
  pages_.push_back(url);
  if (pages_.size() > kMaxPages) pages_.pop_front();
  current_ = pages_.size() - 1;
}

void PreviewHistory::Clear() {
  pages_.clear();
  current_ = 0;
}

QUrl PreviewHistory::Back() { return pages_[--current_]; }

QUrl PreviewHistory::Forward() { return pages_[++current_]; }

}  // namespace tavrin
