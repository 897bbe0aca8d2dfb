#include "plat/MainQueue.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <utility>
#include <vector>

namespace plat {

namespace {

struct Delayed {
    double due;
    uint64_t order;
    std::function<void()> work;
};

struct Queue {
    std::mutex mutex;
    std::vector<std::function<void()>> work;
    std::vector<Delayed> delayed;
    uint64_t nextOrder = 0;
    std::function<double()> timeSource;
};

Queue& queue()
{
    static Queue q;
    return q;
}

double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Under the queue's lock.
double nowLocked(const Queue& q)
{
    return q.timeSource ? q.timeSource() : steadySeconds();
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

void MainQueue::postAfter(double seconds, std::function<void()> work)
{
    if (!work) {
        return;
    }
    if (!(seconds > 0.0)) {
        seconds = 0.0;
    }
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.delayed.push_back({nowLocked(q) + seconds, q.nextOrder++, std::move(work)});
}

size_t MainQueue::drain()
{
    Queue& q = queue();
    std::vector<std::function<void()>> batch;
    std::vector<Delayed> due;
    {
        std::lock_guard<std::mutex> lock(q.mutex);
        batch.swap(q.work);
        const double now = nowLocked(q);
        auto notDue = std::stable_partition(q.delayed.begin(), q.delayed.end(),
                                            [now](const Delayed& d) { return d.due <= now; });
        due.assign(std::make_move_iterator(q.delayed.begin()), std::make_move_iterator(notDue));
        q.delayed.erase(q.delayed.begin(), notDue);
    }
    std::sort(due.begin(), due.end(), [](const Delayed& a, const Delayed& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    // Run outside the lock: the work may post more.
    for (auto& work : batch) {
        work();
    }
    for (auto& d : due) {
        d.work();
    }
    return batch.size() + due.size();
}

size_t MainQueue::pendingCount()
{
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    return q.work.size() + q.delayed.size();
}

void MainQueue::setTimeSource(std::function<double()> seconds)
{
    Queue& q = queue();
    std::lock_guard<std::mutex> lock(q.mutex);
    q.timeSource = std::move(seconds);
}

} // namespace plat
