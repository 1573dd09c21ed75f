#include "viewer/entry_device.h"

#include <QtGlobal>

#include <algorithm>
#include <vector>

namespace tavrin {

EntryDevice::EntryDevice(std::unique_ptr<EntryStream> stream, QObject* parent, Reopen reopen)
    : QIODevice(parent), stream_(std::move(stream)), reopen_(std::move(reopen)) {
  // Unbuffered: each read of the view goes straight to the stream, nothing is read ahead.
  open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

EntryDevice::~EntryDevice() = default;

bool EntryDevice::atEnd() const { return stream_->done(); }

qint64 EntryDevice::size() const {
  return reopen_ ? static_cast<qint64>(stream_->recordedSize()) : QIODevice::size();
}

bool EntryDevice::CheckStream() {
  if (!stream_->failed()) return true;
  setErrorString(QString::fromStdString(stream_->errorString()));
  qWarning("TvxView.exe: %s", stream_->errorString().c_str());
  return false;
}

bool EntryDevice::seek(qint64 position) {
  if (!reopen_ || position < 0 || position > size()) return false;
  qint64 at = pos();
  if (position < at) {
    std::unique_ptr<EntryStream> again = reopen_();
    if (!again) return false;
    stream_ = std::move(again);
    at = 0;
  }
  std::vector<char> dropped(64 * 1024);
  while (at < position) {
    if (stream_->done()) return false;
    const size_t wanted = static_cast<size_t>(std::min<qint64>(position - at, static_cast<qint64>(dropped.size())));
    at += static_cast<qint64>(stream_->Read(dropped.data(), wanted));
    if (!CheckStream()) return false;
  }
  return QIODevice::seek(position);
}

qint64 EntryDevice::readData(char* data, qint64 max_size) {
  if (stream_->done()) return -1;
  const size_t made = stream_->Read(data, static_cast<size_t>(qMax<qint64>(max_size, 0)));
  if (!CheckStream()) return -1;
  // A step that checked the archive or took in compressed data without giving content
  // yet: the view waits for readyRead, which comes once this call has returned.
  if (made == 0 && max_size > 0 && !stream_->done()) {
    QMetaObject::invokeMethod(this, &QIODevice::readyRead, Qt::QueuedConnection);
  }
  return static_cast<qint64>(made);
}

}  // namespace tavrin
