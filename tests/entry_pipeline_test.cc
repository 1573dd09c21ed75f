#include "pack/entry_pipeline.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "format/entry_archive.h"

namespace tavrin {
namespace {

// Keeps its worker busy until it is let go.
struct BlockingTask : EntryPipeline::Task {
  void Run(FileLookup&, const std::function<bool()>&) override {
    started = true;
    while (!released) std::this_thread::yield();
    ran = true;
  }
  std::atomic<bool> started{false}, released{false}, ran{false};
};

struct CountingTask : EntryPipeline::Task {
  void Run(FileLookup&, const std::function<bool()>&) override { ++runs; }
  std::atomic<int> runs{0};
};

// With the only worker busy, what waits in the queue is not waited for: a packing job is
// done by the caller of Take, with the very archive a worker would make, and a task
// taken back is never run.
TEST(EntryPipelineTest, WorkNoWorkerHasBegunIsNotWaitedFor) {
  EntryPipeline pipeline(1);
  auto blocker = std::make_shared<BlockingTask>();
  pipeline.StartTask(blocker);
  while (!blocker->started) std::this_thread::yield();

  auto queued = std::make_shared<CountingTask>();
  pipeline.StartTask(queued);
  const std::string page = "<p>" + std::string(EntryPipeline::kPackedAtOnce, 't') + "</p>";
  pipeline.StartText(5, page, 1700000000);
  EXPECT_FALSE(pipeline.IsDone(5));
  // A small text is packed at once, busy worker or not.
  pipeline.StartText(6, "<p>text</p>", 1700000000);
  EXPECT_TRUE(pipeline.IsDone(6));
  // Should Take wait for the worker after all, it gives up after a while instead of hanging.
  auto start = std::chrono::steady_clock::now();
  std::shared_ptr<EntryPipeline::Job> job =
      pipeline.Take(5, [start] { return std::chrono::steady_clock::now() - start > std::chrono::seconds(5); });
  ASSERT_NE(job, nullptr);
  EXPECT_EQ(job->archive, PackBytes(page, 1700000000));
  EXPECT_FALSE(pipeline.IsStarted(5));

  EXPECT_TRUE(pipeline.Withdraw(*queued));
  EXPECT_FALSE(pipeline.Withdraw(*blocker));  // begun
  blocker->released = true;
  EXPECT_TRUE(pipeline.Wait(*blocker, [] { return false; }));
  EXPECT_TRUE(blocker->ran);
  EXPECT_EQ(queued->runs, 0);
}

// A job done by the caller stops when the caller's tick says so, and Take gives nothing.
TEST(EntryPipelineTest, AJobDoneByTheCallerStopsWithItsTick) {
  EntryPipeline pipeline(1);
  auto blocker = std::make_shared<BlockingTask>();
  pipeline.StartTask(blocker);
  while (!blocker->started) std::this_thread::yield();
  pipeline.StartText(4, std::string(EntryPipeline::kPackedAtOnce + 1, 'x'), 1700000000);
  EXPECT_EQ(pipeline.Take(4, [] { return true; }), nullptr);
  blocker->released = true;
}

// What the jobs hold is counted as it changes hands: a queued text by its size, a done
// job by its archive, and nothing once taken, whoever packed it.
TEST(EntryPipelineTest, HeldBytesFollowTextsAndArchives) {
  EntryPipeline pipeline(1);
  auto blocker = std::make_shared<BlockingTask>();
  pipeline.StartTask(blocker);
  while (!blocker->started) std::this_thread::yield();

  const std::string first(EntryPipeline::kPackedAtOnce + 1, 'a'), second(3 * EntryPipeline::kPackedAtOnce, 'b');
  pipeline.StartText(1, first, 1700000000);
  pipeline.StartText(2, second, 1700000000);
  pipeline.StartText(3, "<p>small</p>", 1700000000);  // packed at once
  const size_t small_archive = PackBytes("<p>small</p>", 1700000000).size();
  EXPECT_EQ(pipeline.HeldBytes(), first.size() + second.size() + small_archive);

  std::shared_ptr<EntryPipeline::Job> taken = pipeline.Take(1, {});  // packed by this thread
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(pipeline.HeldBytes(), second.size() + small_archive);

  blocker->released = true;
  while (!pipeline.IsDone(2)) std::this_thread::yield();
  EXPECT_EQ(pipeline.HeldBytes(), PackBytes(second, 1700000000).size() + small_archive);
  ASSERT_NE(pipeline.Take(2, {}), nullptr);
  ASSERT_NE(pipeline.Take(3, {}), nullptr);
  EXPECT_EQ(pipeline.HeldBytes(), 0u);
}

}  // namespace
}  // namespace tavrin
