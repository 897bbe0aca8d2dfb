// The audio engine's loading threads: a first-in-first-out queue of tasks
// served by a fixed number of workers. Stopping finishes the tasks that are
// running and drops the queued ones unrun.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace fw {
namespace experimental {

class AudioWorkerPool {
public:
    // Throws std::system_error when a thread cannot be started.
    explicit AudioWorkerPool(int threadCount);
    // Stops the workers, joins them in the order they started and drops the
    // tasks still queued.
    ~AudioWorkerPool();
    AudioWorkerPool(const AudioWorkerPool&) = delete;
    AudioWorkerPool& operator=(const AudioWorkerPool&) = delete;

    void addTask(std::function<void()> task);

private:
    void workerLoop();
    void stop();

    std::vector<std::thread> _workers;
    std::deque<std::function<void()>> _tasks;
    std::mutex _mutex;
    std::condition_variable _condition;
    bool _stop = false;
};

} // namespace experimental
} // namespace fw
