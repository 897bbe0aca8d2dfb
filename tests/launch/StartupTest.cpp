// The launch handler in process: the order of the Lua registrations, the
// platform configuration items, the crash reporter, the script key, the
// version check against the hot-update folder, the search paths and the
// first script's answer.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "AppBuildSettings.h"
#include "AppDelegate.h"
#include "FreshProcess.h"
#include "HostileEntries.h"
#include "LaunchFolders.h"
#include "NoFreeDescriptors.h"
#include "ScriptKey.h"
#include "SettingsFileStandIns.h"
#include "ShellTestSupport.h"
#include "plat/DeviceDirectories.h"
#include "plat/Log.h"
#include "platform/RQPlatform.h"
#include "scripting/lua-bindings/manual/xxtea.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace {

using shelltest::LogLines;
using shelltest::ShellSandbox;
namespace fs = std::filesystem;

// Fixture for tests that run the launch handler whole. A test writes its scripts and files into
// game, calls launch(), then reads the effects through the engine's singletons, through global()
// or through the log. Members are built in the order of their declaration, so the sandbox stands
// before the delegate is made and outlives it.
class StartupTest : public ::testing::Test {
protected:
    // Runs the launch handler on the game written so far.
    bool launch()
    {
        // The version is written at the call and not in a constructor, so a test may change
        // bundleVersion right up to launch(). A test that launches several times has it written
        // again each time.
        game.setBundleVersion(bundleVersion);
        return app.applicationDidFinishLaunching();
    }
    // Goes through the singleton on each use and keeps no pointer:
    // TheFirstScriptsAnswerDecidesTheLaunch removes the script engine between launches, and a kept
    // state would belong to the engine that is gone.
    lua_State* L() { return fw::LuaEngine::getInstance()->getLuaStack()->getLuaState(); }
    // A global of the Lua state as text ("nil" when unset).
    std::string global(const char* name)
    {
        lua_getglobal(L(), name);
        const char* text = lua_tostring(L(), -1);
        // lua_tostring gives null for anything but a string or a number, so those two come back as
        // their text, nil as "nil" and the rest as their type name, such as "table" or "boolean".
        // The copy is made before the pop, because a number's text is held only by the stack slot.
        std::string value = text ? text : lua_isnil(L(), -1) ? "nil" : luaL_typename(L(), -1);
        lua_pop(L(), 1);
        return value;
    }

    ShellSandbox game;
    AppDelegate app;
    // The version a launch finds in the game folder unless the test sets another;
    // ThePlatformItemsAfterStartUp expects this text as ClientVersion.
    std::string bundleVersion = "2.4.1";
};

TEST_F(StartupTest, TheRegistrationsRunInTheirOrderAndTheFirstItemMakesThePlatformBridge)
{
    std::vector<std::string> order;
    // Both flags start at the value the test does not expect. If the name that sets one of them is
    // not reported, the checks at the end fail instead of passing by default.
    bool bridgeBeforeItsItem = true;
    bool bridgeAfterItsItem = false;
    setLuaRegistrationObserver([&](const char* name) {
        order.push_back(name);
        // order.back() is a std::string, so this compares the text; comparing name itself with a
        // literal would compare addresses.
        if (order.back() == "IsSupportVoice=1") {
            // peekInstance looks without making anything. getInstance would create the bridge
            // here, and the test could no longer tell that setting the item is what makes it.
            bridgeBeforeItsItem = IPlatform::peekInstance() != nullptr;
        } else if (order.back() == "lua_register_CommunicationDataEncodeClass") {
            // This is the name that follows the item in the expected order, so by now the item has
            // been set and the bridge must exist.
            bridgeAfterItsItem = IPlatform::peekInstance() != nullptr;
        }
    });
    // An empty first script gives no answer, which counts as a successful launch, so the launch
    // runs to its end with nothing but its own registrations reported.
    game.writeGameFile("src/main.lua", "");
    ASSERT_TRUE(launch());
    // The list is compared whole, so a registration that is missing, added or moved fails the
    // test. register_all_fw_zq_sinew stands in it twice, and both places are required. The entry
    // "IsSupportVoice=1" is the configuration batch, reported through the same observer.
    const std::vector<std::string> expected = {
        "lua_module_register",
        "register_resonance_module",
        "register_network_module",
        "register_scenebuilder_module",
        "register_atelier_module",
        "register_ui_module",
        "register_extension_module",
        "register_sinew_module",
        "register_all_fw_zq_sinew",
        "register_all_fw_3d_manual",
        "register_audioengine_module",
        "register_all_fw_physics3d_manual",
        "register_all_fw_navmesh_manual",
        "register_all_zq_actions",
        "register_zq_bezier_action",
        "register_all_fw_zq_sinew",
        "register_all_fw_zq_gcloud_voice_manual",
        "IsSupportVoice=1",
        "lua_register_CommunicationDataEncodeClass",
        "md5Core",
        "register_all_IPlatform",
        "register_IPlatform_manual",
        "register_all_ZQHandlerHelper",
        "register_all_BattleLogicCalc",
        "cjson",
        "register_all_SocketManager",
        "register_all_SocketListener",
    };
    EXPECT_EQ(order, expected);
    EXPECT_FALSE(bridgeBeforeItsItem);
    EXPECT_TRUE(bridgeAfterItsItem);
    // The cast succeeds only for the platform's own subclass; a plain IPlatform, or no bridge at
    // all, gives null and fails.
    EXPECT_NE(dynamic_cast<RQPlatform*>(IPlatform::peekInstance()), nullptr);
}

TEST_F(StartupTest, TheScriptsFindTheirModulesAndTheCrashReporter)
{
    // The script does the checking: a failed assert raises a Lua error, which makes launch()
    // return false. The digest of "abc" is 16 raw bytes, not hex text, and its first and last
    // bytes are compared. The pcall lines at the end require that an argument of the wrong kind
    // raises an error the script can catch; 1.5 is refused as a tag because it is not a whole
    // number.
    game.writeGameFile("src/main.lua", R"(
        assert(FW_DEBUG == 0)
        local digest = md5Core.sum("abc")
        assert(#digest == 16 and digest:byte(1) == 0x90 and digest:byte(16) == 0x72, "md5")
        assert(cjson.encode({1, 2}) == "[1,2]" and cjson.decode('{"a":5}').a == 5, "cjson")
        assert(ZQHandlerHelper:getInstance() ~= nil, "event bridge")
        local platform = IPlatform:getInstance()
        assert(tolua.type(platform) == "IPlatform" and platform:getConfigItem("IsSupportVoice") == "1", "platform bridge")
        for _, name in ipairs({"recharge", "invoke", "dump", "openWebView", "stepInfo"}) do
            assert(type(IPlatform[name]) == "function", name)
        end
        assert(fw.Scene:createWithPhysics() ~= nil, "a scene with its 2D and 3D worlds")
        assert(tolua.type(zq.TrackAction:create(1, {})) == "TrackAction" and zq.BezierAction, "studio actions")
        assert(gv.IGCloudVoiceEngine:GetVoiceEngine() ~= nil, "voice")
        assert(CommunicationDataEncodeClass() ~= nil, "data encoder")
        crashReportSetUserId("player-7")
        crashReportSetTag(42)
        crashReportAddUserValue("server", 3)
        crashReportAddUserValue("gone", "x")
        crashReportRemoveUserValue("gone")
        crashReportLog(1, "net", "slow")
        crashReportLog(9, "net", "no level")
        crashReportLuaException("boom", "traceback here")
        assert(not pcall(crashReportSetTag, "not a number"))
        assert(not pcall(crashReportSetTag, 1.5))
        assert(not pcall(crashReportLog))
        assert(not pcall(crashReportSetUserId, {}))
    )");
    // Made before the launch, so that the lines written while launching are there for the searches
    // for keys at the end of the test.
    LogLines log;
    ASSERT_TRUE(launch());
    using plat::CrashReportAgent;
    EXPECT_TRUE(CrashReportAgent::isStarted());
    EXPECT_EQ(CrashReportAgent::appId(), AppBuildSettings::crashReportAppId());
    EXPECT_FALSE(CrashReportAgent::isDebugMode());
    EXPECT_EQ(CrashReportAgent::userId(), "player-7");
    EXPECT_EQ(CrashReportAgent::tag(), 42);
    // The script added "gone" and removed it again, so "server" alone is left, and its number 3 is
    // held as the text "3".
    EXPECT_EQ(CrashReportAgent::userValues(), (std::map<std::string, std::string>{{"server", "3"}}));
    const auto lines = CrashReportAgent::logLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].level, 1);
    EXPECT_EQ(lines[0].text, "slow");
    // Level 9 matches no known level. The line is kept all the same, without a level, which is why
    // two lines are expected above.
    EXPECT_FALSE(lines[1].level.has_value());
    ASSERT_EQ(CrashReportAgent::scriptErrors().size(), 1u);
    EXPECT_EQ(CrashReportAgent::scriptErrors()[0].traceback, "traceback here");
    // The keys given to the build are never logged.
    for (const char* secret :
         {AppBuildSettings::crashReportAppId(), AppBuildSettings::loginKey(), AppBuildSettings::scriptKeyLiteral()}) {
        EXPECT_FALSE(LogLines::anyContains(secret));
    }
    // The derived key is not part of the literal it comes from, so the loop above would not notice
    // it in the log and it needs a search of its own.
    EXPECT_FALSE(LogLines::anyContains(deriveScriptKey(AppBuildSettings::scriptKeyLiteral())));
}

TEST_F(StartupTest, ThePlatformItemsAfterStartUp)
{
    plat::Reachability::setStatus(plat::Reachability::Status::ReachableViaWiFi);
    // 2048 shifted by 20 bits is 2048 MiB in bytes, and MemoryAvail is expected back as "2048".
    // The ULL suffix matters: the result is 2^31, one more than a signed 32-bit int can hold.
    // Status and memory are both set before the launch that reports them.
    plat::DeviceInfo::setPhysicalMemory(2048ULL << 20);
    game.writeGameFile("src/main.lua", "");
    // Turned on beforehand, so that finding it off after the launch shows the launch switched it
    // off and not merely that it was off to begin with.
    fw::Director::getInstance()->setDisplayStats(true);
    ASSERT_TRUE(launch());
    const std::string host = AppBuildSettings::loginHost();
    // ClientVersion and Version are separate items: the first is the version of the game folder,
    // the second a number of its own.
    const std::pair<const char*, std::string> items[] = {
        {"ClientVersion", "2.4.1"},
        {"NetworkType", "wifi"},
        {"MemoryAvail", "2048"},
        {"IsSupportVoice", "1"},
        {"PartnerID", "9400"},
        {"Channel", "KD"},
        {"ChangeBackImage", "res/logo_none.png"},
        {"LoginKey", AppBuildSettings::loginKey()},
        {"Version", "510"},
        {"Debug", "0"},
        {"ManageCenter", "https://" + host + "/API/ServerList_Client.ashx"},
        {"ReleaseDomain", "https://" + host + "/"},
    };
    IPlatform* platform = IPlatform::getInstance();
    for (const auto& item : items) {
        EXPECT_EQ(platform->getConfigItem(item.first), item.second) << item.first;
    }
    EXPECT_EQ(std::string(AppBuildSettings::loginKey()).size(), 36u);
    EXPECT_FALSE(fw::Director::getInstance()->isDisplayStats());
    EXPECT_FLOAT_EQ(fw::Director::getInstance()->getAnimationInterval(), 1.0f / 30.0f);
}

// Most game folders name no version: the platform bridge says what is
// missing and that it may be, rather than the launch logging a miss.
TEST_F(StartupTest, AGameFolderWithoutAVersionTakesTheFallbackAndSaysSo)
{
    // A null second member stands for a folder whose Info.plist is taken away; otherwise the
    // member is the text written in its place.
    const std::pair<const char*, const char*> cases[] = {
        {"no Info.plist", nullptr},
        {"Info.plist without the key",
         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleName</key><string>g</string></dict>"
         "</plist>\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        if (c.second) {
            game.writeGameFile("Info.plist", c.second);
        } else {
            fs::remove(game.root.bundle() + "/Info.plist");
        }
        // Drops the bridge so that the getInstance below makes a new one, which looks at this
        // row's folder. Without it the second row would be answered from the items of the first.
        IPlatform::destroyInstance();
        LogLines log;
        // The launch reads the item this way to compare the versions.
        EXPECT_EQ(IPlatform::getInstance()->getConfigItem("ClientVersion"), kFallbackClientVersion);
        EXPECT_FALSE(LogLines::anyContains("not found: ClientVersion"));
        EXPECT_TRUE(LogLines::anyContains(
            "No CFBundleShortVersionString in the game folder's Info.plist, or no Info.plist (both optional)"));
    }
}

TEST_F(StartupTest, TheNetworkTypeFollowsReachability)
{
    const std::pair<plat::Reachability::Status, const char*> cases[] = {
        {plat::Reachability::Status::ReachableViaWWAN, "3G"},
        {plat::Reachability::Status::ReachableViaWiFi, "wifi"},
        {plat::Reachability::Status::NotReachable, "unkown"},
    };
    for (const auto& c : cases) {
        plat::Reachability::setStatus(c.first);
        // The status is set first and the bridge dropped after it, so the bridge made on the next
        // line starts out with this row's status.
        IPlatform::destroyInstance();
        EXPECT_EQ(IPlatform::getInstance()->getConfigItem("NetworkType"), c.second);
    }
}

TEST_F(StartupTest, TheScriptKeyIsTheFirstEightDigestBytesInUpperCaseHex)
{
    // A fixed pair of input and result, so that a change to the derivation is noticed even where
    // the tests encipher and decipher with the same routine. Eight bytes at two hex digits each
    // give the 16 characters that the next line requires for the build's literal.
    EXPECT_EQ(deriveScriptKey("abcdefghijklmnopqr"), "FBAF6ECF6ACBE54A");
    EXPECT_EQ(deriveScriptKey(AppBuildSettings::scriptKeyLiteral()).size(), 16u);
    EXPECT_EQ(std::string(AppBuildSettings::scriptKeyLiteral()).size(), 18u);
}

// The script enciphered as the game ships it: the sign, then the XXTEA
// block under the derived key.
std::string encipher(const std::string& script)
{
    // Uses the same derivation as the program, so what is enciphered here can be read only by a
    // stack that was given the same key and sign.
    const std::string key = deriveScriptKey(AppBuildSettings::scriptKeyLiteral());
    const std::vector<unsigned char> block =
        fw::xxtea::encrypt(reinterpret_cast<const unsigned char*>(script.data()), script.size(),
                           reinterpret_cast<const unsigned char*>(key.data()), key.size());
    // Built from iterators because the enciphered block may hold zero bytes, at which a C string
    // would end.
    return std::string(kScriptSign) + std::string(block.begin(), block.end());
}

TEST_F(StartupTest, EncipheredScriptsRunInTheMainStateAndInASecondOne)
{
    // The script leaves a global behind, so finding it afterwards shows that the text was
    // deciphered and also run.
    game.writeGameFile("src/main.lua", encipher("ENCIPHERED = 'read'\nreturn 0\n"));
    ASSERT_TRUE(launch());
    EXPECT_EQ(global("ENCIPHERED"), "read");

    // The battle worker's state is keyed by the same routine.
    fw::LuaStack* worker = fw::LuaStack::create();
    ASSERT_NE(worker, nullptr);
    // Takes a reference of the test's own, given back by the release at the end, so the stack
    // lives through the whole test.
    worker->retain();
    const std::string chunk = encipher("return 6 * 7");
    lua_State* W = worker->getLuaState();
    // The main state already has its key, and still this load must fail: the key belongs to a
    // stack and is not shared between them.
    EXPECT_NE(worker->luaLoadBuffer(W, chunk.data(), static_cast<int>(chunk.size()), "chunk"), 0);
    // Clears whatever the failed load left behind, so that the chunk loaded next is the one thing
    // on the stack for lua_pcall.
    lua_settop(W, 0);
    setXXTEAKeyAndSignForScripts(worker);
    ASSERT_EQ(worker->luaLoadBuffer(W, chunk.data(), static_cast<int>(chunk.size()), "chunk"), 0);
    ASSERT_EQ(lua_pcall(W, 0, 1, 0), 0);
    EXPECT_EQ(lua_tointeger(W, -1), 42);
    worker->release();
}

TEST_F(StartupTest, TheFirstScriptsAnswerDecidesTheLaunch)
{
    // An answer of 0 or no answer lets the launch succeed; the answer 1 or an error in the script
    // makes it fail.
    struct Case {
        const char* script;
        bool launched;
    };
    const Case cases[] = {
        {"return 0", true},
        {"local x = 1", true},
        {"return 1", false},
        {"error('stop')", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        game.writeGameFile("src/main.lua", c.script);
        // The engine, the bridge and the file utilities are dropped so that a row starts as a new
        // process would, without the Lua state, items or search paths of the row before.
        fw::ScriptEngineManager::getInstance()->removeScriptEngine();
        IPlatform::destroyInstance();
        fw::FileUtils::destroyInstance();
        EXPECT_EQ(launch(), c.launched);
        // launchRan says that the handler was run and holds for the failing rows too; launched
        // says how it ended.
        EXPECT_TRUE(app.launchRan());
        EXPECT_EQ(app.launched(), c.launched);
    }
}

TEST_F(StartupTest, TheHotUpdateFolderComesFirstAndEveryFolderIsLoggedAtLaunch)
{
    // Both folders hold a src/main.lua that sets the same global, so the value of FROM tells which
    // of the two ran.
    game.writeGameFile("src/main.lua", "FROM = 'bundle'");
    game.writeWritableFile("Download/src/main.lua", "FROM = 'download' release_print('first script')");
    // The bundle and the stored record must name the same version. If they differed, the version
    // check would delete the Download folder and the bundle's script would run instead.
    bundleVersion = "3.0";
    game.writeWritableFile("ClientVersionInfo.txt", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>versionID</key><string>3.0</string></dict></plist>
)");
    LogLines log;
    ASSERT_TRUE(launch());
    EXPECT_EQ(global("FROM"), "download");
    const std::string downloads = game.writable() + "Download/";
    // The download folders are full paths. The bundle's are relative, with the empty text for its
    // root, and the root comes before res/ and src/.
    const std::vector<std::string> expected = {downloads + "src/", downloads + "res/", downloads, "", "res/", "src/"};
    EXPECT_EQ(fw::FileUtils::getInstance()->getSearchPaths(), expected);
    // The launch logs each folder as a full path, one line each in search
    // order, before the first script runs.
    const std::string bundle = game.root.bundle() + "/";
    const std::vector<std::string> folders = {downloads + "src/", downloads + "res/", downloads, bundle,
                                              bundle + "res/",    bundle + "src/"};
    std::vector<std::string> listed;
    for (const std::string& line : LogLines::lines()) {
        // The first script's own output ends the search, so a folder logged after it would be
        // missing from the list and fail the comparison.
        if (line == "[LUA-print] first script") {
            break;
        }
        // Picks lines of the form "[0]: path". Script output begins with a bracket as well, but
        // "[LUA-print] first script" has no colon after its bracket and is not taken.
        if (!line.empty() && line[0] == '[' && line.find("]: ") != std::string::npos) {
            listed.push_back(line);
        }
    }
    std::vector<std::string> expectedLines;
    for (size_t i = 0; i < folders.size(); ++i) {
        expectedLines.push_back("[" + std::to_string(i) + "]: " + folders[i]);
    }
    EXPECT_EQ(listed, expectedLines);
    EXPECT_EQ(LogLines::count("[LUA-print] first script"), 1);
}

// Fixture for the version check, which most of these tests call directly without a launch. The
// check answers whether the version is new; downloadsKept(), userDataKept() and storedVersion()
// then show what it did to the folder.
class VersionCheckTest : public ::testing::Test {
protected:
    // The tests also call this themselves, between rows or between two checks, to put back what a
    // check deleted. It writes both files afresh, so it can be repeated.
    void SetUp() override
    {
        game.writeWritableFile("Download/src/main.lua", "x");
        game.writeWritableFile("UserData.txt", "user");
    }
    bool downloadsKept() const { return fs::exists(game.writable() + "Download/src/main.lua"); }
    bool userDataKept() const { return fs::exists(game.writable() + "UserData.txt"); }
    // Gives the version as text even when the record holds a number, and "(none)" when the record
    // has no versionID, which keeps that apart from an empty version.
    std::string storedVersion()
    {
        const fw::ValueMap stored =
            fw::FileUtils::getInstance()->getValueMapFromFile(game.writable() + "ClientVersionInfo.txt");
        auto found = stored.find("versionID");
        return found == stored.end() ? "(none)" : found->second.asString();
    }

    ShellSandbox game;
};

TEST_F(VersionCheckTest, AnotherVersionsDownloadsAndUserDataGo)
{
    const std::string plist = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>versionID</key><string>)";
    struct Case {
        const char* what;
        const char* versionFile; // null: no file
        const char* current;
        bool isNew;
        const char* stored;
    };
    // These strings are named variables because the table keeps bare pointers into them; they have
    // to live as long as the loop runs.
    const std::string same = plist + "1.2</string></dict></plist>\n";
    const std::string other = plist + "1.1</string></dict></plist>\n";
    const std::string fallback = plist + "0.0.1</string></dict></plist>\n";
    const std::string number = R"(<?xml version="1.0"?><plist version="1.0"><dict><key>versionID</key>)"
                               R"(<integer>12</integer></dict></plist>)";
    const std::string noKey = R"(<?xml version="1.0"?><plist version="1.0"><dict><key>other</key>)"
                              R"(<string>1.2</string></dict></plist>)";
    // The last member is the record after the check: the current version, or 0.0.1 when that is
    // empty. Since an empty version is compared as 0.0.1, a record of 0.0.1 matches it and one of
    // 1.2 does not. The integer 12 does not match the text "12", so the row counts as new and the
    // record is written again as text.
    const Case cases[] = {
        {"first install", nullptr, "1.2", true, "1.2"},
        {"same version", same.c_str(), "1.2", false, "1.2"},
        {"new version", other.c_str(), "1.2", true, "1.2"},
        {"empty version compares as the fallback", fallback.c_str(), "", false, "0.0.1"},
        {"empty version against another", same.c_str(), "", true, "0.0.1"},
        {"a number is not the text", number.c_str(), "12", true, "12"},
        {"no versionID", noKey.c_str(), "1.2", true, "1.2"},
        {"malformed file", "<plist><dict><key>versionID", "1.2", true, "1.2"},
        {"not a property list", "\x01\x02 binary", "1.2", true, "1.2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        if (c.versionFile) {
            game.writeWritableFile("ClientVersionInfo.txt", c.versionFile);
        } else {
            // Keeps this row independent of its place in the table, because a check leaves a
            // record behind for the rows that follow.
            fs::remove(game.writable() + "ClientVersionInfo.txt");
        }
        EXPECT_EQ(checkClientVersion(c.current), c.isNew);
        EXPECT_EQ(downloadsKept(), !c.isNew);
        EXPECT_EQ(userDataKept(), !c.isNew);
        EXPECT_EQ(storedVersion(), c.stored);
    }
}

// What stands in the record's place that cannot be read as a record is
// moved aside as it stands, named in one line, and a record is written: the
// launch counts a new version once (the version is not known), and the next
// one finds its version and keeps the downloads and the player's data. A
// link goes aside itself; where it leads is left as it was, and a link that
// leads nowhere has no end made. A file past the bound is refused by its
// size, never read. The device rows make a node in the test's own folder
// (as the null device's), which needs root.
TEST_F(VersionCheckTest, ARecordThatIsNoFileIsSetAsideAndWrittenAfresh)
{
    const std::string file = game.writable() + "ClientVersionInfo.txt";
    const fwtest::HostileEntries hostile(file, game.writable());
    ASSERT_TRUE(hostile.madeEnds);
    const auto cases = hostile.unreadableCases(4 << 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.needsDevice && !hostile.hasDevice) {
            continue;
        }
        SetUp();
        // remove_all and not remove, since the entry made by the last row may be a directory with
        // something in it. The set-aside copy goes too, or it could be taken for this row's.
        fs::remove_all(file);
        fs::remove_all(file + ".damaged");
        ASSERT_TRUE(c.make());
        // Taken before the check runs, so the comparison with the .damaged entry below shows that
        // the same entry was moved there.
        const fwtest::EntryAt found(file);
        const fwtest::EntryAt endBefore(c.end);
        // Keeps a check that waits on a FIFO from hanging the test; released() tells afterwards
        // whether that happened, which counts as a failure.
        fwtest::FifoWaitBreaker breaker(file);
        std::vector<std::string> said;
        std::mutex saidMutex;
        // Lines are gathered here and from LogLines into the same list, so a report counts
        // whichever way it comes. The lock allows for lines from another thread.
        plat::setLogSink([&](const std::string& line) {
            std::lock_guard<std::mutex> lock(saidMutex);
            said.push_back(line);
        });
        {
            LogLines log;
            EXPECT_TRUE(checkClientVersion("1.2"));
            EXPECT_FALSE(downloadsKept());
            EXPECT_FALSE(userDataKept());
            // The first check deleted both files. They are put back so that the second check,
            // which finds the record the first one wrote, has something to keep.
            SetUp();
            EXPECT_FALSE(checkClientVersion("1.2"));
            EXPECT_TRUE(downloadsKept());
            EXPECT_TRUE(userDataKept());
            said.insert(said.end(), LogLines::lines().begin(), LogLines::lines().end());
        }
        // The sink refers to said and its mutex, which end with this pass of the loop, so it has
        // to be taken away before then.
        plat::setLogSink(nullptr);
        EXPECT_FALSE(breaker.released()) << "the check waited on the FIFO";
        EXPECT_EQ(storedVersion(), "1.2");
        EXPECT_TRUE(fwtest::EntryAt(file + ".damaged") == found) << "not set aside as it stood";
        // An empty end means that the row has no link target to compare.
        if (!c.end.empty()) {
            EXPECT_TRUE(fwtest::EntryAt(c.end) == endBefore) << "where the link leads was changed";
        }
        // One line for both checks together: the first reports the entry it moved, and the second,
        // finding a good record, says nothing.
        ASSERT_EQ(said.size(), 1u) << ::testing::PrintToString(said);
        EXPECT_NE(said[0].find(file + " " + c.said + "; moved to " + file + ".damaged, and a new record is written"),
                  std::string::npos)
            << said[0];
    }
    // The clean-up comes before GTEST_SKIP because that macro returns from the test. The skip is
    // left to the end so that the rows which need no device have run by then.
    fs::remove_all(file);
    fs::remove_all(file + ".damaged");
    if (!hostile.hasDevice) {
        GTEST_SKIP() << "the device rows need root, to make a device node (mknod: " << hostile.noDevice << ")";
    }
}

// A record that cannot be opened (here no descriptor is free) says nothing
// of the version, so it counts as a new one, as any record that cannot be
// read does; but it may be good, so it stays where it is until a new record
// replaces it. When none can be written either (as here), the next launch
// reads it and keeps the downloads and the player's data, and the line says
// that no record was written.
TEST_F(VersionCheckTest, ARecordThatCannotBeOpenedStaysForTheNextLaunch)
{
    const std::string file = game.writable() + "ClientVersionInfo.txt";
    game.writeWritableFile("ClientVersionInfo.txt", R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0"><dict><key>versionID</key><string>1.2</string></dict></plist>
)");
    const std::string before = fwtest::SandboxRoot::read(file);
    // The check runs in a process of its own because using up the descriptors would disturb this
    // one. The child gets the same sandbox through FW_TEST_ROOT, and an exit code of 0 means its
    // expectations held. The name given here must match the disabled test below.
    EXPECT_EQ(fw::test::runInFreshProcess("VersionCheckChild.DISABLED_ChecksWithNoFreeDescriptor",
                                          {"FW_TEST_ROOT=" + game.root.path()}),
              0);
    EXPECT_EQ(fwtest::SandboxRoot::read(file), before);
    // symlink_status looks at the entry itself, so even a link that leads nowhere would be
    // noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(file + ".damaged")));
    // The child's check counted a new version, so both files are written again before the check
    // that has to keep them.
    SetUp();
    EXPECT_FALSE(checkClientVersion("1.2"));
    EXPECT_TRUE(downloadsKept());
    EXPECT_TRUE(userDataKept());
}

// The DISABLED_ prefix keeps this out of an ordinary run, where FW_TEST_ROOT would not be set; the
// test above starts it by name.
TEST(VersionCheckChild, DISABLED_ChecksWithNoFreeDescriptor)
{
    plat::DeviceDirectories::setRoot(std::getenv("FW_TEST_ROOT"));
    fw::FileUtils* files = fw::FileUtils::getInstance();
    const std::string file = files->getWritablePath() + "ClientVersionInfo.txt";
    // The sanitizer checks the first virtual call on a type with a pipe,
    // which takes descriptors: made here, before none is free.
    files->isFileExist(file);
    LogLines log;
    fwtest::NoFreeDescriptors none;
    ASSERT_TRUE(none.ok());
    EXPECT_TRUE(checkClientVersion("1.2"));
    // Descriptors are given back before the comparison, so that reporting a failure can open what
    // it needs.
    none.release();
    EXPECT_EQ(LogLines::lines(), (std::vector<std::string>{
                                     "cannot open " + file +
                                         ": Too many open files; the version is not known, so it counts as a new one, "
                                         "and no new record could be written: Too many open files",
                                 }));
}

TEST_F(VersionCheckTest, ALaunchOfANewBundleRunsTheBundlesScripts)
{
    // No version record is written, so this is a first install: the downloads go before the script
    // is looked up, and the bundle's copy is the one left to run.
    game.writeGameFile("src/main.lua", "FROM = 'bundle'");
    game.writeWritableFile("Download/src/main.lua", "FROM = 'download'");
    game.setBundleVersion("5.0");
    AppDelegate app;
    ASSERT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_FALSE(downloadsKept());
    EXPECT_FALSE(userDataKept());
    EXPECT_EQ(storedVersion(), "5.0");
    lua_State* L = fw::LuaEngine::getInstance()->getLuaStack()->getLuaState();
    lua_getglobal(L, "FROM");
    EXPECT_STREQ(lua_tostring(L, -1), "bundle");
    lua_pop(L, 1);
}

TEST(PlatformItems, BatchesSplitIntoTrimmedNamesAndValues)
{
    struct Case {
        const char* batch;
        std::vector<std::pair<const char*, const char*>> stored;
        std::vector<std::string> reports;
    };
    // Parts are split at "|", and nothing between two bars is passed over silently, while a part
    // of spaces is reported. A part is stored when "=" leaves exactly two pieces that are not
    // empty: "h==i" still gives h the value i, but "c=" and "=d" have one piece and "e=f=g" has
    // three. Names and values lose their outer spaces and keep inner ones, as in "x y". A name set
    // twice keeps its last value.
    const Case cases[] = {
        {"IsSupportVoice=1", {{"IsSupportVoice", "1"}}, {}},
        {"", {}, {"E:配置文件格式错误: "}},
        {" a = 1 | b=2 ||c= x y ", {{"a", "1"}, {"b", "2"}, {"c", "x y"}}, {}},
        {"a=1|b|c=|=d|e=f=g|h==i",
         {{"a", "1"}, {"h", "i"}},
         {"E:配置文件格式错误: b", "E:配置文件格式错误: c=", "E:配置文件格式错误: =d", "E:配置文件格式错误: e=f=g"}},
        {"a=1|  |b=2", {{"a", "1"}, {"b", "2"}}, {"E:配置文件格式错误:   "}},
        {"Debug=0|Debug=1", {{"Debug", "1"}}, {}},
    };
    // Reports go through dump, which a platform may override.
    class Reporting : public IPlatform {
    public:
        void dump(const std::string& text) override { dumped.push_back(text); }
        std::vector<std::string> dumped;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.batch);
        // The object is counted by reference, so it is made with new and given back with release()
        // at the end of the row.
        Reporting* platform = new Reporting();
        platform->setConfigItems(c.batch);
        for (const auto& item : c.stored) {
            EXPECT_EQ(platform->getConfigItem(item.first), item.second) << item.first;
        }
        // An assertion and not an expectation, because the next lines read the first element and
        // start from the one after it.
        ASSERT_FALSE(platform->dumped.empty());
        EXPECT_EQ(platform->dumped[0], std::string("配置: ") + c.batch);
        // After the echo of the whole batch come the reports, one for a part that could not be
        // stored, in the order of the parts.
        EXPECT_EQ(std::vector<std::string>(platform->dumped.begin() + 1, platform->dumped.end()), c.reports);
        platform->release();
    }
}

TEST(PlatformItems, AnItemNeverSetIsEmptyAndLogged)
{
    LogLines log;
    // The base class is used directly, so no platform's own items can answer for the missing name.
    IPlatform* platform = new IPlatform();
    EXPECT_EQ(platform->getConfigItem("Missing"), "");
    EXPECT_EQ(LogLines::count("not found: Missing"), 1);
    platform->release();
}

} // namespace
