// Whether a game folder asks for the publisher's SDK: the bundle's
// configuration and the application's Info.plist with every key the
// program needs; a broken one is named by file and key, and never shows a
// value (they may be secrets).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "AppDelegate.h"
#include "AppTestSupport.h"
#include "FakePublisher.h"
#include "Log/BQLogHandle.h"
#include "Manager/BQRealManager.h"
#include "Manager/CorvanelManager.h"
#include "SandboxRoot.h"
#include "SettingsFileStandIns.h"
#include "ShellTestSupport.h"
#include "Store/BQProItemStoreHandle.h"
#include "Store/BQStoreHandle.h"
#include "plat/DeviceDirectories.h"
#include "plat/MainLoop.h"
#include "plat/PaymentQueue.h"
#include "sdk/CorvanelFacade.h"
#include "sdk/PublisherSettings.h"

namespace {

using shelltest::LogLines;
using shelltest::ShellSandbox;

// A configuration that the check accepts. The text dev-secret is there to be searched for: no line
// about a broken file may contain it.
const char* const kConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>GameCode</key><string>demo</string>
<key>SDKVersion</key><string>3.0</string>
<key>SDKArea</key><string>TW</string>
<key>Platform</key><string>ios</string>
<key>Comefrom</key><string>1</string>
<key>AppsFlyerDevKey</key><string>dev-secret</string>
</dict></plist>
)";

const char* const kInfo = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict>
<key>CFBundleIdentifier</key><string>com.example.demo</string>
<key>CFBundleDisplayName</key><string>Demo</string>
<key>CFBundleShortVersionString</key><string>1.0.0</string>
</dict></plist>
)";

// Cuts one key and its value out of a property list, up to the first closing string tag after the
// key; 9 is the length of that tag. The key must be present and its value a string. An absent key
// makes erase throw, and a value of another type would take the following entries along with it.
std::string without(std::string text, const std::string& key)
{
    const size_t at = text.find("<key>" + key + "</key>");
    const size_t end = text.find("</string>", at) + 9;
    return text.erase(at, end - at);
}

// What stands at a settings file's place: a FIFO and a sparse file of
// gigabytes are what a reader must neither wait on nor take into memory.
enum class Entry { File, Folder, LinkToNothing, Fifo, Huge };

// Puts one kind of entry at the path. The text goes into a file, or into a file inside the folder,
// and is not used for the other kinds. A failed ASSERT leaves only this function: the calling test
// is marked as failed but runs on.
void place(const std::string& path, Entry entry, const std::string& text)
{
    switch (entry) {
    case Entry::File:
        fwtest::SandboxRoot::write(path, text);
        return;
    case Entry::Folder:
        std::filesystem::create_directories(path);
        fwtest::SandboxRoot::write(path + "/inside.txt", text);
        return;
    case Entry::LinkToNothing:
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The target is never made, so the link itself exists while opening it fails. The folder
        // around it has to be there first, since creating a link does not make one.
        std::filesystem::create_symlink(path + ".gone", path);
        return;
    case Entry::Fifo:
        // Opening a FIFO for reading normally blocks until something opens it for writing, so a
        // reader that does not look at the file's type first would hang here.
        ASSERT_TRUE(fwtest::makeFifo(path));
        return;
    case Entry::Huge:
        ASSERT_TRUE(fwtest::makeSparseFile(path, fwtest::kHugeSparseFileBytes));
        return;
    }
}

TEST(PublisherSettingsTest, AFolderIsAbsentValidOrNamedByFileAndKey)
{
    // One row is one game folder. A null configFile or an empty info means that the file is not
    // written, and the last two members are named only where something other than a plain file
    // stands in its place. The first row shows that the configuration decides whether the SDK is
    // asked for: without it the answer is Absent, even with a complete Info.plist. In the row with
    // a number for the code, 21 is the length of the string element that the integer replaces.
    const struct {
        const char* name;
        const char* configFile; // null: not written
        std::string config;
        std::string info;
        PublisherSettings::State state;
        std::string file;
        std::string problem;
        Entry configAs = Entry::File;
        Entry infoAs = Entry::File;
    } cases[] = {
        {"no bundle", nullptr, "", kInfo, PublisherSettings::State::Absent, "", ""},
        {"complete", PublisherSettings::kConfigFile, kConfig, kInfo, PublisherSettings::State::Valid, "", ""},
        {"no region", PublisherSettings::kConfigFile, without(kConfig, "SDKArea"), kInfo,
         PublisherSettings::State::Invalid, PublisherSettings::kConfigFile, "has no key \"SDKArea\""},
        {"not a plist", PublisherSettings::kConfigFile, "<plist><dict><key>", kInfo, PublisherSettings::State::Invalid,
         PublisherSettings::kConfigFile, "is not a property-list dictionary"},
        {"a number for the code", PublisherSettings::kConfigFile,
         std::string(kConfig).replace(std::string(kConfig).find("<string>demo</string>"), 21, "<integer>7</integer>"),
         kInfo, PublisherSettings::State::Invalid, PublisherSettings::kConfigFile,
         "has a key \"GameCode\" that is not a non-empty text"},
        {"no bundle id", PublisherSettings::kConfigFile, kConfig, without(kInfo, "CFBundleIdentifier"),
         PublisherSettings::State::Invalid, PublisherSettings::kInfoFile, "has no key \"CFBundleIdentifier\""},
        {"no Info.plist", PublisherSettings::kConfigFile, kConfig, "", PublisherSettings::State::Invalid,
         PublisherSettings::kInfoFile, "is missing"},
        {"a folder for the configuration", PublisherSettings::kConfigFile, kConfig, kInfo,
         PublisherSettings::State::Invalid, PublisherSettings::kConfigFile, "is not a file", Entry::Folder},
        {"a folder for Info.plist", PublisherSettings::kConfigFile, kConfig, kInfo, PublisherSettings::State::Invalid,
         PublisherSettings::kInfoFile, "is not a file", Entry::File, Entry::Folder},
        {"a link to nothing for the configuration", PublisherSettings::kConfigFile, kConfig, kInfo,
         PublisherSettings::State::Invalid, PublisherSettings::kConfigFile, "is a link to nothing",
         Entry::LinkToNothing},
        {"a link to nothing for Info.plist", PublisherSettings::kConfigFile, kConfig, kInfo,
         PublisherSettings::State::Invalid, PublisherSettings::kInfoFile, "is a link to nothing", Entry::File,
         Entry::LinkToNothing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fwtest::SandboxRoot sandbox;
        if (c.configFile) {
            place(sandbox.bundle() + "/" + c.configFile, c.configAs, c.config);
        }
        if (!c.info.empty()) {
            place(sandbox.bundle() + "/" + PublisherSettings::kInfoFile, c.infoAs, c.info);
        }
        const PublisherSettings::Check check = PublisherSettings::check(sandbox.bundle());
        EXPECT_EQ(check.state, c.state);
        // The rows for Absent and Valid leave file and problem empty, and nothing is compared with
        // them there.
        if (c.state == PublisherSettings::State::Invalid) {
            EXPECT_EQ(check.file, sandbox.bundle() + "/" + c.file);
            EXPECT_EQ(check.problem, c.problem);
            const std::string line = PublisherSettings::describe(check);
            EXPECT_NE(line.find(c.file), std::string::npos) << line;
            // The configuration holds the secret in most of these rows, so a description that
            // quoted the file's content would be caught here.
            EXPECT_EQ(line.find("dev-secret"), std::string::npos) << line;
        }
    }
}

// The store stand-in's products come from the game folder; a broken list is
// named once and sells nothing, never half of it.
TEST(StoreProductsFileTest, TheGameFolderListsWhatTheStoreSells)
{
    // One complete product, with the three texts that an entry needs. The row without a price puts
    // an incomplete entry after one of these.
    const auto item = [](const std::string& id) {
        return "<dict><key>productIdentifier</key><string>" + id +
               "</string><key>price</key><string>0.99</string>"
               "<key>priceLocaleIdentifier</key><string>en_US@currency=USD</string></dict>";
    };
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">";
    // A null line asks that the log does not mention the file at all. The row with an incomplete
    // item begins with a good one and still expects 0 products, which is what tells a refused list
    // from a half-read one.
    const struct {
        const char* name;
        std::string file;
        size_t products;
        const char* line; // in the log; null: no line
        Entry entry = Entry::File;
    } cases[] = {
        {"two items", head + "<array>" + item("demo.gem") + item("demo.gem.large") + "</array></plist>", 2, nullptr},
        {"not a plist", "<plist><array>", 0, "is not a property-list array"},
        {"a dictionary", head + "<dict/></plist>", 0, "is not a property-list array"},
        {"an item without a price",
         head + "<array>" + item("demo.gem") + "<dict><key>productIdentifier</key><string>x</string></dict></array>" +
             "</plist>",
         0, "has an item without the texts productIdentifier"},
        {"a FIFO", "", 0, "StoreProducts.plist is not a file", Entry::Fifo},
        {"a sparse file of gigabytes", "", 0, "StoreProducts.plist holds 3221225472 bytes", Entry::Huge},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fwtest::SandboxRoot sandbox;
        LogLines log;
        // Something is on sale before the load, so that a broken list has to clear it. If the load
        // merely gave up, left.over would still be sold and the count below would be 1 instead of
        // 0.
        plat::StoreSimulator::setProducts({plat::StoreProduct{"left.over", "1", "en_US"}});
        const std::string path = sandbox.bundle() + "/" + AppHost::kStoreProductsFile;
        place(path, c.entry, c.file);
        {
            // Lets go a reader that is stuck on the FIFO, so that a fault shows as a failed
            // expectation and not as a test that hangs. It has to be in place before the load
            // begins.
            fwtest::FifoWaitBreaker breaker(path);
            AppHost::loadStoreProducts();
            EXPECT_FALSE(breaker.released()) << "the store waited on the FIFO";
        }
        // Asks for every identifier that could wrongly be on sale: the two good ones, the x of the
        // entry without a price and the one left from before the load.
        auto request = plat::StoreProductsRequest::create({"demo.gem", "demo.gem.large", "x", "left.over"});
        // Counts the products of the answer. A failed request also sets answered, with the count
        // still at 0, so that the wait below ends at once instead of running out its 20 seconds.
        struct Heard : plat::StoreProductsRequestDelegate {
            void productsRequestDidReceiveResponse(plat::StoreProductsRequest&,
                                                   const plat::StoreProductsResponse& response) override
            {
                products = response.products.size();
                answered = true;
            }
            void requestDidFailWithError(plat::StoreProductsRequest&, const plat::Error&) override { answered = true; }
            size_t products = 0;
            bool answered = false;
        };
        auto heard = std::make_shared<Heard>();
        request->setDelegate(heard);
        request->start();
        // The answer is awaited by running the main loop, for 20 seconds at most.
        ASSERT_TRUE(plat::MainLoop::runUntil([&] { return heard->answered; }, 20.0));
        EXPECT_EQ(heard->products, c.products);
        // Checked in both directions: a good list must leave the file's name out of the log, and a
        // broken one must put it there.
        EXPECT_EQ(LogLines::anyContains(std::string(AppHost::kStoreProductsFile)), c.line != nullptr);
        if (c.line) {
            EXPECT_TRUE(LogLines::anyContains(c.line));
        }
        // The simulator's products are shared by the whole process and would otherwise carry over
        // into later tests.
        plat::StoreSimulator::reset();
    }
}

// The program's own launch on a game folder with or without the settings.
class PublisherLaunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!fw::test::glAvailable(&why)) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << why << ")";
        }
        // A script that only runs an empty scene, which gives the launch a game to start.
        game.writeGameFile("src/main.lua", "fw.Director:getInstance():runWithScene(fw.Scene:create())\n");
    }
    // These singletons outlive a test, so they are taken down here for the next one to start
    // afresh. The members app and game are destroyed only after this has run.
    void TearDown() override
    {
        cv::CorvanelManager::destroyInstance();
        cv::BQRealManager::destroyInstance();
        cv::BQStoreHandle::destroyInstance();
        cv::BQProItemStoreHandle::destroyInstance();
        cv::BQLogHandle::reset();
    }

    AppController* launch()
    {
        AppHost::Options options;
        options.screenSize = fw::Size(480.0f, 320.0f);
        return AppHost::start(options);
    }

    // The SDK's resource bundle as a game ships it, with this configuration.
    void shipBundle(const std::string& config)
    {
        namespace fs = std::filesystem;
        const fs::path bundle = fs::path(plat::DeviceDirectories::getResourceRoot()) / "CorvanelResources.bundle";
        fs::create_directories(bundle);
        // The copy comes before the two writes below, so that what the test passes in replaces any
        // file that the copied bundle brings at the same path.
        fs::copy(fs::path(CV_SHIPPED_BUNDLE), bundle,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        game.writeGameFile(PublisherSettings::kConfigFile, config);
        game.writeGameFile(PublisherSettings::kInfoFile, kInfo);
    }

    // Declared before app, so the game folder is there when the delegate is made and is still
    // there while the delegate is destroyed.
    ShellSandbox game;
    AppDelegate app;
};

// A settings file with a key missing, or with no file in its place.
struct BrokenSettings {
    // Becomes the end of the test's name, so it must be unique and made of letters and digits
    // only.
    const char* name;
    const char* file;
    Entry entry;
    const char* named; // in the one line
};

class BrokenSettingsLaunchTest : public PublisherLaunchTest, public ::testing::WithParamInterface<BrokenSettings> {};

// One test for each way a file can be broken. The huge entries claim 3221225472 bytes, which is 3
// GiB, against a limit of 4194304, which is 4 MiB; the message must give both numbers.
INSTANTIATE_TEST_SUITE_P(
    EachWay, BrokenSettingsLaunchTest,
    ::testing::Values(
        BrokenSettings{"KeyMissing", PublisherSettings::kConfigFile, Entry::File,
                       "CorvanelConfig.plist has no key \"SDKArea\""},
        BrokenSettings{"ConfigurationIsAFolder", PublisherSettings::kConfigFile, Entry::Folder,
                       "CorvanelConfig.plist is not a file"},
        BrokenSettings{"InfoIsAFolder", PublisherSettings::kInfoFile, Entry::Folder, "Info.plist is not a file"},
        BrokenSettings{"ConfigurationLinksToNothing", PublisherSettings::kConfigFile, Entry::LinkToNothing,
                       "CorvanelConfig.plist is a link to nothing"},
        BrokenSettings{"ConfigurationIsAFifo", PublisherSettings::kConfigFile, Entry::Fifo,
                       "CorvanelConfig.plist is not a file"},
        BrokenSettings{"InfoIsAFifo", PublisherSettings::kInfoFile, Entry::Fifo, "Info.plist is not a file"},
        // Refused by the size it claims, before a byte of it is read.
        BrokenSettings{"ConfigurationIsHuge", PublisherSettings::kConfigFile, Entry::Huge,
                       "CorvanelConfig.plist holds 3221225472 bytes, more than the 4194304 it may hold"},
        BrokenSettings{"InfoIsHuge", PublisherSettings::kInfoFile, Entry::Huge,
                       "Info.plist holds 3221225472 bytes, more than the 4194304 it may hold"}),
    [](const ::testing::TestParamInfo<BrokenSettings>& info) { return std::string(info.param.name); });

TEST_P(BrokenSettingsLaunchTest, BrokenSettingsAreNamedOnceAndTheStandInRuns)
{
    const BrokenSettings& c = GetParam();
    // Only the missing-key case damages the text. In the others both files are first written
    // whole, so the entry put in place below is the only fault.
    shipBundle(c.entry == Entry::File ? without(kConfig, "SDKArea") : kConfig);
    const std::string path = plat::DeviceDirectories::getResourceRoot() + "/" + c.file;
    if (c.entry != Entry::File) {
        // The good file has to go first: a folder, link or FIFO cannot be made at a path that is
        // already taken.
        std::filesystem::remove(path);
        place(path, c.entry, kConfig);
    }
    LogLines log;
    {
        // The launch reads the file again after the check (the game's
        // version comes from Info.plist): no reader may wait on a FIFO.
        fwtest::FifoWaitBreaker breaker(path);
        launch();
        EXPECT_FALSE(breaker.released()) << "the launch waited on the FIFO";
    }
    // The cast gives null for any other facade and also when there is none, so this line alone
    // says only that the SDK was not started; the next one shows that the launch went through all
    // the same.
    EXPECT_EQ(dynamic_cast<CorvanelFacade*>(PublisherFacade::shareInstance()), nullptr);
    EXPECT_TRUE(app.launched());
    int named = 0;
    for (const std::string& line : LogLines::lines()) {
        if (line.find("publisher's settings file") != std::string::npos) {
            // The expectations in this loop prove nothing if no line matches, so the count after
            // it is needed: 0 means the fault went unnamed, and 2 that it was reported again by a
            // later read.
            ++named;
            EXPECT_NE(line.find(c.named), std::string::npos) << line;
            EXPECT_EQ(line.find("dev-secret"), std::string::npos) << line;
        }
    }
    EXPECT_EQ(named, 1);
}

// Nothing injected: the SDK starts against the publisher, its launch keeps
// its activity log (launch, then the log system's own record) and the game
// runs once the publisher's configuration came.
TEST_F(PublisherLaunchTest, SettingsStartTheSdkWhoseLaunchKeepsItsLog)
{
    shipBundle(kConfig);
    // In place before the launch, because the SDK asks for its configuration as it starts. The
    // scripted answer, a code with empty data, is enough to let the game run.
    cvtest::FakePublisher publisher;
    publisher.scriptJson("/mobile/get/config", cv::Value::dict({{"code", "1000"}, {"data", cv::Value::dict({})}}));

    launch();
    ASSERT_NE(dynamic_cast<CorvanelFacade*>(PublisherFacade::shareInstance()), nullptr);
    // Must come before the main loop is run below, since the answer may arrive there and start the
    // game.
    EXPECT_FALSE(app.launchRan()); // the publisher holds the game until it answers
    ASSERT_TRUE(plat::MainLoop::runUntil([&] { return app.launchRan(); }, 20.0));
    EXPECT_TRUE(app.launched());
    // The log file is read only once no upload is running, so that its records are not looked at
    // while one is still at work.
    ASSERT_TRUE(plat::MainLoop::runUntil([] { return cv::BQLogHandle::uploadsRunning() == 0; }, 20.0));

    const std::optional<cv::Value> stored = cv::BQLogHandle::readLogFile(cv::BQLogHandle::kOstrelUserDaileLogFile);
    ASSERT_TRUE(stored);
    std::vector<std::string> actions;
    for (const cv::Value& record : stored->arrayItems()) {
        actions.push_back(*record.findString("actionType"));
    }
    // Further records may follow; only the first two and their order are fixed. The assertion also
    // guards the two index accesses below.
    ASSERT_GE(actions.size(), 2u);
    EXPECT_EQ(actions[0], "31");
    EXPECT_EQ(actions[1], "1");
    EXPECT_EQ(publisher.calls("/mobile/get/config").size(), 1u);

    // Stopping has to let go of the SDK's facade as well, which the next line checks while the
    // managers are still there, before TearDown destroys them.
    AppHost::stop();
    EXPECT_EQ(dynamic_cast<CorvanelFacade*>(PublisherFacade::shareInstance()), nullptr);
}

} // namespace
