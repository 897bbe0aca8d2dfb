// Drives the game's frames in place of the device's display link: a 60 Hz
// refresh on the main thread that runs the frame callback every `interval`
// refreshes while the application is active, with the surface's GL context
// made current first.
#pragma once

#include <functional>

namespace fw::host {

class SurfaceView;

class FrameDriver {
public:
    static constexpr double kRefreshRate = 60.0;

    // The shared driver, created on first use.
    static FrameDriver* getInstance();
    // Stops the shared driver's loop and forgets it. Safe from inside the
    // frame callback: the driver is then deleted once that call returns.
    static void destroy();
    // Forwards an activation change of the application to the shared driver, if any.
    static void notifyActiveChanged(bool active);
    // Drops `view` from the shared driver when it is the one it drives.
    static void forgetSurfaceView(SurfaceView* view);

    FrameDriver(const FrameDriver&) = delete;
    FrameDriver& operator=(const FrameDriver&) = delete;

    // (Re)starts the refreshes with the current interval.
    void startMainLoop();
    void stopMainLoop();
    // interval = trunc(seconds x 60) refreshes per frame; the loop is rebuilt
    // and started at once, even when it was not running.
    void setAnimationInterval(double seconds);
    int getInterval() const { return _interval; }
    // Takes effect when the loop is next (re)started.
    void setInterval(int interval) { _interval = interval; }
    bool isMainLoopRunning() const { return _running; }

    void appDidBecomeActive() { _appActive = true; }
    void appDidBecomeInactive() { _appActive = false; }
    bool isAppActive() const { return _appActive; }

    void setFrameCallback(std::function<void()> callback) { _frame = std::move(callback); }
    // The surface whose context is made current before each frame; not owned.
    void setSurfaceView(SurfaceView* view) { _view = view; }
    SurfaceView* getSurfaceView() const { return _view; }

    // One display refresh. Answers whether a frame ran: only while the loop
    // runs, on every `interval`-th refresh since it was started, and while
    // the application is active.
    bool tick();
    // Refreshes at 60 Hz on the calling thread until the loop is stopped, the
    // driver destroyed, the window asks to close, requestQuit() is called or
    // maxFrames frames have run (negative: no limit). Answers the frames run.
    long long runLoop(long long maxFrames = -1);
    // Refreshes since the driver was made, never reset (a restart of the
    // loop resets the count of frames, not this).
    long long refreshCount() const { return _refreshCount; }
    void requestQuit() { _quitRequested = true; }

private:
    FrameDriver() = default;
    ~FrameDriver() = default;
    bool leave(bool result);

    int _interval = 1;
    // The interval the running loop was started with.
    int _runningInterval = 1;
    bool _running = false;
    bool _appActive = true;
    long long _refreshes = 0;
    long long _refreshCount = 0;
    std::function<void()> _frame;
    SurfaceView* _view = nullptr;
    bool _quitRequested = false;
    // Calls of tick/runLoop under way; a destroy() during one is finished by the last.
    int _busy = 0;
    bool _orphaned = false;
};

} // namespace fw::host
