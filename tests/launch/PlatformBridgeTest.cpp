// The platform bridge as the scripts see it (the generated class, its error
// texts, the hand-written recharge, invoke and dump) and the device's bridge:
// device queries, the stable device identifier, URLs, the pasteboard, the
// in-game web view over the GL view and ending the process.
#include <gtest/gtest.h>

#include <net/if.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "AppTestSupport.h"
#include "FreshProcess.h"
#include "ShellTestSupport.h"
#include "lua_ZQHandlerHelper.h"
#include "plat/Pasteboard.h"
#include "plat/SecureStore.h"
#include "plat/ui/Animation.h"
#include "platform/IOSPlatform.h"
#include "platform/RQPlatform.h"
#include "platform/UIWebViewIOS.h"
#include "platform/lua_IPlatform_manual.h"

extern "C" {
#include "lauxlib.h"
#include "lua.h"
}

namespace {

using shelltest::LogLines;
using shelltest::RecordingFacade;
using shelltest::ShellSandbox;

// A bridge that keeps what it is asked, installed as the process-wide one.
class RecordingPlatform : public IPlatform {
public:
    // Keeps the texts in call order, so a test can compare the whole log of a series of calls.
    void dump(const std::string& text) override { dumped.push_back(text); }
    void recharge(const std::string& order, Callback callback) override
    {
        asked.push_back("recharge " + order);
        // The callback is stored, not called, so the test decides when the answer arrives. A later
        // recharge or invoke overwrites it.
        answer = std::move(callback);
    }
    void invoke(const std::string& command, const std::string& arguments, Callback callback) override
    {
        asked.push_back("invoke " + command + " " + arguments);
        answer = std::move(callback);
    }

    std::vector<std::string> dumped;
    std::vector<std::string> asked;
    // Shared by recharge and invoke, and empty until one of them gets through. Tests assert that
    // it is set before calling it, because calling an empty std::function throws.
    Callback answer;
};

// Runs Lua snippets against the registered bridge classes. run() executes code, eval() brings one
// value back as text, and heard() collects what the recorder callbacks noted. All three share one
// Lua state and expect its stack to be empty between calls.
class PlatformBridgeLuaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = fw::LuaEngine::getInstance();
        ASSERT_NE(engine, nullptr);
        fw::ScriptEngineManager::getInstance()->setScriptEngine(engine);
        register_all_ZQHandlerHelper(L());
        register_all_IPlatform(L());
        // Comes after the generated class, which carries the rest of the interface; this adds the
        // hand-written functions the scripts call on it.
        register_IPlatform_manual(L());
        // recorder(tag) builds a callback that notes lines such as "second|SUCCESS", and caught(f)
        // turns a raised error into its message, so that expected errors can be compared as text
        // without failing run().
        run(R"(
            heard = {}
            function recorder(tag)
                return function(text) heard[#heard + 1] = tag .. '|' .. tostring(text) end
            end
            function caught(f)
                local ok, message = pcall(f)
                return ok and 'no error' or tostring(message)
            end
        )");
    }

    lua_State* L() { return engine->getLuaStack()->getLuaState(); }
    void run(const std::string& code)
    {
        EXPECT_EQ(engine->executeString(code.c_str()), 0) << code;
        // A value left on the stack by a binding or a helper fails here, close to its cause. It
        // also means that callers must pop their own values before they use run() again.
        EXPECT_EQ(lua_gettop(L()), 0) << code;
    }
    // The Lua expression's value as text.
    std::string eval(const std::string& expression)
    {
        // The text goes through a global, so nil arrives as "nil" and a boolean as "true" or
        // "false". If the snippet fails, the check in run() is not fatal and the global keeps its
        // earlier value.
        run("evaluated = tostring(" + expression + ")");
        lua_getglobal(L(), "evaluated");
        // lua_tostring gives null when the global was never set, and a std::string must not be
        // built from null.
        std::string text = lua_tostring(L(), -1) ? lua_tostring(L(), -1) : "";
        lua_pop(L(), 1);
        return text;
    }
    // Returns the noted lines in order and empties the list, so each call sees only what came
    // since the last one.
    std::vector<std::string> heard()
    {
        std::vector<std::string> lines;
        lua_getglobal(L(), "heard");
        // Lua lists start at 1. The list stays on top of the stack at the start of each round,
        // because the element pushed by lua_rawgeti is popped again before the next.
        for (int i = 1; i <= static_cast<int>(lua_objlen(L(), -1)); ++i) {
            lua_rawgeti(L(), -1, i);
            lines.push_back(lua_tostring(L(), -1));
            lua_pop(L(), 1);
        }
        // Must come before run(), which expects an empty stack.
        lua_pop(L(), 1);
        run("heard = {}");
        return lines;
    }
    // Installs a recording bridge as the process-wide one.
    RecordingPlatform* installRecorder()
    {
        auto* platform = new RecordingPlatform();
        IPlatform::setInstance(platform);
        // Gives up the creator's reference; the installed instance keeps the object alive. The
        // returned pointer is therefore borrowed and good only while this bridge stays installed.
        platform->release();
        return platform;
    }

    // As a member it exists before SetUp runs and outlasts TearDown, so the engine is used inside
    // the sandbox throughout.
    ShellSandbox sandbox;
    fw::LuaEngine* engine = nullptr;
};

TEST_F(PlatformBridgeLuaTest, ScriptsSetAndReadConfigurationItems)
{
    RecordingPlatform* platform = installRecorder();
    run(R"(
        local p = IPlatform:getInstance()
        p:setConfigItems("IsSupportVoice=1")
        p:setConfigItems("")
        p:setConfigItems(" a = b | c=d |")
        p:setConfigItems("x=b=c")
        p:setConfigItems("Debug=0")
        p:setConfigItems("Debug=1")
    )");
    // "Debug" was set to 0 and then to 1, and the later value counts. The names and values around
    // the bar are read without their spaces: " a = b " gives a the value "b".
    const std::pair<const char*, const char*> items[] = {
        {"IsSupportVoice", "1"}, {"a", "b"}, {"c", "d"}, {"Debug", "1"}};
    for (const auto& item : items) {
        EXPECT_EQ(eval(std::string("IPlatform:getInstance():getConfigItem('") + item.first + "')"), item.second);
    }
    // Each text is dumped unchanged before it is judged, so an error line follows its own input.
    // The empty text and "x=b=c" are refused, while the empty piece after the last bar in the
    // fourth text draws no error.
    EXPECT_EQ(platform->dumped, (std::vector<std::string>{
                                    "配置: IsSupportVoice=1", "配置: ", "E:配置文件格式错误: ", "配置:  a = b | c=d |",
                                    "配置: x=b=c", "E:配置文件格式错误: x=b=c", "配置: Debug=0", "配置: Debug=1"}));

    LogLines log;
    // The refused "x=b=c" stored nothing, so x answers as an unknown name does: an empty text and
    // one log line.
    EXPECT_EQ(eval("IPlatform:getInstance():getConfigItem('x')"), "");
    EXPECT_EQ(LogLines::count("not found: x"), 1);
}

TEST_F(PlatformBridgeLuaTest, ABaseBridgeAnswersItsDefaultsAndSignsOutThroughTheEventBridge)
{
    // Created directly from the script, this object is separate from the installed bridge and
    // shows the defaults of the base class.
    run("base = IPlatform:new()");
    EXPECT_EQ(eval("tolua.type(base)"), "IPlatform");
    const char* const queries[] = {"getOSType", "getOSVersion", "getDeviceMAC", "getDeviceUUID", "getDeviceIMEI"};
    for (const char* query : queries) {
        // The answer is compared letter by letter, so this spelling is part of what scripts may
        // rely on.
        EXPECT_EQ(eval(std::string("base:") + query + "()"), "unkown") << query;
    }
    EXPECT_EQ(eval("base:isLowMemory()"), "false");
    EXPECT_EQ(eval("base:openWebView(0, 0, 100, 100, '<p>x</p>')"), "1");
    // The harmless defaults do nothing and answer with the object.
    EXPECT_EQ(eval("base:openUrl('https://example.com') == base"), "true");
    EXPECT_TRUE(plat::SystemApplication::openedExternalURLs().empty());

    run("ZQHandlerHelper:getInstance():addEventHandler('LOGOUT', recorder('logout'))");
    run("base:logout()");
    // The handler receives the result as JSON text, not as a Lua table.
    EXPECT_EQ(heard(), std::vector<std::string>{R"(logout|{"result":"success","message":""})"});
    // The process-wide bridge is the edition's, typed as the class.
    EXPECT_EQ(eval("tolua.type(IPlatform:getInstance())"), "IPlatform");
    EXPECT_NE(dynamic_cast<RQPlatform*>(IPlatform::peekInstance()), nullptr);
}

TEST_F(PlatformBridgeLuaTest, WrongArgumentsRaiseTheGeneratedErrorsAndCallNothing)
{
    // The texts are matched exactly, down to the order of the final space and newline, which
    // differs between getInstance and new. Those two are called with a dot and pass the class
    // themselves, so the 1 is the surplus argument that gets counted.
    const std::pair<const char*, const char*> cases[] = {
        {"IPlatform:getInstance():stepInfo(1)",
         "IPlatform:stepInfo has wrong number of arguments: 1, was expecting 3 \n"},
        {"IPlatform:getInstance():openUrl({})",
         "invalid arguments in function 'lua_zq_iplatform_auto_IPlatform_openUrl'"},
        {"IPlatform:getInstance():openWebView(0, 0, 'wide', 1, 'x')",
         "invalid arguments in function 'lua_zq_iplatform_auto_IPlatform_openWebView'"},
        {"IPlatform.getInstance(IPlatform, 1)",
         "IPlatform:getInstance has wrong number of arguments: 1, was expecting 0\n "},
        {"IPlatform.new(IPlatform, 1)", "IPlatform:IPlatform has wrong number of arguments: 1, was expecting 0 \n"},
        {"IPlatform:getInstance():getConfigItem()",
         "IPlatform:getConfigItem has wrong number of arguments: 0, was expecting 1 \n"},
    };
    for (const auto& c : cases) {
        // The call is wrapped in a function because pcall inside caught needs something to call; a
        // direct call would raise before caught was entered.
        EXPECT_EQ(eval(std::string("caught(function() return ") + c.first + " end)"), c.second) << c.first;
    }
    EXPECT_TRUE(plat::SystemApplication::openedExternalURLs().empty());
}

TEST_F(PlatformBridgeLuaTest, RechargeWithTooFewArgumentsOnlyLogsAndWithTwoReplacesTheHandler)
{
    RecordingPlatform* platform = installRecorder();
    run("ZQHandlerHelper:getInstance():addEventHandler('RECHARGEEND', recorder('first'))");
    // The handler's id is kept so that the checks below can tell a replaced handler from an
    // untouched one.
    const int first = ZQHandlerHelper::getInstance()->handlerFor(ZQEvent::RECHARGEEND);
    {
        LogLines log;
        // One argument of two is logged and not raised as an error, unlike the generated
        // functions. Neither the bridge nor the registered handler is touched.
        EXPECT_EQ(eval("caught(function() IPlatform:getInstance():recharge('{}') end)"), "no error");
        EXPECT_EQ(LogLines::count("参数不足: 1/2"), 1);
    }
    EXPECT_TRUE(platform->asked.empty());
    EXPECT_EQ(ZQHandlerHelper::getInstance()->handlerFor(ZQEvent::RECHARGEEND), first);

    run(R"(IPlatform:getInstance():recharge('{"productId":"gem6"}', recorder('second')))");
    EXPECT_NE(ZQHandlerHelper::getInstance()->handlerFor(ZQEvent::RECHARGEEND), first);
    EXPECT_EQ(platform->asked, std::vector<std::string>{R"(recharge {"productId":"gem6"})"});
    ASSERT_TRUE(platform->answer);
    platform->answer("SUCCESS");
    // Only the second recorder hears the answer, so the new handler took the place of the first
    // and was not added beside it.
    EXPECT_EQ(heard(), std::vector<std::string>{"second|SUCCESS"});
}

TEST_F(PlatformBridgeLuaTest, InvokeAnswersUnderTheCommandsNameAndChecksItsCount)
{
    RecordingPlatform* platform = installRecorder();
    {
        LogLines log;
        run("IPlatform:getInstance():invoke('ShareToFB', '{}')");
        // Three arguments pass the count check, so this call adds no second log line, but without
        // a function in third place it does not reach the bridge either.
        run("IPlatform:getInstance():invoke('ShareToFB', '{}', 'not a function')");
        EXPECT_EQ(LogLines::count("参数不足: 2/3"), 1);
    }
    EXPECT_TRUE(platform->asked.empty());

    run(R"(IPlatform:getInstance():invoke('ServerIDVerify', '{"serverId":7}', recorder('verify')))");
    EXPECT_EQ(platform->asked, std::vector<std::string>{R"(invoke ServerIDVerify {"serverId":7})"});
    // The command's name has become a custom event name, and the callback is registered under the
    // id found here.
    EXPECT_GE(ZQHandlerHelper::getInstance()->findCustomEventId("ServerIDVerify"), 10019);
    ASSERT_TRUE(platform->answer);
    platform->answer(R"({"ret":"0"})");
    EXPECT_EQ(heard(), std::vector<std::string>{R"(verify|{"ret":"0"})"});
}

TEST_F(PlatformBridgeLuaTest, DumpJoinsStringsBooleansAndNilsWithTabs)
{
    RecordingPlatform* platform = installRecorder();
    // The number 5 adds no text but keeps its place, which leaves two tabs between "a" and "true".
    // In the last case the call uses a dot and passes no object, yet "x" is still printed, and the
    // table adds nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"IPlatform:getInstance():dump('a', 5, true, nil)", "a\t\ttrue\tnil"},
        {"IPlatform:getInstance():dump()", ""},
        {"IPlatform:getInstance():dump(false)", "false"},
        {"IPlatform.dump('x', {}, 'y')", "x\ty"},
    };
    for (const auto& c : cases) {
        run(c.first);
        // Stops the test before back() is called on an empty vector, which is undefined.
        ASSERT_FALSE(platform->dumped.empty()) << c.first;
        EXPECT_EQ(platform->dumped.back(), c.second) << c.first;
    }
}

// The device's bridge, on its own, in a fresh sandbox.
// The interface never names its implementation: the bridge is made by the
// maker the edition installs, and without one it is a plain bridge.
TEST(PlatformMakerTest, TheBridgeIsMadeByTheInstalledMaker)
{
    ShellSandbox sandbox; // installs the edition's maker
    EXPECT_NE(dynamic_cast<RQPlatform*>(IPlatform::getInstance()), nullptr);
    // The existing instance has to go first, since a changed maker matters only when the next
    // getInstance() has to make a bridge.
    IPlatform::destroyInstance();
    IPlatform::setMaker(nullptr);
    IPlatform* plain = IPlatform::getInstance();
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(dynamic_cast<RQPlatform*>(plain), nullptr);
    EXPECT_EQ(plain->getConfigItem("PartnerID"), "");
    IPlatform::destroyInstance();
    // The maker is shared by the whole process, so the edition's is put back once the plain bridge
    // is gone.
    installEditionPlatform();
}

// Holds one IOSPlatform by a single reference, made in SetUp and released in TearDown. A test that
// releases it early must store a new one in its place, or TearDown would release it twice.
class DevicePlatformTest : public ::testing::Test {
protected:
    void SetUp() override { platform = new IOSPlatform(); }
    void TearDown() override { platform->release(); }

    // The bundle's identifier and short version.
    void setBundleInfo(const std::string& identifier, const std::string& version)
    {
        sandbox.writeGameFile("Info.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                                            "<key>CFBundleIdentifier</key><string>" +
                                                identifier + "</string><key>CFBundleShortVersionString</key><string>" +
                                                version + "</string></dict></plist>\n");
        // Lookups are cached, so the purge makes later reads find the file just written. The
        // version test depends on this, as it rewrites the same file for each case.
        fw::FileUtils::getInstance()->purgeCachedEntries();
    }
    // Names the stored entry as the tests expect to find it: the bundle identifier is the service
    // and the account is fixed, so another bundle identifier means another entry.
    static plat::SecureStore::Query identifierQuery(const std::string& service)
    {
        plat::SecureStore::Query query;
        query.service = service;
        query.account = "kDeviceIdentifier";
        return query;
    }

    ShellSandbox sandbox;
    IOSPlatform* platform = nullptr;
};

TEST_F(DevicePlatformTest, TheDeviceIdentifierIsKeptUnderTheBundleAndSurvivesARestart)
{
    setBundleInfo("com.example.dunmere", "1.0");
    plat::DeviceInfo::setAdvertisingIdentifier("5A1F0C2E-0000-4B7D-9E11-2C3D4E5F6A7B");
    const std::string first = platform->getDeviceUUID();
    EXPECT_EQ(first, "5A1F0C2E-0000-4B7D-9E11-2C3D4E5F6A7B");

    // Another advertising identifier later does not change it.
    plat::DeviceInfo::setAdvertisingIdentifier("11111111-2222-3333-4444-555555555555");
    // The first call stored its answer, and from then on the stored value wins over whatever the
    // system reports.
    EXPECT_EQ(platform->getDeviceUUID(), first);
    // A new bridge, and a store read afresh from its file, find the same.
    platform->release();
    platform = new IOSPlatform();
    EXPECT_EQ(platform->getDeviceUUID(), first);
    // A second store object over the same path can know only what was written to the file, so this
    // shows that the value was saved and not merely held in memory.
    plat::SecureStore reread(plat::SecureStore::standard().getPath());
    std::string stored;
    EXPECT_EQ(reread.load(identifierQuery("com.example.dunmere"), &stored), plat::SecureStore::Status::Success);
    EXPECT_EQ(stored, first);
    EXPECT_EQ(platform->getDeviceMAC(), "00:00:00:00:00:00");
}

TEST_F(DevicePlatformTest, LimitedAdvertisingTrackingStoresTheVendorIdentifier)
{
    setBundleInfo("com.example.dunmere", "1.0");
    plat::DeviceInfo::setAdvertisingIdentifier("00000000-0000-0000-0000-000000000000");
    plat::DeviceInfo::setVendorIdentifier("C0FFEE00-1234-5678-9ABC-DEF012345678");
    EXPECT_EQ(platform->getDeviceUUID(), "C0FFEE00-1234-5678-9ABC-DEF012345678");
    std::string stored;
    plat::SecureStore::standard().load(identifierQuery("com.example.dunmere"), &stored);
    // The vendor identifier is stored in the same entry an advertising identifier would use, so
    // later calls need not know where it came from.
    EXPECT_EQ(stored, "C0FFEE00-1234-5678-9ABC-DEF012345678");
}

TEST_F(DevicePlatformTest, AFailedKeychainWriteStillAnswersAnIdentifier)
{
    plat::DeviceInfo::setAdvertisingIdentifier("5A1F0C2E-0000-4B7D-9E11-2C3D4E5F6A7B");
    // Only adding fails, so the identifier can be worked out but not saved. The caller still gets
    // it.
    plat::SecureStore::standard().injectFailure(plat::SecureStore::Operation::Add, plat::SecureStore::Status::IOError);
    EXPECT_EQ(platform->getDeviceUUID(), "5A1F0C2E-0000-4B7D-9E11-2C3D4E5F6A7B");
    // The standard store is shared, so the failure is lifted again before the test ends.
    plat::SecureStore::standard().injectFailure(plat::SecureStore::Operation::Add, std::nullopt);
}

TEST_F(DevicePlatformTest, BeforeSystemSixTheHardwareAddressIsReadAndIsTheIdentifier)
{
    plat::DeviceInfo::setSystemVersion(std::string("5.1.1"));
    LogLines log;
    const std::string mac = platform->getDeviceMAC();
    // The expected result depends on the machine running the test: if_nametoindex gives 0 when
    // there is no interface called en0. Then the fixed zero address and one log line are expected,
    // otherwise six pairs of lowercase hex digits.
    if (if_nametoindex("en0") == 0) {
        EXPECT_EQ(mac, "00:00:00:00:00:00");
        EXPECT_EQ(LogLines::count("Error: if_nametoindex error"), 1);
    } else {
        EXPECT_TRUE(std::regex_match(mac, std::regex("([0-9a-f]{2}:){5}[0-9a-f]{2}"))) << mac;
    }
    // Holds in both branches, because on this system version the identifier is simply the address.
    EXPECT_EQ(platform->getDeviceUUID(), mac);
}

TEST_F(DevicePlatformTest, TheDeviceFactsAndTheVersionDigits)
{
    plat::DeviceInfo::setMachine(std::string("iPhone9,1"));
    plat::DeviceInfo::setSystemVersion(std::string("12.4"));
    EXPECT_EQ(platform->getOSType(), "iPhone9,1");
    EXPECT_EQ(platform->getOSVersion(), "12.4");
    EXPECT_EQ(platform->getDeviceIMEI(), "unkown");
    EXPECT_FALSE(platform->isLowMemory());
    EXPECT_TRUE(platform->isEnabled());
    EXPECT_EQ(platform->getExtraInfo(), "unknow");

    AppDelegate app; // the application whose bundle version is read
    // The dots are dropped. "1.2" and "7" also gain one zero and become "120" and "70", while
    // "1.2.3" gives "123" and "10.20" gives "1020" with nothing added.
    const std::pair<const char*, const char*> versions[] = {
        {"1.2.3", "123"}, {"1.2", "120"}, {"7", "70"}, {"10.20", "1020"}};
    for (const auto& v : versions) {
        setBundleInfo("com.example.dunmere", v.first);
        EXPECT_EQ(platform->getVersionDigits(), v.second) << v.first;
    }
}

TEST_F(DevicePlatformTest, UrlsWithoutASchemeOpenAsWebAddresses)
{
    const std::pair<const char*, const char*> cases[] = {
        {"example.com", "http://example.com"},
        {"https://x", "https://x"},
        {"http://example.com/a", "http://example.com/a"},
        {"www.example.com/go?to=http://elsewhere", "http://www.example.com/go?to=http://elsewhere"},
    };
    for (const auto& c : cases) {
        platform->openUrl(c.first);
    }
    // An empty address opens nothing, so the expected list below holds just the four cases.
    platform->openUrl("");
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        expected.push_back(c.second);
    }
    EXPECT_EQ(plat::SystemApplication::openedExternalURLs(), expected);
}

TEST_F(DevicePlatformTest, CopiedWordsGoOnTheGeneralPasteboard)
{
    // The pasteboard is shared, so it is emptied first to keep older text from passing the check,
    // and again at the end.
    plat::Pasteboard::generalPasteboard().clear();
    platform->copyWords("礼包码 ABC-123");
    ASSERT_TRUE(plat::Pasteboard::generalPasteboard().string().has_value());
    EXPECT_EQ(*plat::Pasteboard::generalPasteboard().string(), "礼包码 ABC-123");
    plat::Pasteboard::generalPasteboard().clear();
}

TEST_F(DevicePlatformTest, RebootEndsTheProcessWithStatusZero)
{
    // The child leaves a mark just before it reboots, so a child that ran
    // nothing cannot pass.
    const std::string mark = sandbox.writable() + "reboot-mark";
    // Rebooting would end the test program itself, so a child process runs the disabled test below
    // by name and gets the path of the mark through its environment. Status 0 must come from
    // reboot(), because the child leaves with 3 if that call returns.
    EXPECT_EQ(fw::test::runInFreshProcess("DevicePlatformTest.DISABLED_RebootInAChild", {"REBOOT_MARK=" + mark}), 0);
    EXPECT_TRUE(std::filesystem::exists(mark));
}

// The DISABLED_ prefix keeps an ordinary run from executing this test. Its name must stay the same
// as the text the parent test passes to runInFreshProcess.
TEST_F(DevicePlatformTest, DISABLED_RebootInAChild)
{
    const char* mark = std::getenv("REBOOT_MARK");
    // Without the variable the test was not started by its parent, and it stops here before it can
    // end the process.
    ASSERT_NE(mark, nullptr);
    fwtest::SandboxRoot::write(mark, "about to reboot");
    platform->reboot();
    // Only reached when the process was not ended.
    std::_Exit(3);
}

// The web view over a launched shell's GL view.
class InGameWebViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        if (!fw::test::glAvailable(&why)) {
            // Skipping leaves SetUp at once, and TearDown still runs afterwards with platform and
            // controller null.
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << why << ")";
        }
        // Under the virtual clock time moves when a test advances it, so a fade can be examined
        // while it is still running.
        plat::MainLoop::reset(plat::MainLoop::Clock::Virtual);
        plat::ui::Animation::reset();
        // Set before the shell starts, so that the launch already finds the recording facade in
        // place.
        PublisherFacade::setInstance(&facade);
        AppHost::Options options;
        options.screenSize = fw::Size(480.0f, 320.0f);
        controller = AppHost::start(options);
        ASSERT_NE(controller, nullptr);
        place = controller->viewController()->view();
        platform = new IOSPlatform();
    }
    void TearDown() override
    {
        // Null when SetUp skipped or stopped at a failed assertion.
        if (platform) {
            platform->release();
        }
        plat::ui::Animation::reset();
    }
    // The panels lying on the GL view's place.
    std::vector<UIWebViewIOS*> panels() const
    {
        std::vector<UIWebViewIOS*> found;
        for (const auto& view : place->subviews()) {
            // Keeps only web panels and passes over other views on the same place. The pointers
            // are borrowed: they last only while the view or another owner holds the panel.
            if (auto* panel = dynamic_cast<UIWebViewIOS*>(view.get())) {
                found.push_back(panel);
            }
        }
        return found;
    }

    ShellSandbox game;
    RecordingFacade facade;
    AppDelegate app;
    AppController* controller = nullptr;
    std::shared_ptr<plat::ui::View> place;
    IOSPlatform* platform = nullptr;
};

TEST_F(InGameWebViewTest, OneClearPanelShowsTheFirstPageInPoints)
{
    plat::ScreenSettings::setScale(2.0f);
    // At scale 2 the pixels are halved and cut to whole points: 11 gives 5, 21 gives 10, 301 gives
    // 150 and 199 gives 99.
    EXPECT_EQ(platform->openWebView(11, 21, 301, 199, "<p>first</p>"), 1);
    // Also answers 1, but the open panel is left alone: the checks below find one panel with the
    // first page and the first frame.
    EXPECT_EQ(platform->openWebView(0, 0, 40, 40, "<p>second</p>"), 1);

    ASSERT_EQ(panels().size(), 1u);
    UIWebViewIOS* panel = panels()[0];
    EXPECT_EQ(panel, platform->openWebViewPanel().get());
    const plat::Rect frame = panel->frame();
    EXPECT_EQ((std::vector<double>{frame.origin.x, frame.origin.y, frame.size.width, frame.size.height}),
              (std::vector<double>{5, 10, 150, 99}));
    ASSERT_TRUE(panel->backgroundColor().has_value());
    EXPECT_EQ(panel->backgroundColor()->alpha, 0.0);

    const plat::ui::WebView& page = *panel->webView();
    EXPECT_EQ(page.html(), "<p>first</p>");
    EXPECT_EQ(page.baseURL(), "Dunmere announcement");
    EXPECT_EQ(page.loadCount(), 1);
    EXPECT_EQ(page.superview(), panel);
    // The page's frame is relative to the panel, so it starts at 0, 0 and fills the panel's 150 by
    // 99 points.
    EXPECT_EQ((std::vector<double>{page.frame().origin.x, page.frame().origin.y, page.frame().size.width,
                                   page.frame().size.height}),
              (std::vector<double>{0, 0, 150, 99}));
    EXPECT_FALSE(page.scrollView().bounces());
    EXPECT_EQ(panel->indicatorView()->style(), plat::ui::ActivityIndicatorStyle::Gray);
    // The middle of 150 by 99 is 75, 49.5; the half point is kept here, unlike in the frame.
    const plat::Point spinner = panel->indicatorView()->center();
    EXPECT_EQ((std::vector<double>{spinner.x, spinner.y}), (std::vector<double>{75, 49.5}));
}

TEST_F(InGameWebViewTest, PixelsBecomePointsCutTowardZero)
{
    struct Case {
        float scale;
        int x, y, width, height;
        std::vector<double> frame;
    };
    // At scale 3, -10 becomes -3 where rounding down would give -4, and a height of 2 becomes 0.
    // At 1.5, 4 gives 2 and both 1000 and 999 give 666.
    const Case cases[] = {
        {3.0f, 10, -10, 100, 2, {3, -3, 33, 0}},
        {0.0f, 7, 8, 9, 10, {7, 8, 9, 10}}, // no scale reported: 1
        {1.5f, 3, 4, 1000, 999, {2, 2, 666, 666}},
    };
    for (const Case& c : cases) {
        plat::ScreenSettings::setScale(c.scale);
        platform->openWebView(c.x, c.y, c.width, c.height, "<p/>");
        ASSERT_NE(platform->openWebViewPanel(), nullptr);
        const plat::Rect frame = platform->openWebViewPanel()->frame();
        EXPECT_EQ((std::vector<double>{frame.origin.x, frame.origin.y, frame.size.width, frame.size.height}), c.frame)
            << c.scale;
        // The panel has to be closed in each round, since opening over an open one would keep the
        // old frame.
        platform->closeWebView(0);
    }
}

TEST_F(InGameWebViewTest, TheSpinnerTurnsWhileThePageLoads)
{
    const bool failed[] = {false, true};
    for (bool fail : failed) {
        SCOPED_TRACE(fail ? "failed load" : "finished load");
        platform->openWebView(0, 0, 200, 100, "<p>notice</p>");
        auto panel = platform->openWebViewPanel();
        ASSERT_NE(panel, nullptr);
        plat::ui::ActivityIndicatorView& spinner = *panel->indicatorView();
        // Opening the page does not start the spinner; it turns only once the load itself has
        // begun.
        EXPECT_FALSE(spinner.isAnimating());
        ASSERT_TRUE(panel->webView()->startLoad());
        EXPECT_TRUE(spinner.isAnimating());
        EXPECT_FALSE(spinner.isHidden());
        if (fail) {
            panel->webView()->failLoad(plat::Error{"NSURLErrorDomain", -1009, plat::Value()});
        } else {
            panel->webView()->finishLoad();
        }
        EXPECT_FALSE(spinner.isAnimating());
        EXPECT_TRUE(spinner.isHidden());
        // Nothing else is shown over a failed page.
        EXPECT_EQ(panel->subviews().size(), 2u);
        platform->closeWebView(0);
    }
}

TEST_F(InGameWebViewTest, ClosingTakesThePanelAwayAtOnceEvenWhileLoading)
{
    platform->openWebView(0, 0, 200, 100, "<p>notice</p>");
    // Holding a shared pointer keeps the panel alive for the checks after the bridge has let go of
    // it.
    std::shared_ptr<UIWebViewIOS> panel = platform->openWebViewPanel();
    ASSERT_TRUE(panel->webView()->startLoad());
    // The panel closes although 12345 is not the 1 that openWebView answers, so the number passed
    // does not select a panel.
    platform->closeWebView(12345);
    EXPECT_TRUE(panels().empty());
    EXPECT_EQ(panel->superview(), nullptr);
    EXPECT_EQ(platform->openWebViewPanel(), nullptr);
    // It fades as it goes.
    ASSERT_EQ(plat::ui::Animation::inFlight().size(), 1u);
    EXPECT_DOUBLE_EQ(plat::ui::Animation::inFlight()[0].duration, 0.3);
    // The alpha already reads its final value while the animation of 0.3 seconds is still in
    // flight.
    EXPECT_EQ(panel->alpha(), 0.0);
    // Goes well past the end of the fade, to show that its completion does not put the panel back.
    plat::MainLoop::advance(1.0);
    EXPECT_EQ(panel->superview(), nullptr);

    // Closing again is harmless, and a new page opens a new panel.
    platform->closeWebView(0);
    EXPECT_EQ(platform->openWebView(0, 0, 20, 20, "<p>again</p>"), 1);
    ASSERT_EQ(panels().size(), 1u);
    EXPECT_EQ(panels()[0]->webView()->html(), "<p>again</p>");
}

// No AppHost is started here, so there is no view to lie on. The call still answers 1, and the
// bridge keeps a panel whose page was loaded once.
TEST(InGameWebViewAlone, WithoutALaunchedShellThePageLoadsButIsNotPlaced)
{
    ShellSandbox sandbox;
    LogLines log;
    auto* platform = new IOSPlatform();
    EXPECT_EQ(platform->openWebView(0, 0, 20, 20, "<p/>"), 1);
    ASSERT_NE(platform->openWebViewPanel(), nullptr);
    EXPECT_EQ(platform->openWebViewPanel()->superview(), nullptr);
    EXPECT_EQ(platform->openWebViewPanel()->webView()->loadCount(), 1);
    EXPECT_TRUE(LogLines::anyContains("openWebView: no GL view"));
    platform->release();
    // Animations are shared state, so none is left over for the next test.
    plat::ui::Animation::reset();
}

} // namespace
