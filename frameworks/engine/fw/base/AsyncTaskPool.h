// Background work on three fixed worker threads (one per queue); each task's
// completion callback is handed back to the main thread through the scheduler.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <queue>
#include <thread>
#include <utility>

namespace fw {

class Scheduler;

class AsyncTaskPool {
public:
    typedef std::function<void(void*)> TaskCallback;

    enum class TaskQueue : int {
        LOADING = 0,
        RESERVED = 1,
        BACKGROUND = 2,
        COUNT = 3,
    };

    // Where callbacks go: the main thread's scheduler, fetched each time a task
    // finishes. The director installs its own; while none is installed (or it
    // answers null) finished tasks' callbacks are dropped.
    using SchedulerSource = Scheduler* (*)();
    static void setSchedulerSource(SchedulerSource source);

    static AsyncTaskPool* getInstance();
    static void destroyInstance();

    AsyncTaskPool();
    ~AsyncTaskPool();

    // Drops the queue's waiting tasks and their callbacks; a running task
    // finishes and its callback is delivered. Queues outside 0..2 are ignored.
    void stopTasks(TaskQueue type);

    // Runs task on the queue's worker, then callback(callbackParam) on the main
    // thread. An empty callback is refused (the task is not queued either):
    // calling it on the main thread would throw there.
    template <class F>
    void enqueue(TaskQueue type, const TaskCallback& callback, void* callbackParam, F&& f)
    {
        int index = static_cast<int>(type);
        if (index < 0 || index >= static_cast<int>(TaskQueue::COUNT) || !callback) {
            return;
        }
        _threadTasks[index].enqueue(callback, callbackParam, std::forward<F>(f));
    }

private:
    struct PendingCallback {
        TaskCallback callback;
        void* callbackParam = nullptr;
    };

    class ThreadTasks {
    public:
        ThreadTasks();
        ~ThreadTasks();
        ThreadTasks(const ThreadTasks&) = delete;
        ThreadTasks& operator=(const ThreadTasks&) = delete;

        void clear();

        template <class F>
        void enqueue(const TaskCallback& callback, void* callbackParam, F&& f)
        {
            std::function<void()> task = [work = std::decay_t<F>(std::forward<F>(f))]() mutable { work(); };
            {
                std::lock_guard<std::mutex> lock(_queueMutex);
                if (_stop) {
                    return;
                }
                _tasks.push(std::move(task));
                _taskCallbacks.push(PendingCallback{callback, callbackParam});
            }
            _condition.notify_one();
        }

    private:
        void run();

        std::thread _thread;
        std::queue<std::function<void()>> _tasks;
        std::queue<PendingCallback> _taskCallbacks;
        std::mutex _queueMutex;
        std::condition_variable _condition;
        bool _stop = false;
    };

    ThreadTasks _threadTasks[static_cast<int>(TaskQueue::COUNT)];
};

} // namespace fw
