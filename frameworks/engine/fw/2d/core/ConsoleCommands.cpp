/*
 * Connects the debug console's command names to engine work. Handlers that touch the engine
 * capture what they need and queue a closure with performInMainThread, so director, scene and
 * cache state is read and changed there. Commands that report carry a Reply into the closure and
 * finish with a prompt, while plain actions queue their change and send nothing back. The touch
 * and resolution arguments are parsed before anything is queued, so a bad line gets an error text
 * and leaves the engine as it was.
 */
#include "2d/core/ConsoleCommands.h"

#include <cmath>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include "2d/Node.h"
#include "2d/Scene.h"
#include "2d/core/Director.h"
#include "base/Configuration.h"
#include "base/Console.h"
#include "base/fwUtils.h"
#include "platform/Device.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "renderer/TextureCache.h"

namespace fw {

namespace {

// A swipe walks one pixel per move along its longer axis; a distance beyond
// any screen would queue millions of events, so it is refused.
constexpr float kMaxSwipeDistance = 16384.0f;

using Reply = Console::Reply;
using Callback = Console::Callback;

// Queues work for the main thread with the handle that answers the client.
void onMainThread(Console* console, int fd, std::function<void(const Reply&)> work)
{
    // The reply handle is made while the descriptor is at hand and is copied into the closure
    // together with the work. The closure runs after this call has returned, so nothing here may
    // be captured by reference.
    Reply reply = console->replyTo(fd);
    console->performInMainThread([reply, work] { work(reply); });
}

// Engine state the commands change, queued like every other change so the
// main thread is the only one that touches it.
Callback mainThreadAction(Console* console, std::function<void(Director*)> action)
{
    // The director is looked up when the closure runs, not when the command is registered, because
    // it can be purged and made again in between. The descriptor is ignored, as these commands
    // give no answer.
    return [console, action](int fd, const std::string&) {
        console->performInMainThread([action] {
            if (Director* director = Director::getInstance()) {
                action(director);
            }
        });
    };
}

void commandConfig(const Reply& reply)
{
    // The text goes in as an argument of "%s" and not as the format, so a percent sign in it is
    // printed as it stands.
    reply.print("%s", Configuration::getInstance()->getInfo().c_str());
    reply.prompt();
}

void commandFileUtils(const Reply& reply)
{
    FileUtils* utils = FileUtils::getInstance();
    if (utils) {
        reply.print("%s", "\nSearch Paths:\n");
        for (const std::string& path : utils->getSearchPaths()) {
            reply.print("%s\n", path.c_str());
        }
        reply.print("%s", "\nResolution Order:\n");
        for (const std::string& order : utils->getSearchResolutionsOrder()) {
            reply.print("%s\n", order.c_str());
        }
        reply.print("%s", "\nWritable Path:\n");
        reply.print("%s\n", utils->getWritablePath().c_str());
        reply.print("%s", "\nFull Path Cache:\n");
        for (const auto& entry : utils->getFullPathCache()) {
            reply.print("%s -> %s\n", entry.first.c_str(), entry.second.c_str());
        }
    }
    reply.prompt();
}

void commandFps(const Reply& reply)
{
    reply.print("FPS is: %s\n", Director::getInstance()->isDisplayStats() ? "on" : "off");
    reply.prompt();
}

void commandProjection(const Reply& reply)
{
    const char* name = "unknown";
    switch (Director::getInstance()->getProjection()) {
    case Director::Projection::_2D:
        name = "2d";
        break;
    case Director::Projection::_3D:
        name = "3d";
        break;
    case Director::Projection::CUSTOM:
        name = "custom";
        break;
    }
    reply.print("Current projection: %s\n", name);
    reply.prompt();
}

void commandResolution(const Reply& reply)
{
    Director* director = Director::getInstance();
    const Size winSize = director->getWinSize();
    const float scale = director->getContentScaleFactor();
    Size design;
    // Without a GL view the design size, policy and visible rect keep these defaults, and the
    // command still answers.
    int policy = static_cast<int>(ResolutionPolicy::UNKNOWN);
    Rect visible;
    if (GLView* view = director->getOpenGLView()) {
        design = view->getDesignResolutionSize();
        policy = static_cast<int>(view->getResolutionPolicy());
        visible = view->getVisibleRect();
    }
    // Points times the content scale give pixels: 480 x 320 points at a scale of 2 print as 960 x
    // 640. The casts cut fractions off. The policy is printed as its enum number, the form in
    // which the resolution command also takes it as third argument.
    reply.print("Window Size:\n\t%d x %d (points)\n\t%d x %d (pixels)\n\t%d x %d (design resolution)\n"
                "Resolution Policy: %d\nVisible Rect:\n\torigin: %d x %d\n\tsize: %d x %d\n",
                static_cast<int>(winSize.width), static_cast<int>(winSize.height),
                static_cast<int>(winSize.width * scale), static_cast<int>(winSize.height * scale),
                static_cast<int>(design.width), static_cast<int>(design.height), policy,
                static_cast<int>(visible.origin.x), static_cast<int>(visible.origin.y),
                static_cast<int>(visible.size.width), static_cast<int>(visible.size.height));
    reply.prompt();
}

// Prints the node before its children, with one dash per level, and returns the size of the
// subtree including the node itself. A scene with two children, the first of which has one child,
// prints at depths 0, 1, 2, 1 and returns 4.
int dumpNode(const Reply& reply, Node* node, int depth)
{
    reply.send(std::string(static_cast<size_t>(depth), '-'));
    reply.print(" %s\n", node->getDescription().c_str());
    int count = 1;
    for (Node* child : node->getChildren()) {
        count += dumpNode(reply, child, depth + 1);
    }
    return count;
}

void commandSceneGraph(const Reply& reply)
{
    reply.send("\n");
    // Stays 0 when no scene is running, and the total line and the prompt are sent all the same.
    int total = 0;
    if (Scene* scene = Director::getInstance()->getRunningScene()) {
        total = dumpNode(reply, scene, 0);
    }
    reply.print("Total Nodes: %d\n", total);
    reply.prompt();
}

void commandTextures(const Reply& reply)
{
    if (TextureCache* cache = Director::getInstance()->getTextureCache()) {
        reply.print("%s", cache->getCachedTextureInfo().c_str());
    }
    reply.prompt();
}

// Each simulated touch event is one main-thread function carrying its own
// point; the id is read when it runs, as the latest touch command set it.
void queueTouchEvent(Console* console, const SimulatedTouchEvent& event)
{
    auto touchId = console->getSimulatedTouchIdCell();
    console->performInMainThread([touchId, event] {
        // The view is looked up for each event as it runs, so events still queued when the view
        // has gone are dropped.
        GLView* view = Director::getInstance()->getOpenGLView();
        if (!view) {
            return;
        }
        // The handlers take a count and arrays; with a count of 1 the addresses of these locals
        // serve as arrays of one element.
        intptr_t id = touchId->load();
        float x = event.x;
        float y = event.y;
        switch (event.phase) {
        case SimulatedTouchEvent::Phase::Begin:
            view->handleTouchesBegin(1, &id, &x, &y);
            break;
        case SimulatedTouchEvent::Phase::Move:
            view->handleTouchesMove(1, &id, &x, &y);
            break;
        case SimulatedTouchEvent::Phase::End:
            view->handleTouchesEnd(1, &id, &x, &y);
            break;
        }
    });
}

void commandTouch(Console* console, int fd, const std::string& args)
{
    // The whole gesture is planned before the first event is queued, so invalid arguments never
    // leave a touch begun without its end.
    std::vector<SimulatedTouchEvent> events;
    if (!planSimulatedTouch(args, &events)) {
        Console::printToClient(fd, "%s", "touch: invalid arguments.\n");
        return;
    }
    // A private generator: the game's own random sequence is left alone.
    static std::mt19937 generator;
    generator.seed(static_cast<std::mt19937::result_type>(std::time(nullptr)));
    // Stored before the events are queued, so that the begin, the moves and the end find the same
    // id when they load it, unless another touch command comes in between.
    console->getSimulatedTouchIdCell()->store(static_cast<intptr_t>(generator()));
    for (const SimulatedTouchEvent& event : events) {
        queueTouchEvent(console, event);
    }
}

// The moves of a swipe, one step along the longer axis each.
void planSwipeMoves(float x1, float y1, float x2, float y2, std::vector<SimulatedTouchEvent>* events)
{
    // dx and dy are distances without sign and count down the way that is left. The direction
    // comes from the original end points through toward, so it cannot flip during the walk.
    float dx = std::fabs(x1 - x2);
    float dy = std::fabs(y1 - y2);
    float x = x1;
    float y = y1;
    auto toward = [](float from, float to, float step) { return from < to ? step : (from > to ? -step : 0.0f); };
    if (dx > dy) {
        // dx is greater than dy here and dy is not negative, so the divisor is above zero. The
        // shorter axis moves by this ratio per step, which makes both axes arrive together.
        const float step = dy / dx;
        // Stops with at most one pixel left, which the end event covers. From (0, 0) to (4, 2) the
        // step is 0.5 and the moves are (1, 0.5), (2, 1) and (3, 1.5); the end follows at (4, 2).
        while (dx > 1) {
            x += toward(x1, x2, 1.0f);
            y += toward(y1, y2, step);
            events->push_back({SimulatedTouchEvent::Phase::Move, x, y});
            dx -= 1;
        }
    } else if (dy > 1) {
        // Equal distances come here too, with a step of 1. When neither axis is longer than one
        // pixel no move is made, so such a swipe is just a begin and an end.
        const float step = dx / dy;
        while (dy > 1) {
            y += toward(y1, y2, 1.0f);
            x += toward(x1, x2, step);
            events->push_back({SimulatedTouchEvent::Phase::Move, x, y});
            dy -= 1;
        }
    }
}

} // namespace

// Checks the command word, the exact word count and then each number before it clears the output.
// "tap 10 20" has three words and gives two events; "swipe 0 0 4 2" has five words and gives a
// begin, three moves and an end.
bool planSimulatedTouch(const std::string& args, std::vector<SimulatedTouchEvent>* events)
{
    const std::vector<std::string> words = Console::splitText(args, ' ');
    if (words.empty() || (words[0] != "tap" && words[0] != "swipe")) {
        return false;
    }
    // The count includes the command word itself: two numbers follow tap, four follow swipe.
    const size_t wanted = words[0] == "tap" ? 3 : 5;
    if (words.size() != wanted) {
        return false;
    }
    float values[4] = {};
    for (size_t i = 1; i < wanted; ++i) {
        if (!Console::isFloatText(words[i])) {
            return false;
        }
        values[i - 1] = static_cast<float>(utils::atof(words[i].c_str()));
        // "inf" and "nan" read as numbers but name no point on the screen.
        if (!std::isfinite(values[i - 1])) {
            return false;
        }
    }

    events->clear();
    if (wanted == 3) {
        events->push_back({SimulatedTouchEvent::Phase::Begin, values[0], values[1]});
        events->push_back({SimulatedTouchEvent::Phase::End, values[0], values[1]});
        return true;
    }
    const float x1 = values[0], y1 = values[1], x2 = values[2], y2 = values[3];
    // Checked for each axis before any event is added. A distance of exactly 16384 still passes
    // and gives 16383 moves. The limit also keeps the countdown by 1 exact: far above 2^24, taking
    // 1 from a float no longer changes it, and the loop would not end.
    if (std::fabs(x1 - x2) > kMaxSwipeDistance || std::fabs(y1 - y2) > kMaxSwipeDistance) {
        return false;
    }
    events->push_back({SimulatedTouchEvent::Phase::Begin, x1, y1});
    planSwipeMoves(x1, y1, x2, y2, events);
    // Uses the given target and not the last move, so rounding gathered over many steps does not
    // shift the point where the touch ends.
    events->push_back({SimulatedTouchEvent::Phase::End, x2, y2});
    return true;
}

// The outputs are written only on success, so the caller's values survive a failure. Missing
// words, text that is no number and numbers too large for int make the stream fail; text after the
// third number is ignored.
bool parseResolutionArgs(const std::string& args, int* width, int* height, int* policy)
{
    std::istringstream stream(args);
    int w = 0, h = 0, p = 0;
    if (!(stream >> w >> h >> p)) {
        return false;
    }
    // The range test relies on EXACT_FIT being the lowest and FIXED_WIDTH the highest policy
    // accepted. A policy added beyond them is refused until the bound moves with it.
    if (w <= 0 || h <= 0 || p < static_cast<int>(ResolutionPolicy::EXACT_FIT) ||
        p > static_cast<int>(ResolutionPolicy::FIXED_WIDTH)) {
        return false;
    }
    *width = w;
    *height = h;
    *policy = p;
    return true;
}

// Only sets callbacks on commands the console already has; a name it does not find is skipped
// without a message, so a new command must also be registered there. The callbacks hold the raw
// console pointer.
void addConsoleEngineCommands(Console* console)
{
    if (!console) {
        return;
    }
    auto setCallback = [console](const std::string& name, const Callback& callback) {
        if (Console::Command* command = console->getCommand(name)) {
            command->setCallback(callback);
        }
    };
    auto setSubCallback = [console](const std::string& name, const std::string& sub, const Callback& callback) {
        if (Console::Command* command = console->getSubCommand(name, sub)) {
            command->setCallback(callback);
        }
    };
    // A command that answers from the main thread.
    auto answer = [console](void (*work)(const Reply&)) {
        // work is a plain function pointer copied into the callback, so the callback does not
        // depend on the answer helper once this function has returned.
        return [console, work](int fd, const std::string&) { onMainThread(console, fd, work); };
    };

    setCallback("config", answer(commandConfig));

    setSubCallback("director", "pause", mainThreadAction(console, [](Director* d) { d->pause(); }));
    setSubCallback("director", "resume", mainThreadAction(console, [](Director* d) { d->resume(); }));
    setSubCallback("director", "stop", mainThreadAction(console, [](Director* d) { d->stopAnimation(); }));
    setSubCallback("director", "start", mainThreadAction(console, [](Director* d) { d->startAnimation(); }));
    setSubCallback("director", "end", mainThreadAction(console, [](Director* d) { d->end(); }));

    setCallback("fileutils", answer(commandFileUtils));
    setSubCallback("fileutils", "flush", [console](int, const std::string&) {
        console->performInMainThread([] {
            if (FileUtils* utils = FileUtils::getInstance()) {
                utils->purgeCachedEntries();
            }
        });
    });

    setCallback("fps", answer(commandFps));
    // One callback serves both sub commands: the argument text tells them apart, and anything but
    // exactly "on" turns the display off.
    const Callback setStats = [console](int, const std::string& args) {
        const bool on = args == "on";
        console->performInMainThread([on] { Director::getInstance()->setDisplayStats(on); });
    };
    setSubCallback("fps", "on", setStats);
    setSubCallback("fps", "off", setStats);

    setCallback("projection", answer(commandProjection));
    setSubCallback("projection", "2d",
                   mainThreadAction(console, [](Director* d) { d->setProjection(Director::Projection::_2D); }));
    setSubCallback("projection", "3d",
                   mainThreadAction(console, [](Director* d) { d->setProjection(Director::Projection::_3D); }));

    // The report is registered under the empty sub command name, apart from the callback below,
    // which reads arguments and changes the resolution.
    setSubCallback("resolution", "", answer(commandResolution));
    setCallback("resolution", [console](int fd, const std::string& args) {
        int width = 0, height = 0, policy = 0;
        // Parsed before queueing, so the client hears of an error at once and only three checked
        // integers travel to the main thread.
        if (!parseResolutionArgs(args, &width, &height, &policy)) {
            Console::printToClient(fd, "%s", "resolution: invalid arguments.\n");
            return;
        }
        console->performInMainThread([width, height, policy] {
            if (GLView* view = Director::getInstance()->getOpenGLView()) {
                view->setDesignResolutionSize(static_cast<float>(width), static_cast<float>(height),
                                              static_cast<ResolutionPolicy>(policy));
            }
        });
    });

    setCallback("scenegraph", answer(commandSceneGraph));

    setCallback("texture", answer(commandTextures));
    setSubCallback("texture", "flush", mainThreadAction(console, [](Director* d) {
                       if (TextureCache* cache = d->getTextureCache()) {
                           cache->removeAllTextures();
                       }
                   }));

    // tap and swipe can share this handler because planSimulatedTouch reads the gesture from the
    // first word of the arguments.
    const Callback touch = [console](int fd, const std::string& args) { commandTouch(console, fd, args); };
    setSubCallback("touch", "tap", touch);
    setSubCallback("touch", "swipe", touch);

    setCallback("version", [](int fd, const std::string&) { Console::printToClient(fd, "%s\n", fwVersion()); });

    // The writable path is the one of the first upload, kept for the process.
    console->setUploadPathResolver([](const std::string& name) {
        static std::string writablePath;
        FileUtils* utils = FileUtils::getInstance();
        // An empty result means that there is no path to write to.
        if (!utils) {
            return std::string();
        }
        if (writablePath.empty()) {
            writablePath = utils->getWritablePath();
        }
        return utils->getSuitableFOpen(writablePath + name);
    });
}

} // namespace fw
