// What the reader could not give the page it shows, for whoever asked for a screenshot:
// the requests that found nothing (an entry number the directory does not hold, a file
// beside the output that is not there), the requests its boundary refused (another
// scheme, another host, a path above the output's folder), and the script dialogs it
// dropped (a page that opens more of them than a person can answer). The reader's
// readers never see it. A page can ask for anything any number of times, so at most
// kMaxListedRequests lines of each kind are kept, each address or text cut to
// kMaxListedAddressSize bytes; the counts stay exact. Safe to use from several threads.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

inline constexpr size_t kMaxListedRequests = 500;
inline constexpr size_t kMaxListedAddressSize = 1000;

// Why the boundary refused a request.
enum class Refusal {
  kScheme,     // a scheme the reader does not serve (http:, file:, ftp:, ...)
  kHost,       // the reader's own scheme, but another host than the document's
  kPath,       // a path above the output's folder, or one that names no file
  kInterface,  // an interface of the page that the reader removed (the address is its name)
};

class RequestLog {
 public:
  // A request for `address` (the URL as the page asked for it) found nothing.
  void NoteNotFound(std::string_view address);
  // A request for `address` was refused, for `why`.
  void NoteRefused(std::string_view address, Refusal why);
  // A script dialog of `kind` ("alert", "confirm", "prompt", "leave", "print") with the
  // text `text` was dropped unseen.
  void NoteDroppedDialog(std::string_view kind, std::string_view text);

  size_t NotFoundCount() const;
  size_t RefusedCount() const;
  size_t DroppedDialogCount() const;

  // The report, one line per request kept, each kind followed by its count:
  //   not found<TAB>ADDRESS          refused<TAB>ADDRESS<TAB>scheme|host|path|interface
  //   not found total<TAB>N          refused total<TAB>N
  //   dialog dropped<TAB>KIND<TAB>TEXT
  //   dialog dropped total<TAB>N
  // The counts are there even when they are 0.
  std::string Report() const;

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> not_found_;
  std::vector<std::string> refused_;          // address, a tab and the reason's word
  std::vector<std::string> dropped_dialogs_;  // kind, a tab and the text
  size_t not_found_count_ = 0;
  size_t refused_count_ = 0;
  size_t dropped_dialog_count_ = 0;
};

// The address as a report line holds it: at most kMaxListedAddressSize bytes (cut before
// a UTF-8 sequence, not inside one), control characters shown as '?', so that one request
// stays one line.
std::string ListedAddress(std::string_view address);

}  // namespace tavrin
