#include "platform/linux-host/FrameDriver.h"

#include <chrono>
#include <limits>
#include <new>
#include <thread>

#include "plat/MainQueue.h"
#include "platform/linux-host/SurfaceView.h"

namespace fw::host {

namespace {
FrameDriver* s_shared = nullptr;
} // namespace

FrameDriver* FrameDriver::getInstance()
{
    if (!s_shared) {
        s_shared = new (std::nothrow) FrameDriver();
    }
    return s_shared;
}

void FrameDriver::destroy()
{
    FrameDriver* driver = s_shared;
    s_shared = nullptr;
    if (!driver) {
        return;
    }
    driver->stopMainLoop();
    driver->_view = nullptr;
    if (driver->_busy > 0) {
        driver->_orphaned = true;
    } else {
        delete driver;
    }
}

void FrameDriver::notifyActiveChanged(bool active)
{
    if (s_shared) {
        if (active) {
            s_shared->appDidBecomeActive();
        } else {
            s_shared->appDidBecomeInactive();
        }
    }
}

void FrameDriver::forgetSurfaceView(SurfaceView* view)
{
    if (s_shared && s_shared->_view == view) {
        s_shared->_view = nullptr;
    }
}

void FrameDriver::startMainLoop()
{
    stopMainLoop();
    _running = true;
    _runningInterval = _interval;
    _refreshes = 0;
}

void FrameDriver::stopMainLoop()
{
    _running = false;
}

void FrameDriver::setAnimationInterval(double seconds)
{
    stopMainLoop();
    // Below 1/60 s this gives 0, which the refresh treats as every refresh.
    // Scripts can pass anything: values that are not a finite, non-negative
    // count of refreshes are held to 0 or the largest interval.
    const double refreshes = seconds * kRefreshRate;
    if (!(refreshes >= 0.0)) {
        _interval = 0;
    } else if (refreshes >= static_cast<double>(std::numeric_limits<int>::max())) {
        _interval = std::numeric_limits<int>::max();
    } else {
        _interval = static_cast<int>(refreshes);
    }
    startMainLoop();
}

bool FrameDriver::leave(bool result)
{
    if (--_busy == 0 && _orphaned) {
        delete this;
    }
    return result;
}

bool FrameDriver::tick()
{
    if (!_running || _orphaned) {
        return false;
    }
    ++_busy;
    ++_refreshes;
    ++_refreshCount;
    const long long every = _runningInterval > 1 ? _runningInterval : 1;
    if (_refreshes % every != 0 || !_appActive) {
        return leave(false);
    }
    if (_view) {
        _view->makeCurrent();
    }
    if (_frame) {
        // A copy, so the callback may replace itself (or destroy the driver) safely.
        std::function<void()> frame = _frame;
        frame();
    }
    return leave(true);
}

long long FrameDriver::runLoop(long long maxFrames)
{
    using Clock = std::chrono::steady_clock;
    const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / kRefreshRate));
    ++_busy;
    _quitRequested = false;
    long long frames = 0;
    auto next = Clock::now();
    while (_running && !_orphaned && !_quitRequested && (maxFrames < 0 || frames < maxFrames)) {
        next += period;
        const auto now = Clock::now();
        if (next > now) {
            std::this_thread::sleep_until(next);
        } else if (now - next > period) {
            // Fell behind (a long frame): start counting from now instead of
            // running the missed refreshes back to back.
            next = now;
        }
        if (_view) {
            _view->pollEvents();
            if (_view->shouldClose()) {
                break;
            }
        }
        // Work posted for the main thread (sensor samples) runs every
        // refresh, as the device's main queue would, whether or not a frame
        // follows. It may stop the loop or destroy the driver.
        plat::MainQueue::drain();
        if (!_running || _orphaned) {
            break;
        }
        if (tick()) {
            ++frames;
        }
    }
    leave(true);
    return frames;
}

} // namespace fw::host
