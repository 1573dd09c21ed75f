/*
 * Keeps, under one mutex, three capped lists of report lines and three exact counts: requests not
 * found, refused requests and dropped dialogs. Each Note call first passes its text through
 * ListedAddress. It adds a line only while that list holds fewer than kMaxListedRequests. Report
 * writes each list followed by its total.
 */
#include "reader/request_log.h"

namespace tavrin {

namespace {

// A value outside the four named refusals falls back to the word "path".
const char* ReasonWord(Refusal why) {
  switch (why) {
    case Refusal::kScheme: return "scheme";
    case Refusal::kHost: return "host";
    case Refusal::kPath: return "path";
    case Refusal::kInterface: return "interface";
  }
  return "path";
}

}  // namespace

std::string ListedAddress(std::string_view address) {
  if (address.size() > kMaxListedAddressSize) {
    size_t end = kMaxListedAddressSize;
    while (end > 0 && (static_cast<unsigned char>(address[end]) & 0xC0) == 0x80) --end;
    address = address.substr(0, end);
  }
  std::string listed(address);
  for (char& c : listed) {
    auto byte = static_cast<unsigned char>(c);
    // A tab or newline inside an address would split a report line or add one, so such bytes
    // become '?'. Bytes from 0x80 up are kept, so UTF-8 text is left intact.
    if (byte < 0x20 || byte == 0x7F) c = '?';
  }
  return listed;
}

void RequestLog::NoteNotFound(std::string_view address) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++not_found_count_;
  // The count grows on every call, while the list stops growing at the cap.
  if (not_found_.size() < kMaxListedRequests) not_found_.push_back(ListedAddress(address));
}

void RequestLog::NoteRefused(std::string_view address, Refusal why) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++refused_count_;
  if (refused_.size() < kMaxListedRequests) refused_.push_back(ListedAddress(address) + '\t' + ReasonWord(why));
}

void RequestLog::NoteDroppedDialog(std::string_view kind, std::string_view text) {
  std::lock_guard<std::mutex> lock(mutex_);
  ++dropped_dialog_count_;
  if (dropped_dialogs_.size() < kMaxListedRequests)
    dropped_dialogs_.push_back(ListedAddress(kind) + '\t' + ListedAddress(text));
}

size_t RequestLog::NotFoundCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return not_found_count_;
}

size_t RequestLog::RefusedCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return refused_count_;
}

size_t RequestLog::DroppedDialogCount() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return dropped_dialog_count_;
}

std::string RequestLog::Report() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::string report;
  for (const std::string& line : not_found_) report += "not found\t" + line + '\n';
  report += "not found total\t" + std::to_string(not_found_count_) + '\n';
  for (const std::string& line : refused_) report += "refused\t" + line + '\n';
  report += "refused total\t" + std::to_string(refused_count_) + '\n';
  for (const std::string& line : dropped_dialogs_) report += "dialog dropped\t" + line + '\n';
  report += "dialog dropped total\t" + std::to_string(dropped_dialog_count_) + '\n';
  return report;
}

}  // namespace tavrin
