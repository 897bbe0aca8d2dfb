// The farrowind program on the Linux host. It starts the application the way
// the device starts the app shell: the shell's delegate builds the GL surface
// with the application's formats, wraps it in the engine's GL view, hands
// that to the director and starts the publisher's SDK, whose start completion
// runs the application; its launch runs the game's "src/main.lua", and the
// host then drives the frame loop, headless (EGL, no display needed) or in a
// window. Frames count from the first one drawn, the SDK's start screen
// included, so a run ends on its count even while the start waits. The last
// frame can be saved as a PNG. A game that cannot start,
// or whose scripts raised an error while it ran, ends the program with
// status 1.
#include <strings.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "2d/core/Director.h"
#include "AppDelegate.h"
#include "AppHost.h"
#include "CommandLineValues.h"
#include "QuitSignals.h"
#include "app/FWEAGLView-ios.h"
#include "audio/AudioEngine.h"
#include "audio/SimpleAudioEngine.h"
#include "base/AutoreleasePool.h"
#include "base/Scheduler.h"
#include "base/fwClock.h"
#include "base/fwLog.h"
#include "plat/DeviceDirectories.h"
#include "plat/MainQueue.h"
#include "plat/SystemApplication.h"
#include "plat/URLSession.h"
#include "plat/ui/PangoTextMetrics.h"
#include "platform/Image.h"
#include "platform/ImageLimits.h"
#include "platform/linux-host/FrameDriver.h"
#include "platform/linux-host/GLContext.h"
#include "platform/linux-host/ProcessMemory.h"
#include "scripting/lua-bindings/manual/LuaEngine.h"
#include "sdk/YKStudioRequest.h"

namespace {

// The one application object, constructed before main as on the device.
AppDelegate s_appDelegate;

// A headless run's clock: one display refresh of time for each refresh the
// frame driver has made. A frame then shows the same picture however long
// the machine took to draw the ones before it; on a loaded machine real
// time would push every action, transition and camera ahead.
class RefreshClock : public fw::Clock {
public:
    TimePoint now() override
    {
        const double seconds = static_cast<double>(fw::host::FrameDriver::getInstance()->refreshCount()) /
                               fw::host::FrameDriver::kRefreshRate;
        return _start + std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double>(seconds));
    }

private:
    const TimePoint _start = std::chrono::steady_clock::now();
};

// How long a script may keep the main thread after a quit signal before it
// is interrupted.
constexpr std::chrono::milliseconds kQuitGrace(1000);

struct Options {
    std::string gameDir = FW_DEFAULT_GAME_DIR;
    std::string writableDir;
    int width = 960;
    int height = 640;
    long long frames = -2; // unset: 120 headless, unbounded in a window
    bool window = false;
    std::string screenshot;
    std::string publisherAuthority;
    std::string studioApi;
    std::vector<CommandLineValues::Tap> taps;
    std::vector<std::pair<long long, std::string>> frameShots; // frame, file
    bool awaitNetwork = false;
};

void usage(std::FILE* out)
{
    std::fprintf(out,
                 "usage: farrowind [--game DIR | DIR] [--writable DIR] [--size WxH] [--frames N] [--window]\n"
                 "                 [--screenshot FILE.png] [--publisher-authority FILE.pem]\n"
                 "                 [--studio-api https://HOST:PORT] [--tap X,Y@N]... [--await-network]\n"
                 "                 [--screenshot-at N:FILE.png]...\n"
                 "  --game DIR, DIR    the game folder, which holds src/main.lua (default: %s)\n"
                 "  --writable DIR     the folder the game may write to (default: ~/.local/share/farrowind)\n"
                 "  --size WxH         the surface size in pixels (default: 960x640)\n"
                 "  --frames N         frames to run, counted from the first one drawn (the\n"
                 "                     publisher's start screen included); 0 runs until the window\n"
                 "                     closes or SIGINT (default: 120 headless, unbounded in a window)\n"
                 "  --window           a window when a display exists (headless otherwise)\n"
                 "  --screenshot FILE  writes the last frame as a PNG\n"
                 "  --publisher-authority FILE\n"
                 "                     trusts the authority's certificates (PEM) in place of the\n"
                 "                     system's, for a publisher on this machine (loopback-publisher)\n"
                 "  --studio-api BASE  the studio's API at this https address, in place of the game\n"
                 "                     folder's (ykConf.plist's StudioAPIBase) or the build's\n"
                 "  --tap X,Y@N        a finger down and up at pixel (X, Y) after frame N, through\n"
                 "                     the window's touch input (for scripted runs; repeatable)\n"
                 "  --screenshot-at N:FILE  writes frame N as a PNG (repeatable)\n"
                 "  --await-network    headless: each frame first waits (10 s at most) for the\n"
                 "                     network answers under way, so an answer shows on the next\n"
                 "                     frame however loaded the machine is (for scripted runs)\n",
                 FW_DEFAULT_GAME_DIR);
}

// 0 on success, 2 (after a message) for a bad command line, -1 for --help.
int parseOptions(int argc, char** argv, Options* options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            usage(stdout);
            return -1;
        } else if (arg == "--window") {
            options->window = true;
        } else if ((arg == "--game" && hasValue) || (!arg.empty() && arg[0] != '-')) {
            // The last one named wins, so a wrapper's default can be overridden.
            options->gameDir = arg == "--game" ? argv[++i] : argv[i];
        } else if (arg == "--writable" && hasValue) {
            options->writableDir = argv[++i];
        } else if (arg == "--publisher-authority" && hasValue) {
            options->publisherAuthority = argv[++i];
        } else if (arg == "--studio-api" && hasValue) {
            options->studioApi = argv[++i];
            if (options->studioApi.compare(0, 8, "https://") != 0) {
                std::fprintf(stderr, "farrowind: --studio-api takes an https address, not \"%s\"\n",
                             options->studioApi.c_str());
                return 2;
            }
        } else if (arg == "--tap" && hasValue) {
            CommandLineValues::Tap tap;
            if (!CommandLineValues::parseTap(argv[++i], &tap)) {
                std::fprintf(stderr, "farrowind: --tap takes X,Y@FRAME (pixels, then a frame count), not \"%s\"\n",
                             argv[i]);
                return 2;
            }
            options->taps.push_back(tap);
        } else if (arg == "--screenshot-at" && hasValue) {
            const std::string text = argv[++i];
            const size_t colon = text.find(':');
            long long frame = 0;
            const std::string name = colon == std::string::npos ? std::string() : text.substr(colon + 1);
            if (colon == std::string::npos ||
                !CommandLineValues::parseCount(text.substr(0, colon).c_str(), 1, 1LL << 40, &frame) ||
                name.size() < 5 || strcasecmp(name.c_str() + name.size() - 4, ".png") != 0) {
                std::fprintf(stderr, "farrowind: --screenshot-at takes N:FILE.png, not \"%s\"\n", text.c_str());
                return 2;
            }
            options->frameShots.emplace_back(frame, name);
        } else if (arg == "--await-network") {
            options->awaitNetwork = true;
        } else if (arg == "--screenshot" && hasValue) {
            options->screenshot = argv[++i];
            const std::string& name = options->screenshot;
            if (name.size() < 5 || strcasecmp(name.c_str() + name.size() - 4, ".png") != 0) {
                std::fprintf(stderr, "farrowind: --screenshot takes a file name ending in .png, not \"%s\"\n",
                             name.c_str());
                return 2;
            }
        } else if (arg == "--size" && hasValue) {
            if (!CommandLineValues::parseSize(argv[++i], &options->width, &options->height)) {
                std::fprintf(stderr, "farrowind: --size takes WxH with both from 1 to 16384, not \"%s\"\n", argv[i]);
                return 2;
            }
        } else if (arg == "--frames" && hasValue) {
            if (!CommandLineValues::parseCount(argv[++i], 0, 1LL << 40, &options->frames)) {
                std::fprintf(stderr, "farrowind: --frames takes a count of 0 or more, not \"%s\"\n", argv[i]);
                return 2;
            }
        } else {
            std::fprintf(stderr, "farrowind: unknown or incomplete option \"%s\"\n", arg.c_str());
            usage(stderr);
            return 2;
        }
    }
    // Refused now rather than after every frame has run: the saved picture
    // is held whole in memory, within the image limit.
    if (!options->screenshot.empty() && !fw::imageSizeAcceptable(options->width, options->height, 4)) {
        std::fprintf(stderr,
                     "farrowind: a %dx%d screenshot is larger than the %lld MB a picture may take "
                     "(4 bytes a pixel, 8192x8192 at most); use a smaller --size\n",
                     options->width, options->height, static_cast<long long>(fw::kMaxDecodedImageBytes >> 20));
        return 2;
    }
    return 0;
}

bool writeScreenshot(fw::FWEAGLView* view, const std::string& file)
{
    namespace fs = std::filesystem;
    fw::host::FramePixels frame;
    if (!view->surface().readPixels(frame)) {
        std::fprintf(stderr, "farrowind: the last frame could not be read back\n");
        return false;
    }
    std::error_code error;
    const fs::path path = fs::absolute(file, error);
    if (error) {
        std::fprintf(stderr, "farrowind: bad screenshot path \"%s\"\n", file.c_str());
        return false;
    }
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), error);
    }
    fw::Image* image = new (std::nothrow) fw::Image();
    bool saved = image &&
                 image->initWithRawData(frame.rgba.data(), static_cast<ssize_t>(frame.rgba.size()), frame.width,
                                        frame.height, 8, false) &&
                 image->saveToFile(path.string(), true);
    if (image) {
        image->release();
    }
    if (saved) {
        fw::log("farrowind: wrote the last frame (%dx%d) to %s", frame.width, frame.height, path.c_str());
    } else {
        std::fprintf(stderr, "farrowind: could not write %s\n", path.c_str());
    }
    return saved;
}

// The engine's own end: the next loop purges the director, which ends the GL
// view, stops the frame driver and takes the surface down.
void shutDown(fw::FWEAGLView* view, void* quitKey)
{
    // A headless run's clock counts the frame driver's refreshes, and the
    // driver goes with the shut-down: time runs on without it.
    fw::setEngineClock(nullptr);
    fw::Director* director = fw::Director::getInstance();
    // Sounds go first, while the scripts their handlers call are still
    // there; the sound library then finds its device closed at exit.
    fw::experimental::AudioEngine::end();
    Resonance::SimpleAudioEngine::end();
    view->makeCurrent();
    director->getScheduler()->unscheduleUpdate(quitKey);
    director->end();
    director->mainLoop();
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    AppHost::stop();
}

// How long a headless frame waits for network answers (--await-network).
constexpr double kNetworkWait = 10.0;

// A finger down and up at a pixel, as the window's mouse gives it.
void deliverTap(fw::FWEAGLView* view, const CommandLineValues::Tap& tap)
{
    fw::host::TouchPoint point{1, static_cast<float>(tap.x), static_cast<float>(tap.y)};
    view->surface().deliverTouches(fw::host::TouchPhase::Began, &point, 1);
    view->surface().deliverTouches(fw::host::TouchPhase::Ended, &point, 1);
}

// The scripted side of a run (--tap, --screenshot-at, --await-network),
// frame by frame from the first frame drawn, the publisher's start screen
// included: a frame's taps and pictures come after it is drawn and before
// the next one, and, headless, each frame first waits for the network
// answers under way, which the next turn of the main loop then delivers.
class ScriptedFrames {
public:
    void setUp(fw::FWEAGLView* view, const Options& options, bool windowed)
    {
        _view = view;
        _taps = options.taps;
        _shots = options.frameShots;
        _awaitNetwork = options.awaitNetwork && !windowed;
    }
    bool active() const { return !_taps.empty() || !_shots.empty() || _awaitNetwork; }

    // The taps asked for before the first frame.
    void beforeFirstFrame()
    {
        for (const CommandLineValues::Tap& tap : _taps) {
            if (tap.frame == 0) {
                deliverTap(_view, tap);
            }
        }
    }

    // From the frame's update, before it is drawn.
    void frameStarts()
    {
        ++_frame;
        for (const CommandLineValues::Tap& tap : _taps) {
            if (tap.frame == _frame) {
                plat::MainQueue::post([view = _view, tap] { deliverTap(view, tap); });
            }
        }
        bool shot = false;
        for (const auto& entry : _shots) {
            if (entry.first == _frame) {
                _pendingShots.push_back(entry.second);
                shot = true;
            }
        }
        if (shot) {
            plat::MainQueue::post([this] { writePendingShots(); });
        }
        if (_awaitNetwork && !plat::URLSession::waitForTransfers(kNetworkWait)) {
            fw::log("farrowind: network answers still under way after %.0f s; the frames go on", kNetworkWait);
        }
    }

    // The pictures of the frame last drawn; also at the end of the run, for
    // the last frame's.
    void writePendingShots()
    {
        std::vector<std::string> files;
        files.swap(_pendingShots);
        for (const std::string& file : files) {
            _shotsWritten = writeScreenshot(_view, file) && _shotsWritten;
        }
    }
    bool shotsWritten() const { return _shotsWritten; }

private:
    fw::FWEAGLView* _view = nullptr;
    std::vector<CommandLineValues::Tap> _taps;
    std::vector<std::pair<long long, std::string>> _shots;
    bool _awaitNetwork = false;
    long long _frame = 0;
    std::vector<std::string> _pendingShots;
    bool _shotsWritten = true;
};

// Says so on standard error when a script had to be interrupted to quit.
bool reportInterruptedScript()
{
    if (!QuitSignals::interruptedScript()) {
        return false;
    }
    std::fprintf(stderr, "farrowind: a script was still running %lld ms after %s and was interrupted\n",
                 static_cast<long long>(kQuitGrace.count()), QuitSignals::signalName());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    // Before anything sizeable is allocated: the frames' memory stays ours.
    fw::host::keepFreedHeapMemory();
    Options options;
    const int parsed = parseOptions(argc, argv, &options);
    if (parsed != 0) {
        return parsed < 0 ? 0 : parsed;
    }

    std::error_code error;
    const fs::path game = fs::absolute(options.gameDir, error);
    // Whether it holds "src/main.lua" is the launch's to say: it looks through
    // the game's search paths, where the compiled form counts too.
    if (error || !fs::is_directory(game, error)) {
        if (!error && fs::exists(game, error)) {
            std::fprintf(stderr, "farrowind: %s is not a folder: the game is a folder holding src/main.lua\n",
                         options.gameDir.c_str());
        } else {
            std::fprintf(stderr, "farrowind: there is no game folder at %s\n", options.gameDir.c_str());
        }
        return 2;
    }
    plat::DeviceDirectories::setResourceRoot(game.string());
    if (!options.writableDir.empty()) {
        fs::create_directories(options.writableDir, error);
        if (!fs::is_directory(options.writableDir, error)) {
            std::fprintf(stderr, "farrowind: cannot use %s as the writable folder\n", options.writableDir.c_str());
            return 2;
        }
        plat::DeviceDirectories::setDocumentsDirectory(options.writableDir);
    }

    if (!options.publisherAuthority.empty()) {
        // Every network client of the program then trusts this authority
        // alone; certificates are still checked.
        const fs::path authority = fs::absolute(options.publisherAuthority, error);
        if (error || !fs::is_regular_file(authority, error)) {
            std::fprintf(stderr, "farrowind: there is no authority certificate at %s\n",
                         options.publisherAuthority.c_str());
            return 2;
        }
        plat::URLSession::setTransportConfig({authority.string()});
    }

    if (!options.studioApi.empty()) {
        YKStudioRequest::setBaseAddress(options.studioApi);
    }

    const bool windowed = options.window && fw::host::GLContext::displayAvailable();
    if (options.window && !windowed) {
        std::fprintf(stderr, "farrowind: --window needs a display, and DISPLAY and WAYLAND_DISPLAY are unset: "
                             "running headless instead\n");
    }
    long long frames = options.frames;
    if (frames == -2) {
        frames = windowed ? -1 : 120;
    } else if (frames == 0) {
        frames = -1;
    }

    QuitSignals::install(kQuitGrace, [] { fw::host::FrameDriver::getInstance()->requestQuit(); });
    // Made here rather than by the launch so that a first script stuck in a
    // loop can already be interrupted: the SDK's start may run it at once.
    if (fw::LuaEngine* engine = fw::LuaEngine::getInstance()) {
        QuitSignals::watchScripts(engine->getLuaStack()->getLuaState());
    }

    static RefreshClock refreshClock;
    if (!windowed) {
        fw::setEngineClock(&refreshClock);
    }

    // The platform's views measure their texts with the fonts they are drawn
    // with, so the SDK's screens lay out what the player sees.
    plat::ui::TextMetrics::install(&plat::ui::PangoTextMetrics::shared());

    // The launch of the device's app shell: formats, surface, GL view,
    // director, then the publisher's SDK, whose start runs the application.
    AppHost::Options host;
    host.screenSize = fw::Size(static_cast<float>(options.width), static_cast<float>(options.height));
    host.windowed = windowed;
    AppController* controller = AppHost::start(host);
    fw::FWEAGLView* view = controller->glView();
    if (!view) {
        QuitSignals::finishScripts();
        AppHost::stop();
        return 1;
    }
    fw::Director* director = fw::Director::getInstance();
    // Focus and iconify stand for resigning and regaining active state.
    view->surface().setActivationHandler([](bool active) {
        if (active) {
            plat::SystemApplication::becomeActive();
        } else {
            plat::SystemApplication::resignActive();
        }
    });

    static int quitKey = 0;
    director->getScheduler()->schedulePerFrame(
        [](float) {
            if (QuitSignals::requested()) {
                fw::host::FrameDriver::getInstance()->requestQuit();
            }
        },
        &quitKey, 0, false);

    // Scripted runs count their frames from the first one drawn, so a tap or
    // a picture can reach the SDK's start screen too.
    static int scriptedKey = 0;
    static ScriptedFrames scripted;
    scripted.setUp(view, options, windowed);
    if (scripted.active()) {
        director->getScheduler()->schedulePerFrame([](float) { scripted.frameStarts(); }, &scriptedKey, 0, false);
        scripted.beforeFirstFrame();
    }

    // The SDK may take its time to start; the main queue runs meanwhile, and
    // frames show its start screen (and the prompt when the publisher cannot
    // be reached) over the empty scene and take the player's taps. These
    // frames count towards --frames: a run can end here as any run ends.
    long long waited = 0;
    while (!s_appDelegate.launchRan() && !QuitSignals::requested() && !view->surface().shouldClose() &&
           (frames < 0 || waited < frames)) {
        view->surface().pollEvents();
        plat::MainQueue::drain();
        if (s_appDelegate.launchRan()) {
            break;
        }
        director->drawScene();
        ++waited;
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    const bool launchRan = s_appDelegate.launchRan();
    if (launchRan && !s_appDelegate.launched()) {
        // The launch said why on standard error; no frame of the game is drawn.
        director->getScheduler()->unscheduleUpdate(&scriptedKey);
        QuitSignals::finishScripts();
        shutDown(view, &quitKey);
        reportInterruptedScript();
        return 1;
    }
    long long ran = waited;
    if (launchRan) {
        if (waited > 0) {
            fw::log("farrowind: the game started after %lld frame%s of the publisher's start", waited,
                    waited == 1 ? "" : "s");
        }
        fw::host::FrameDriver* driver = fw::host::FrameDriver::getInstance();
        driver->setSurfaceView(&view->surface());
        ran += driver->runLoop(frames < 0 ? -1 : frames - waited);
    } else {
        fw::log("farrowind: the run ended during the publisher's start; the game's scripts did not run");
    }
    director->getScheduler()->unscheduleUpdate(&scriptedKey);
    QuitSignals::finishScripts();
    fw::log("farrowind: ran %lld frames", ran);

    // A failing update handler fails again every frame; its traceback
    // scrolls the first one away. Name it once more at the end and let a
    // script that calls the program see the failure.
    const int scriptErrors = s_appDelegate.playScriptErrors();
    if (scriptErrors > 0) {
        std::fprintf(stderr, "farrowind: %d script error%s while the game ran; the first: %s\n", scriptErrors,
                     scriptErrors == 1 ? "" : "s", s_appDelegate.firstPlayScriptError().c_str());
    }
    scripted.writePendingShots();
    bool ok = scripted.shotsWritten();
    if (!options.screenshot.empty()) {
        ok = writeScreenshot(view, options.screenshot) && ok;
    }

    plat::SystemApplication::terminate();
    shutDown(view, &quitKey);
    return reportInterruptedScript() || !ok || scriptErrors > 0 ? 1 : 0;
}
