// The screenshot mode's list of requests that found nothing or were refused: exact counts
// whatever a page asks for, bounded lists, one line per request.
#include <gtest/gtest.h>

#include <string>

#include "reader/request_log.h"

namespace tavrin {
namespace {

TEST(RequestLogTest, ListsEachKindApartWithItsCountEvenWhenNothingWasNoted) {
  RequestLog requests;
  // Each kind gets its total line even when nothing was noted, in the order not found, refused,
  // dialog dropped.
  EXPECT_EQ(requests.Report(), "not found total\t0\nrefused total\t0\ndialog dropped total\t0\n");

  requests.NoteNotFound("tvx://output/_/_/_/_/_/_/_/_/missing.png");
  requests.NoteRefused("http://example.invalid/x.png", Refusal::kScheme);
  requests.NoteRefused("tvx://example.invalid/y.png", Refusal::kHost);
  requests.NoteNotFound("tvx://output/_/_/_/_/_/_/_/_/INDEX.HTM?99");
  requests.NoteRefused("tvx://output/_/_/_/_/_/_/_/up.png", Refusal::kPath);
  requests.NoteDroppedDialog("alert", "line one\nline\ttwo");
  requests.NoteDroppedDialog("leave", "");
  // Lines are grouped by kind and keep the order of noting within each kind, and each group ends
  // with its total. The refusal reason follows the address in lower case, and the line break and
  // tab in the dialog text each become '?'.
  EXPECT_EQ(requests.Report(),
            "not found\ttvx://output/_/_/_/_/_/_/_/_/missing.png\n"
            "not found\ttvx://output/_/_/_/_/_/_/_/_/INDEX.HTM?99\n"
            "not found total\t2\n"
            "refused\thttp://example.invalid/x.png\tscheme\n"
            "refused\ttvx://example.invalid/y.png\thost\n"
            "refused\ttvx://output/_/_/_/_/_/_/_/up.png\tpath\n"
            "refused total\t3\n"
            "dialog dropped\talert\tline one?line?two\n"
            "dialog dropped\tleave\t\n"
            "dialog dropped total\t2\n");
}

// A page that asks for the same missing picture a million times costs a bounded list.
TEST(RequestLogTest, KeepsABoundedListButCountsEveryRequest) {
  RequestLog requests;
  // Three times the cap plus seven, so the counts must go well beyond what is listed.
  const size_t asked = kMaxListedRequests * 3 + 7;
  for (size_t i = 0; i < asked; ++i) {
    requests.NoteNotFound("tvx://output/_/_/_/_/_/_/_/_/p" + std::to_string(i) + ".png");
    // 5000 characters, far longer than kMaxListedAddressSize, so every listed line must show the
    // cut.
    requests.NoteRefused(std::string(5000, 'x'), Refusal::kPath);
    requests.NoteDroppedDialog("alert", std::string(5000, 'y'));
  }
  EXPECT_EQ(requests.NotFoundCount(), asked);
  EXPECT_EQ(requests.RefusedCount(), asked);
  EXPECT_EQ(requests.DroppedDialogCount(), asked);
  const std::string report = requests.Report();
  size_t not_found_lines = 0, refused_lines = 0, dialog_lines = 0;
  for (size_t at = 0; at < report.size();) {
    size_t end = report.find('\n', at);
    ASSERT_NE(end, std::string::npos);
    std::string line = report.substr(at, end - at);
    if (line.rfind("not found\t", 0) == 0) ++not_found_lines;
    if (line.rfind("refused\t", 0) == 0) {
      ++refused_lines;
      // The line length is the fixed parts plus exactly kMaxListedAddressSize, because a
      // 5000-character ASCII address is cut to the cap.
      EXPECT_EQ(line.size(), std::string("refused\t\tpath").size() + kMaxListedAddressSize);
    }
    if (line.rfind("dialog dropped\t", 0) == 0) {
      ++dialog_lines;
      EXPECT_EQ(line.size(), std::string("dialog dropped\talert\t").size() + kMaxListedAddressSize);
    }
    at = end + 1;
  }
  EXPECT_EQ(not_found_lines, kMaxListedRequests);
  EXPECT_EQ(refused_lines, kMaxListedRequests);
  EXPECT_EQ(dialog_lines, kMaxListedRequests);
  EXPECT_NE(report.find("\ndialog dropped total\t" + std::to_string(asked) + "\n"), std::string::npos);
  EXPECT_NE(report.find("\nnot found total\t" + std::to_string(asked) + "\n"), std::string::npos);
  EXPECT_NE(report.find("\nrefused total\t" + std::to_string(asked) + "\n"), std::string::npos);
  EXPECT_NE(report.find("not found\ttvx://output/_/_/_/_/_/_/_/_/p0.png\n"), std::string::npos);
  // Only the first kMaxListedRequests addresses, p0 to p(kMaxListedRequests - 1), are listed.
  // Later ones are only counted.
  EXPECT_EQ(report.find("/p" + std::to_string(kMaxListedRequests) + ".png"), std::string::npos);
}

// One request stays one line: no line break or tab of an address reaches the report, and a
// long address is cut before a character, never inside one.
TEST(RequestLogTest, AnAddressStaysOnOneLine) {
  const struct {
    std::string address;
    std::string listed;
  } cases[] = {
      {"tvx://output/a\nnot found total\t0\r", "tvx://output/a?not found total?0?"},
      {std::string("a\0b\x7F", 4), "a?b?"},
      {std::string(kMaxListedAddressSize - 1, 'a') + "\xC3\xA9", std::string(kMaxListedAddressSize - 1, 'a')},
      {std::string(kMaxListedAddressSize - 2, 'a') + "\xC3\xA9z",
       std::string(kMaxListedAddressSize - 2, 'a') + "\xC3\xA9"},
  };
  for (const auto& c : cases) EXPECT_EQ(ListedAddress(c.address), c.listed) << c.address;
}

}  // namespace
}  // namespace tavrin
