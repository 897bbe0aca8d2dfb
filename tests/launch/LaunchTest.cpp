// The farrowind program run as players run it, headless, on game folders the
// tests write: what its frames show, and how it ends when a game cannot start.
// (The sample folders' runs are SampleTest's, from their probes files.)
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "HostileEntries.h"
#include "ProgramRun.h"
#include "SettingsFileStandIns.h"
#include "platform/Image.h"

namespace fw::test {
namespace {

namespace fs = std::filesystem;

class LaunchTest : public ProgramTest {
protected:
    void SetUp() override
    {
        ProgramTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        game = root / "game";
        fs::create_directories(game);
    }

    void writeFile(const std::string& relative, const std::string& text)
    {
        const fs::path file = game / relative;
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
    }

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

// Each case a test of its own: every one starts the program, and a shard
// of the suite then takes one run, not all of them.
struct LastFrame {
    const char* id;
    bool positional;
    const char* frames;
    Rgb expected;
};

const LastFrame kLastFrames[] = {
    {"FlagTwoFrames", false, "2", {255, 0, 0}},
    {"PositionalTwoFrames", true, "2", {255, 0, 0}},
    {"FlagFiveFrames", false, "5", {0, 255, 0}},
};

class LastFrameTest : public LaunchTest, public ::testing::WithParamInterface<LastFrame> {};

TEST_P(LastFrameTest, TheLastFrameShowsWhatTheScriptsDrew)
{
    writeFile("src/main.lua", kColourGame);
    const LastFrame& c = GetParam();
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

INSTANTIATE_TEST_SUITE_P(Cases, LastFrameTest, ::testing::ValuesIn(kLastFrames),
                         [](const ::testing::TestParamInfo<LastFrame>& info) { return std::string(info.param.id); });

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
    // The launch names every folder, in search order, one line each.
    const std::string base = game.string();
    const std::string downloads = (root / "writable" / "Download").string();
    const std::vector<std::string> folders = {downloads + "/src/", downloads + "/res/", downloads + "/",
                                              base + "/",          base + "/res/",      base + "/src/"};
    std::vector<std::string> expected, listed;
    for (size_t i = 0; i < folders.size(); ++i) {
        expected.push_back("[" + std::to_string(i) + "]: " + folders[i]);
    }
    for (const std::string& line : lines(outcome.out)) {
        if (line.rfind("[", 0) == 0 && line.find("]: ") != std::string::npos) {
            listed.push_back(line);
        }
    }
    EXPECT_EQ(listed, expected) << outcome.out;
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

struct FailingFirstScript {
    const char* id;
    const char* script;
    std::vector<std::string> expectedInError;
};

const FailingFirstScript kFailingFirstScripts[] = {
    {"RunTimeError",
     "local function explode()\n  error('the fuse was short')\nend\nexplode()\n",
     {"the fuse was short", "stack traceback:", "main.lua\"]:2: in function 'explode'", "main.lua\"]:4: in main chunk",
      "raised an error"}},
    {"TheScriptsOwnHandlerSetBeforeTheError",
     "__G__TRACKBACK__ = function(m) return m end\nerror('after the handler')\n",
     {"after the handler", "stack traceback:", "raised an error"}},
    {"ErrorObjectThatIsNoText", "error({})\n", {"error object is a table value", "stack traceback:"}},
    {"DoesNotCompile", "local = 1\n", {"main.lua\"]:1: '<name>' expected near '='", "cannot start"}},
    {"ReturnsNonZero", "return 3\n", {"returned 3"}},
    {"ReturnsTrue", "return true\n", {"\"src/main.lua\" returned true"}},
};

class FailingFirstScriptTest : public LaunchTest, public ::testing::WithParamInterface<FailingFirstScript> {};

TEST_P(FailingFirstScriptTest, AFirstScriptThatFailsEndsTheProgramWithItsError)
{
    const FailingFirstScript& c = GetParam();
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

INSTANTIATE_TEST_SUITE_P(Cases, FailingFirstScriptTest, ::testing::ValuesIn(kFailingFirstScripts),
                         [](const ::testing::TestParamInfo<FailingFirstScript>& info) {
                             return std::string(info.param.id);
                         });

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
struct NeverReturning {
    const char* id;
    bool jitOff;
    bool inUpdate; // in an update rather than in the first script
    std::vector<int> signals;
    int status;
    std::vector<std::string> expectedInError;
};

const NeverReturning kNeverReturning[] = {
    {"FirstScriptSigint",
     true,
     false,
     {SIGINT},
     1,
     {"interrupted: the script did not return within 1000 ms of SIGINT", "main.lua\"]:2: in main chunk",
      "a script was still running 1000 ms after SIGINT and was interrupted"}},
    {"AnUpdateSigterm",
     true,
     true,
     {SIGTERM},
     1,
     {"interrupted: the script did not return within 1000 ms of SIGTERM",
      "a script was still running 1000 ms after SIGTERM and was interrupted"}},
    {"CompiledLoop", false, false, {SIGINT}, 1, {"could not be interrupted", "ending now"}},
    {"CompiledLoopTwoSignals", false, false, {SIGINT, SIGINT}, 128 + SIGINT, {"a second quit signal; ending now"}},
};

class NeverReturningTest : public LaunchTest, public ::testing::WithParamInterface<NeverReturning> {};

TEST_P(NeverReturningTest, AScriptThatNeverReturnsCannotHoldTheProgram)
{
    const NeverReturning& c = GetParam();
    const std::string ready = (root / "ready").string();
    const std::string hang = "local f = io.open('" + ready + "', 'w') f:write('x') f:close() while true do end\n";
    std::string script = c.jitOff ? "jit.off()\n" : "";
    if (c.inUpdate) {
        script += "local scene = fw.Scene:create()\n"
                  "scene:scheduleUpdateWithPriorityLua(function() " +
                  hang +
                  " end, 0)\n"
                  "fw.Director:getInstance():runWithScene(scene)\n";
    } else {
        script += hang;
    }
    fs::remove(ready);
    writeFile("src/main.lua", script);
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

INSTANTIATE_TEST_SUITE_P(Cases, NeverReturningTest, ::testing::ValuesIn(kNeverReturning),
                         [](const ::testing::TestParamInfo<NeverReturning>& info) {
                             return std::string(info.param.id);
                         });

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

// A first script that is no regular file: a FIFO would hold the program
// before its first frame waiting for a writer, a device would be read
// without end (or, as the zero device's size is 0, as an empty script). Each
// is refused in one line naming it, and the game does not start. The device
// node is made in the test's own folder (with the zero device's numbers),
// which needs root.
struct FirstScriptStandIn {
    const char* id;
    bool device; // a link to a device node; else a FIFO
};

const FirstScriptStandIn kFirstScriptStandIns[] = {
    {"Fifo", false},
    {"LinkToADevice", true},
};

class FirstScriptStandInTest : public LaunchTest, public ::testing::WithParamInterface<FirstScriptStandIn> {};

TEST_P(FirstScriptStandInTest, AFirstScriptThatIsNoFileIsRefusedWithoutWaiting)
{
    const FirstScriptStandIn& c = GetParam();
    const fs::path script = game / "src" / "main.lua";
    fs::create_directories(script.parent_path());
    if (c.device) {
        const fs::path node = root / "nodes" / "zero";
        if (!fwtest::makeDeviceNode(node.string(), makedev(1, 5))) {
            GTEST_SKIP() << "making a device node needs root (mknod: " << std::strerror(errno) << ")";
        }
        ASSERT_EQ(::symlink(node.c_str(), script.c_str()), 0);
    } else {
        ASSERT_TRUE(fwtest::makeFifo(script.string()));
    }
    const pid_t pid = start({game.string(), "--frames", "3"});
    ASSERT_GT(pid, 0);
    // A minute is far past a launch here; a program that waits on the FIFO
    // is ended then and fails.
    const Outcome outcome = finish(pid, 6000);
    ASSERT_NE(outcome.status, -2) << "still running after a minute:\n" << outcome.out << outcome.err;
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_EQ(occurrences(outcome.out + outcome.err, "main.lua is not a file"), 1) << outcome.out << outcome.err;
    EXPECT_EQ(outcome.out.find("ran "), std::string::npos) << "frames ran:\n" << outcome.out;
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstScriptStandInTest, ::testing::ValuesIn(kFirstScriptStandIns),
                         [](const ::testing::TestParamInfo<FirstScriptStandIn>& info) {
                             return std::string(info.param.id);
                         });

// The smallest sample run twice with something in the writable folder's
// version record's place that is no record: the first run moves it aside as
// it stands (a link itself, where it leads left as it was), names it in one
// line and writes a record; the second finds its version there and keeps the
// downloads and the player's data. With every set-aside name taken, it takes
// the oldest one's place, so the record is still written. The device node
// is made in the test's own folder (as the null device's), which needs root.
struct VersionRecordStandIn {
    const char* id;
    const char* said;
    bool everyNameTaken = false;
};

const VersionRecordStandIn kVersionRecordStandIns[] = {
    {"LinkToADeviceNode", "is not a file (it is a link to a character device)"},
    {"Fifo", "is not a file (it is a FIFO)"},
    {"FifoWithEverySetAsideNameTaken", "is not a file (it is a FIFO)", true},
    {"Folder", "is not a file (it is a folder)"},
    {"LinkThatLeadsNowhere", "is not a file (it is a link that leads nowhere)"},
    {"SparseFileOfGigabytes", "holds 3221225472 bytes, more than the 4194304 it may hold"},
};

class VersionRecordStandInTest : public LaunchTest, public ::testing::WithParamInterface<VersionRecordStandIn> {};

TEST_P(VersionRecordStandInTest, IsSetAsideOnceAndTheNextLaunchKeepsThePlayersData)
{
    const VersionRecordStandIn& c = GetParam();
    const fs::path writable = root / "writable";
    const fs::path record = writable / "ClientVersionInfo.txt";
    const fs::path end = root / "stand-ins" / "end";
    fs::create_directories(end.parent_path());
    fs::create_directories(writable);
    const std::string id = c.id;
    if (id == "LinkToADeviceNode") {
        if (!fwtest::makeDeviceNode(end.string())) {
            GTEST_SKIP() << "making a device node needs root (mknod: " << std::strerror(errno) << ")";
        }
        ASSERT_EQ(::symlink(end.c_str(), record.c_str()), 0);
    } else if (id == "Fifo" || id == "FifoWithEverySetAsideNameTaken") {
        ASSERT_TRUE(fwtest::makeFifo(record.string()));
    } else if (id == "Folder") {
        fs::create_directories(record / "inside");
    } else if (id == "LinkThatLeadsNowhere") {
        ASSERT_EQ(::symlink(end.c_str(), record.c_str()), 0);
    } else {
        ASSERT_TRUE(fwtest::makeSparseFile(record.string(), fwtest::kHugeSparseFileBytes));
    }
    if (c.everyNameTaken) {
        // Made one after another: the first is the oldest.
        for (int n = 1; n <= 100; ++n) {
            std::ofstream(record.string() + ".damaged" + (n == 1 ? "" : "." + std::to_string(n))) << n;
        }
    }
    const fwtest::EntryAt found(record.string());
    const fwtest::EntryAt endBefore(end.string());
    const std::string sample = (fs::path(FW_SAMPLES_DIR) / "hello").string();

    // A FIFO that a launch waited on would hold it past the bound.
    const pid_t first = start({sample, "--frames", "1"});
    ASSERT_GT(first, 0);
    const Outcome outcome = finish(first, 6000);
    ASSERT_NE(outcome.status, -2) << "still running after a minute:\n" << outcome.out << outcome.err;
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("hello from src/main.lua"), std::string::npos) << outcome.out;
    std::vector<std::string> named;
    for (const std::string& line : lines(outcome.out + outcome.err)) {
        if (line.find("ClientVersionInfo.txt") != std::string::npos) {
            named.push_back(line);
        }
    }
    ASSERT_EQ(named.size(), 1u) << outcome.out << outcome.err;
    EXPECT_NE(named[0].find(record.string() + " " + c.said + "; moved to " + record.string() + ".damaged" +
                            (c.everyNameTaken ? ", in place of the oldest set-aside" : "") +
                            ", and a new record is written"),
              std::string::npos)
        << named[0];
    EXPECT_TRUE(fwtest::EntryAt(record.string() + ".damaged") == found) << "not set aside as it stood";
    EXPECT_TRUE(fwtest::EntryAt(end.string()) == endBefore) << "where the link leads was changed";
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(record)));

    fs::create_directories(writable / "Download" / "src");
    std::ofstream(writable / "Download" / "src" / "kept.lua") << "return 1";
    std::ofstream(writable / "UserData.txt") << "player";
    const Outcome again = run({sample, "--frames", "1"});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ((again.out + again.err).find("ClientVersionInfo.txt"), std::string::npos) << again.out << again.err;
    EXPECT_TRUE(fs::exists(writable / "Download" / "src" / "kept.lua"));
    EXPECT_EQ(readText(writable / "UserData.txt"), "player");
}

INSTANTIATE_TEST_SUITE_P(Cases, VersionRecordStandInTest, ::testing::ValuesIn(kVersionRecordStandIns),
                         [](const ::testing::TestParamInfo<VersionRecordStandIn>& info) {
                             return std::string(info.param.id);
                         });

TEST_F(LaunchTest, AGameFolderThatIsNotThereIsRefusedBeforeAnyWindow)
{
    const Outcome outcome = run({(root / "nowhere").string()});
    EXPECT_EQ(outcome.status, 2);
    const std::vector<std::string> said = lines(outcome.err);
    ASSERT_EQ(said.size(), 1u) << outcome.err;
    EXPECT_NE(said[0].find("no game folder"), std::string::npos) << said[0];
}

TEST_F(LaunchTest, ACommandLineTheRunCannotHonourIsRefusedWithItsReason)
{
    writeFile("src/main.lua", "fw.Director:getInstance():runWithScene(fw.Scene:create())");
    const struct {
        std::vector<std::string> args;
        const char* said;
    } cases[] = {
        {{(game / "src" / "main.lua").string()}, "main.lua is not a folder"},
        {{game.string(), "--size", "12000x12000", "--screenshot", (root / "big.png").string()},
         "a 12000x12000 screenshot is larger than the 256 MB a picture may take"},
        {{game.string(), "--screenshot", (root / "big.png").string(), "--size", "8193x8192"},
         "a 8193x8192 screenshot is larger"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = run(c.args);
        EXPECT_EQ(outcome.status, 2) << c.said;
        const std::vector<std::string> said = lines(outcome.err);
        ASSERT_EQ(said.size(), 1u) << outcome.err;
        EXPECT_NE(said[0].find(c.said), std::string::npos) << said[0];
    }
    EXPECT_FALSE(std::filesystem::exists(root / "big.png"));
}

// A picture asked for that cannot be written fails the run, even when the
// last frame's could be.
TEST_F(LaunchTest, APictureThatCannotBeWrittenFailsTheRun)
{
    writeFile("src/main.lua", kColourGame);
    writeFile("blocker", "a file where a folder would have to be");
    const Outcome outcome = run({game.string(), "--frames", "2", "--screenshot-at",
                                 "1:" + (game / "blocker" / "one.png").string(), "--screenshot", shot().string()});
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_NE(outcome.err.find("could not write"), std::string::npos) << outcome.err;
    EXPECT_TRUE(fs::exists(shot()));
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

} // namespace
} // namespace fw::test
