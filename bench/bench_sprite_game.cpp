// The sprite benchmark: runs a sprite game headless, with N sprites of one
// texture that its script moves every frame, for F frames back to back (no
// frame pacing), and prints the frame rate, the cost per sprite and frame,
// the renderer's draw calls per frame, where the frame's time goes and the
// heap allocations per frame.
//
//   bench_sprite_game N F [--game DIR] [--size WxH] [--warmup K] [--finish]
//
//   --game DIR   the game folder (default bench/sprite-game, 16 x 16 px
//                sprites; bench/sprite-game-2px has 2 x 2 px ones, where the
//                frame's cost is the engine's rather than the rasteriser's)
//   --size WxH   the surface size (default 960x640)
//   --warmup K   K frames run before the timed ones, not counted (default 0)
//   --finish     waits for each frame to be drawn (glFinish), as a window's
//                buffer swap would; otherwise GL may still be drawing when
//                the next frame starts
//
// The phases: "Lua update" is the scheduler's update (the script moving the
// sprites through the bindings and setters), "render" is the renderer's
// clear and draw of the queued commands, the headless surface's flush at the
// end of the frame (where a single-threaded rasteriser does its drawing) and
// the wait for the frame with --finish; "visit" is the rest of the frame,
// which is almost all the scene visit. They are measured by wrapping those
// calls at link time.
//
// The engine's own log goes to standard error so that standard output holds
// only the result lines.
#include <GLES2/gl2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "2d/Director.h"
#include "AllocationCounter.h"
#include "AppDelegate.h"
#include "AppHost.h"
#include "CommandLineValues.h"
#include "app/FWEAGLView-ios.h"
#include "base/AutoreleasePool.h"
#include "base/Scheduler.h"
#include "base/fwLog.h"
#include "plat/DeviceDirectories.h"
#include "renderer/Renderer.h"

namespace {

// The one application object, constructed before main as on the device.
AppDelegate s_appDelegate;

using Clock = std::chrono::steady_clock;

// Time spent in the wrapped calls while the timed frames run.
struct PhaseTimes {
    bool timing = false;
    double update = 0.0;
    double render = 0.0;
};
PhaseTimes s_phases;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void logToStderr(const char* line, size_t length)
{
    std::fwrite(line, 1, length, stderr);
}

struct Options {
    long long sprites = 0;
    long long frames = 0;
    long long warmup = 0;
    std::string gameDir = FW_SPRITE_GAME_DIR;
    int width = 960;
    int height = 640;
    bool finish = false;
};

void usage()
{
    std::fprintf(stderr, "usage: bench_sprite_game N F [--game DIR] [--size WxH] [--warmup K] [--finish]\n"
                         "  N sprites, 1..100000; F timed frames, 1..1000000; K untimed frames first, 0..1000000\n");
}

bool parseOptions(int argc, char** argv, Options* options)
{
    // One batch holds at most 65,536 vertices (16-bit indices); 100,000
    // sprites is well past that and still a sane amount of memory.
    if (argc < 3 || !CommandLineValues::parseCount(argv[1], 1, 100000, &options->sprites) ||
        !CommandLineValues::parseCount(argv[2], 1, 1000000, &options->frames)) {
        return false;
    }
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--finish") {
            options->finish = true;
        } else if (arg == "--game" && hasValue) {
            options->gameDir = argv[++i];
        } else if (arg == "--size" && hasValue) {
            if (!CommandLineValues::parseSize(argv[++i], &options->width, &options->height)) {
                std::fprintf(stderr, "bench_sprite_game: --size takes WxH with both from 1 to 16384\n");
                return false;
            }
        } else if (arg == "--warmup" && hasValue) {
            if (!CommandLineValues::parseCount(argv[++i], 0, 1000000, &options->warmup)) {
                std::fprintf(stderr, "bench_sprite_game: --warmup takes a count from 0 to 1000000\n");
                return false;
            }
        } else {
            std::fprintf(stderr, "bench_sprite_game: unknown or incomplete option \"%s\"\n", arg.c_str());
            return false;
        }
    }
    return true;
}

} // namespace

// The calls the phases are timed by; the engine's own run inside.
extern "C" {
void __real__ZN2fw9Scheduler6updateEf(fw::Scheduler* self, float dt);
void __real__ZN2fw8Renderer6renderEv(fw::Renderer* self);
void __real__ZN2fw8Renderer5clearEv(fw::Renderer* self);
void __real_glFlush();

void __wrap__ZN2fw9Scheduler6updateEf(fw::Scheduler* self, float dt)
{
    const Clock::time_point start = Clock::now();
    __real__ZN2fw9Scheduler6updateEf(self, dt);
    if (s_phases.timing) {
        s_phases.update += secondsSince(start);
    }
}

void __wrap__ZN2fw8Renderer6renderEv(fw::Renderer* self)
{
    const Clock::time_point start = Clock::now();
    __real__ZN2fw8Renderer6renderEv(self);
    if (s_phases.timing) {
        s_phases.render += secondsSince(start);
    }
}

void __wrap__ZN2fw8Renderer5clearEv(fw::Renderer* self)
{
    const Clock::time_point start = Clock::now();
    __real__ZN2fw8Renderer5clearEv(self);
    if (s_phases.timing) {
        s_phases.render += secondsSince(start);
    }
}

void __wrap_glFlush()
{
    const Clock::time_point start = Clock::now();
    __real_glFlush();
    if (s_phases.timing) {
        s_phases.render += secondsSince(start);
    }
}
}

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    Options options;
    if (!parseOptions(argc, argv, &options)) {
        usage();
        return 2;
    }
    fw::setLogSink(logToStderr);
    setenv("EGL_PLATFORM", "surfaceless", 0);
    setenv("FW_BENCH_SPRITES", std::to_string(options.sprites).c_str(), 1);

    std::error_code error;
    const fs::path writable = fs::temp_directory_path(error) / "fw-bench-sprite-game";
    fs::create_directories(writable, error);
    plat::DeviceDirectories::setResourceRoot(options.gameDir);
    plat::DeviceDirectories::setDocumentsDirectory(writable.string());

    // The app shell's launch, which runs the game once the publisher's
    // (stand-in) SDK has started.
    AppHost::Options host;
    host.screenSize = fw::Size(static_cast<float>(options.width), static_cast<float>(options.height));
    fw::FWEAGLView* view = AppHost::start(host)->glView();
    if (!view) {
        AppHost::stop();
        return 1;
    }
    fw::Director* director = fw::Director::getInstance();

    int status = 0;
    if (!s_appDelegate.launched()) {
        std::fprintf(stderr, "bench_sprite_game: the game did not start\n");
        status = 1;
    } else {
        // The frames are run directly rather than through the frame driver,
        // which would hold them to the game's 30 per second.
        view->makeCurrent();
        const auto runFrame = [&] {
            director->mainLoop();
            if (options.finish) {
                const Clock::time_point start = Clock::now();
                glFinish();
                if (s_phases.timing) {
                    s_phases.render += secondsSince(start);
                }
            }
        };
        for (long long i = 0; i < options.warmup; ++i) {
            runFrame();
        }

        fw::Renderer* renderer = director->getRenderer();
        unsigned long long drawCalls = 0;
        unsigned long long minCalls = ~0ULL;
        unsigned long long maxCalls = 0;
        s_phases.timing = true;
        const long allocationsBefore = fw::bench::allocationCount();
        const Clock::time_point start = Clock::now();
        for (long long i = 0; i < options.frames; ++i) {
            runFrame();
            const unsigned long long calls = renderer->getDrawnBatches();
            drawCalls += calls;
            minCalls = calls < minCalls ? calls : minCalls;
            maxCalls = calls > maxCalls ? calls : maxCalls;
        }
        const double seconds = secondsSince(start);
        const long allocations = fw::bench::allocationCount() - allocationsBefore;
        s_phases.timing = false;

        const double frames = static_cast<double>(options.frames);
        const double spriteFrames = static_cast<double>(options.sprites) * frames;
        const double fps = frames / seconds;
        const double visit = seconds - s_phases.update - s_phases.render;
        std::printf("sprites %lld, frames %lld, fps %.1f, ns per sprite-frame %.1f\n", options.sprites, options.frames,
                    fps, seconds * 1e9 / spriteFrames);
        std::printf("draw calls per frame: mean %.2f, min %llu, max %llu\n", static_cast<double>(drawCalls) / frames,
                    minCalls, maxCalls);
        std::printf("ns per sprite-frame by phase: Lua update %.1f, visit %.1f, render %.1f%s\n",
                    s_phases.update * 1e9 / spriteFrames, visit * 1e9 / spriteFrames,
                    s_phases.render * 1e9 / spriteFrames, options.finish ? " (with glFinish)" : "");
        std::printf("heap allocations per frame: %.2f\n", static_cast<double>(allocations) / frames);
        std::fflush(stdout);
    }

    // The engine's own end: the director is purged on the next loop.
    view->makeCurrent();
    director->end();
    director->mainLoop();
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    AppHost::stop();
    fw::setLogSink(nullptr);
    return status;
}
