#include "boardgen/WorkerPool.h"

#include <deque>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/Log.h"

namespace boardgen {

void Signal::Notify() {
    {
        std::lock_guard lock(mutex_);
        ++count_;
    }
    changed_.notify_all();
}

uint64_t Signal::Changes() const {
    std::lock_guard lock(mutex_);
    return count_;
}

uint64_t Signal::WaitFor(uint64_t seen, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, timeout, [&] { return count_ != seen; });
    return count_;
}

struct WorkerPool::Shared {
    struct Job {
        std::function<void()> task;
        std::shared_ptr<TaskStatus> status;
    };
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Job> queue;
    int threads = 0;
    int idle = 0;
    int limit = 0;
    bool closing = false;

    static void Run(const std::shared_ptr<Shared>& self) {
        std::unique_lock lock(self->mutex);
        for (;;) {
            if (!self->queue.empty()) {
                Job job = std::move(self->queue.front());
                self->queue.pop_front();
                lock.unlock();
                job.task();
                // The task's captures go before it counts as finished, so a waiter sees them released.
                job.task = nullptr;
                job.status->finished.store(true, std::memory_order_release);
                job.status.reset();
                lock.lock();
                continue;
            }
            if (self->closing) break;
            ++self->idle;
            self->wake.wait(lock, [&] { return self->closing || !self->queue.empty(); });
            --self->idle;
        }
        --self->threads;
    }
};

WorkerPool::WorkerPool() : shared_(std::make_shared<Shared>()) {}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(shared_->mutex);
        shared_->closing = true;
    }
    shared_->wake.notify_all();
}

std::shared_ptr<const WorkerPool::TaskStatus> WorkerPool::Submit(std::function<void()> task) {
    auto status = std::make_shared<TaskStatus>();
    bool needThread = false;
    {
        std::lock_guard lock(shared_->mutex);
        // Each idle thread takes one queued job, so a thread is free for this one only if idle ones
        // outnumber the jobs already waiting.
        needThread = shared_->idle <= static_cast<int>(shared_->queue.size()) &&
                     (shared_->limit <= 0 || shared_->threads < shared_->limit);
        shared_->queue.push_back({std::move(task), status});
        if (needThread) ++shared_->threads;
    }
    if (!needThread) {
        shared_->wake.notify_one();
        return status;
    }
    std::string failure;
#if defined(__cpp_exceptions)
    try {
        std::thread([shared = shared_] { Shared::Run(shared); }).detach();
    } catch (const std::system_error& e) {
        failure = e.what();
    }
#else
    std::thread([shared = shared_] { Shared::Run(shared); }).detach();
#endif
    if (failure.empty()) return status;

    engine::log::Error("Could not start a worker thread: " + failure);
    std::lock_guard lock(shared_->mutex);
    --shared_->threads;
    // Another thread may have taken the job meanwhile; if it is still queued, it is withdrawn.
    for (auto it = shared_->queue.begin(); it != shared_->queue.end(); ++it) {
        if (it->status == status) {
            shared_->queue.erase(it);
            return nullptr;
        }
    }
    return status;
}

void WorkerPool::SetThreadLimit(int limit) {
    std::lock_guard lock(shared_->mutex);
    shared_->limit = limit;
}

int WorkerPool::ThreadCount() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->threads;
}

int WorkerPool::IdleCount() const {
    std::lock_guard lock(shared_->mutex);
    return shared_->idle;
}

}  // namespace boardgen
