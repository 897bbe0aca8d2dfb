// The farrowind program run as players run it, headless, on game folders the
// tests write: what its frames show, and how it ends when a game cannot start.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "platform/Image.h"

extern char** environ;

namespace fw::test {
namespace {

namespace fs = std::filesystem;

struct Rgb {
    int r;
    int g;
    int b;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c)
{
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

struct Outcome {
    int status = -1; // exit status; -1 when the program did not exit normally
    std::string out;
    std::string err;
};

std::string readText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        result.push_back(line);
    }
    return result;
}

// A decoded screenshot with its pixels read as RGB, whatever its channels.
class Screenshot {
public:
    explicit Screenshot(const fs::path& file)
    {
        _image = new (std::nothrow) Image();
        if (_image && !_image->initWithImageFile(file.string())) {
            _image->release();
            _image = nullptr;
        }
    }
    ~Screenshot()
    {
        if (_image) {
            _image->release();
        }
    }
    bool valid() const { return _image != nullptr; }
    int width() const { return _image->getWidth(); }
    int height() const { return _image->getHeight(); }
    Rgb at(int x, int y) const
    {
        const ssize_t channels = _image->getDataLen() / (static_cast<ssize_t>(width()) * height());
        const unsigned char* p = _image->getData() + (static_cast<ssize_t>(y) * width() + x) * channels;
        return {p[0], p[1], p[2]};
    }

private:
    Image* _image = nullptr;
};

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!glAvailable(&why)) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << why << ")";
        }
        setenv("EGL_PLATFORM", "surfaceless", 1);
        char pattern[] = "/tmp/fw-launch-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        game = root / "game";
        fs::create_directories(game);
    }
    void TearDown() override
    {
        if (!root.empty()) {
            std::error_code ignored;
            fs::remove_all(root, ignored);
        }
    }

    void writeFile(const std::string& relative, const std::string& text)
    {
        const fs::path file = game / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

    // Runs the program with the arguments after a writable folder of the
    // test's own; its output is collected in files.
    Outcome run(std::vector<std::string> args)
    {
        const pid_t pid = start(std::move(args));
        return pid > 0 ? finish(pid) : Outcome{};
    }

    // The same in steps: start, then wait for the end and read the output.
    pid_t start(std::vector<std::string> args)
    {
        args.insert(args.begin(), {FARROWIND_PROGRAM, "--writable", (root / "writable").string()});
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        const std::string outFile = (root / "stdout.txt").string();
        const std::string errFile = (root / "stderr.txt").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) {
            ADD_FAILURE() << "could not start " << argv[0];
            return 0;
        }
        return pid;
    }
    // With a bound (in polls of 10 ms), a program still running then is
    // killed and its status is -2.
    Outcome finish(pid_t pid, int maxPolls = -1)
    {
        int status = 0;
        bool ended = false;
        for (int polls = 0; maxPolls >= 0 && polls < maxPolls && !ended; ++polls) {
            ended = waitpid(pid, &status, WNOHANG) == pid;
            if (!ended) {
                ::usleep(10000);
            }
        }
        const bool timedOut = maxPolls >= 0 && !ended;
        if (timedOut) {
            ::kill(pid, SIGKILL);
        }
        while (!ended && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        Outcome outcome;
        outcome.status = timedOut ? -2 : WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        outcome.out = readText(root / "stdout.txt");
        outcome.err = readText(root / "stderr.txt");
        return outcome;
    }

    fs::path shot() const { return root / "shot.png"; }

    fs::path root;
    fs::path game;
};

// A scene whose first two updates leave the clear colour red and whose third
// turns it green: the frame count decides what the last frame shows.
const char* const kColourGame = R"(
local director = fw.Director:getInstance()
local scene = fw.Scene:create()
local updates = 0
director:setClearColor({r = 1, g = 0, b = 0, a = 1})
scene:scheduleUpdateWithPriorityLua(function(dt)
    updates = updates + 1
    if updates == 3 then
        director:setClearColor({r = 0, g = 1, b = 0, a = 1})
    end
end, 0)
director:runWithScene(scene)
)";

TEST_F(LaunchTest, TheLastFrameShowsWhatTheScriptsDrew)
{
    writeFile("src/main.lua", kColourGame);
    struct Case {
        bool positional;
        const char* frames;
        Rgb expected;
    };
    const Case cases[] = {
        {false, "2", {255, 0, 0}},
        {true, "2", {255, 0, 0}},
        {false, "5", {0, 255, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.positional ? "GAME_DIR" : "--game") + ", frames " + c.frames);
        std::vector<std::string> args = {"--size", "64x48", "--frames", c.frames, "--screenshot", shot().string()};
        if (c.positional) {
            args.push_back(game.string());
        } else {
            args.insert(args.begin(), {"--game", game.string()});
        }
        fs::remove(shot());
        const Outcome outcome = run(args);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_NE(outcome.out.find(std::string("ran ") + c.frames + " frames"), std::string::npos) << outcome.out;
        Screenshot image(shot());
        ASSERT_TRUE(image.valid());
        ASSERT_EQ(image.width(), 64);
        ASSERT_EQ(image.height(), 48);
        const int points[][2] = {{0, 0}, {63, 0}, {0, 47}, {63, 47}, {32, 24}};
        for (const auto& p : points) {
            const Rgb got = image.at(p[0], p[1]);
            EXPECT_TRUE(got.r == c.expected.r && got.g == c.expected.g && got.b == c.expected.b)
                << "at (" << p[0] << ", " << p[1] << "): " << got << ", expected " << c.expected;
        }
    }
}

TEST_F(LaunchTest, TheFirstScriptRunsAfterTheDebugFlagWithResBeforeSrc)
{
    // The same module in both folders: "res" comes first in the search paths.
    writeFile("res/probe.lua", "return 'res'");
    writeFile("src/probe.lua", "return 'src'");
    writeFile("src/main.lua", R"(
assert(FW_DEBUG == 0, "FW_DEBUG is " .. tostring(FW_DEBUG))
assert(require("probe") == "res", "probe came from src")
fw.Director:getInstance():runWithScene(fw.Scene:create())
)");
    const Outcome outcome = run({game.string(), "--frames", "1"});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    // Full paths in the order they are searched: the hot-update folder, then
    // the bundle's root (the game folder) and its folders.
    const std::string downloads = (root / "writable" / "Download").string();
    const std::string base = game.string();
    EXPECT_NE(outcome.out.find("first match wins:\n[0]: " + downloads + "/src/\n[1]: " + downloads + "/res/\n[2]: " +
                               downloads + "/\n[3]: " + base + "/\n[4]: " + base + "/res/\n[5]: " + base + "/src/\n"),
              std::string::npos)
        << outcome.out;
}

TEST_F(LaunchTest, HotUpdatedScriptsRunUntilTheBundleChangesItsVersion)
{
    const auto setVersion = [this](const char* version) {
        writeFile("Info.plist", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                            "<key>CFBundleShortVersionString</key><string>") +
                                    version + "</string></dict></plist>\n");
    };
    const auto download = [this](const std::string& relative, const std::string& text) {
        const fs::path file = root / "writable" / "Download" / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    };
    const fs::path userData = root / "writable" / "UserData.txt";
    writeFile("src/main.lua", "release_print('from the bundle')");
    setVersion("1.0");
    struct Step {
        const char* what;
        const char* version;
        const char* ran;
        bool downloadsKept;
    };
    const Step steps[] = {
        {"first install", "1.0", "from the bundle", false},
        {"same version", "1.0", "from the download", true},
        {"new version", "1.1", "from the bundle", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        setVersion(step.version);
        download("src/main.lua", "release_print('from the download')");
        std::ofstream(userData) << "saved";
        const Outcome outcome = run({game.string(), "--frames", "1"});
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_NE(outcome.out.find(step.ran), std::string::npos) << outcome.out;
        EXPECT_EQ(fs::exists(root / "writable" / "Download"), step.downloadsKept);
        EXPECT_EQ(fs::exists(userData), step.downloadsKept);
        EXPECT_NE(readText(root / "writable" / "ClientVersionInfo.txt").find(std::string("<string>") + step.version),
                  std::string::npos);
    }
}

TEST_F(LaunchTest, AFirstScriptThatFailsEndsTheProgramWithItsError)
{
    struct Case {
        const char* name;
        const char* script;
        std::vector<std::string> expectedInError;
    };
    const Case cases[] = {
        {"run-time error",
         "local function explode()\n  error('the fuse was short')\nend\nexplode()\n",
         {"the fuse was short", "stack traceback:", "main.lua\"]:2: in function 'explode'",
          "main.lua\"]:4: in main chunk", "raised an error"}},
        {"the script's own handler set before the error",
         "__G__TRACKBACK__ = function(m) return m end\nerror('after the handler')\n",
         {"after the handler", "stack traceback:", "raised an error"}},
        {"error object that is no text", "error({})\n", {"error object is a table value", "stack traceback:"}},
        {"does not compile", "local = 1\n", {"main.lua\"]:1: '<name>' expected near '='", "cannot start"}},
        {"returns non-zero", "return 3\n", {"returned 3"}},
        {"returns true", "return true\n", {"\"src/main.lua\" returned true"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("src/main.lua", c.script);
        fs::remove(shot());
        const Outcome outcome = run({game.string(), "--frames", "3", "--screenshot", shot().string()});
        EXPECT_EQ(outcome.status, 1) << outcome.err;
        for (const std::string& text : c.expectedInError) {
            EXPECT_NE(outcome.err.find(text), std::string::npos) << "no \"" << text << "\" in:\n" << outcome.err;
        }
        EXPECT_EQ(outcome.out.find("ran "), std::string::npos) << "frames ran:\n" << outcome.out;
        EXPECT_FALSE(fs::exists(shot()));
    }
}

// An update that fails fails again every frame, each time with its
// traceback: the program names the first error once more at its end and
// fails the run. A game with its own handler reports its errors itself.
TEST_F(LaunchTest, AScriptErrorDuringPlayIsNamedAtTheEndAndFailsTheRun)
{
    const std::string failingUpdate = "local scene = fw.Scene:create()\n"
                                      "local updates = 0\n"
                                      "scene:scheduleUpdateWithPriorityLua(function()\n"
                                      "  updates = updates + 1\n"
                                      "  error('broken on update ' .. updates)\n"
                                      "end, 0)\n"
                                      "fw.Director:getInstance():runWithScene(scene)\n";
    struct Case {
        const char* name;
        std::string script;
        int status;
        const char* summary; // nullptr: no summary line
    };
    const Case cases[] = {
        {"the host's handler", failingUpdate, 1, "farrowind: 2 script errors while the game ran; the first: "},
        {"the game's own handler", "__G__TRACKBACK__ = function(m) return m end\n" + failingUpdate, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile("src/main.lua", c.script);
        fs::remove(shot());
        // Three frames run two updates.
        const Outcome outcome = run({game.string(), "--frames", "3", "--screenshot", shot().string()});
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        EXPECT_NE(outcome.out.find("ran 3 frames"), std::string::npos) << outcome.out;
        EXPECT_TRUE(fs::exists(shot())) << "the frames still ran and the screenshot was written";
        if (c.summary) {
            EXPECT_NE(outcome.err.find("[LUA ERROR]"), std::string::npos) << outcome.err;
            const size_t summary = outcome.err.find(c.summary);
            ASSERT_NE(summary, std::string::npos) << outcome.err;
            const std::string first = outcome.err.substr(summary);
            EXPECT_NE(first.find("main.lua\"]:5: broken on update 1\n"), std::string::npos) << first;
        } else {
            EXPECT_EQ(outcome.err.find("while the game ran"), std::string::npos) << outcome.err;
        }
    }
}

TEST_F(LaunchTest, AWindowWithoutADisplaySaysItRunsHeadless)
{
    const std::pair<std::string, std::string> saved[] = {
        {"DISPLAY", getenv("DISPLAY") ? getenv("DISPLAY") : ""},
        {"WAYLAND_DISPLAY", getenv("WAYLAND_DISPLAY") ? getenv("WAYLAND_DISPLAY") : ""},
    };
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    writeFile("src/main.lua", kColourGame);
    const Outcome outcome = run({game.string(), "--window", "--frames", "1", "--screenshot", shot().string()});
    for (const auto& variable : saved) {
        if (!variable.second.empty()) {
            setenv(variable.first.c_str(), variable.second.c_str(), 1);
        }
    }
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("farrowind: --window needs a display, and DISPLAY and WAYLAND_DISPLAY are unset: "
                               "running headless instead"),
              std::string::npos)
        << outcome.err;
    EXPECT_TRUE(fs::exists(shot()));
}

// Polls for the file a script writes when it is about to hang; bounded.
bool waitForFile(const fs::path& file)
{
    for (int i = 0; i < 2000 && !fs::exists(file); ++i) {
        ::usleep(10000);
    }
    return fs::exists(file);
}

// A script that never returns, in the first script or in an update: the
// first quit signal interrupts it after the grace period with a Lua error
// and the program ends saying so. Where the interruption cannot reach (a loop
// the JIT compiled) the program ends a grace period later; a second signal
// ends it at once.
TEST_F(LaunchTest, AScriptThatNeverReturnsCannotHoldTheProgram)
{
    const std::string ready = (root / "ready").string();
    const std::string hang = "local f = io.open('" + ready + "', 'w') f:write('x') f:close() while true do end\n";
    struct Case {
        const char* name;
        std::string script;
        std::vector<int> signals;
        int status;
        std::vector<std::string> expectedInError;
    };
    const Case cases[] = {
        {"first script, SIGINT",
         "jit.off()\n" + hang,
         {SIGINT},
         1,
         {"interrupted: the script did not return within 1000 ms of SIGINT", "main.lua\"]:2: in main chunk",
          "a script was still running 1000 ms after SIGINT and was interrupted"}},
        {"an update, SIGTERM",
         "jit.off()\nlocal scene = fw.Scene:create()\n"
         "scene:scheduleUpdateWithPriorityLua(function() " +
             hang +
             " end, 0)\n"
             "fw.Director:getInstance():runWithScene(scene)\n",
         {SIGTERM},
         1,
         {"interrupted: the script did not return within 1000 ms of SIGTERM",
          "a script was still running 1000 ms after SIGTERM and was interrupted"}},
        {"compiled loop", hang, {SIGINT}, 1, {"could not be interrupted", "ending now"}},
        {"compiled loop, two signals", hang, {SIGINT, SIGINT}, 128 + SIGINT, {"a second quit signal; ending now"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(ready);
        writeFile("src/main.lua", c.script);
        const pid_t pid = start({game.string(), "--frames", "0"});
        ASSERT_GT(pid, 0);
        if (!waitForFile(ready)) {
            FAIL() << "the script did not start:\n" << finish(pid, 0).err;
        }
        for (size_t i = 0; i < c.signals.size(); ++i) {
            // Signals of one kind that arrive together count once: the next
            // goes only once the program has taken the first.
            for (int polls = 0; i > 0 && polls < 2000; ++polls) {
                if (readText(root / "stderr.txt").find("quitting") != std::string::npos) {
                    break;
                }
                ::usleep(10000);
            }
            ::kill(pid, c.signals[i]);
        }
        const Outcome outcome = finish(pid, 3000);
        ASSERT_NE(outcome.status, -2) << "still running 30 s after the signal:\n" << outcome.err;
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        for (const std::string& text : c.expectedInError) {
            EXPECT_NE(outcome.err.find(text), std::string::npos) << "no \"" << text << "\" in:\n" << outcome.err;
        }
    }
}

TEST_F(LaunchTest, AMissingFirstScriptIsOneClearLine)
{
    writeFile("src/other.lua", "return 1");
    const Outcome outcome = run({game.string(), "--frames", "3"});
    EXPECT_EQ(outcome.status, 1);
    const std::vector<std::string> said = lines(outcome.err);
    ASSERT_EQ(said.size(), 1u) << outcome.err;
    const std::string base = game.string();
    const std::string downloads = (root / "writable" / "Download").string();
    EXPECT_NE(said[0].find("\"src/main.lua\" is in none of the game's folders: " + downloads + "/src/, " + downloads +
                           "/res/, " + downloads + "/, " + base + "/, " + base + "/res/, " + base + "/src/"),
              std::string::npos)
        << said[0];
}

TEST_F(LaunchTest, AGameFolderThatIsNotThereIsRefusedBeforeAnyWindow)
{
    const Outcome outcome = run({(root / "nowhere").string()});
    EXPECT_EQ(outcome.status, 2);
    const std::vector<std::string> said = lines(outcome.err);
    ASSERT_EQ(said.size(), 1u) << outcome.err;
    EXPECT_NE(said[0].find("no game folder"), std::string::npos) << said[0];
}

// What a test expects at one point of a screenshot; y counts from the top.
struct Expected {
    const char* what;
    int x;
    int y;
    Rgb colour;
};

void expectColours(const Screenshot& image, const std::vector<Expected>& points, int tolerance)
{
    for (const Expected& p : points) {
        const Rgb got = image.at(p.x, p.y);
        EXPECT_TRUE(std::abs(got.r - p.colour.r) <= tolerance && std::abs(got.g - p.colour.g) <= tolerance &&
                    std::abs(got.b - p.colour.b) <= tolerance)
            << p.what << " at (" << p.x << ", " << p.y << "): " << got << ", expected " << p.colour;
    }
}

// A 16 x 16 opaque picture: the left half red, the right half white, so
// flips, turns and tints each show in which colour lands on which side.
void writeHalvesPng(const fs::path& file)
{
    const int size = 16;
    std::vector<unsigned char> rgba(static_cast<size_t>(size * size * 4));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            unsigned char* p = &rgba[static_cast<size_t>((y * size + x) * 4)];
            const bool left = x < size / 2;
            p[0] = 255;
            p[1] = left ? 0 : 255;
            p[2] = left ? 0 : 255;
            p[3] = 255;
        }
    }
    fs::create_directories(file.parent_path());
    Image* image = new (std::nothrow) Image();
    ASSERT_NE(image, nullptr);
    const bool saved = image->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), size, size, 8, false) &&
                       image->saveToFile(file.string(), false);
    image->release();
    ASSERT_TRUE(saved) << file;
}

// Sprites of that picture on a 96 x 64 surface over dark blue: as is,
// flipped, turned a quarter clockwise, tinted green, half transparent, and
// one that the update moves 4 pixels right per update from x = 36. The scene
// starts running during the first frame, after that frame's updates, so
// seven frames run six updates.
const char* const kSpritesGame = R"(
local director = fw.Director:getInstance()
local scene = fw.Scene:create()
director:setClearColor({r = 0, g = 0, b = 64 / 255, a = 1})
local function add(x, y)
    local sprite = fw.Sprite:create("halves.png")
    assert(sprite, "halves.png did not load")
    sprite:setPosition(x, y)
    scene:addChild(sprite)
    return sprite
end
add(12, 48)
add(36, 48):setFlippedX(true)
add(60, 48):setColor({r = 0, g = 255, b = 0})
add(84, 48):setRotation(90)
add(12, 16):setOpacity(128)
local mover = add(36, 16)
local updates = 0
scene:scheduleUpdateWithPriorityLua(function(dt)
    updates = updates + 1
    mover:setPosition(36 + 4 * updates, 16)
end, 0)
director:runWithScene(scene)
)";

TEST_F(LaunchTest, SpritesFromAScriptShowFlippedTurnedTintedFadedAndMoved)
{
    writeHalvesPng(game / "res" / "halves.png");
    writeFile("src/main.lua", kSpritesGame);
    const Outcome outcome = run({game.string(), "--size", "96x64", "--frames", "7", "--screenshot", shot().string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    Screenshot image(shot());
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image.width(), 96);
    ASSERT_EQ(image.height(), 64);
    const Rgb red{255, 0, 0};
    const Rgb white{255, 255, 255};
    const Rgb background{0, 0, 64};
    // Sprite centres sit at y = 48 and 16 from the bottom: rows 15 and 47.
    expectColours(image,
                  {
                      {"plain, left half", 8, 15, red},
                      {"plain, right half", 16, 15, white},
                      {"flipped, left half", 32, 15, white},
                      {"flipped, right half", 40, 15, red},
                      {"tinted green, red half", 56, 15, {0, 0, 0}},
                      {"tinted green, white half", 64, 15, {0, 255, 0}},
                      {"turned clockwise, upper half", 84, 11, red},
                      {"turned clockwise, lower half", 84, 19, white},
                      {"between sprites", 24, 15, background},
                      {"moved six updates, left half", 56, 47, red},
                      {"moved six updates, right half", 64, 47, white},
                      {"where the mover started", 36, 47, background},
                      {"past the mover", 76, 47, background},
                  },
                  0);
    // Half opacity over the background.
    expectColours(image,
                  {
                      {"half transparent, red half", 8, 47, {128, 0, 32}},
                      {"half transparent, white half", 16, 47, {128, 128, 160}},
                  },
                  3);
}

TEST_F(LaunchTest, TheSpritesDemoShowsItsStageOverItsFirstBackground)
{
    const Outcome outcome =
        run({FW_SAMPLES_DIR "/sprites-demo", "--size", "960x640", "--frames", "1", "--screenshot", shot().string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("sprites-demo: starting"), std::string::npos) << outcome.out;
    Screenshot image(shot());
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image.height(), 640);
    expectColours(image,
                  {
                      // One update into the fade from the palette's first
                      // colour, dark blue (0.08, 0.10, 0.30); no sprite there.
                      {"background", 2, 2, {20, 26, 77}},
                      // The first floor tile's flat centre.
                      {"floor tile", 24, 615, {40, 190, 170}},
                      // The middle star, yellow (255, 215, 40) tinted pink
                      // (255, 120, 200), at its centre whatever its turn.
                      {"tinted star", 480, 89, {255, 101, 31}},
                  },
                  3);
}

TEST_F(LaunchTest, TheParticlesDemoShowsItsEffectsInFullFlow)
{
    const Outcome outcome =
        run({FW_SAMPLES_DIR "/particles-demo", "--size", "960x640", "--frames", "1", "--screenshot", shot().string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("particles-demo: starting"), std::string::npos) << outcome.out;
    Screenshot image(shot());
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image.height(), 640);
    const Rgb background{5, 5, 15};
    expectColours(image,
                  {
                      {"background", 480, 20, background},
                      {"bottom right corner", 930, 620, background},
                      // Additive particles saturate where they crowd.
                      {"the sun's core", 780, 160, {255, 255, 255}},
                      // Both meteors of the batch node are drawn by its one command.
                      {"first meteor's head", 648, 492, {255, 255, 255}},
                      {"second meteor's head", 800, 492, {255, 255, 255}},
                  },
                  3);
    const Rgb fire = image.at(160, 520);
    EXPECT_GT(fire.r, 200) << "the fire is orange";
    EXPECT_GT(fire.r, fire.g + 100);
    // The ring effect read from its property list (its picture embedded):
    // cyan rings around the middle of the screen.
    int ringPixels = 0;
    for (int x = 330; x < 630; ++x) {
        const Rgb c = image.at(x, 320);
        ringPixels += c.g > 120 && c.b > 150 && c.r < c.g;
    }
    EXPECT_GT(ringPixels, 10);
    const Rgb galaxy = image.at(180, 160);
    EXPECT_GT(galaxy.b, 150) << "the galaxy is blue";
    EXPECT_GT(galaxy.b, galaxy.r + 100);
}

TEST_F(LaunchTest, TheActionsDemoShowsEveryActorAtItsStart)
{
    // The first frame puts the scene on; the second is the actions' first
    // step, which applies their starts.
    const Outcome outcome =
        run({FW_SAMPLES_DIR "/actions-demo", "--size", "960x640", "--frames", "2", "--screenshot", shot().string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("actions-demo: starting"), std::string::npos) << outcome.out;
    // The light's first round begins with its script function and that
    // function's table.
    EXPECT_NE(outcome.out.find("actions-demo: light round 1, 3 blinks"), std::string::npos) << outcome.out;
    Screenshot image(shot());
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image.height(), 640);
    // The first step of every action applies its start, so the first frame
    // is the same on every run (rows counted from the top).
    expectColours(image,
                  {
                      {"background", 20, 40, {18, 20, 31}},
                      {"floor", 480, 620, {51, 61, 81}},
                      {"slider at the track's left end", 120, 440, {255, 140, 25}},
                      {"spinner, beside its bar", 200, 170, {25, 191, 178}},
                      {"hopper on its spot", 330, 240, {242, 76, 89}},
                      {"outside the round hopper", 355, 215, {18, 20, 31}},
                      {"pulser", 500, 190, {204, 76, 216}},
                      {"leaner", 680, 210, {102, 216, 89}},
                      {"fader, still opaque", 840, 170, {255, 255, 255}},
                      {"tinter, still white", 840, 280, {255, 255, 255}},
                      {"light, before its first blink", 680, 310, {255, 255, 153}},
                      {"marker", 480, 530, {140, 178, 255}},
                  },
                  3);
}

TEST_F(LaunchTest, TheSpecialNodesDemoClipsPaintsFillsSketchesAndTrails)
{
    // Eleven frames run ten updates: the timers stand at 50 %, the brush has
    // painted ten dots and the streak's head has moved ten steps.
    const Outcome outcome = run(
        {FW_SAMPLES_DIR "/special-nodes-demo", "--size", "960x640", "--frames", "11", "--screenshot", shot().string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("special-nodes-demo: starting"), std::string::npos) << outcome.out;
    Screenshot image(shot());
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image.height(), 640);
    const Rgb background{20, 24, 40};
    const Rgb gauge{140, 230, 120};
    // Rows counted from the top.
    expectColours(image,
                  {
                      {"clipped picture, top band", 240, 100, {230, 50, 50}},
                      {"clipped picture, bottom band", 240, 260, {50, 110, 230}},
                      {"picture corner, outside the circle", 130, 70, background},
                      {"canvas, cleared blue", 720, 180, {26, 128, 230}},
                      {"canvas, the first dot painted", 790, 142, {255, 217, 51}},
                      {"radial timer, the swept right half", 200, 470, gauge},
                      {"radial timer, the left half", 120, 470, background},
                      {"bar timer, the filled left half", 336, 470, gauge},
                      {"bar timer, the right half", 464, 470, background},
                      {"below the streak", 700, 600, background},
                      {"sketch, the square inside the box", 420, 220, {51, 191, 178}},
                      {"sketch, the square cut at the box's left side", 365, 220, background},
                      {"sketch, the triangle inside the box", 535, 200, {242, 102, 166}},
                      {"sketch, the triangle cut at the box's right side", 575, 235, background},
                      {"sketch, the segment", 470, 125, {255, 217, 51}},
                  },
                  3);
    // Between the head's last positions the streak has barely faded,
    // however long the frames took.
    const Rgb trail = image.at(804, 505);
    EXPECT_GT(trail.b, 200) << trail;
    EXPECT_GT(trail.g, 170) << trail;
    EXPECT_LT(trail.r, trail.g);
}

TEST_F(LaunchTest, TheNavMeshDemoWalksAnAgentTowardItsGoal)
{
    // Thirty-one frames run thirty navigation updates of 1/30 s: the agent
    // has walked about two units along the diagonal from (2, 2) toward the
    // goal at (16, 16), at 30 pixels a unit.
    const Outcome outcome =
        run({FW_SAMPLES_DIR "/navmesh-demo", "--size", "960x640", "--frames", "31", "--screenshot", shot().string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("navmesh-demo: starting"), std::string::npos) << outcome.out;
    Screenshot image(shot());
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image.height(), 640);
    const Rgb floor{60, 70, 90};
    // Rows counted from the top.
    expectColours(image,
                  {
                      {"outside the floor", 100, 320, {20, 24, 40}},
                      {"the floor, off the path", 600, 400, floor},
                      {"the goal", 672, 128, {255, 200, 60}},
                      {"the agent's marker", 311, 489, {240, 80, 90}},
                      {"a step the move callback heard", 280, 520, {255, 255, 255}},
                      {"the path ahead of the agent", 340, 460, floor},
                  },
                  3);
    // Beside the last steps the streak has barely faded, however long the
    // frames took.
    const Rgb trail = image.at(306, 504);
    EXPECT_GT(trail.b, 200) << trail;
    EXPECT_GT(trail.g, 170) << trail;
    EXPECT_LT(trail.r, trail.g);
}

TEST_F(LaunchTest, TheModelDemoLightsATurningCubeUnderACirclingCamera)
{
    // Thirty-one frames run thirty updates of about 1/30 s: a quarter turn
    // of the camera, from (0, 8, 6) to (6, 8, 0).
    const Outcome outcome =
        run({FW_SAMPLES_DIR "/model-demo", "--size", "960x640", "--frames", "31", "--screenshot", shot().string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("model-demo: starting"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("model-demo: 1 mesh, box from -1 to 1"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("model-demo: after a second the camera is at x 6, z 0"), std::string::npos)
        << outcome.out;
    Screenshot image(shot());
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image.height(), 640);
    // The cube's colour (240, 160, 60) times the light it gets: the top
    // faces the sun (3/4 white) and the ambient light (1/4), the sides only
    // the ambient light. Rows counted from the top.
    expectColours(image,
                  {
                      {"the colour brush's background", 20, 20, {20, 25, 45}},
                      {"the top, lit from above", 480, 290, {240, 160, 60}},
                      {"a side, in ambient light only", 470, 370, {60, 40, 15}},
                      {"beside the cube", 600, 320, {20, 25, 45}},
                  },
                  3);
}

TEST_F(LaunchTest, TheSkeletonDemoDrawsAWavingFigureAndAHeldOneWithABoundMarker)
{
    const Outcome outcome =
        run({FW_SAMPLES_DIR "/skeleton-demo", "--size", "960x640", "--frames", "31", "--screenshot", shot().string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("skeleton-demo: starting"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("skeleton-demo: animations wave, rest"), std::string::npos) << outcome.out;
    // The wave's event at half a second reaches the script's listener.
    EXPECT_NE(outcome.out.find("skeleton-demo: event step (3) on track 0 of wave"), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.out.find("is not registered"), std::string::npos) << outcome.out;
    Screenshot image(shot());
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image.height(), 640);
    // Both figures stand on y = 120 (row 520): a torso of 60 x 120 and a
    // head of 40 x 40 above it. The held figure's arm is at 45 degrees, half
    // its wave, and the marker on its head bone is drawn over the head.
    // Rows counted from the top.
    expectColours(image,
                  {
                      {"the background", 20, 20, {20, 25, 45}},
                      {"the waving figure's torso", 240, 500, {220, 40, 40}},
                      {"the waving figure's head", 225, 355, {240, 210, 40}},
                      {"the held figure's torso", 640, 500, {220, 40, 40}},
                      {"the held figure's head", 625, 355, {240, 210, 40}},
                      {"the held figure's arm, half raised", 675, 385, {40, 80, 230}},
                      {"where the arm would lie unturned", 720, 420, {20, 25, 45}},
                      {"the marker on the head bone", 648, 372, {60, 200, 90}},
                  },
                  3);
}

TEST_F(LaunchTest, TheArmatureDemoSwingsAnArmReportsItsEventsAndHoldsACopy)
{
    const Outcome outcome =
        run({FW_SAMPLES_DIR "/armature-demo", "--size", "960x640", "--frames", "40", "--screenshot", shot().string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    for (const char* line :
         {"armature-demo: starting", "armature-demo: bones arm, head, legs, torso",
          "armature-demo: swing started of figure",
          // The arm's key frame at the top of the swing, then the end of the
          // first second-long loop, reach the script's callbacks.
          "armature-demo: event top on arm at frame 30", "armature-demo: swing loop completed of figure"}) {
        EXPECT_NE(outcome.out.find(line), std::string::npos) << line << "\n" << outcome.out;
    }
    EXPECT_EQ(outcome.out.find("is not registered"), std::string::npos) << outcome.out;
    Screenshot image(shot());
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image.height(), 640);
    // Both figures stand on y = 140 (row 500), legs below a torso whose
    // right shoulder is 160 up and 30 across. The swinging arm's angle
    // depends on the clock, but at any angle of its swing it covers the
    // point just off the shoulder; the held arm is at 45 degrees, frame 15
    // of 60. Rows counted from the top.
    expectColours(image,
                  {
                      {"the swinging figure's legs", 240, 470, {150, 70, 200}},
                      {"the swinging arm beside its shoulder", 275, 335, {40, 80, 230}},
                      {"the held figure's head", 640, 300, {240, 210, 40}},
                      {"the held arm, half raised", 720, 290, {40, 80, 230}},
                      {"where the held arm would lie level", 740, 340, {20, 25, 45}},
                  },
                  3);
}

TEST_F(LaunchTest, TheLayoutDemoBuildsItsMenuLayoutAndPlaysItsTimeline)
{
    const Outcome outcome =
        run({FW_SAMPLES_DIR "/layout-demo", "--size", "960x640", "--frames", "60", "--screenshot", shot().string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("layout-demo: starting"), std::string::npos) << outcome.out;
    // The script's function hears each object below the root once.
    for (const char* line : {"built fwui.Text title\n", "built fwui.Button play\n", "built fwui.Button quit\n",
                             "built fwui.ImageView picture\n", "built fw.Sprite star\n", "built fwui.Layout panel\n"}) {
        const std::string printed = std::string("layout-demo: ") + line;
        const size_t first = outcome.out.find(printed);
        ASSERT_NE(first, std::string::npos) << printed << outcome.out;
        EXPECT_EQ(outcome.out.find(printed, first + 1), std::string::npos) << printed << outcome.out;
    }
    EXPECT_NE(outcome.out.find("layout-demo: playing 30 frames of the timeline"), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.out.find("is not registered"), std::string::npos) << outcome.out;
    Screenshot image(shot());
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image.height(), 640);
    // The panel covers x 180..780, rows 120..520. After half a second the
    // timeline has moved the star from x 300 to x 520 and faded the picture
    // fully in. Rows counted from the top.
    expectColours(image,
                  {
                      {"the panel", 200, 500, {40, 60, 120}},
                      {"outside the panel", 100, 100, {0, 0, 0}},
                      {"the play button", 310, 280, {40, 170, 70}},
                      {"the quit button", 510, 280, {200, 50, 50}},
                      {"the star where the timeline left it", 520, 420, {250, 140, 20}},
                      {"where the star started", 300, 420, {40, 60, 120}},
                      {"the picture, faded in", 660, 420, {240, 210, 40}},
                  },
                  3);
}

TEST_F(LaunchTest, TheWidgetsDemoShowsItsButtonStatesCheckBoxesAndBothClippings)
{
    const Outcome outcome =
        run({FW_SAMPLES_DIR "/widgets-demo", "--size", "960x640", "--frames", "1", "--screenshot", shot().string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("widgets-demo: starting"), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.out.find("is not registered"), std::string::npos) << outcome.out;
    Screenshot image(shot());
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image.height(), 640);
    // Rows counted from the top: the scene's y = 460 is row 179.
    expectColours(image,
                  {
                      {"Play, as it normally looks", 140, 179, {60, 170, 90}},
                      {"Hold, shown pressed", 140, 299, {30, 110, 55}},
                      {"Locked, disabled", 140, 419, {110, 110, 116}},
                      {"Hints, a disabled check box", 530, 279, {122, 122, 122}},
                      {"left of the scissor clip's edge", 495, 419, {24, 28, 36}},
                      {"the first tile, inside the clip's edge", 505, 419, {230, 80, 70}},
                      {"outside the stencil-clipped area", 545, 529, {25, 34, 58}},
                      {"inside the stencil-clipped bar", 555, 529, {249, 210, 88}},
                      {"scroll view, the row cut at its top edge", 725, 84, {230, 220, 80}},
                      {"above the scroll view", 725, 74, {24, 28, 36}},
                      {"scroll view, a row in the middle", 725, 120, {110, 200, 90}},
                      {"scroll view, the row cut at its bottom edge", 725, 336, {220, 100, 170}},
                      {"below the scroll view", 725, 344, {24, 28, 36}},
                      {"scroll bar, halfway down", 765, 210, {250, 200, 60}},
                      {"beside the scroll bar", 779, 210, {44, 50, 64}},
                      {"the third radio button, selected by its index", 119, 42, {40, 150, 60}},
                      {"the second radio button, not selected", 75, 42, {235, 235, 225}},
                      {"the list's first item", 684, 40, {230, 80, 70}},
                      {"the list, between its first two items", 712, 40, {44, 50, 64}},
                      {"the list's last item, cut at its right edge", 915, 40, {160, 100, 220}},
                      {"right of the list", 925, 40, {24, 28, 36}},
                  },
                  3);
}

TEST_F(LaunchTest, TheSpriteSheetDemoDrawsFromTheSheetItPainted)
{
    // Six frames run five updates: the cells were painted on the first, the
    // sheet built on the second, and every sprite has since stepped on to
    // frame (column + row + 5) mod 4 of red, green, blue, yellow.
    const Outcome outcome = run(
        {FW_SAMPLES_DIR "/sprite-sheet-demo", "--size", "960x640", "--frames", "6", "--screenshot", shot().string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("sprite-sheet-demo: starting"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("sprite-sheet-demo: 24 sprites in one batch node, a 4-frame animation, version 1.0.0"),
              std::string::npos)
        << outcome.out;
    Screenshot image(shot());
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image.height(), 640);
    const Rgb background{20, 24, 40};
    const Rgb red{230, 50, 50};
    const Rgb green{70, 190, 90};
    const Rgb blue{60, 110, 230};
    const Rgb yellow{240, 210, 40};
    // Rows counted from the top.
    expectColours(image,
                  {
                      {"painter, first cell", 384, 50, red},
                      {"painter, last cell", 576, 50, yellow},
                      {"batch, bottom left", 230, 550, green},
                      {"batch, one to the right", 330, 550, blue},
                      {"batch, one up", 230, 450, blue},
                      {"batch, top right", 730, 250, green},
                      {"between sprites", 280, 500, background},
                      {"animated sprite", 100, 340, green},
                  },
                  3);
}

TEST_F(LaunchTest, TheGridEffectsDemoRipplesSwitchesOffFlipsAndSplitsItsPicture)
{
    // Eleven frames run ten updates: the ripple is a quarter through, half
    // of the tiles are off, the flip has turned all the way and the rows
    // have slid 48 pixels apart (0.05 of the window's width).
    const Outcome outcome = run(
        {FW_SAMPLES_DIR "/grid-effects-demo", "--size", "960x640", "--frames", "11", "--screenshot", shot().string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("grid-effects-demo: starting"), std::string::npos) << outcome.out;
    Screenshot image(shot());
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image.height(), 640);
    const Rgb background{20, 24, 40};
    const Rgb orange{240, 150, 40};
    const Rgb green{70, 190, 90};
    const Rgb blue{60, 110, 230};
    const Rgb purple{170, 80, 200};
    // Rows counted from the top.
    expectColours(image,
                  {
                      {"ripple, a corner beyond its radius", 100, 60, orange},
                      {"ripple, the opposite corner", 380, 260, purple},
                      {"ripple, the white block pushed left over the blue", 195, 165, {255, 255, 255}},
                      {"flip, green now top left", 20, 420, green},
                      {"flip, orange now top right", 300, 420, orange},
                      {"flip, purple now bottom left", 20, 620, purple},
                      {"split, bottom row gone left", 870, 570, background},
                      {"split, bottom row's left end in the gap", 530, 570, blue},
                      {"split, second row gone right", 570, 510, background},
                      {"split, second row's right end past the picture", 900, 510, purple},
                      {"split, top row gone right", 900, 390, green},
                  },
                  3);
    // Half of the 8 x 6 tiles of 40 x 40 are off; the rest show the picture.
    int off = 0;
    for (int column = 0; column < 8; ++column) {
        for (int row = 0; row < 6; ++row) {
            const Rgb centre = image.at(580 + 40 * column, 60 + 40 * row);
            const bool isBackground = std::abs(centre.r - background.r) <= 3 &&
                                      std::abs(centre.g - background.g) <= 3 && std::abs(centre.b - background.b) <= 3;
            off += isBackground ? 1 : 0;
        }
    }
    EXPECT_EQ(off, 24);
}

TEST_F(LaunchTest, TheCameraDemoDrawsEachSquareThroughTheCameraItsMaskNames)
{
    const Outcome outcome =
        run({FW_SAMPLES_DIR "/camera-demo", "--size", "960x640", "--frames", "1", "--screenshot", shot().string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("camera-demo: starting"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("camera-demo: the zoom camera has flag 2, depth 1 and a brush of kind 1"),
              std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("camera-demo: yellow in view true, magenta in view false"), std::string::npos)
        << outcome.out;
    Screenshot image(shot());
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image.height(), 640);
    // The default camera's colour brush: (0.08, 0.1, 0.18) in whole bytes.
    const Rgb background{20, 25, 45};
    // Rows counted from the top.
    expectColours(image,
                  {
                      {"the colour brush's background", 20, 20, background},
                      {"red, through the default camera", 80, 560, {229, 51, 51}},
                      {"green, through the default camera", 200, 560, {51, 204, 76}},
                      {"blue, through the default camera", 320, 560, {51, 102, 229}},
                      {"yellow, twice as large through the zoom camera", 320, 160, {255, 216, 25}},
                      {"yellow's own place, which the default camera leaves out", 160, 400, background},
                      {"magenta's place, outside the zoom camera's view", 640, 500, background},
                  },
                  3);
}

// Counts the pixels of one colour (within 3 per channel) in a box of rows
// counted from the top; glyph edges vary with the rasteriser, solid strokes do not.
int countColour(const Screenshot& image, int x0, int y0, int x1, int y1, Rgb colour)
{
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const Rgb c = image.at(x, y);
            n += std::abs(c.r - colour.r) <= 3 && std::abs(c.g - colour.g) <= 3 && std::abs(c.b - colour.b) <= 3;
        }
    }
    return n;
}

TEST_F(LaunchTest, TheWidgetsDemoShowsItsLoadingBarsPictureAndTextWidgets)
{
    const Outcome outcome =
        run({FW_SAMPLES_DIR "/widgets-demo", "--size", "960x640", "--frames", "1", "--screenshot", shot().string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    Screenshot image(shot());
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image.height(), 640);
    const Rgb bar{240, 150, 40};
    const Rgb track{50, 55, 66};
    // Rows counted from the top: the bars' centres are at y = 80 and 36.
    expectColours(image,
                  {
                      {"60 %: filled from the left", 130, 560, bar},
                      {"60 %: the track past the filled part", 240, 560, track},
                      {"30 %: filled at the right end", 240, 604, bar},
                      {"30 %: the track before it", 130, 604, track},
                      {"the picture's sky, stretched", 870, 205, {110, 170, 230}},
                      {"the picture's grass", 870, 265, {70, 150, 70}},
                  },
                  3);
    // The percents in a small system font: mostly edges, so counted as what
    // is not the background.
    const Rgb background{24, 28, 36};
    EXPECT_LT(countColour(image, 290, 545, 360, 575, background), 70 * 30 - 150) << "60 %";
    EXPECT_LT(countColour(image, 290, 589, 360, 619, background), 70 * 30 - 150) << "30 %";
    EXPECT_EQ(countColour(image, 370, 545, 440, 619, background), 70 * 74) << "right of the percents";
    EXPECT_GT(countColour(image, 790, 75, 950, 115, {255, 255, 255}), 300) << "the bitmap-font score";
    EXPECT_GT(countColour(image, 825, 135, 915, 165, {255, 190, 60}), 150) << "the character-map counter";
    EXPECT_GT(countColour(image, 820, 300, 920, 330, {255, 255, 255}), 40) << "the text field's text";
}

TEST_F(LaunchTest, TheChoicesDemoShowsASliderRadioButtonsAndTabs)
{
    const Outcome outcome =
        run({FW_SAMPLES_DIR "/choices-demo", "--size", "960x640", "--frames", "1", "--screenshot", shot().string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("choices-demo: the slider at 70 %, option 1 and tab 1 picked"), std::string::npos)
        << outcome.out;
    EXPECT_EQ(outcome.out.find("is not registered"), std::string::npos) << outcome.out;
    Screenshot image(shot());
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image.height(), 640);
    const Rgb box{235, 235, 225};
    // Rows counted from the top: the slider's centre is at y = 520.
    expectColours(image,
                  {
                      {"slider, the progress before the ball", 400, 120, {240, 150, 40}},
                      {"slider, the ball at 70 %", 580, 120, box},
                      {"slider, the track after the ball", 700, 120, {50, 55, 66}},
                      {"Easy, not picked", 116, 249, box},
                      {"Normal, picked", 376, 249, {40, 150, 60}},
                      {"Hard, not picked", 636, 249, box},
                      {"the first header", 140, 372, {60, 170, 90}},
                      {"the picked header, shown pressed", 300, 350, {30, 110, 55}},
                      {"right of the headers", 700, 372, {24, 28, 36}},
                      {"the picked tab's page", 480, 500, {60, 150, 90}},
                  },
                  3);
}

TEST_F(LaunchTest, TheEditBoxDemoShowsTextAMaskedPasswordAndAPlaceholderInItsFields)
{
    const Outcome outcome =
        run({FW_SAMPLES_DIR "/editbox-demo", "--size", "960x640", "--frames", "1", "--screenshot", shot().string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("editbox-demo: name 'Ada Lovelace', a password of 3 characters, the note '' under "
                               "'Say something nice'"),
              std::string::npos)
        << outcome.out;
    EXPECT_EQ(outcome.out.find("is not registered"), std::string::npos) << outcome.out;
    Screenshot image(shot());
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image.height(), 640);
    const Rgb field{245, 245, 238};
    // Rows counted from the top: the fields' centres are at y = 140, 260 and 440.
    expectColours(image,
                  {
                      {"the name field, right of its text", 840, 140, field},
                      {"the password field, right of its dots", 840, 260, field},
                      {"the note field, below its placeholder", 840, 480, field},
                      {"the backdrop between the fields", 840, 200, {24, 28, 36}},
                  },
                  3);
    // How much of a stretch of a field is ink of the colour given.
    const auto inkIn = [&image](int left, int right, int top, int bottom, const Rgb& ink) {
        int count = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = left; x < right; ++x) {
                const Rgb c = image.at(x, y);
                count += std::abs(c.r - ink.r) <= 40 && std::abs(c.g - ink.g) <= 40 && std::abs(c.b - ink.b) <= 40;
            }
        }
        return count;
    };
    const Rgb dark{30, 30, 40};
    // The placeholder's colour through its label's grey tint (166 of 255).
    const Rgb grey{91, 91, 98};
    // The name is written at the left of its field, and nothing past it.
    EXPECT_GT(inkIn(345, 560, 115, 165, dark), 200);
    EXPECT_EQ(inkIn(700, 850, 115, 165, dark), 0);
    // Three dots, narrower than the name.
    const int dots = inkIn(345, 560, 235, 285, dark);
    EXPECT_GT(dots, 50);
    EXPECT_EQ(inkIn(470, 560, 235, 285, dark), 0);
    // The placeholder in grey at the top of the note, no dark text.
    EXPECT_GT(inkIn(345, 700, 365, 415, grey), 100);
    EXPECT_EQ(inkIn(345, 850, 365, 515, dark), 0);
}

TEST_F(LaunchTest, TheRichTextDemoShowsMarkupWithAnInlinePictureWrappedAtItsWidth)
{
    const Outcome outcome =
        run({FW_SAMPLES_DIR "/rich-text-demo", "--size", "960x640", "--frames", "1", "--screenshot", shot().string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    // The paragraph wraps at 800 points, so the widget is that wide and
    // taller than its picture and heading.
    EXPECT_NE(outcome.out.find("rich-text-demo: laid out 800 x "), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("rich-text-demo: elements laid out 96 high"), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.out.find("is not registered"), std::string::npos) << outcome.out;
    Screenshot image(shot());
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image.height(), 640);
    // Rows counted from the top: the picture, drawn 96 x 96, spans x 80 to
    // 176 and y 40 to 136; its sky is its upper 60 %.
    expectColours(image,
                  {
                      {"the picture's sky", 160, 60, {110, 170, 230}},
                      {"the picture's sun", 108, 66, {250, 220, 80}},
                      {"the picture's grass", 130, 120, {70, 150, 70}},
                      {"beside the picture on its row", 400, 88, {24, 28, 36}},
                      {"left of the text", 40, 300, {24, 28, 36}},
                      // The row built from elements: the photo as a nine-slice
                      // sprite stretched to 240 x 96 over x 80 to 320 and y
                      // 504 to 600, its sun stretched across the top middle.
                      {"the stretched photo's sky, top right", 312, 510, {110, 170, 230}},
                      {"the stretched photo's sun, stretched", 160, 525, {250, 220, 80}},
                      {"the stretched photo's grass", 200, 592, {70, 150, 70}},
                      {"right of the element row", 800, 550, {24, 28, 36}},
                  },
                  3);
}

TEST_F(LaunchTest, TheControlsDemoShowsASliderTwoSwitchesAndTheColourPicker)
{
    const Outcome outcome =
        run({FW_SAMPLES_DIR "/controls-demo", "--size", "960x640", "--frames", "1", "--screenshot", shot().string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    // What the script read back through the control bindings.
    EXPECT_NE(outcome.out.find("controls-demo: the slider at 70, the switches on and off, the picker ready"),
              std::string::npos)
        << outcome.out;
    Screenshot image(shot());
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image.height(), 640);
    const Rgb thumb{235, 235, 225};
    // Rows counted from the top: the slider's centre is at y = 100, the
    // switches' at y = 220, the picker's ring around (470, 470).
    expectColours(image,
                  {
                      {"slider, the progress before the thumb", 450, 100, {240, 150, 40}},
                      {"slider, the thumb at 70", 600, 100, thumb},
                      {"slider, the track after the thumb", 670, 100, {50, 55, 66}},
                      {"the left switch, on", 390, 220, {40, 150, 60}},
                      {"the left switch's thumb, right", 450, 220, thumb},
                      {"the right switch, off", 685, 220, {110, 110, 116}},
                      {"the right switch's thumb, left", 630, 220, thumb},
                      {"between the switches", 540, 220, {24, 28, 36}},
                      {"the picker's panel", 390, 545, {62, 62, 68}},
                      {"the hue ring's top, violet", 470, 398, {126, 0, 255}},
                      {"the hue ring's right, cyan", 541, 470, {0, 255, 253}},
                      {"the disc's dark bottom", 470, 520, {0, 0, 0}},
                  },
                  3);
}

TEST_F(LaunchTest, TheDrawingDemoDrawsPointArraysAddsLightTintsByShaderAndTurnsByAScriptComponent)
{
    const Outcome outcome =
        run({FW_SAMPLES_DIR "/drawing-demo", "--size", "960x640", "--frames", "2", "--screenshot", shot().string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("drawing-demo: starting"), std::string::npos) << outcome.out;
    // What the script read back through the bindings.
    EXPECT_NE(outcome.out.find("drawing-demo: the badge traced into 8 triangles"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("drawing-demo: badge 24x24, 32 bits a pixel, with alpha"), std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("drawing-demo: the spinner's script turned its square"), std::string::npos)
        << outcome.out;
    // The engine's pixel probe logs in Chinese: the demo, which logs in
    // English, does not call it.
    EXPECT_EQ(outcome.out.find("颜色"), std::string::npos) << outcome.out;
    Screenshot image(shot());
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image.height(), 640);
    const Rgb background{20, 24, 40};
    // Rows counted from the top.
    expectColours(image,
                  {
                      {"hexagon, filled", 130, 140, {40, 170, 160}},
                      {"hexagon, its top border", 130, 80, {255, 255, 255}},
                      {"the first large dot", 60, 250, {240, 150, 40}},
                      // Light adds up: each square over the background, and
                      // both where they overlap.
                      {"red square", 100, 560, {255, 24, 40}},
                      {"green square", 280, 420, {20, 255, 40}},
                      {"where they overlap", 190, 490, {255, 255, 40}},
                      {"traced badge, its centre", 720, 160, {255, 255, 255}},
                      {"traced badge, its disc", 760, 160, {200, 200, 200}},
                      // Grey tones times the tint (0.4, 0.6, 1).
                      {"tinted badge, its centre", 600, 480, {102, 153, 255}},
                      {"tinted badge, its disc", 640, 480, {80, 120, 200}},
                      // Turned about 45 degrees: a tip above the centre
                      // where the square had none, and no corner.
                      {"turned square, its top tip", 840, 430, {230, 90, 60}},
                      {"turned square, where a corner was", 876, 444, background},
                  },
                  3);
    EXPECT_GT(countColour(image, 250, 60, 390, 180, {250, 220, 60}), 150) << "the triangle's outline";
    EXPECT_GT(countColour(image, 30, 0, 460, 60, {220, 60, 200}), 300) << "the Catmull-Rom curve";
    EXPECT_GT(countColour(image, 30, 270, 460, 320, {60, 200, 230}), 300) << "the cardinal spline";
}

TEST_F(LaunchTest, TheLabelDemoDrawsEachKindOfText)
{
    const Outcome outcome =
        run({FW_SAMPLES_DIR "/label-demo", "--size", "960x640", "--frames", "1", "--screenshot", shot().string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("label-demo: starting"), std::string::npos) << outcome.out;
    Screenshot image(shot());
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image.height(), 640);
    const Rgb background{26, 31, 56};
    expectColours(image,
                  {
                      {"background", 20, 20, background},
                      {"bottom right corner", 930, 620, background},
                      {"first underline", 480, 487, {255, 255, 255}},
                      {"last underline", 480, 543, {255, 255, 255}},
                  },
                  3);
    // Each text in its own colour, where the sample places it.
    EXPECT_GT(countColour(image, 290, 35, 670, 65, {255, 210, 90}), 1000) << "the bitmap-font title";
    EXPECT_GT(countColour(image, 290, 35, 670, 65, {6, 7, 12}), 200) << "the title's shadow";
    EXPECT_GT(countColour(image, 275, 112, 685, 150, {220, 60, 60}), 800) << "the red outline";
    EXPECT_GT(countColour(image, 620, 262, 820, 298, {140, 255, 140}), 300) << "the Chinese line";
    // The boxed line spans 280 to 680 and keeps to its right side.
    EXPECT_GT(countColour(image, 560, 575, 680, 605, {255, 170, 60}), 20) << "the right-aligned line";
    EXPECT_LT(countColour(image, 560, 575, 680, 605, background), 120 * 30 - 400) << "the right-aligned line";
    EXPECT_EQ(countColour(image, 270, 575, 390, 605, background), 120 * 30) << "the left of its box";
}

TEST_F(LaunchTest, TheEasingDemoTracesItsCurvesAndShowsEveryLampFrame)
{
    const Outcome outcome =
        run({FW_SAMPLES_DIR "/easing-demo", "--size", "960x640", "--frames", "1", "--screenshot", shot().string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("easing-demo: starting"), std::string::npos) << outcome.out;
    Screenshot image(shot());
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image.height(), 640);
    const Rgb background{18, 20, 31};
    // The curves are traced by the ease actions themselves at launch; the
    // lamp and the strip are frames of one animation (rows from the top).
    expectColours(image,
                  {
                      {"background", 20, 20, background},
                      {"sine in-out, half way at half time", 135, 140, {242, 114, 89}},
                      {"exponential in, 0.42 at seven eighths", 399, 150, {242, 191, 63}},
                      {"exponential in, nothing higher", 399, 140, background},
                      {"back out, above the panel at half time", 535, 70, {140, 216, 89}},
                      {"back out's panel edge", 535, 80, {89, 102, 140}},
                      {"bounce out, 0.77 at half time", 335, 298, {102, 153, 255}},
                      {"rate 3 in, an eighth at half time", 535, 375, {191, 127, 242}},
                      {"runner beside the first panel, at its start", 236, 200, {242, 114, 89}},
                      {"lamp on its first frame", 800, 160, {235, 60, 60}},
                      {"strip, first frame", 695, 340, {235, 60, 60}},
                      {"strip, second frame", 765, 340, {245, 170, 40}},
                      {"strip, third frame", 835, 340, {70, 200, 90}},
                      {"strip, fourth frame", 905, 340, {70, 130, 240}},
                      {"card, before its camera turns it", 800, 520, {230, 200, 120}},
                  },
                  3);
}

TEST_F(LaunchTest, TheLayersDemoShowsItsSkyLandscapeAndDigits)
{
    const Outcome outcome =
        run({FW_SAMPLES_DIR "/layers-demo", "--size", "960x640", "--frames", "1", "--screenshot", shot().string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("layers-demo: starting"), std::string::npos) << outcome.out;
    Screenshot image(shot());
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image.height(), 640);
    // The first frame shows the land scrolled by its start, -300 points:
    // each marker post (24 wide, at 600 in its own layer) stands at
    // 600 - 300 x its depth's ratio. Rows are counted from the top.
    expectColours(image,
                  {
                      // The gradient runs from dark blue at the top towards
                      // orange at the bottom.
                      {"sky near the top", 20, 20, {37, 44, 109}},
                      {"sky lower down", 20, 100, {65, 60, 107}},
                      {"far mountain", 900, 300, {107, 91, 158}},
                      {"far tower, a quarter of the scroll", 537, 220, {216, 204, 255}},
                      {"middle post, half of it", 462, 390, {255, 216, 51}},
                      {"near post, all of it", 312, 460, {230, 50, 50}},
                      {"ground", 480, 620, {90, 60, 40}},
                      // The half-black panel over the sky, and its labels.
                      {"panel", 640, 60, {25, 26, 54}},
                      {"the score's 4: its middle bar", 690, 54, {255, 255, 255}},
                      {"the score's 4: no top bar", 690, 43, {22, 24, 54}},
                      {"the tinted 1 from the property list", 649, 95, {255, 220, 0}},
                  },
                  3);
}

TEST_F(LaunchTest, TheTileMapDemoShowsItsMeadowAndItsIsland)
{
    const Outcome outcome =
        run({FW_SAMPLES_DIR "/tilemap-demo", "--size", "960x640", "--frames", "1", "--screenshot", shot().string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("tilemap-demo: starting"), std::string::npos) << outcome.out;
    // What the script read back through the bindings.
    EXPECT_NE(outcome.out.find("meadow 'Meadow', 2 layers, path tile 4"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("island 'Gull Island', pier at (32, 0)"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("mirrored chest tile 8, flags -2147483648; the sea is water"), std::string::npos)
        << outcome.out;
    Screenshot image(shot());
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image.height(), 640);
    // Cell centres of the meadow (32-point cells from the top-left corner,
    // not yet scrolled) and of the isometric island placed at (440, 330).
    expectColours(image,
                  {
                      {"wall along the top", 480, 12, {150, 75, 55}},
                      {"grass", 16, 112, {70, 160, 80}},
                      {"stone path, row 9", 112, 304, {140, 140, 150}},
                      {"beach, row 17", 48, 560, {225, 205, 130}},
                      {"sea, row 19", 48, 624, {40, 90, 200}},
                      {"chest the script placed", 80, 436, {240, 190, 40}},
                      {"chest the script mirrored", 208, 436, {240, 190, 40}},
                      {"island's sea, its top cell", 696, 70, {40, 90, 200}},
                      {"island's beach", 696, 102, {225, 205, 130}},
                      {"island's rock", 696, 166, {105, 100, 95}},
                  },
                  3);
    // The chest's lid line runs across it; on the chest placed with its axes
    // swapped it runs down.
    const Rgb lid{120, 80, 20};
    auto lidPixels = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x) {
                const Rgb c = image.at(x, y);
                n += std::abs(c.r - lid.r) <= 3 && std::abs(c.g - lid.g) <= 3 && std::abs(c.b - lid.b) <= 3;
            }
        }
        return n;
    };
    EXPECT_EQ(lidPixels(64, 436, 95, 436), 0) << "upright chest: no lid in a row below the line";
    EXPECT_EQ(lidPixels(80, 416, 80, 447), 1) << "upright chest: one lid pixel down its middle";
    EXPECT_EQ(lidPixels(128, 436, 159, 436), 1) << "turned chest: one lid pixel across its middle";
    EXPECT_EQ(lidPixels(148, 416, 148, 447), 0) << "turned chest: none down a column beside the line";
}

TEST_F(LaunchTest, TheParallaxMapDemoScrollsItsDepthsFromAScriptComponent)
{
    const Outcome outcome = run(
        {FW_SAMPLES_DIR "/parallax-map-demo", "--size", "960x640", "--frames", "3", "--screenshot", shot().string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("parallax-map-demo: starting"), std::string::npos) << outcome.out;
    // What the script read back through the bindings.
    for (const char* line : {"cloud 3 turned from tile 2 to 1; a cell outside the map is refused",
                             "hills 'hills' drawn with the cached haze program: true",
                             "ground 60x4 cells, post tile 3 at column 4", "the scroller's script moved the land"}) {
        EXPECT_NE(outcome.out.find(line), std::string::npos) << line << "\n" << outcome.out;
    }
    Screenshot image(shot());
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image.height(), 640);
    // The scene runs from the second frame on, so the component has moved the
    // land twice by 4 points from its start at -100: -108. Each depth stands
    // at that times its ratio (ground 1, hills 0.5, clouds 0.25). Rows are
    // counted from the top.
    const Rgb sky{30, 40, 90};
    const Rgb hazedHill{107, 144, 153};
    expectColours(image,
                  {
                      {"the post of column 12 (bar at 396 in its map)", 291, 528, {230, 230, 230}},
                      {"hills behind the ground's empty top row", 300, 528, hazedHill},
                      {"grass", 480, 560, {70, 160, 80}},
                      {"soil", 480, 620, {120, 85, 50}},
                      {"a tall hill, column 6, hazed", 154, 420, hazedHill},
                      {"its crest, hazed", 154, 386, {122, 159, 163}},
                      {"sky over a low hill, column 4", 90, 420, sky},
                      {"the cloud the script whitened, cell 3", 197, 84, {240, 240, 250}},
                      {"a grey cloud, cell 8", 517, 84, {170, 170, 190}},
                      {"sky between clouds, cell 2", 133, 84, sky},
                  },
                  3);
}

TEST_F(LaunchTest, TheAudioDemoPlaysItsNotesOneAfterAnotherFromFinishHandlers)
{
    // OpenAL's silent device, where the machine has no sound card.
    setenv("ALSOFT_DRIVERS", "null", 0);
    // The three notes last 0.1 s each; 120 frames leave them four seconds.
    const Outcome outcome =
        run({FW_SAMPLES_DIR "/audio-demo", "--size", "960x640", "--frames", "120", "--screenshot", shot().string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("audio-demo: starting"), std::string::npos) << outcome.out;
    // The sound library complains at exit about a device left open.
    EXPECT_EQ(outcome.err.find("device not closed"), std::string::npos) << outcome.err;
    Screenshot image(shot());
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image.height(), 640);
    const Rgb finished{69, 199, 89};
    const Rgb accepted{69, 130, 240};
    const Rgb refused{219, 61, 61};
    // Rows counted from the top.
    expectColours(image,
                  {
                      {"background", 20, 20, {23, 26, 41}},
                      {"first note, finished", 300, 250, finished},
                      {"second note, started by the first's handler, finished", 480, 250, finished},
                      {"third note, finished", 660, 250, finished},
                      {"first tick under the profile", 300, 450, accepted},
                      {"second tick under the profile", 480, 450, accepted},
                      {"third tick, refused by the profile", 660, 450, refused},
                      {"a missing file", 300, 530, refused},
                      {"the simple engine's music, playing", 700, 540, accepted},
                      {"the simple engine's effect, playing", 780, 540, accepted},
                      {"the simple engine's missing effect, refused", 860, 540, refused},
                  },
                  3);
    EXPECT_GT(countColour(image, 300, 560, 660, 600, {70, 200, 90}), 500) << "the banner shown after the last note";
    EXPECT_NE(outcome.out.find("audio-demo: music true, effect true, missing effect 267312043"), std::string::npos)
        << outcome.out;
}

TEST_F(LaunchTest, TheMenuDemoShowsItsItemsInTheirStates)
{
    const Outcome outcome =
        run({FW_SAMPLES_DIR "/menu-demo", "--size", "960x640", "--frames", "1", "--screenshot", shot().string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("menu-demo: starting"), std::string::npos) << outcome.out;
    // The script switches the sound toggle once, as a tap would; its tap
    // handler hears the new index.
    EXPECT_NE(outcome.out.find("menu-demo: sound switch at 1"), std::string::npos) << outcome.out;
    // The back key the script presses reaches the layer's keypad handler by
    // its name and the keyboard listener by its code, once each, on release.
    int keypad = 0;
    int listener = 0;
    for (const std::string& line : lines(outcome.out)) {
        keypad += line.find("menu-demo: backClicked reaches the menu layer") != std::string::npos;
        listener += line.find("menu-demo: key 6 released") != std::string::npos;
    }
    EXPECT_EQ(keypad, 1) << outcome.out;
    EXPECT_EQ(listener, 1) << outcome.out;
    Screenshot image(shot());
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image.height(), 640);
    // The menu's column is centred 30 points below the window's middle (rows
    // counted from the top): Play, the Start button, the sound switch and
    // Options.
    const Rgb background{20, 40, 50};
    expectColours(image,
                  {
                      {"background", 20, 20, background},
                      {"bottom right corner", 930, 620, background},
                      {"button, its normal image", 380, 318, {40, 120, 200}},
                      {"button's rim", 361, 318, {150, 200, 250}},
                      {"left of the button", 350, 318, background},
                  },
                  3);
    EXPECT_GT(countColour(image, 350, 35, 610, 85, {240, 230, 200}), 600) << "the title";
    EXPECT_GT(countColour(image, 420, 225, 540, 270, {255, 210, 90}), 100) << "Play, in its item's colour";
    EXPECT_GT(countColour(image, 440, 300, 520, 340, {255, 255, 255}), 60) << "the button's caption";
    EXPECT_GT(countColour(image, 380, 370, 580, 410, {230, 90, 90}), 200) << "the switch shows Off";
    EXPECT_EQ(countColour(image, 380, 370, 580, 410, {120, 220, 120}), 0) << "and not On";
    EXPECT_GT(countColour(image, 400, 430, 560, 475, {126, 126, 126}), 150) << "Options, disabled grey";
}

TEST_F(LaunchTest, TheGLNodeDemoDrawsWithTheGLTableTheImmediateShapesAndANodesOwnSpace)
{
    const Outcome outcome =
        run({FW_SAMPLES_DIR "/gl-node-demo", "--size", "960x640", "--frames", "2", "--screenshot", shot().string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("gl-node-demo: starting"), std::string::npos) << outcome.out;
    Screenshot image(shot());
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image.height(), 640);
    // Rows counted from the top. The triangle's colours blend from its
    // corners: red bottom left, green bottom right, blue at the top.
    const Rgb background{16, 20, 32};
    expectColours(image,
                  {
                      {"background", 480, 320, background},
                      {"background above the frame", 700, 20, background},
                      {"triangle, its middle", 240, 387, {85, 85, 85}},
                      {"triangle, by the red corner", 100, 510, {236, 13, 6}},
                      {"triangle, by the green corner", 380, 510, {13, 236, 6}},
                      {"triangle, by the blue corner", 240, 140, {6, 6, 242}},
                      {"disc", 620, 200, {255, 220, 40}},
                      {"diamond", 830, 200, {230, 51, 204}},
                      {"a point", 580, 370, {77, 230, 255}},
                  },
                  8);
    EXPECT_GT(countColour(image, 520, 100, 720, 300, {255, 255, 255}), 300) << "the ring around the disc";
    EXPECT_GT(countColour(image, 550, 430, 910, 530, {255, 255, 255}), 300) << "the curve";
    EXPECT_GT(countColour(image, 525, 55, 935, 585, {102, 255, 102}), 1500) << "the frame";
    // The second node's square, drawn in its own space after its transform
    // was loaded: around the node's position (240, 60), turned by 15 degrees,
    // so its unturned corner is background.
    expectColours(image,
                  {
                      {"turning square, left of its middle", 230, 580, {255, 140, 26}},
                      {"turning square, where its corner was", 259, 561, background},
                      {"left of the turning square", 200, 580, background},
                  },
                  8);
    // The captions, in the older system-font label.
    EXPECT_GT(countColour(image, 170, 10, 310, 50, {235, 235, 235}), 100) << "gl table";
    EXPECT_GT(countColour(image, 590, 10, 870, 50, {235, 235, 235}), 200) << "fw.DrawPrimitives";
}

TEST_F(LaunchTest, TheTransitionsDemoHoldsItsSlideHalfWayWithTheBarAtFortyPerCent)
{
    const Outcome outcome = run(
        {FW_SAMPLES_DIR "/transitions-demo", "--size", "960x640", "--frames", "40", "--screenshot", shot().string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("transitions-demo: starting"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("transitions-demo: held at 0.50 s"), std::string::npos) << outcome.out;
    Screenshot image(shot());
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image.height(), 640);
    // Half a second into a two-second slide eased out at rate 2, both
    // scenes have moved half the way (479.75 points): the second scene
    // covers the left half and the first scene's left edge, with its white
    // post, stands in the middle. The bar went from 20 to 40 per cent of its
    // 320 points, which start 80.25 points from the left. Rows from the top.
    const Rgb blue{40, 80, 200};
    const Rgb orange{230, 120, 40};
    const Rgb white{255, 255, 255};
    const Rgb yellow{250, 210, 60};
    const Rgb track{20, 30, 80};
    expectColours(image,
                  {
                      {"second scene", 20, 20, blue},
                      {"second scene, just before the middle", 470, 600, blue},
                      {"first scene's post, just after the middle", 490, 600, white},
                      {"first scene's post, its right end", 515, 20, white},
                      {"first scene", 530, 20, orange},
                      {"first scene, the right edge", 950, 620, orange},
                      {"left of the bar", 70, 320, blue},
                      {"bar, filled", 85, 320, yellow},
                      {"bar, filled to its end", 203, 320, yellow},
                      {"bar, unfilled track", 213, 320, track},
                      {"bar, the track's right end", 395, 320, track},
                      {"right of the bar", 410, 320, blue},
                  },
                  3);
    EXPECT_EQ(countColour(image, 0, 0, 960, 640, white), 40 * 640) << "the post, all of it";
}

TEST_F(LaunchTest, TheWipeDemoHoldsItsRadialWipeWithAQuarterOfThePictureGone)
{
    const Outcome outcome = run({FW_SAMPLES_DIR "/wipe-transition-demo", "--size", "960x640", "--frames", "40",
                                 "--screenshot", shot().string()});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("wipe-transition-demo: starting"), std::string::npos) << outcome.out;
    EXPECT_NE(outcome.out.find("wipe-transition-demo: held at 0.50 s, 75 per cent left"), std::string::npos)
        << outcome.out;
    Screenshot image(shot());
    ASSERT_TRUE(image.valid());
    ASSERT_EQ(image.height(), 640);
    // Half a second into a two-second wipe, the picture of the first scene
    // has been swept away from twelve o'clock to nine, counter-clockwise
    // round the middle: the top left quarter shows the second scene (its
    // yellow square whole), the rest the picture, with the lower half of the
    // white post. Rows from the top.
    const Rgb blue{40, 80, 200};
    const Rgb orange{230, 120, 40};
    const Rgb white{255, 255, 255};
    const Rgb yellow{250, 210, 60};
    expectColours(image,
                  {
                      {"second scene, top left", 5, 5, blue},
                      {"second scene, where the post was", 20, 300, blue},
                      {"second scene, left of twelve o'clock", 475, 5, blue},
                      {"second scene, above nine o'clock", 100, 315, blue},
                      {"second scene's square", 240, 160, yellow},
                      {"first scene, right of twelve o'clock", 485, 5, orange},
                      {"first scene, below nine o'clock", 100, 325, orange},
                      {"first scene, top right", 950, 5, orange},
                      {"first scene, bottom right", 950, 635, orange},
                      {"first scene's post, below nine o'clock", 20, 325, white},
                      {"first scene's post, its bottom end", 20, 635, white},
                      {"first scene, right of the post", 45, 500, orange},
                  },
                  3);
    // Edges may land a pixel either way.
    const int square = countColour(image, 0, 0, 960, 640, yellow);
    EXPECT_GE(square, 159 * 159) << "the square, all of it";
    EXPECT_LE(square, 161 * 161);
    EXPECT_EQ(countColour(image, 0, 0, 960, 320, white), 0) << "none of the post's upper half";
    const int post = countColour(image, 0, 320, 960, 640, white);
    EXPECT_GE(post, 38 * 320) << "the post's lower half, all of it";
    EXPECT_LE(post, 41 * 320);
}

} // namespace
} // namespace fw::test
