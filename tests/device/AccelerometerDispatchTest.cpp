// Accelerometer samples becoming acceleration events: the interval set up
// on first use, the axes turned with the status bar, and delivery on the
// main thread's pass.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "base/EventAcceleration.h"
#include "base/EventListenerAcceleration.h"
#include "plat/MainQueue.h"
#include "plat/ScreenSettings.h"
#include "platform/Device.h"
#include "platform/ios/FWAccelerometerDispatcher.h"
#include "platform/linux-host/AccelerometerSource.h"

using namespace fw;
using plat::StatusBarOrientation;

namespace {

// The thread id is kept with each sample so a test can tell where the handler ran, not only what
// it received.
struct Seen {
    double x, y, z, timestamp;
    std::thread::id thread;
};

class AccelerometerDispatch : public testing::Test {
protected:
    void SetUp() override
    {
        reset();
        // Records into the fixture, so it must be replaced before the fixture goes away. A failed
        // ASSERT_EQ returns from the lambda at once, so the cast below is reached only for an
        // acceleration event.
        FWAccelerometerDispatcher::setEventDispatch([this](Event* event) {
            ASSERT_EQ(event->getType(), Event::Type::ACCELERATION);
            const Acceleration& a = static_cast<EventAcceleration*>(event)->_acc;
            seen.push_back({a.x, a.y, a.z, a.timestamp, std::this_thread::get_id()});
        });
    }
    void TearDown() override
    {
        // Cleared before the drain inside reset(), so a sample still queued cannot call a handler
        // that captured this fixture or a test's local listener.
        FWAccelerometerDispatcher::setEventDispatch(nullptr);
        reset();
        plat::ScreenSettings::setStatusBarOrientation(StatusBarOrientation::Portrait);
    }
    static void reset()
    {
        // Both shared objects are dropped first and the queue is drained last, so neither state
        // nor queued work carries over from one test to the next.
        FWAccelerometerDispatcher::destroySharedAccelerometerDispatcher();
        host::AccelerometerSource::destroyInstance();
        plat::MainQueue::drain();
    }
    static host::AccelerometerSource* sensor() { return host::AccelerometerSource::getInstance(); }

    std::vector<Seen> seen;
};

TEST_F(AccelerometerDispatch, FirstUseSetsTheIntervalTo20Milliseconds)
{
    // No interval has been set before this call, so the 0.02 read back comes from enabling alone.
    Device::setAccelerometerEnabled(true);
    EXPECT_DOUBLE_EQ(sensor()->getUpdateInterval(), 0.02);
    EXPECT_TRUE(sensor()->isActive());
    Device::setAccelerometerInterval(0.05f);
    // The interval goes in as a float, and 0.05f widened to double is not exactly 0.05, so the
    // comparison is made at float precision.
    EXPECT_FLOAT_EQ(static_cast<float>(sensor()->getUpdateInterval()), 0.05f);
    Device::setAccelerometerEnabled(false);
    EXPECT_FALSE(sensor()->isActive());
}

TEST_F(AccelerometerDispatch, AxesFollowTheStatusBarOrientation)
{
    // Each x and y is what the fed sample (0.1, 0.2) must become. LandscapeRight gives (-y, x), so
    // (-0.2, 0.1), LandscapeLeft gives (y, -x), so (0.2, -0.1), and Unknown leaves the axes as
    // Portrait does.
    struct Case {
        StatusBarOrientation orientation;
        double x;
        double y;
    } cases[] = {
        {StatusBarOrientation::Portrait, 0.1, 0.2},        {StatusBarOrientation::PortraitUpsideDown, -0.2, -0.1},
        {StatusBarOrientation::LandscapeRight, -0.2, 0.1}, {StatusBarOrientation::LandscapeLeft, 0.2, -0.1},
        {StatusBarOrientation::Unknown, 0.1, 0.2},
    };
    Device::setAccelerometerEnabled(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.orientation));
        seen.clear();
        // Set before both the feed and the drain, so the result is the same whichever of the two
        // steps reads the orientation.
        plat::ScreenSettings::setStatusBarOrientation(c.orientation);
        sensor()->feed({0.1, 0.2, 0.3, 12.5});
        plat::MainQueue::drain();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_DOUBLE_EQ(seen[0].x, c.x);
        EXPECT_DOUBLE_EQ(seen[0].y, c.y);
        EXPECT_DOUBLE_EQ(seen[0].z, 0.3);
        EXPECT_DOUBLE_EQ(seen[0].timestamp, 12.5);
    }
}

TEST_F(AccelerometerDispatch, SamplesFromTheSensorThreadAreDispatchedOnTheMainThread)
{
    Device::setAccelerometerEnabled(true);
    std::thread sensorThread([] {
        for (int i = 0; i < 3; ++i) {
            sensor()->feed({0.1 * i, 0, -1, 1.0 + i});
        }
    });
    sensorThread.join();
    // The join guarantees that all three samples have been fed, so an empty list shows that
    // feeding only queues them.
    EXPECT_TRUE(seen.empty());
    plat::MainQueue::drain();
    ASSERT_EQ(seen.size(), 3u);
    for (const Seen& s : seen) {
        EXPECT_EQ(s.thread, std::this_thread::get_id());
    }
    // The third sample has i = 2, so x is 0.1 * 2 = 0.2, which also shows that the order was kept.
    EXPECT_DOUBLE_EQ(seen[2].x, 0.2);

    Device::setAccelerometerEnabled(false);
    sensor()->feed({1, 1, 1, 9});
    plat::MainQueue::drain();
    EXPECT_EQ(seen.size(), 3u);
}

TEST_F(AccelerometerDispatch, AnAccelerationListenerGetsTheTurnedSample)
{
    // The event dispatcher hands acceleration events to the listeners filed
    // under the acceleration identifier through their event callback.
    std::vector<Seen> heard;
    auto* listener = new EventListenerAcceleration();
    ASSERT_TRUE(listener->init([&heard](Acceleration* a, Event*) {
        heard.push_back({a->x, a->y, a->z, a->timestamp, std::this_thread::get_id()});
    }));
    // Takes the place of the fixture's recorder. The lambda holds a bare pointer to the listener,
    // so no event may be dispatched after the release at the end.
    FWAccelerometerDispatcher::setEventDispatch([listener](Event* event) { listener->getOnEvent()(event); });
    plat::ScreenSettings::setStatusBarOrientation(StatusBarOrientation::LandscapeLeft);
    Device::setAccelerometerEnabled(true);
    std::thread([] { sensor()->feed({0.1, 0.2, -0.9, 3.25}); }).join();
    plat::MainQueue::drain();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_DOUBLE_EQ(heard[0].x, 0.2);
    EXPECT_DOUBLE_EQ(heard[0].y, -0.1);
    EXPECT_DOUBLE_EQ(heard[0].z, -0.9);
    EXPECT_DOUBLE_EQ(heard[0].timestamp, 3.25);
    EXPECT_EQ(heard[0].thread, std::this_thread::get_id());
    listener->release();
}

} // namespace
