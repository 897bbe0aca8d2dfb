// The sprite benchmark: runs the game in bench/sprite-game headless, with N
// sprites of one texture that its script moves every frame, for F frames
// back to back (no frame pacing), and prints the frame rate, the cost per
// sprite and frame, and the renderer's draw calls per frame.
//
//   bench_sprite_game N F
//
// The engine's own log goes to standard error so that standard output holds
// only the two result lines.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "2d/Director.h"
#include "AppDelegate.h"
#include "AppHost.h"
#include "app/FWEAGLView-ios.h"
#include "base/AutoreleasePool.h"
#include "base/fwLog.h"
#include "plat/DeviceDirectories.h"
#include "renderer/Renderer.h"

namespace {

// The one application object, constructed before main as on the device.
AppDelegate s_appDelegate;

bool parseCount(const char* text, long long min, long long max, long long* out)
{
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || value < min || value > max) {
        return false;
    }
    *out = value;
    return true;
}

void logToStderr(const char* line, size_t length)
{
    std::fwrite(line, 1, length, stderr);
}

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    long long sprites = 0;
    long long frames = 0;
    // One batch holds at most 65,536 vertices (16-bit indices); 100,000
    // sprites is well past that and still a sane amount of memory.
    if (argc != 3 || !parseCount(argv[1], 1, 100000, &sprites) || !parseCount(argv[2], 1, 1000000, &frames)) {
        std::fprintf(stderr, "usage: bench_sprite_game N F   (N sprites, 1..100000; F frames, 1..1000000)\n");
        return 2;
    }
    fw::setLogSink(logToStderr);
    setenv("EGL_PLATFORM", "surfaceless", 0);
    setenv("FW_BENCH_SPRITES", std::to_string(sprites).c_str(), 1);

    std::error_code error;
    const fs::path writable = fs::temp_directory_path(error) / "fw-bench-sprite-game";
    fs::create_directories(writable, error);
    plat::DeviceDirectories::setResourceRoot(FW_SPRITE_GAME_DIR);
    plat::DeviceDirectories::setDocumentsDirectory(writable.string());

    // The app shell's launch, which runs the game once the publisher's
    // (stand-in) SDK has started.
    AppHost::Options host;
    host.screenSize = fw::Size(960, 640);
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
        fw::Renderer* renderer = director->getRenderer();
        unsigned long long drawCalls = 0;
        unsigned long long minCalls = ~0ULL;
        unsigned long long maxCalls = 0;
        const auto start = std::chrono::steady_clock::now();
        for (long long i = 0; i < frames; ++i) {
            director->mainLoop();
            const unsigned long long calls = renderer->getDrawnBatches();
            drawCalls += calls;
            minCalls = calls < minCalls ? calls : minCalls;
            maxCalls = calls > maxCalls ? calls : maxCalls;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double fps = static_cast<double>(frames) / seconds;
        const double nsPerSpriteFrame = seconds * 1e9 / (static_cast<double>(sprites) * static_cast<double>(frames));
        std::printf("sprites %lld, frames %lld, fps %.1f, ns per sprite-frame %.1f\n", sprites, frames, fps,
                    nsPerSpriteFrame);
        std::printf("draw calls per frame: mean %.2f, min %llu, max %llu\n",
                    static_cast<double>(drawCalls) / static_cast<double>(frames), minCalls, maxCalls);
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
