// The link report file: its lines, what a failed write says, and the copy a user saves.
#include "pack/link_report_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/posix_file.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

using test::TempDir;

// The extension is left empty except for kNotAdmitted, where the report shows it in parentheses
// after the reason.
OutsideReference Outside(std::string_view page, std::string_view reference, OutsideReason reason,
                         std::string_view extension = {}) {
  OutsideReference outside;
  outside.page = page;
  outside.reference = reference;
  outside.reason = reason;
  outside.extension = extension;
  return outside;
}

// Each line is page, reference and reason text, separated by tabs.
TEST(LinkReportFileTest, WritesOneLinePerReferenceWithItsReason) {
  TempDir dir;
  PosixFile file = PosixFile::Create(dir / "r.tsv");
  LinkReportFile report(file);
  report.Add(Outside("/site/index.htm", "gone.htm", OutsideReason::kMissing));
  report.Add(Outside("/site/a b.htm", "trail.gpx", OutsideReason::kNotAdmitted, ".gpx"));
  report.Add(Outside("/site/index.htm", "http://example.org/", OutsideReason::kOtherHost));
  // A tab or line break inside a field would split the line: each becomes a blank.
  report.Add(Outside("/site/index.htm", "a\tb\r\nc.htm", OutsideReason::kMissing));
  // Finish returns no value on success and an error message on failure; lines() counts every Add.
  EXPECT_EQ(report.Finish(), std::nullopt);
  EXPECT_EQ(report.lines(), 4u);
  file.Close();
  // "\r\n" turns into two blanks, so "a\tb\r\nc.htm" keeps its length as "a b  c.htm".
  EXPECT_EQ(TempDir::Read(dir / "r.tsv"),
            "/site/index.htm\tgone.htm\tfile missing\n"
            "/site/a b.htm\ttrail.gpx\ttype not admitted (.gpx)\n"
            "/site/index.htm\thttp://example.org/\taddress on another host\n"
            "/site/index.htm\ta b  c.htm\tfile missing\n");
}

// 5000 lines exceed the report's buffer, so the writes made along the way and at Finish must keep
// every line in order.
TEST(LinkReportFileTest, AReportLargerThanItsBufferArrivesWhole) {
  TempDir dir;
  PosixFile file = PosixFile::Create(dir / "r.tsv");
  LinkReportFile report(file);
  std::string expected;
  for (int i = 0; i < 5000; ++i) {
    std::string reference = "page" + std::to_string(i) + ".htm";
    report.Add(Outside("/s/index.htm", reference, OutsideReason::kMissing));
    expected += "/s/index.htm\t" + reference + "\tfile missing\n";
  }
  ASSERT_EQ(report.Finish(), std::nullopt);
  file.Close();
  EXPECT_EQ(TempDir::Read(dir / "r.tsv"), expected);
}

// /dev/full opens but every write fails for lack of space. Add reports nothing, so the error
// appears only at Finish, naming the path given to FromDescriptor.
TEST(LinkReportFileTest, AFailedWriteIsReportedByFinish) {
  int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (fd < 0) GTEST_SKIP() << "no /dev/full";
  PosixFile full = PosixFile::FromDescriptor(fd, "/dev/full");
  LinkReportFile report(full);
  report.Add(Outside("/s/index.htm", "gone.htm", OutsideReason::kMissing));
  std::optional<std::string> failed = report.Finish();
  ASSERT_TRUE(failed.has_value());
  EXPECT_NE(failed->find("/dev/full"), std::string::npos) << *failed;
}

TEST(LinkReportFileTest, CopyTakesTheWholeReportAndReplacesTheTargetOnlyWhenDone) {
  TempDir dir;
  PosixFile file = PosixFile::Create(dir / "r.tsv");
  LinkReportFile report(file);
  report.Add(Outside("/s/index.htm", "gone.htm", OutsideReason::kMissing));
  ASSERT_EQ(report.Finish(), std::nullopt);  // the file's position is now at its end

  dir.Write("saved.txt", "an older report that is longer than the new one");
  // The copy replaces the longer old text completely, leaving no tail of it.
  EXPECT_EQ(CopyReportTo(file, dir / "saved.txt"), std::nullopt);
  EXPECT_EQ(TempDir::Read(dir / "saved.txt"), "/s/index.htm\tgone.htm\tfile missing\n");
  EXPECT_EQ(CopyReportTo(file, dir / "again.txt"), std::nullopt) << "a second copy reads from the start again";
  EXPECT_EQ(TempDir::Read(dir / "again.txt"), "/s/index.htm\tgone.htm\tfile missing\n");

  // A failed copy names the target path.
  std::optional<std::string> failed = CopyReportTo(file, dir / "no/such/folder/r.txt");
  ASSERT_TRUE(failed.has_value());
  EXPECT_NE(failed->find("no/such/folder"), std::string::npos) << *failed;
  // Only r.tsv, saved.txt and again.txt remain, so the failed copy left no partial or temporary
  // file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3) << "nothing else was left";
}

}  // namespace
}  // namespace tavrin
