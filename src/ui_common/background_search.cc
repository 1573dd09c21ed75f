#include "ui_common/background_search.h"

#include <QMetaObject>

namespace tavrin {

BackgroundSearch::BackgroundSearch(std::string output_path, QObject* parent)
    : QObject(parent), index_(std::make_unique<SearchIndex>(std::move(output_path))) {
  index_->SetProgressCallback([this](size_t done, size_t total) {
    // A build that began just after the stop was asked for ends here, at its first page.
    if (stopping_) {
      index_->RequestCancel();
      return;
    }
    // One signal per whole percent is enough for a progress bar.
    const qulonglong percent = total ? done * 100 / total : 100;
    if (last_percent_.exchange(percent) == percent) return;
    Post([this, done, total] { emit progress(done, total); });
  });
}

BackgroundSearch::~BackgroundSearch() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  index_->RequestCancel();
  if (worker_.joinable()) worker_.join();
}

template <typename Call>
void BackgroundSearch::Post(Call call) {
  // Queued to this object: a call still waiting when the object goes is dropped with it.
  QMetaObject::invokeMethod(this, std::move(call), Qt::QueuedConnection);
}

void BackgroundSearch::Start() {
  if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
}

void BackgroundSearch::Search(const QString& query, size_t max_results) {
  Start();
  {
    std::lock_guard lock(mutex_);
    pending_ = Query{++latest_, query, max_results};
  }
  wake_.notify_all();
}

void BackgroundSearch::Work() {
  if (stopping_) return;
  const bool ok = index_->Build();
  if (stopping_) return;
  const QString error = ok ? QString() : QString::fromStdString(index_->errorString());
  Post([this, ok, error] {
    built_ = true;
    emit indexReady(ok, error);
  });
  for (;;) {
    Query query;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || pending_.has_value(); });
      if (stopping_) return;
      query = std::move(*pending_);
      pending_.reset();
    }
    std::vector<SearchHit> hits = index_->Search(query.text.toStdString(), query.max_results);
    if (stopping_) return;
    Post([this, query, hits = std::move(hits)] {
      if (query.number == latest_) emit found(query.text, hits);
    });
  }
}

}  // namespace tavrin
