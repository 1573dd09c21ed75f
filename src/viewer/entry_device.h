// An entry's content as a device the HTML view reads from: sequential, read from the
// output a piece at a time as the view asks for more, so memory stays bounded whatever
// the entry's size. An entry that fails its checks (more content than its archive
// records, a wrong CRC-32 at the end, a damaged archive) ends the read with an error,
// which fails the view's request instead of handing it damaged content as complete.
//
// WebEngine may read the device on a thread of its own, never on two at once.
#pragma once

#include <QIODevice>

#include <memory>

#include "format/output_reader.h"

namespace tavrin {

class EntryDevice : public QIODevice {
  Q_OBJECT
 public:
  // Opens the device for reading.
  EntryDevice(std::unique_ptr<EntryStream> stream, QObject* parent);
  ~EntryDevice() override;

  bool isSequential() const override { return true; }
  // True only when the whole content has been read and has passed every check.
  bool atEnd() const override;

 protected:
  qint64 readData(char* data, qint64 max_size) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  std::unique_ptr<EntryStream> stream_;
};

}  // namespace tavrin
