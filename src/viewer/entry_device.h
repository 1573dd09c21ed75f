// An entry's content as a device the HTML view reads from, read from the output a piece
// at a time as the view asks for more, so memory stays bounded whatever the entry's
// size. An entry that fails its checks (more content than its archive records, a wrong
// CRC-32 at the end, a damaged archive) ends the read with an error, which fails the
// view's request instead of handing it damaged content as complete.
//
// Pages and pictures get a sequential device, read once from start to end. Sound and
// video get one that can seek, because a player asks for ranges: for the index at the
// end of a file, and to jump to a time. A deflated entry cannot be entered in the middle,
// so a seek forward reads and drops what lies between, and a seek backward reads the
// entry again from its start.
//
// WebEngine may read the device on a thread of its own, never on two at once.
#pragma once

#include <QIODevice>

#include <functional>
#include <memory>

#include "format/output_reader.h"

namespace tavrin {

class EntryDevice : public QIODevice {
  Q_OBJECT
 public:
  // Opens the entry again from its start; nullptr when it cannot.
  using Reopen = std::function<std::unique_ptr<EntryStream>()>;

  // Opens the device for reading: sequential without `reopen`, able to seek with it.
  EntryDevice(std::unique_ptr<EntryStream> stream, QObject* parent, Reopen reopen = {});
  ~EntryDevice() override;

  bool isSequential() const override { return !reopen_; }
  // The size the archive records, for a device that can seek.
  qint64 size() const override;
  bool seek(qint64 position) override;
  // True only when the whole content has been read and has passed every check.
  bool atEnd() const override;

 protected:
  qint64 readData(char* data, qint64 max_size) override;
  qint64 writeData(const char*, qint64) override { return -1; }

 private:
  // Takes the stream's failure as the device's error; gives false when it failed.
  bool CheckStream();

  std::unique_ptr<EntryStream> stream_;
  Reopen reopen_;
};

}  // namespace tavrin
