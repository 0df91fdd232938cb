#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace boardgen {

/// Wakes a waiting thread when something changed: workers call Notify() after they publish a result,
/// and a polling thread sleeps in WaitFor() instead of spinning. Safe from any thread.
class Signal {
  public:
    /// Counts one change and wakes every waiter.
    void Notify();
    /// Number of changes so far; pass it to WaitFor().
    uint64_t Changes() const;
    /// Waits until the count differs from `seen` or the timeout passes; returns the current count.
    uint64_t WaitFor(uint64_t seen, std::chrono::milliseconds timeout);

  private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    uint64_t count_ = 0;
};

/// Threads that run submitted tasks and are reused from task to task. With no idle thread a new one
/// starts, so by default a task never queues behind a busy thread (one still winding down after being
/// told to stop delays no one); with a thread limit, tasks past it wait in submission order and a thread
/// that finishes takes the next at once. Threads are detached and keep the pool's shared state alive, so
/// destroying the pool never waits for a task; idle threads end when the pool goes.
class WorkerPool {
  public:
    /// Set once the task has returned (and its captured values are released).
    struct TaskStatus {
        std::atomic<bool> finished{false};
    };

    WorkerPool();
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    /// Runs task on a pool thread; null when no thread could be started (that is logged).
    std::shared_ptr<const TaskStatus> Submit(std::function<void()> task);
    /// At most this many threads (0: no limit, the default); lowering it ends no running thread.
    void SetThreadLimit(int limit);
    /// Threads started so far and still alive.
    int ThreadCount() const;
    /// Threads waiting for a task.
    int IdleCount() const;

  private:
    struct Shared;
    std::shared_ptr<Shared> shared_;
};

}  // namespace boardgen
