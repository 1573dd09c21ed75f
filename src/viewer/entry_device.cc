#include "viewer/entry_device.h"

#include <QtGlobal>

namespace tavrin {

EntryDevice::EntryDevice(std::unique_ptr<EntryStream> stream, QObject* parent)
    : QIODevice(parent), stream_(std::move(stream)) {
  // Unbuffered: each read of the view goes straight to the stream, nothing is read ahead.
  open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

EntryDevice::~EntryDevice() = default;

bool EntryDevice::atEnd() const { return stream_->done(); }

qint64 EntryDevice::readData(char* data, qint64 max_size) {
  if (stream_->done()) return -1;
  const size_t made = stream_->Read(data, static_cast<size_t>(qMax<qint64>(max_size, 0)));
  if (stream_->failed()) {
    setErrorString(QString::fromStdString(stream_->errorString()));
    qWarning("TvxView.exe: %s", stream_->errorString().c_str());
    return -1;
  }
  // A step that checked the archive or took in compressed data without giving content
  // yet: the view waits for readyRead, which comes once this call has returned.
  if (made == 0 && max_size > 0 && !stream_->done()) {
    QMetaObject::invokeMethod(this, &QIODevice::readyRead, Qt::QueuedConnection);
  }
  return static_cast<qint64>(made);
}

}  // namespace tavrin
