// The reader's search kept off the window's thread: the index builds while the thread
// that asked goes on handling its events, only the latest query is answered, and a
// search destroyed while its index builds ends without waiting for the build.
#include <gtest/gtest.h>

#ifdef TAVRIN_HAS_PREVIEW

#include <QTimer>

#include <memory>
#include <string>
#include <vector>

#include "support/gui_application.h"
#include "support/output_encoder.h"
#include "support/temp_dir.h"
#include "ui_common/background_search.h"

namespace tavrin {
namespace {

using test::ProcessEventsUntil;

// What a search reported, in the order it arrived.
struct Reports {
  explicit Reports(BackgroundSearch& search) {
    QObject::connect(&search, &BackgroundSearch::progress, [this](qulonglong, qulonglong) {
      ++progress;
      log += 'p';
    });
    QObject::connect(&search, &BackgroundSearch::indexReady, [this](bool ok, const QString& why) {
      ready = ok ? 1 : 0;
      error = why;
      log += 'r';
    });
    QObject::connect(&search, &BackgroundSearch::found,
                     [this](const QString& query, const std::vector<SearchHit>& hits) {
                       answers.push_back(query);
                       last_hits = hits;
                       log += 'f';
                     });
  }
  int progress = 0;
  int ready = -1;  // -1: not yet
  QString error;
  std::vector<QString> answers;
  std::vector<SearchHit> last_hits;
  std::string log;
};

class BackgroundSearchTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::EnsureGuiApplication(); }

  // A document of `pages` pages of made-up words, large enough that building its index
  // takes many turns of the event loop; page 3 + `marked` holds the word "needle", and
  // page 3 + `marked` + 1 the word "haystack".
  std::string LargeDocument(size_t pages, size_t marked) {
    test::TestOutput output;
    output.fields["PasswortStartAktiv"] = "0";
    output.fields["AblaufdatumAktiv"] = "0";
    output.entries = {test::ZippedEntry("", ""), test::ZippedEntry("", "")};
    uint32_t state = 12345;
    for (size_t page = 0; page < pages; ++page) {
      std::string text = "<html><head><title>page " + std::to_string(page) + "</title></head><body><p>";
      for (int word = 0; word < 4000; ++word) {
        for (int letter = 0; letter < 6; ++letter) {
          state = state * 1103515245u + 12345u;
          text += static_cast<char>('a' + (state >> 16) % 26);
        }
        text += ' ';
      }
      if (page == marked) text += " needle ";
      if (page == marked + 1) text += " haystack ";
      output.entries.push_back(test::ZippedEntry("P" + std::to_string(page) + ".HTM", text + "</p></body></html>"));
    }
    return dir.Write("large.tvx", output.Encode().bytes);
  }

  test::TempDir dir;
};

// The thread that asks handles its events while the index builds: a call posted when
// the first progress arrives runs before the index is ready. Were the index built on the
// asking thread, every progress would be delivered only after the build, behind it.
TEST_F(BackgroundSearchTest, TheAskingThreadGoesOnWhileTheIndexBuilds) {
  const std::string path = LargeDocument(150, 120);
  BackgroundSearch search(path);
  Reports reports(search);
  search.Search(QStringLiteral("needle"), 10);
  EXPECT_FALSE(search.IsBuilt());
  ASSERT_TRUE(ProcessEventsUntil([&] { return reports.progress > 0 || reports.ready >= 0; }));
  ASSERT_EQ(reports.ready, -1) << "no progress was reported before the index was ready";
  std::string log_when_posted;
  QTimer::singleShot(0, [&] { log_when_posted = reports.log + 't'; });
  ASSERT_TRUE(ProcessEventsUntil([&] { return !reports.answers.empty(); }));
  EXPECT_EQ(log_when_posted.find('r'), std::string::npos) << log_when_posted;
  EXPECT_FALSE(log_when_posted.empty()) << "the posted call never ran";
  EXPECT_EQ(reports.ready, 1) << reports.error.toStdString();
  EXPECT_TRUE(search.IsBuilt());
  ASSERT_EQ(reports.answers, std::vector<QString>{QStringLiteral("needle")});
  ASSERT_EQ(reports.last_hits.size(), 1u);
  EXPECT_EQ(reports.last_hits[0].entry, 3u + 120u);
  EXPECT_EQ(reports.log.back(), 'f');
  EXPECT_LT(reports.log.find('p'), reports.log.find('r'));

  // Once built, a query is answered from the search's thread too.
  search.Search(QStringLiteral("haystack"), 10);
  ASSERT_TRUE(ProcessEventsUntil([&] { return reports.answers.size() == 2; }));
  ASSERT_EQ(reports.last_hits.size(), 1u);
  EXPECT_EQ(reports.last_hits[0].entry, 3u + 121u);
}

// Queries asked while the index builds wait for it; only the latest is answered.
TEST_F(BackgroundSearchTest, ALaterQuerySupersedesOneThatWaits) {
  const std::string path = LargeDocument(60, 10);
  BackgroundSearch search(path);
  Reports reports(search);
  search.Search(QStringLiteral("needle"), 10);
  search.Search(QStringLiteral("haystack"), 10);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !reports.answers.empty(); }));
  // Whatever else was under way has had its chance to arrive.
  search.Search(QStringLiteral("needle haystack"), 10);
  ASSERT_TRUE(ProcessEventsUntil([&] { return reports.answers.size() >= 2; }));
  EXPECT_EQ(reports.answers,
            (std::vector<QString>{QStringLiteral("haystack"), QStringLiteral("needle haystack")}));
  EXPECT_TRUE(reports.last_hits.empty());
}

// Closing the window while the index builds: the search goes at once, and nothing of it
// arrives afterwards.
TEST_F(BackgroundSearchTest, DestroyedWhileBuildingItEndsAndReportsNothingMore) {
  const std::string path = LargeDocument(150, 5);
  auto search = std::make_unique<BackgroundSearch>(path);
  Reports reports(*search);
  search->Start();
  ASSERT_TRUE(ProcessEventsUntil([&] { return reports.progress > 0 || reports.ready >= 0; }));
  ASSERT_EQ(reports.ready, -1);
  search.reset();
  const std::string log = reports.log;
  bool waited = false;
  QTimer::singleShot(200, [&] { waited = true; });
  ASSERT_TRUE(ProcessEventsUntil([&] { return waited; }));
  EXPECT_EQ(reports.log, log);
  EXPECT_EQ(reports.ready, -1);
}

// An output that cannot be read says why, and its queries are answered with nothing.
TEST_F(BackgroundSearchTest, AnUnreadableOutputSaysWhy) {
  BackgroundSearch search(dir / "missing.tvx");
  Reports reports(search);
  search.Search(QStringLiteral("needle"), 10);
  ASSERT_TRUE(ProcessEventsUntil([&] { return !reports.answers.empty(); }));
  EXPECT_EQ(reports.ready, 0);
  EXPECT_TRUE(reports.error.contains(QStringLiteral("missing.tvx"))) << reports.error.toStdString();
  EXPECT_TRUE(reports.last_hits.empty());
}

}  // namespace
}  // namespace tavrin

#endif
