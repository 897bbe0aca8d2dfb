/*
 * Tests the task pool's promises: tasks run on worker threads, in order within a queue and in
 * parallel across queues, and callbacks come back through the scheduler. The test thread plays the
 * main thread, so a callback runs only while a test pumps the scheduler, which is why plain
 * variables suffice for what callbacks write. Promises and futures hold tasks at known points, so
 * that stopping or destroying the pool meets a running task and waiting ones without relying on
 * timing. SetUp must install the scheduler source before a test uses the pool.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/AsyncTaskPool.h"
#include "base/Scheduler.h"

namespace fw {
namespace {

using TaskQueue = AsyncTaskPool::TaskQueue;

Scheduler* g_scheduler = nullptr;

// Stands in for the main thread: the scheduler that receives callbacks.
class AsyncTaskPoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        _scheduler = new Scheduler();
        g_scheduler = _scheduler;
        // The lambda looks the scheduler up when it is called, so it follows g_scheduler from test
        // to test.
        AsyncTaskPool::setSchedulerSource([]() { return g_scheduler; });
        _mainThread = std::this_thread::get_id();
    }
    void TearDown() override
    {
        // The pool goes first, while its scheduler still exists. The pump then hands out callbacks
        // the workers had already posted, and only after that is the scheduler released.
        AsyncTaskPool::destroyInstance();
        pump();
        AsyncTaskPool::setSchedulerSource(nullptr);
        g_scheduler = nullptr;
        _scheduler->release();
    }

    void pump() { _scheduler->update(0.0f); }

    // Runs main-thread updates until done() holds; a generous bound keeps a
    // broken pool from hanging the suite.
    template <class Pred>
    bool pumpUntil(Pred done)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The condition is checked before the clock, so a result that is already there counts even
        // when the deadline has passed.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    Scheduler* _scheduler = nullptr;
    std::thread::id _mainThread;
};

TEST_F(AsyncTaskPoolTest, TasksOfOneQueueRunInOrderAndCallbacksArriveOnMainThreadInOrder)
{
    auto* pool = AsyncTaskPool::getInstance();
    ASSERT_NE(pool, nullptr);
    std::promise<void> release;
    // Tasks capture the shared future by reference, so it has to stay alive until they have
    // finished.
    std::shared_future<void> gate = release.get_future().share();
    std::atomic<int> running{0};
    std::atomic<int> maxRunning{0};
    std::mutex orderMutex;
    std::vector<int> taskOrder;
    std::vector<int> callbackOrder;
    bool callbacksOnMain = true;

    for (int i = 0; i < 2; ++i) {
        pool->enqueue(
            TaskQueue::LOADING,
            [&, i](void*) {
                // Once false it stays false, so a single callback on a wrong thread fails the
                // test.
                callbacksOnMain = callbacksOnMain && std::this_thread::get_id() == _mainThread;
                callbackOrder.push_back(i);
            },
            nullptr,
            [&, i] {
                int now = ++running;
                maxRunning = std::max(maxRunning.load(), now);
                // Only task 0 is held. If the queue ran tasks side by side, task 1 would pass it,
                // giving the order 1, 0 and two tasks running at once.
                if (i == 0) {
                    gate.wait();
                }
                {
                    std::lock_guard<std::mutex> lock(orderMutex);
                    taskOrder.push_back(i);
                }
                --running;
            });
    }
    // Nothing is delivered while the first task is held.
    pump();
    EXPECT_TRUE(callbackOrder.empty());
    release.set_value();
    ASSERT_TRUE(pumpUntil([&] { return callbackOrder.size() == 2; }));
    EXPECT_EQ(maxRunning.load(), 1);
    EXPECT_EQ(taskOrder, (std::vector<int>{0, 1}));
    EXPECT_EQ(callbackOrder, (std::vector<int>{0, 1}));
    EXPECT_TRUE(callbacksOnMain);
}

TEST_F(AsyncTaskPoolTest, DifferentQueuesRunAtTheSameTime)
{
    auto* pool = AsyncTaskPool::getInstance();
    // Each task waits for the other to start: only parallel queues finish.
    std::promise<void> loadingStarted, backgroundStarted;
    // Each future is taken before its task is queued, because the other task waits on it as soon
    // as it starts.
    auto loadingSeen = loadingStarted.get_future().share();
    auto backgroundSeen = backgroundStarted.get_future().share();
    std::atomic<bool> bothSawEachOther{true};
    std::thread::id loadingThread, backgroundThread;
    int done = 0;
    pool->enqueue(
        TaskQueue::LOADING, [&](void*) { ++done; }, nullptr,
        [&] {
            loadingThread = std::this_thread::get_id();
            loadingStarted.set_value();
            // The 10 seconds stay below pumpUntil's 20. If one thread served both queues, the
            // first task would give up after 10 seconds and the second would then finish, so the
            // test fails on bothSawEachOther instead of running out of time.
            if (backgroundSeen.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
                bothSawEachOther = false;
            }
        });
    pool->enqueue(
        TaskQueue::BACKGROUND, [&](void*) { ++done; }, nullptr,
        [&] {
            backgroundThread = std::this_thread::get_id();
            backgroundStarted.set_value();
            if (loadingSeen.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
                bothSawEachOther = false;
            }
        });
    ASSERT_TRUE(pumpUntil([&] { return done == 2; }));
    EXPECT_TRUE(bothSawEachOther);
    // Both callbacks have been delivered by now, so both tasks have stored their thread ids.
    EXPECT_NE(loadingThread, backgroundThread);
    EXPECT_NE(loadingThread, _mainThread);
}

TEST_F(AsyncTaskPoolTest, StopTasksDropsWaitingWorkButLetsTheRunningTaskFinish)
{
    auto* pool = AsyncTaskPool::getInstance();
    std::promise<void> started, release;
    auto gate = release.get_future().share();
    std::vector<int> ran;
    std::mutex ranMutex;
    std::vector<int> called;
    // Builds the task for one number. The number is captured by copy, as the parameter is gone
    // when the returned lambda runs.
    auto task = [&](int i) {
        return [&, i] {
            // Task 0 alone signals and waits. A promise can be set only once, so a second task
            // doing this would throw.
            if (i == 0) {
                started.set_value();
                gate.wait();
            }
            std::lock_guard<std::mutex> lock(ranMutex);
            ran.push_back(i);
        };
    };
    auto callback = [&](int i) { return [&, i](void*) { called.push_back(i); }; };
    for (int i = 0; i < 3; ++i) {
        pool->enqueue(TaskQueue::LOADING, callback(i), nullptr, task(i));
    }
    // Without this wait stopTasks could come before task 0 has started and drop it with the
    // others.
    started.get_future().wait();
    // Task 0 still stands at the gate here, so tasks 1 and 2 are certain to be waiting in the
    // queue.
    pool->stopTasks(TaskQueue::LOADING);
    release.set_value();
    ASSERT_TRUE(pumpUntil([&] { return called.size() == 1; }));

    // The queue takes new work afterwards.
    pool->enqueue(TaskQueue::LOADING, callback(3), nullptr, task(3));
    ASSERT_TRUE(pumpUntil([&] { return called.size() == 2; }));
    // Tasks of a queue run in order, so once task 3 has run, 1 and 2 cannot still be pending; they
    // were dropped.
    EXPECT_EQ(called, (std::vector<int>{0, 3}));
    std::lock_guard<std::mutex> lock(ranMutex);
    EXPECT_EQ(ran, (std::vector<int>{0, 3}));
}

TEST_F(AsyncTaskPoolTest, DestroyInstanceWaitsForRunningTasksAndDropsQueuedOnes)
{
    auto* pool = AsyncTaskPool::getInstance();
    std::promise<void> started;
    std::promise<void> dropped;
    // Becomes ready when the last owner of held lets go: the pointer's deleter sets the promise,
    // and it runs even though the pointer itself is null.
    std::future<void> droppedSeen = dropped.get_future();
    std::atomic<bool> droppedWhileRunning{false};
    std::atomic<bool> finished{false};
    std::atomic<int> laterRan{0};
    std::vector<int> called;
    // The running task ends only once the queued one is gone, so that the
    // pool is being destroyed while it runs however slow the machine; the
    // bound only keeps a broken pool from hanging the suite.
    pool->enqueue(
        TaskQueue::BACKGROUND, [&](void*) { called.push_back(0); }, nullptr,
        [&] {
            started.set_value();
            // Passes only if the pool clears its queue before it waits for running tasks. In the
            // other order this wait would last the full 20 seconds and store false.
            droppedWhileRunning = droppedSeen.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
            finished = true;
        });
    // The queued task's last owner, the queue, lets it go when it drops it.
    std::shared_ptr<void> held(nullptr, [&dropped](void*) { dropped.set_value(); });
    // The pointer is moved into the task, so the test keeps no owner of its own that would hold
    // the deleter back.
    pool->enqueue(
        TaskQueue::BACKGROUND, [&](void*) { called.push_back(1); }, nullptr,
        [&laterRan, held = std::move(held)] { ++laterRan; });
    // The first task must be running before the pool is destroyed, or it could be dropped as a
    // queued one.
    started.get_future().wait();
    AsyncTaskPool::destroyInstance();
    EXPECT_TRUE(droppedWhileRunning);
    // Set as the last step of the running task, so seeing it here shows that destroyInstance
    // waited for the task to end.
    EXPECT_TRUE(finished);
    EXPECT_EQ(laterRan.load(), 0);
    // The finished task's callback was posted to the scheduler, not run by the worker, so it
    // survives the pool and arrives with this update.
    pump();
    EXPECT_EQ(called, (std::vector<int>{0}));

    // A fresh pool with empty queues and working threads.
    auto* fresh = AsyncTaskPool::getInstance();
    ASSERT_NE(fresh, nullptr);
    fresh->enqueue(
        TaskQueue::BACKGROUND, [&](void*) { called.push_back(2); }, nullptr, [] {});
    ASSERT_TRUE(pumpUntil([&] { return called.size() == 2; }));
    // The second check shows that the dropped task did not pass over into the new pool.
    EXPECT_EQ(laterRan.load(), 0);
    EXPECT_EQ(called.back(), 2);
}

TEST_F(AsyncTaskPoolTest, ParameterArrivesUnchangedNullIncluded)
{
    auto* pool = AsyncTaskPool::getInstance();
    int value = 7;
    std::vector<void*> seen;
    // Both calls use one queue, so the parameters come back in the order sent and can be compared
    // by index.
    for (void* param : {static_cast<void*>(&value), static_cast<void*>(nullptr)}) {
        pool->enqueue(
            TaskQueue::RESERVED, [&](void* p) { seen.push_back(p); }, param, [] {});
    }
    ASSERT_TRUE(pumpUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen[0], &value);
    EXPECT_EQ(seen[1], nullptr);
}

TEST_F(AsyncTaskPoolTest, EmptyCallbackIsRefusedAndNothingReachesTheMainThread)
{
    auto* pool = AsyncTaskPool::getInstance();
    std::atomic<bool> ran{false};
    pool->enqueue(TaskQueue::LOADING, AsyncTaskPool::TaskCallback(), nullptr, [&] { ran = true; });
    // A later task on the same queue proves the queue drained past it.
    bool later = false;
    pool->enqueue(
        TaskQueue::LOADING, [&](void*) { later = true; }, nullptr, [] {});
    ASSERT_TRUE(pumpUntil([&] { return later; }));
    // The task itself must not have run either: a missing callback refuses the whole entry, not
    // just its delivery.
    EXPECT_FALSE(ran);
}

TEST_F(AsyncTaskPoolTest, DirectlyMadePoolIsIndependentOfTheSingleton)
{
    int done = 0;
    {
        // Destroyed at the end of this block, while the singleton made below is alive.
        AsyncTaskPool own;
        own.enqueue(
            TaskQueue::LOADING, [&](void*) { ++done; }, nullptr, [] {});
        ASSERT_TRUE(pumpUntil([&] { return done == 1; }));
        // This call also creates the singleton if there is none yet, so that the destruction of
        // the own pool happens beside it.
        EXPECT_NE(AsyncTaskPool::getInstance(), &own);
    }
    // Destroying the own pool left the singleton's workers serving.
    AsyncTaskPool::getInstance()->enqueue(
        TaskQueue::LOADING, [&](void*) { ++done; }, nullptr, [] {});
    // The counter carries on from the first pool's callback, so 2 means that one more task came
    // through.
    ASSERT_TRUE(pumpUntil([&] { return done == 2; }));
}

} // namespace
} // namespace fw
