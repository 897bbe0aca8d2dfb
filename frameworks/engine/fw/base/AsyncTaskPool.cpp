/*
 * Runs queued work on worker threads and passes completion callbacks to a scheduler. Each worker
 * keeps tasks and callbacks in two queues that are pushed, popped and cleared together under one
 * mutex, so their fronts belong to the same task. The workers share one atomic scheduler source.
 */
#include "base/AsyncTaskPool.h"

#include <atomic>

#include "base/Scheduler.h"
#include "base/SharedInstance.h"

namespace fw {

namespace {
std::atomic<AsyncTaskPool::SchedulerSource> s_schedulerSource{nullptr};
} // namespace

namespace {
LazyInstance<AsyncTaskPool> s_asyncTaskPool;
} // namespace

void AsyncTaskPool::setSchedulerSource(SchedulerSource source)
{
    s_schedulerSource.store(source);
}

AsyncTaskPool* AsyncTaskPool::getInstance()
{
    return s_asyncTaskPool.get();
}

void AsyncTaskPool::destroyInstance()
{
    s_asyncTaskPool.destroy();
}

AsyncTaskPool::AsyncTaskPool() = default;

// The members' destructors run in reverse order: queue 2, then 1, then 0.
AsyncTaskPool::~AsyncTaskPool() = default;

void AsyncTaskPool::stopTasks(TaskQueue type)
{
    int index = static_cast<int>(type);
    if (index < 0 || index >= static_cast<int>(TaskQueue::COUNT)) {
        return;
    }
    _threadTasks[index].clear();
}

AsyncTaskPool::ThreadTasks::ThreadTasks()
{
    // Started in the body because _thread is declared first: an initializer would let run() use
    // the mutex and queues before they are constructed.
    _thread = std::thread([this] { run(); });
}

AsyncTaskPool::ThreadTasks::~ThreadTasks()
{
    {
        std::lock_guard<std::mutex> lock(_queueMutex);
        _stop = true;
        // run() exits only on an empty queue, so without this the join would wait for the whole
        // backlog.
        _tasks = {};
        _taskCallbacks = {};
    }
    _condition.notify_all();
    _thread.join();
}

void AsyncTaskPool::ThreadTasks::clear()
{
    std::lock_guard<std::mutex> lock(_queueMutex);
    _tasks = {};
    _taskCallbacks = {};
}

void AsyncTaskPool::ThreadTasks::run()
{
    for (;;) {
        std::function<void()> task;
        PendingCallback pending;
        {
            std::unique_lock<std::mutex> lock(_queueMutex);
            _condition.wait(lock, [this] { return _stop || !_tasks.empty(); });
            // Empty after the wait means _stop is set.
            if (_tasks.empty()) {
                return;
            }
            task = std::move(_tasks.front());
            pending = std::move(_taskCallbacks.front());
            _tasks.pop();
            _taskCallbacks.pop();
        }

        // Runs unlocked, so enqueue and clear need not wait; the popped callback is beyond clear's
        // reach.
        task();

        SchedulerSource source = s_schedulerSource.load();
        Scheduler* scheduler = source ? source() : nullptr;
        if (scheduler != nullptr) {
            scheduler->performFunctionInEngineThread([pending]() {
                if (pending.callback) {
                    pending.callback(pending.callbackParam);
                }
            });
        }
    }
}

} // namespace fw
