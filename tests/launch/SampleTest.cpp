// Every sample game folder (one holding src/main.lua) run headless as its
// probes.txt says, its output and last frame held to the probes' checks. A
// sample without a probes file fails: none goes unchecked.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FakePublisher.h"
#include "LoopbackRecords.h"
#include "ProbesFile.h"
#include "ProgramRun.h"
#include "plat/DeviceDirectories.h"

namespace fw::test {
namespace {

namespace fs = std::filesystem;

// Checks the sample games on disk, then launches the program on them as a child process and judges
// its exit status, output and screenshots. The folder list gathered here feeds both the link check
// and the parameterised probe test, so a new sample is picked up without touching the tests. A
// probe run turns the parsed probes into command line options, waits for the child, then compares
// text first and pixels second. Samples that need the publisher get a server living in this
// process, which has to exist before the options are built and outlast the child. The start prompt
// and quit signal tests drive the same server with a scripted failure.
std::vector<std::string> sampleFolders()
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(FW_SAMPLES_DIR)) {
        // Only src/main.lua makes a folder a sample; a missing probes.txt does not drop it here,
        // so the lack shows up as a failing test.
        if (fs::is_regular_file(entry.path() / "src" / "main.lua")) {
            names.push_back(entry.path().filename().string());
        }
    }
    // Directory iteration has no defined order; sorting keeps the order of the generated tests the
    // same between runs and machines.
    std::sort(names.begin(), names.end());
    return names;
}

// A sample folder copied elsewhere (cp -a) still runs: no link in it leads
// out of it.
TEST(SampleFolders, NoLinkLeadsOutOfItsSample)
{
    for (const std::string& name : sampleFolders()) {
        // Normalised because the containment check below compares path components one by one, and
        // a leftover ".." in the samples path would never match the normalised target.
        const fs::path folder = (fs::path(FW_SAMPLES_DIR) / name).lexically_normal();
        // The iterator does not descend into linked directories by default, so a link is seen as
        // itself and its target's contents are not walked.
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
            if (!entry.is_symlink()) {
                continue;
            }
            // A relative target counts from the link's own folder, while an absolute one replaces
            // the left side of the "/". For example a link samples/a/res/x to ../../b/y becomes
            // samples/b/y.
            const fs::path target = (entry.path().parent_path() / fs::read_symlink(entry.path())).lexically_normal();
            // The target lies inside when all of the folder's components are matched before the
            // first difference. Comparing components rather than characters keeps samples/ab from
            // passing as part of samples/a.
            const auto rest = std::mismatch(folder.begin(), folder.end(), target.begin(), target.end());
            EXPECT_TRUE(rest.first == folder.end()) << entry.path() << " leads out of its sample, to " << target;
            // exists() follows the link, so a dangling one gives false even though its entry was
            // just listed.
            EXPECT_TRUE(fs::exists(entry.path())) << entry.path() << " leads nowhere";
        }
    }
}

// The publisher's demo carries the SDK's pictures and texts itself; they
// are the SDK's own, so its screens look as they do in any other game.
TEST(SampleFolders, ThePublisherDemoCarriesTheSdksOwnResources)
{
    const fs::path ours = fs::path(FW_SAMPLES_DIR) / "publisher-demo" / "CorvanelResources.bundle";
    const fs::path sdk = CV_SHIPPED_BUNDLE;
    EXPECT_EQ(readText(ours / "LanguageKit.strings"), readText(sdk / "LanguageKit.strings"));
    int pictures = 0;
    for (const fs::directory_entry& entry : fs::directory_iterator(sdk / "Images")) {
        const fs::path copy = ours / "Images" / entry.path().filename();
        // The is_regular_file test comes first so that a missing copy fails here without being
        // read.
        EXPECT_TRUE(fs::is_regular_file(copy) && readText(copy) == readText(entry.path()))
            << copy << " is not the SDK's " << entry.path();
        ++pictures;
    }
    // The loop proved that each SDK picture has its copy; equal counts then leave no room for
    // extra files in the demo.
    EXPECT_EQ(std::distance(fs::directory_iterator(ours / "Images"), fs::directory_iterator()), pictures)
        << "the demo carries pictures the SDK does not have";
}

class SampleTest : public ProgramTest, public ::testing::WithParamInterface<std::string> {};

// The publisher on loopback, writing its host override file and authority
// into the program's writable folder; this process's folders come back
// after it.
class LoopbackPublisher {
public:
    // The present folders are saved in the initialisers, before the body changes them. The
    // redirection has to come before the server is made, since it writes its files into whatever
    // folders are set at that time.
    explicit LoopbackPublisher(const fs::path& writable)
        : _documents(plat::DeviceDirectories::getDocumentsDirectory()),
          _temporary(plat::DeviceDirectories::getTemporaryDirectory())
    {
        fs::create_directories(writable);
        plat::DeviceDirectories::setDocumentsDirectory(writable.string());
        plat::DeviceDirectories::setTemporaryDirectory(writable.string());
        _publisher = std::make_unique<cvtest::FakePublisher>();
        // Recording is off unless a test needs it; the start prompt test turns it back on to count
        // fetches.
        _publisher->setRecordCalls(false);
        cvtest::serveLoopbackRecords(*_publisher);
    }
    ~LoopbackPublisher()
    {
        // The server goes first, while the folders still point at the writable one, undoing the
        // constructor's steps in reverse.
        _publisher.reset();
        plat::DeviceDirectories::setDocumentsDirectory(_documents);
        plat::DeviceDirectories::setTemporaryDirectory(_temporary);
    }
    LoopbackPublisher(const LoopbackPublisher&) = delete;
    LoopbackPublisher& operator=(const LoopbackPublisher&) = delete;

    std::string base() const { return _publisher->base(); }
    cvtest::FakePublisher& server() { return *_publisher; }
    std::string authority() const
    {
        // Built from the current temporary folder, so the path is right only while this object
        // keeps the redirection in place.
        return plat::DeviceDirectories::getTemporaryDirectory() + "/publisher-authority.pem";
    }

private:
    const std::string _documents;
    const std::string _temporary;
    std::unique_ptr<cvtest::FakePublisher> _publisher;
};

void checkLogs(const Probes& probes, const Outcome& outcome, const std::string& file)
{
    for (const LogCheck& check : probes.logs) {
        const bool out = check.stream == LogCheck::Stream::Out;
        const std::string& said = out ? outcome.out : outcome.err;
        const int times = occurrences(said, check.text);
        // The last branch demands exactly one occurrence: a text standing twice passes Has but
        // fails there, and one standing nowhere passes only Lacks.
        const bool passed = check.kind == LogCheck::Kind::Has     ? times > 0
                            : check.kind == LogCheck::Kind::Lacks ? times == 0
                                                                  : times == 1;
        EXPECT_TRUE(passed) << file << ":" << check.line << ": \"" << check.text << "\" stands " << times
                            << " times in the " << (out ? "output" : "error output") << ":\n"
                            << said;
    }
}

// The checks of one picture: the last frame's (0) or a shot's.
void checkPixels(const Probes& probes, int frame, const Screenshot& image, const std::string& file)
{
    const auto inside = [&image](int x, int y) { return x < image.width() && y < image.height(); };
    for (const PointCheck& check : probes.points) {
        if (check.frame != frame) {
            continue;
        }
        if (!inside(check.x, check.y)) {
            // A point off the frame is reported and skipped, so the image is not read out of range
            // and the remaining checks still run.
            ADD_FAILURE() << file << ":" << check.line << ": (" << check.x << ", " << check.y << ") is off the frame";
            continue;
        }
        const Rgb got = image.at(check.x, check.y);
        EXPECT_TRUE(check.test.passes(got))
            << file << ":" << check.line << ": " << check.what << " at (" << check.x << ", " << check.y << "): " << got
            << ", expected " << check.test.describe();
    }
    for (const CountCheck& check : probes.counts) {
        if (check.frame != frame) {
            continue;
        }
        // x1 and y1 are exclusive, so the last pixel needed is one before them: a box ending at x1
        // = 960 fits a frame 960 wide.
        if (!inside(check.x1 - 1, check.y1 - 1)) {
            ADD_FAILURE() << file << ":" << check.line << ": the box reaches off the frame";
            continue;
        }
        int n = 0;
        // With a step above 1 only a grid of pixels is tested, and the expected count refers to
        // that grid. A 10 by 10 box with step 2 gives at most 25, not 100.
        for (int y = check.y0; y < check.y1; y += check.step) {
            for (int x = check.x0; x < check.x1; x += check.step) {
                n += check.test.passes(image.at(x, y)) ? 1 : 0;
            }
        }
        EXPECT_TRUE(holds(n, check.op, check.count))
            << file << ":" << check.line << ": " << check.what << ": " << n << " pixels are " << check.test.describe()
            << ", expected " << symbol(check.op) << " " << check.count;
    }
}

TEST_P(SampleTest, ShowsWhatItsProbesExpect)
{
    const fs::path folder = fs::path(FW_SAMPLES_DIR) / GetParam();
    const fs::path file = folder / "probes.txt";
    ASSERT_TRUE(fs::is_regular_file(file)) << "the sample " << GetParam() << " has no probes.txt beside its src/: "
                                           << "write what its run must show there (see tests/launch/ProbesFile.h)";
    Probes probes;
    std::string error;
    ASSERT_TRUE(parseProbes(readText(file), &probes, &error)) << file.string() << ": " << error;
    const std::string where = "samples/" + GetParam() + "/probes.txt";

    std::vector<std::string> args{folder.string(),
                                  "--size",
                                  std::to_string(probes.width) + "x" + std::to_string(probes.height),
                                  "--frames",
                                  std::to_string(probes.frames),
                                  "--screenshot",
                                  shot().string()};
    // The publisher's servers answer from this process, for the program's
    // writable folder, under an authority the program is told to trust.
    std::optional<LoopbackPublisher> publisher;
    // Made before the run because the options need the server's address and authority path;
    // without it the optional stays empty and the later reset does nothing.
    if (probes.publisher) {
        publisher.emplace(root / "writable");
        ASSERT_TRUE(cvtest::copyLanguageTable(folder.string()));
        args.insert(args.end(), {"--publisher-authority", publisher->authority(), "--studio-api", publisher->base(),
                                 "--await-network"});
    }
    for (const Probes::Tap& tap : probes.taps) {
        args.insert(args.end(),
                    {"--tap", std::to_string(tap.x) + "," + std::to_string(tap.y) + "@" + std::to_string(tap.frame)});
    }
    // One rule for the file names, used both to ask for the pictures and to open them afterwards.
    const auto shotOf = [this](int frame) { return root / ("shot-" + std::to_string(frame) + ".png"); };
    for (int frame : probes.shots) {
        args.insert(args.end(), {"--screenshot-at", std::to_string(frame) + ":" + shotOf(frame).string()});
    }
    const Outcome outcome = run(args, probes.env);
    // The child has ended, so the server can go; doing it before the assertions restores this
    // process's folders whichever of them fails.
    publisher.reset();
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.out.find("ran " + std::to_string(probes.frames) + " frames"), std::string::npos) << outcome.out;
    checkLogs(probes, outcome, where);

    Screenshot image(shot());
    ASSERT_TRUE(image.valid());
    // The size is asserted before any pixel is read, as the probes' coordinates only make sense on
    // a frame of the size they asked for.
    ASSERT_EQ(image.width(), probes.width);
    ASSERT_EQ(image.height(), probes.height);
    checkPixels(probes, 0, image, where);
    for (int frame : probes.shots) {
        // Checks of different pictures share one probes file, so the trace tells which picture a
        // failure belongs to.
        SCOPED_TRACE("the picture of frame " + std::to_string(frame));
        Screenshot shot(shotOf(frame));
        ASSERT_TRUE(shot.valid());
        checkPixels(probes, frame, shot, where);
    }
}

// The publisher's configuration fails once, and the start screen shows its
// failure prompt: frames of a run without a window reach it. Left alone, the
// run ends on its frame count as any run does, its last frame the prompt;
// a tap on the prompt's try-again fetches again and the game starts.
struct StartPrompt {
    const char* id;
    std::vector<std::string> tapsAndShots; // farrowind options
    int frames;
    int promptFrame; // the frame whose picture shows the prompt; 0 for the last
    std::vector<std::string> said;
    // Requests the server must have seen for the configuration: 1 when the prompt is left alone, 2
    // when the retry follows the failure.
    int configFetches;
};

// The tap at 370,457 falls inside the try-again box that the test measures (324 to 416 across, 442
// to 474 down). It is sent at frame 3, whose picture must still show the prompt.
const StartPrompt kStartPrompts[] = {
    {"LeftAlone", {}, 6, 0, {"the run ended during the publisher's start", "ran 6 frames"}, 1},
    {"RetryTapped",
     {"--tap", "370,457@3"},
     10,
     3,
     {"the game started after 4 frames of the publisher's start",
      "publisher-demo: the game started after the publisher's start", "ran 10 frames"},
     2},
};

class StartPromptTest : public ProgramTest, public ::testing::WithParamInterface<StartPrompt> {};

TEST_P(StartPromptTest, TheStartScreensFailurePromptIsReachedByFrames)
{
    const StartPrompt& c = GetParam();
    const fs::path folder = fs::path(FW_SAMPLES_DIR) / "publisher-demo";
    LoopbackPublisher publisher(root / "writable");
    ASSERT_TRUE(cvtest::copyLanguageTable(folder.string()));
    publisher.server().setRecordCalls(true);
    // The failure has to be used up by the first fetch, since the retry case needs its second one
    // to succeed.
    publisher.server().script("/mobile/get/config", cvtest::PublisherReply::raw("busy", 500));
    const fs::path prompt = root / "prompt.png";
    std::vector<std::string> args{folder.string(),       "--frames",      std::to_string(c.frames),
                                  "--screenshot",        shot().string(), "--publisher-authority",
                                  publisher.authority(), "--studio-api",  publisher.base(),
                                  "--await-network"};
    args.insert(args.end(), c.tapsAndShots.begin(), c.tapsAndShots.end());
    if (c.promptFrame > 0) {
        args.insert(args.end(), {"--screenshot-at", std::to_string(c.promptFrame) + ":" + prompt.string()});
    }
    const pid_t pid = start(args);
    ASSERT_GT(pid, 0);
    // A bound, never a timing check: a run that cannot end is stopped.
    const Outcome outcome = finish(pid, 6000);
    // Read after the child has ended, when no further request can arrive, and while the server
    // still exists.
    const size_t fetches = publisher.server().calls("/mobile/get/config").size();
    ASSERT_NE(outcome.status, -2) << "the run did not end on its frame count:\n" << outcome.out;
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    for (const std::string& text : c.said) {
        EXPECT_NE(outcome.out.find(text), std::string::npos) << "no \"" << text << "\" in:\n" << outcome.out;
    }
    EXPECT_EQ(fetches, static_cast<size_t>(c.configFetches));

    // Once the retry starts the game the last frame no longer holds the prompt, so that case is
    // judged by its mid-run picture.
    Screenshot image(c.promptFrame > 0 ? prompt : shot());
    ASSERT_TRUE(image.valid());
    // The pixels of a box (x0, y0, x1, y1) that pass the test.
    const auto count = [&image](int x0, int y0, int x1, int y1, bool (*test)(const Rgb&)) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                n += test(image.at(x, y)) ? 1 : 0;
            }
        }
        return n;
    };
    const auto orange = [](const Rgb& c) { return c.r > 200 && c.g > 90 && c.g < 180 && c.b < 80; };
    const auto grey = [](const Rgb& c) { return std::abs(c.r - c.b) < 12 && c.r > 100 && c.r < 160; };
    const auto white = [](const Rgb& c) { return c.r > 235 && c.g > 235 && c.b > 235; };
    // Each box is the size of its element, and more than half must match: 92 * 32 is 2944 pixels,
    // so over 1472 here. The rest leaves room for lettering and edges.
    EXPECT_GT(count(324, 442, 416, 474, orange), 92 * 32 / 2) << "the try-again button";
    EXPECT_GT(count(544, 442, 636, 474, grey), 92 * 32 / 2) << "the cancel button";
    EXPECT_GT(count(262, 144, 698, 230, white), 436 * 86 / 2) << "the prompt's panel";
}

INSTANTIATE_TEST_SUITE_P(Cases, StartPromptTest, ::testing::ValuesIn(kStartPrompts),
                         [](const ::testing::TestParamInfo<StartPrompt>& info) { return std::string(info.param.id); });

// Ctrl-C while the start waits on its prompt ends the run as any run ends:
// its picture written, status 0.
TEST_F(ProgramTest, AQuitSignalDuringThePublishersStartEndsTheRun)
{
    const fs::path folder = fs::path(FW_SAMPLES_DIR) / "publisher-demo";
    LoopbackPublisher publisher(root / "writable");
    ASSERT_TRUE(cvtest::copyLanguageTable(folder.string()));
    publisher.server().script("/mobile/get/config", cvtest::PublisherReply::raw("busy", 500));
    // The picture of frame 4 says the prompt is up and the network quiet.
    const fs::path shown = root / "shown.png";
    // No frame count may end this run before the signal does, hence --frames 0.
    const pid_t pid = start({folder.string(), "--frames", "0", "--screenshot", shot().string(), "--publisher-authority",
                             publisher.authority(), "--studio-api", publisher.base(), "--await-network",
                             "--screenshot-at", "4:" + shown.string()});
    // More than a check of the launch: kill() given 0 or -1 would signal this process's own group
    // or every process it may reach.
    ASSERT_GT(pid, 0);
    // Waits at most 3000 times 10 ms, about 30 s, for the child's picture to appear; after that
    // the signal is sent regardless.
    for (int polls = 0; polls < 3000 && !fs::exists(shown); ++polls) {
        ::usleep(10000);
    }
    ::kill(pid, SIGINT);
    const Outcome outcome = finish(pid, 3000);
    ASSERT_NE(outcome.status, -2) << "still running 30 s after the signal:\n" << outcome.out;
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    // The same line as in the case left alone, showing that the signal arrived during the start
    // and not after the game began.
    EXPECT_NE(outcome.out.find("the run ended during the publisher's start"), std::string::npos) << outcome.out;
    EXPECT_TRUE(Screenshot(shot()).valid());
}

// Test names may hold letters, digits and underscores only.
std::string testName(const ::testing::TestParamInfo<std::string>& info)
{
    // publisher-demo becomes publisher_demo. Two folders differing only in "-" and "_" would get
    // the same name, and test names must be unique within the suite.
    std::string name = info.param;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Samples, SampleTest, ::testing::ValuesIn(sampleFolders()), testName);

} // namespace
} // namespace fw::test
