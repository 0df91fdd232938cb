#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "boardgen/WorkerPool.h"

namespace {

bool WaitUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 5000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

}  // namespace

TEST(WorkerPool, ThreadsAreReusedAndTaskCapturesAreReleasedBeforeTheTaskCountsAsFinished) {
    boardgen::WorkerPool pool;
    auto held = std::make_shared<int>(7);
    std::weak_ptr<int> watch = held;
    for (int round = 0; round < 20; ++round) {
        auto status = pool.Submit([held] { (void)*held; });
        ASSERT_NE(status, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return status->finished.load(); }));
        ASSERT_TRUE(WaitUntil([&] { return pool.IdleCount() == 1; }));
    }
    // One task at a time needed one thread, however many tasks ran.
    EXPECT_EQ(pool.ThreadCount(), 1);
    held.reset();
    EXPECT_TRUE(watch.expired());
}

TEST(WorkerPool, WithoutALimitNoTaskWaitsBehindABusyOne) {
    boardgen::WorkerPool pool;
    std::atomic<bool> release{false};
    auto blocker = pool.Submit([&] {
        while (!release.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    auto quick = pool.Submit([] {});
    ASSERT_TRUE(WaitUntil([&] { return quick->finished.load(); }));
    EXPECT_FALSE(blocker->finished.load());
    EXPECT_EQ(pool.ThreadCount(), 2);
    release.store(true);
    EXPECT_TRUE(WaitUntil([&] { return blocker->finished.load(); }));
}

TEST(WorkerPool, ALimitQueuesTasksInSubmissionOrder) {
    boardgen::WorkerPool pool;
    pool.SetThreadLimit(1);
    std::mutex mutex;
    std::vector<int> order;
    std::vector<std::shared_ptr<const boardgen::WorkerPool::TaskStatus>> statuses;
    for (int i = 0; i < 10; ++i)
        statuses.push_back(pool.Submit([&, i] {
            std::lock_guard lock(mutex);
            order.push_back(i);
        }));
    ASSERT_TRUE(WaitUntil([&] { return statuses.back()->finished.load(); }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(pool.ThreadCount(), 1);
}

TEST(WorkerPool, DestroyingThePoolNeverWaitsForARunningTask) {
    auto release = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<const boardgen::WorkerPool::TaskStatus> status;
    {
        boardgen::WorkerPool pool;
        status = pool.Submit([release] {
            while (!release->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    }
    // The pool is gone and the task still runs; it ends on its own.
    EXPECT_FALSE(status->finished.load());
    release->store(true);
    EXPECT_TRUE(WaitUntil([&] { return status->finished.load(); }));
}

TEST(Signal, AWaiterWakesOnANotifyAndTimesOutWithoutOne) {
    boardgen::Signal signal;
    const uint64_t seen = signal.Changes();
    EXPECT_EQ(signal.WaitFor(seen, std::chrono::milliseconds(1)), seen);
    std::thread notifier([&] { signal.Notify(); });
    EXPECT_EQ(signal.WaitFor(seen, std::chrono::seconds(10)), seen + 1);
    notifier.join();
}
