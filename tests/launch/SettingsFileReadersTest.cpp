// Every reader of a game's settings files takes a regular file of at most a
// settings file's size: a FIFO in a file's place is refused without waiting
// for a writer, and a sparse file of gigabytes by its size, before a byte of
// it is read. Either reads as a missing file does, with one log line naming
// the file and why.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "Foundation/BQLanguage.h"
#include "Foundation/BQParameters.h"
#include "ProgramRun.h"
#include "SettingsFileStandIns.h"
#include "ShellTestSupport.h"
#include "plat/Log.h"

namespace {

using shelltest::LogLines;
using shelltest::ShellSandbox;

// What the system's readers (plat and the SDK) log, while alive.
class SystemLogLines {
public:
    SystemLogLines()
    {
        plat::setLogSink([this](const std::string& line) { lines.push_back(line); });
    }
    ~SystemLogLines() { plat::setLogSink(nullptr); }
    std::vector<std::string> lines;
};

std::string orNone(const std::optional<std::string>& text)
{
    return text ? *text : std::string("(none)");
}

struct SettingsReader {
    const char* name;
    const char* file; // in the game folder
    // Runs the reader; what it made of the file.
    std::function<std::string()> read;
};

const SettingsReader kReaders[] = {
    {"the game's version", "Info.plist", [] { return fw::Application::getInstance()->getVersion(); }},
    {"the launch configuration", "config.json",
     [] {
         LaunchConfigReader::destroyInstance();
         return std::string(LaunchConfigReader::getInstance()->landscapeFlag() ? "landscape" : "portrait");
     }},
    {"the studio's values", "ykConf.plist", [] { return orNone(YKSDK::readConfig("ykAppID")); }},
    {"the publisher's values", "CorvanelResources.bundle/CorvanelConfig.plist",
     [] { return orNone(cv::BQParameters::getGamecode()); }},
    {"the publisher's view of the application", "Info.plist", [] { return orNone(cv::BQParameters::getAppVersion()); }},
    {"the publisher's texts", "CorvanelResources.bundle/LanguageKit.strings",
     [] { return cv::BQLanguage::languageStringWithKey("login_title"); }},
};

enum class StandIn { Fifo, Huge };

TEST(SettingsFileReadersTest, AFifoOrAHugeFileReadsAsAMissingOneWithOneLine)
{
    for (const SettingsReader& reader : kReaders) {
        for (const StandIn standIn : {StandIn::Fifo, StandIn::Huge}) {
            const bool fifo = standIn == StandIn::Fifo;
            SCOPED_TRACE(std::string(reader.name) + (fifo ? ", a FIFO" : ", a sparse file of gigabytes"));
            ShellSandbox game;
            AppDelegate app;
            const std::string missing = reader.read();

            const std::string path = game.root.bundle() + "/" + reader.file;
            ASSERT_TRUE(fifo ? fwtest::makeFifo(path) : fwtest::makeSparseFile(path, fwtest::kHugeSparseFileBytes));
            LogLines engineLog;
            SystemLogLines systemLog;
            std::string read;
            {
                fwtest::FifoWaitBreaker breaker(path);
                read = reader.read();
                EXPECT_FALSE(breaker.released()) << "the reader waited on the FIFO";
            }
            EXPECT_EQ(read, missing);

            // The size named is the one the file claims: it was refused
            // before it was read.
            const std::string why = fifo ? " is not a file" : " holds 3221225472 bytes, more than the 4194304";
            std::vector<std::string> naming;
            for (const std::vector<std::string>* lines : {&LogLines::lines(), &systemLog.lines}) {
                for (const std::string& line : *lines) {
                    if (line.find(path) != std::string::npos) {
                        naming.push_back(line);
                    }
                }
            }
            ASSERT_EQ(naming.size(), 1u) << ::testing::PrintToString(naming);
            EXPECT_NE(naming[0].find(path + why), std::string::npos) << naming[0];
        }
    }
}

// The program on a game folder that carries the publisher's settings, one
// file of which is a FIFO or huge: the publisher's check names it and the
// stand-in runs, and the engine's own reading of the game's version after
// the check neither waits nor fills the memory; the frames run and the
// program ends as usual.
struct LaunchCase {
    const char* id;
    const char* file;
    StandIn standIn;
    std::vector<std::string> said; // in the program's output
};

const LaunchCase kLaunchCases[] = {
    {"InfoIsAFifo",
     "Info.plist",
     StandIn::Fifo,
     {"Info.plist is not a file: the publisher's SDK is not started and the stand-in runs",
      "the client version is 0.0.1"}},
    {"InfoIsHuge",
     "Info.plist",
     StandIn::Huge,
     {"Info.plist holds 3221225472 bytes, more than the 4194304 it may hold: the publisher's SDK is not started",
      "the client version is 0.0.1"}},
    {"ConfigurationIsHuge",
     "CorvanelResources.bundle/CorvanelConfig.plist",
     StandIn::Huge,
     {"CorvanelConfig.plist holds 3221225472 bytes, more than the 4194304 it may hold: the publisher's SDK is not "
      "started"}},
};

class SettingsFileLaunchTest : public fw::test::ProgramTest, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(SettingsFileLaunchTest, TheProgramNamesTheFileAndRunsItsFrames)
{
    namespace fs = std::filesystem;
    const LaunchCase& c = GetParam();
    const fs::path game = root / "game";
    const auto write = [&](const std::string& relative, const std::string& text) {
        fs::create_directories((game / relative).parent_path());
        std::ofstream(game / relative, std::ios::binary) << text;
    };
    write("src/main.lua", "fw.Director:getInstance():runWithScene(fw.Scene:create())\n");
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>";
    write("CorvanelResources.bundle/CorvanelConfig.plist",
          head + "<key>GameCode</key><string>demo</string><key>SDKVersion</key><string>3.0</string>"
                 "<key>SDKArea</key><string>TW</string><key>Platform</key><string>ios</string>"
                 "<key>Comefrom</key><string>1</string></dict></plist>\n");
    write("Info.plist", head + "<key>CFBundleIdentifier</key><string>com.example.demo</string>"
                               "<key>CFBundleDisplayName</key><string>Demo</string>"
                               "<key>CFBundleShortVersionString</key><string>1.0.0</string></dict></plist>\n");
    const std::string path = (game / c.file).string();
    fs::remove(path);
    ASSERT_TRUE(c.standIn == StandIn::Fifo ? fwtest::makeFifo(path)
                                           : fwtest::makeSparseFile(path, fwtest::kHugeSparseFileBytes));

    const pid_t pid = start({game.string(), "--frames", "3"});
    ASSERT_GT(pid, 0);
    // A minute is far past a launch here; a program that waits on the FIFO
    // or reads gigabytes is ended then and fails.
    const fw::test::Outcome outcome = finish(pid, 6000);
    ASSERT_NE(outcome.status, -2) << "still running after a minute:\n" << outcome.out << outcome.err;
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    const std::string said = outcome.out + outcome.err;
    for (const std::string& text : c.said) {
        EXPECT_NE(said.find(text), std::string::npos) << "no \"" << text << "\" in:\n" << said;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsFileLaunchTest, ::testing::ValuesIn(kLaunchCases),
                         [](const ::testing::TestParamInfo<LaunchCase>& info) { return std::string(info.param.id); });

} // namespace
