#include "plat/MainQueue.h"

#include <mutex>
#include <utility>
#include <vector>

namespace plat {

namespace {
struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> work;
};

Queue& queue()
{
    static Queue q;
    return q;
}
} // namespace

void MainQueue::post(std::function<void()> work)
{
    if (!work) {
        return;
    }
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.work.push_back(std::move(work));
}

size_t MainQueue::drain()
{
    Queue& q = queue();
    std::vector<std::function<void()>> batch;
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        batch.swap(q.work);
    }
    // Run outside the lock: the work may post more.
    for (auto& work : batch) {
        work();
    }
    return batch.size();
}

size_t MainQueue::pendingCount()
{
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    return q.work.size();
}

} // namespace plat
