// The full-text search of one output, kept off the thread of the window that asks:
// the index is built on a thread of its own, queries run there too, and their answers
// come back to the window's thread as signals, so that a slow index (a large document,
// or one made to be slow) never holds the window.
//
// A query asked while another one waits or runs supersedes it: only the answer to the
// latest one is handed back. Destroying the search stops a build after the pages being
// read and hands nothing back.
#pragma once

#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "reader/search_index.h"

namespace tavrin {

class BackgroundSearch : public QObject {
  Q_OBJECT
 public:
  // `output_path`: the output to search; nothing is read before Start or Search.
  explicit BackgroundSearch(std::string output_path, QObject* parent = nullptr);
  ~BackgroundSearch() override;

  // Starts building the index and returns at once; does nothing after the first call.
  void Start();
  // Asks for the pages that hold `query`, at most `max_results` of them, and returns at
  // once (starting the build when Start was not called). found() answers it, unless a
  // later query supersedes it.
  void Search(const QString& query, size_t max_results);
  // Whether the index is built (indexReady() was emitted), whether or not it could be.
  bool IsBuilt() const { return built_; }

 signals:
  // Pages read so far while the index is built, out of `total`.
  void progress(qulonglong done, qulonglong total);
  // The index is built; when `ok` is false, `error` says why it could not be.
  void indexReady(bool ok, const QString& error);
  // The answer to the latest query.
  void found(const QString& query, const std::vector<tavrin::SearchHit>& hits);

 private:
  struct Query {
    quint64 number = 0;
    QString text;
    size_t max_results = 0;
  };

  // The worker thread: builds the index, then answers the latest query until stopped.
  void Work();
  // Runs `call` on the thread this object lives on, unless it is destroyed first.
  template <typename Call>
  void Post(Call call);

  std::unique_ptr<SearchIndex> index_;
  std::thread worker_;
  std::mutex mutex_;  // guards pending_ and stopping_ for the waits
  std::condition_variable wake_;
  std::optional<Query> pending_;
  std::atomic<bool> stopping_{false};
  std::atomic<qulonglong> last_percent_{~0ull};
  quint64 latest_ = 0;  // the number of the latest query; the window's thread only
  bool built_ = false;  // the window's thread only
};

}  // namespace tavrin
