/*
 * Runs queued tasks on a fixed set of threads. addTask and the workers share _tasks and _stop
 * under _mutex, and _condition wakes a sleeping worker; the destructor joins the workers before it
 * empties the queue.
 */
#include "audio/AudioWorkerPool.h"

namespace fw {
namespace experimental {

AudioWorkerPool::AudioWorkerPool(int threadCount)
{
    _workers.reserve(static_cast<size_t>(threadCount));
    try {
        for (int i = 0; i < threadCount; ++i) {
            _workers.emplace_back(&AudioWorkerPool::workerLoop, this);
        }
    } catch (...) {
        stop(); // the threads already started must not outlive a failed construction
        throw;
    }
}

AudioWorkerPool::~AudioWorkerPool()
{
    stop();
    // Dropped unrun; a task's own clean-up (its destructor) runs here.
    std::deque<std::function<void()>> dropped;
    {
        // Swapped out so that the tasks' destructors run after the mutex is released.
        std::lock_guard<std::mutex> lock(_mutex);
        dropped.swap(_tasks);
    }
}

void AudioWorkerPool::stop()
{
    {
        // Set under the lock, so a worker about to sleep cannot miss the notice.
        std::lock_guard<std::mutex> lock(_mutex);
        _stop = true;
    }
    _condition.notify_all();
    for (std::thread& worker : _workers) {
        if (worker.joinable()) {
            worker.join();
        }
    }
}

void AudioWorkerPool::addTask(std::function<void()> task)
{
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _tasks.push_back(std::move(task));
    }
    _condition.notify_one();
}

void AudioWorkerPool::workerLoop()
{
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock<std::mutex> lock(_mutex);
            _condition.wait(lock, [this]() { return _stop || !_tasks.empty(); });
            // Checked before the queue, which is why waiting tasks stay unrun.
            if (_stop) {
                return;
            }
            task = std::move(_tasks.front());
            _tasks.pop_front();
        }
        task();
    }
}

} // namespace experimental
} // namespace fw
