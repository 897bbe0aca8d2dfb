/*
 * Runs one configured game for a set number of frames and prints averages of time, draw calls,
 * allocations and process cost. The arguments become Options, the counts go into the environment,
 * and only then is the game launched, warmed up, timed and shut down. While the timed loop runs,
 * the link-time wrappers around the engine's update, render, clear and flush add their durations
 * to one shared s_phases record. Scene visiting has no timer of its own: it is the total time less
 * those sums, so a new timed phase must be subtracted there too.
 */
#include "BenchGameDriver.h"

#include <GLES2/gl2.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "2d/core/Director.h"
#include "AllocationCounter.h"
#include "AppDelegate.h"
#include "AppHost.h"
#include "CommandLineValues.h"
#include "app/FWEAGLView-ios.h"
#include "base/AutoreleasePool.h"
#include "base/Scheduler.h"
#include "base/fwLog.h"
#include "plat/DeviceDirectories.h"
#include "platform/linux-host/ProcessMemory.h"
#include "platform/linux-host/SurfaceView.h"
#include "renderer/Renderer.h"

namespace {

// The one application object, constructed before main as on the device.
AppDelegate s_appDelegate;

using SteadyClock = std::chrono::steady_clock;

// Time spent in the wrapped calls while the timed frames run.
struct PhaseTimes {
    // False during launch, warm-up and shutdown: the wrappers then still forward their calls but
    // add nothing to the sums.
    bool timing = false;
    // Replaces the scheduler's own step when above 0, whether or not timing is on, so the warm-up
    // frames advance by the same amount as the timed ones.
    float fixedStep = 0.0f;
    double update = 0.0;
    // In seconds, summed from several places: the render, clear and flush wrappers and the
    // presenting in runFrame.
    double render = 0.0;
};
// The wrappers must keep the signatures of the calls they stand in for, so they can reach the
// timing state only through a global.
PhaseTimes s_phases;

double secondsSince(SteadyClock::time_point start)
{
    return std::chrono::duration<double>(SteadyClock::now() - start).count();
}

// Writes exactly length bytes and adds no line break of its own.
void logToStderr(const char* line, size_t length)
{
    std::fwrite(line, 1, length, stderr);
}

// How each frame is presented after the program's own end of frame (which
// headless only flushes GL).
enum class Present {
    ReadBack, // the finished frame read back, as a window's swap waits and copies
    Finish,   // only waited for (glFinish)
    None,     // not waited for: GL may still be drawing when the next frame starts
};

struct Options {
    // Same order and length as the benchmark's counts once parsing succeeds; later code indexes
    // the two together.
    std::vector<long long> counts;
    long long frames = 0;
    long long warmup = 0;
    std::string gameDir;
    int width = 960;
    int height = 640;
    Present present = Present::ReadBack;
    // Empty means that no frame is saved.
    std::string saveFrame;
    // The renderer samples texel-aligned batches nearest (its default).
    bool nearestWhenTexelAligned = true;
};

const char* presentName(Present present)
{
    switch (present) {
    case Present::ReadBack:
        return "read-back";
    case Present::Finish:
        return "glFinish";
    case Present::None:
        // Leaves the switch for the shared return below. With no default label, a compiler can
        // warn when a new enumerator is not handled.
        break;
    }
    return "none";
}

// Running totals for the process, so only the difference between two snapshots says anything about
// the timed frames.
struct Usage {
    long minorFaults = 0;
    double systemSeconds = 0.0;
};

Usage processUsage()
{
    return Usage{fw::bench::minorPageFaults(), fw::bench::systemSeconds()};
}

void usage(const fw::bench::GameBenchmark& benchmark)
{
    // Each name ends in a space, so a single count called sprites gives "sprites F" in the usage
    // line and in the line that describes F.
    std::string names;
    std::string ranges;
    for (const auto& count : benchmark.counts) {
        names += count.name + " ";
        ranges += count.name + " " + std::to_string(count.min) + ".." + std::to_string(count.max) + "; ";
    }
    std::fprintf(stderr,
                 "usage: %s %sF [--game DIR] [--size WxH] [--warmup K] [--present read-back|finish|none]\n"
                 "       [--save-frame FILE] [--linear-always]\n"
                 "  %sF timed frames, 1..1000000; K untimed frames first, 0..1000000\n"
                 "  --finish is --present finish, --no-present is --present none\n",
                 benchmark.program.c_str(), names.c_str(), ranges.c_str());
}

// Returns false at the first bad argument, leaving options partly filled, so the caller must not
// use them then. When an option is repeated, the last one wins.
bool parseOptions(const fw::bench::GameBenchmark& benchmark, int argc, char** argv, Options* options)
{
    // The counts plus F. With two counts this is 3: argv[1] and argv[2] are the counts, argv[3] is
    // F, and options start at argv[4]. The program name is in argc too, so at least 4 is needed.
    const int positional = static_cast<int>(benchmark.counts.size()) + 1;
    if (argc < positional + 1) {
        return false;
    }
    for (size_t i = 0; i < benchmark.counts.size(); ++i) {
        const auto& count = benchmark.counts[i];
        long long value = 0;
        if (!CommandLineValues::parseCount(argv[i + 1], count.min, count.max, &value)) {
            return false;
        }
        options->counts.push_back(value);
    }
    // The minimum of 1 matters later, where results are divided by the number of frames.
    if (!CommandLineValues::parseCount(argv[positional], 1, 1000000, &options->frames)) {
        return false;
    }
    const char* program = benchmark.program.c_str();
    for (int i = positional + 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that needs a value but comes last matches none of the branches below and ends
        // up in the final error branch.
        const bool hasValue = i + 1 < argc;
        if (arg == "--finish") {
            options->present = Present::Finish;
        } else if (arg == "--no-present") {
            options->present = Present::None;
        } else if (arg == "--present" && hasValue) {
            // Advancing i consumes the value, so the loop does not go on to read it as an option.
            const std::string mode = argv[++i];
            if (mode == "read-back") {
                options->present = Present::ReadBack;
            } else if (mode == "finish") {
                options->present = Present::Finish;
            } else if (mode == "none") {
                options->present = Present::None;
            } else {
                std::fprintf(stderr, "%s: --present takes read-back, finish or none\n", program);
                return false;
            }
        } else if (arg == "--linear-always") {
            options->nearestWhenTexelAligned = false;
        } else if (arg == "--save-frame" && hasValue) {
            options->saveFrame = argv[++i];
        } else if (arg == "--game" && hasValue) {
            options->gameDir = argv[++i];
        } else if (arg == "--size" && hasValue) {
            if (!CommandLineValues::parseSize(argv[++i], &options->width, &options->height)) {
                std::fprintf(stderr, "%s: --size takes WxH with both from 1 to 16384\n", program);
                return false;
            }
        } else if (arg == "--warmup" && hasValue) {
            if (!CommandLineValues::parseCount(argv[++i], 0, 1000000, &options->warmup)) {
                std::fprintf(stderr, "%s: --warmup takes a count from 0 to 1000000\n", program);
                return false;
            }
        } else {
            std::fprintf(stderr, "%s: unknown or incomplete option \"%s\"\n", program, arg.c_str());
            return false;
        }
    }
    return true;
}

// Writes the frame as a PAM image (RGBA, top row first): a header and the
// pixels as they were read, so two builds' frames compare byte for byte.
bool writeFrame(const std::string& path, const fw::host::FramePixels& frame)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    const bool written =
        std::fprintf(file, "P7\nWIDTH %d\nHEIGHT %d\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n", frame.width,
                     frame.height) > 0 &&
        std::fwrite(frame.rgba.data(), 1, frame.rgba.size(), file) == frame.rgba.size();
    // The file is closed even when a write failed, and a failed close counts as failure too,
    // because buffered bytes may only reach the disk then.
    return std::fclose(file) == 0 && written;
}

} // namespace

// The calls the phases are timed by; the engine's own run inside.
extern "C" {
// The linker's wrap option sends undefined references to a symbol to its __wrap_ twin and resolves
// __real_ to the original. The names are mangled: this one spells fw::Scheduler::update(float),
// with the object passed as an explicit first parameter. If a wrapped method is renamed or its
// parameters change, the names here and in the link options must follow.
void __real__ZN2fw9Scheduler6updateEf(fw::Scheduler* self, float dt);
void __real__ZN2fw8Renderer6renderEv(fw::Renderer* self);
void __real__ZN2fw8Renderer10clearFrameEv(fw::Renderer* self);
void __real_glFlush();

void __wrap__ZN2fw9Scheduler6updateEf(fw::Scheduler* self, float dt)
{
    const SteadyClock::time_point start = SteadyClock::now();
    // With a fixed step of 0.02, a frame that really took 0.1 s still advances the game by 0.02 s;
    // with 0 the measured dt goes through unchanged.
    __real__ZN2fw9Scheduler6updateEf(self, s_phases.fixedStep > 0.0f ? s_phases.fixedStep : dt);
    if (s_phases.timing) {
        s_phases.update += secondsSince(start);
    }
}

void __wrap__ZN2fw8Renderer6renderEv(fw::Renderer* self)
{
    const SteadyClock::time_point start = SteadyClock::now();
    __real__ZN2fw8Renderer6renderEv(self);
    if (s_phases.timing) {
        s_phases.render += secondsSince(start);
    }
}

// Adds to the same sum as the render wrapper, so clearing and drawing are reported as one figure.
void __wrap__ZN2fw8Renderer10clearFrameEv(fw::Renderer* self)
{
    const SteadyClock::time_point start = SteadyClock::now();
    __real__ZN2fw8Renderer10clearFrameEv(self);
    if (s_phases.timing) {
        s_phases.render += secondsSince(start);
    }
}

void __wrap_glFlush()
{
    const SteadyClock::time_point start = SteadyClock::now();
    __real_glFlush();
    if (s_phases.timing) {
        s_phases.render += secondsSince(start);
    }
}
}

namespace fw::bench {

// Returns 2 for bad arguments, 1 when there is no view, the game did not launch or the frame could
// not be saved, and 0 otherwise.
int runGameBenchmark(const GameBenchmark& benchmark, int argc, char** argv)
{
    namespace fs = std::filesystem;
    // As the program does at its start.
    fw::host::keepFreedHeapMemory();
    Options options;
    // Set before parsing, so that --game can override it.
    options.gameDir = benchmark.defaultGameDir;
    if (!parseOptions(benchmark, argc, argv, &options)) {
        usage(benchmark);
        return 2;
    }
    fw::setLogSink(logToStderr);
    s_phases.fixedStep = benchmark.fixedStep;
    // The final 0 keeps a value already set by the user, while the counts below overwrite theirs
    // with 1. All of them have to be set before the launch for the game to see them.
    setenv("EGL_PLATFORM", "surfaceless", 0);
    for (size_t i = 0; i < benchmark.counts.size(); ++i) {
        setenv(benchmark.counts[i].environment.c_str(), std::to_string(options.counts[i]).c_str(), 1);
    }

    std::error_code error;
    // The name depends only on the program, and nothing here empties the directory, so files the
    // game saves can still be there on its next run.
    const fs::path writable = fs::temp_directory_path(error) / ("fw-" + benchmark.program);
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
    director->getRenderer()->setNearestWhenTexelAligned(options.nearestWhenTexelAligned);

    int status = 0;
    if (!s_appDelegate.launched()) {
        // Only the status is set: the view exists, so the shutdown at the end still has to run.
        std::fprintf(stderr, "%s: the game did not start\n", benchmark.program.c_str());
        status = 1;
    } else {
        // The frames are run directly rather than through the frame driver,
        // which would hold them to the game's 30 per second.
        view->makeCurrent();
        // The read-back's buffer is made once, at the surface's size: a
        // steady frame allocates nothing of the benchmark's own.
        fw::host::SurfaceView& surface = view->surface();
        const int surfaceWidth = surface.getSurfaceWidth();
        const int surfaceHeight = surface.getSurfaceHeight();
        std::vector<unsigned char> pixels;
        // In the other modes, or with an empty surface, the buffer stays empty, which present
        // takes as nothing to read.
        if (options.present == Present::ReadBack && surfaceWidth > 0 && surfaceHeight > 0) {
            // Four bytes a pixel: a 960 x 640 surface needs 2,457,600 bytes.
            pixels.resize(static_cast<size_t>(surfaceWidth) * static_cast<size_t>(surfaceHeight) * 4);
        }
        const auto present = [&] {
            if (options.present == Present::Finish) {
                glFinish();
            } else if (!pixels.empty()) {
                // The binding is saved and put back afterwards, so reading the default frame
                // buffer does not change what the engine's next frame finds bound.
                GLint bound = 0;
                glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
                glBindFramebuffer(GL_FRAMEBUFFER, surface.renderer().defaultFramebuffer());
                // RGBA rows are always a multiple of 4 bytes long, so this alignment adds no
                // padding and the rows fill the buffer exactly.
                glPixelStorei(GL_PACK_ALIGNMENT, 4);
                glReadPixels(0, 0, surfaceWidth, surfaceHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
                glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(bound));
            }
        };
        // One whole frame, used for warm-up and timed frames alike. Presenting counts as render
        // time because waiting for GL is where outstanding drawing gets finished.
        const auto runFrame = [&] {
            director->mainLoop();
            if (options.present != Present::None) {
                const SteadyClock::time_point start = SteadyClock::now();
                present();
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
        // Starts at the largest value, so the first frame always replaces it.
        unsigned long long minCalls = ~0ULL;
        unsigned long long maxCalls = 0;
        // Switched on only after the warm-up. The allocation and usage snapshots come before the
        // clock starts and after it is read, so taking them is not part of the measured time.
        s_phases.timing = true;
        const long allocationsBefore = allocationCount();
        const Usage usageBefore = processUsage();
        const SteadyClock::time_point start = SteadyClock::now();
        for (long long i = 0; i < options.frames; ++i) {
            runFrame();
            const unsigned long long calls = renderer->getDrawnBatches();
            drawCalls += calls;
            minCalls = calls < minCalls ? calls : minCalls;
            maxCalls = calls > maxCalls ? calls : maxCalls;
        }
        const double seconds = secondsSince(start);
        const long allocations = allocationCount() - allocationsBefore;
        const Usage usageAfter = processUsage();
        // Switched off before the frame is saved and the engine shut down, since that work can
        // pass through the wrappers as well.
        s_phases.timing = false;

        const double frames = static_cast<double>(options.frames);
        // The divisor for every per-unit figure. With 1,000 units a frame, 500 frames give 500,000
        // unit-frames; if they took 2 s, that is 250 fps and 4,000 ns per unit-frame.
        const double unitFrames = benchmark.unitsPerFrame(options.counts) * frames;
        const double fps = frames / seconds;
        // Whatever the timers did not cover, the loop's own bookkeeping included: 2 s in total
        // with 0.5 s of update and 1.2 s of render leaves 0.3 s.
        const double visit = seconds - s_phases.update - s_phases.render;
        std::string counts;
        for (size_t i = 0; i < benchmark.counts.size(); ++i) {
            counts += benchmark.counts[i].name + " " + std::to_string(options.counts[i]) + ", ";
        }
        const char* unit = benchmark.unit.c_str();
        std::printf("%sframes %lld, fps %.1f, ns per %s-frame %.1f\n", counts.c_str(), options.frames, fps, unit,
                    seconds * 1e9 / unitFrames);
        std::printf("draw calls per frame: mean %.2f, min %llu, max %llu\n", static_cast<double>(drawCalls) / frames,
                    minCalls, maxCalls);
        std::printf("ns per %s-frame by phase: Lua update %.1f, visit %.1f, render %.1f (present: %s)\n", unit,
                    s_phases.update * 1e9 / unitFrames, visit * 1e9 / unitFrames, s_phases.render * 1e9 / unitFrames,
                    presentName(options.present));
        std::printf("heap allocations per frame: %.2f, minor page faults per frame: %.2f, system ms per frame: "
                    "%.3f\n",
                    static_cast<double>(allocations) / frames,
                    static_cast<double>(usageAfter.minorFaults - usageBefore.minorFaults) / frames,
                    (usageAfter.systemSeconds - usageBefore.systemSeconds) * 1e3 / frames);
        // Sends the results out before the frame is saved and the engine shut down.
        std::fflush(stdout);

        if (!options.saveFrame.empty()) {
            fw::host::FramePixels frame;
            // Nothing is written when the read fails. Either failure changes only the exit status,
            // as the results are already printed.
            if (!surface.readPixels(frame) || !writeFrame(options.saveFrame, frame)) {
                std::fprintf(stderr, "%s: the last frame could not be written to %s\n", benchmark.program.c_str(),
                             options.saveFrame.c_str());
                status = 1;
            }
        }
    }

    // The engine's own end: the director is purged on the next loop.
    view->makeCurrent();
    director->end();
    director->mainLoop();
    // Releases the objects still waiting in the pool before the host is stopped.
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    AppHost::stop();
    // Reset last, so that messages logged during the shutdown still reach standard error.
    fw::setLogSink(nullptr);
    return status;
}

} // namespace fw::bench
