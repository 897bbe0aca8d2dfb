// The farrowind program on the Linux host. Until the director and the GL view
// exist it drives the engine's scheduler at a fixed step and reports what ran.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/AutoreleasePool.h"
#include "base/Scheduler.h"
#include "base/fwLog.h"

namespace {

class Ticker : public fw::Ref {
public:
    explicit Ticker(const char* name) : _name(name) {}
    void update(float dt) { ++updates; }
    void onTimer(float dt)
    {
        ++timers;
        fw::log("%s: timer fired with %.3f s", _name, dt);
    }
    int updates = 0;
    int timers = 0;

private:
    const char* _name;
};

void usage()
{
    std::printf("usage: farrowind [--frames N] [--fps N]\n");
}

} // namespace

int main(int argc, char** argv)
{
    int frames = 90;
    int fps = 30;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
            frames = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--fps") && i + 1 < argc) {
            fps = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--help")) {
            usage();
            return 0;
        }
    }
    if (frames < 0 || fps <= 0) {
        usage();
        return 2;
    }

    auto* scheduler = new fw::Scheduler();
    auto* first = new Ticker("first");
    auto* second = new Ticker("second");
    scheduler->scheduleUpdate(first, 0, false);
    scheduler->scheduleUpdate(second, -1, false);
    scheduler->schedule(FW_SCHEDULE_SELECTOR(Ticker::onTimer), first, 1.0f, false);
    scheduler->schedule(FW_SCHEDULE_SELECTOR(Ticker::onTimer), second, 0.5f, 2, 0.25f, false);

    const float dt = 1.0f / static_cast<float>(fps);
    for (int frame = 0; frame < frames; ++frame) {
        scheduler->update(dt);
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
    }
    fw::log("ran %d frames of %.4f s: first updated %d times, timer %d; second updated %d times, timer %d",
            frames, dt, first->updates, first->timers, second->updates, second->timers);

    scheduler->unscheduleAllForTarget(first);
    scheduler->unscheduleAllForTarget(second);
    scheduler->release();
    first->release();
    second->release();
    fw::PoolManager::destroyInstance();
    return 0;
}
