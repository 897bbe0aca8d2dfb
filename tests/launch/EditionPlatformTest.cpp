// The edition's platform bridge as the scripts drive it: sign-in through the
// adapter and the studio's check to LOGIN, sign-out, purchase to RECHARGEEND,
// and the named commands with their JSON arguments and answers.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Core/CVJson.h"
#include "ShellTestSupport.h"
#include "StudioTestSupport.h"
#include "lua_ZQHandlerHelper.h"
#include "platform/NV_Adapter.h"
#include "platform/lua_IPlatform_manual.h"

extern "C" {
#include "lua.h"
}

namespace {

using shelltest::LogLines;
using shelltest::ShellSandbox;
using studiotest::FakeStudioApi;
using studiotest::json;
using studiotest::StudioFacade;

// The fixture drives the platform bridge from Lua with both far ends replaced: a fake studio API
// answers requests and a recording facade plays the publisher. What the scripts are told ends up
// in the Lua table heard.
class EditionPlatformTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        engine = fw::LuaEngine::getInstance();
        ASSERT_NE(engine, nullptr);
        fw::ScriptEngineManager::getInstance()->setScriptEngine(engine);
        // The bindings must be registered before the script below, which already uses IPlatform
        // and ZQHandlerHelper.
        register_all_ZQHandlerHelper(L());
        register_all_IPlatform(L());
        register_IPlatform_manual(L());
        PublisherFacade::setInstance(&facade);
        // This application id comes back as AppId in the forms sent to the studio.
        studiotest::writeYkConf({{"ykAppID", "app-7"}});
        // recorder(tag) makes a handler that stores tag, a bar and the text, so an event without
        // text reads "LOGOUT|". The PartnerID set here returns as platformId in the LOGIN event.
        run(R"(
            heard = {}
            function recorder(tag)
                return function(text) heard[#heard + 1] = tag .. '|' .. tostring(text) end
            end
            p = IPlatform:getInstance()
            p:setConfigItems("PartnerID=9400")
            local z = ZQHandlerHelper:getInstance()
            z:addEventHandler('LOGIN', recorder('LOGIN'))
            z:addEventHandler('LOGOUT', recorder('LOGOUT'))
        )");
    }

    lua_State* L() { return engine->getLuaStack()->getLuaState(); }
    // Runs Lua code and reports the code itself on failure. The stack is cleared afterwards, so
    // nothing may be left on it across a call to run().
    void run(const std::string& code)
    {
        EXPECT_EQ(engine->executeString(code.c_str()), 0) << code;
        lua_settop(L(), 0);
    }
    // Reads and empties the script's table, so each call covers only the time since the last one.
    // The table is popped before run(), which clears the whole stack.
    std::vector<std::string> heard()
    {
        std::vector<std::string> lines;
        lua_getglobal(L(), "heard");
        for (int i = 1; i <= static_cast<int>(lua_objlen(L(), -1)); ++i) {
            lua_rawgeti(L(), -1, i);
            lines.push_back(lua_tostring(L(), -1));
            lua_pop(L(), 1);
        }
        lua_pop(L(), 1);
        run("heard = {}");
        return lines;
    }
    // Turns the main loop until something is heard and returns false after 20 seconds. It only
    // looks at the table's length, so the lines remain for heard() to fetch.
    bool waitForHeard()
    {
        return plat::MainLoop::runUntil(
            [&] {
                lua_getglobal(L(), "heard");
                const bool any = lua_objlen(L(), -1) > 0;
                lua_pop(L(), 1);
                return any;
            },
            20.0);
    }

    ShellSandbox sandbox;
    LogLines log;
    FakeStudioApi api;
    StudioFacade facade;
    fw::LuaEngine* engine = nullptr;
    const plat::Value record = plat::Value::dict({{"sessionid", "sess-1"}, {"token", "tok-1"}, {"userid", "u1"}});
};

TEST_F(EditionPlatformTest, StartSignInSignOutEndToEnd)
{
    // The studio's answer carries its own token. The script must receive "T9" from here and not
    // "tok-1" from the publisher's record.
    api.reply(studiotest::kVerify, json(200, R"({"Code":0,"Data":{"Token":"T9"}})"));
    run("p:onEnter() p:login()");
    ASSERT_TRUE(facade.login);
    facade.login(record, plat::Value());
    ASSERT_TRUE(waitForHeard());
    const std::vector<std::string> login = heard();
    ASSERT_EQ(login.size(), 1u);
    // The search is limited to position 0, which makes it a prefix test. The prefix has six
    // characters, so the JSON starts at index 6, and parsing it keeps the check independent of key
    // order.
    ASSERT_EQ(login[0].rfind("LOGIN|", 0), 0u);
    EXPECT_EQ(cv::parseJson(login[0].substr(6)),
              std::optional<plat::Value>(
                  plat::Value::dict({{"uid", ""}, {"openid", ""}, {"token", "T9"}, {"platformId", "9400"}})));

    // Drops the calls made while signing in, so the list below shows the sign-out alone.
    facade.calls.clear();
    run("p:logout()");
    EXPECT_EQ(heard(), std::vector<std::string>{"LOGOUT|"});
    // Signed out of the publisher, whose sign-in opens again at once.
    EXPECT_EQ(facade.calls, (std::vector<std::string>{"logout", "login"}));
}

TEST_F(EditionPlatformTest, AFailedSignInSendsNoEvent)
{
    // The request itself succeeds with status 200; it is the non-zero Code in the body that makes
    // the sign-in fail.
    api.reply(studiotest::kVerify, json(200, R"({"Code":2})"));
    run("p:onEnter() p:login()");
    facade.login(record, plat::Value());
    ASSERT_TRUE(api.waitForRequests(1));
    EXPECT_TRUE(heard().empty());
    EXPECT_EQ(LogLines::count("onLoginFailed:失败"), 1);
}

TEST_F(EditionPlatformTest, BeforeOnEnterSignInSignOutAndPurchaseDoNothing)
{
    run(R"(
        p:login()
        p:logout()
        p:recharge('{"ProductID":"gem6","ServerID":3}', recorder('RECHARGEEND'))
    )");
    // One turn of the loop gives queued work the chance to run, so the empty lists below mean more
    // than that it was still waiting. The purchase does not even report a failure.
    plat::MainLoop::runOnce();
    EXPECT_TRUE(facade.calls.empty());
    EXPECT_TRUE(heard().empty());
    EXPECT_EQ(RQPlatform::adapter(), nullptr);
}

TEST_F(EditionPlatformTest, ASecondOnEnterKeepsTheOneAdapter)
{
    run("p:onEnter()");
    // Holding the first adapter keeps it alive, so a second one could not reuse its address and
    // pass the comparison by chance.
    const std::shared_ptr<NV_Adapter> first = RQPlatform::adapter();
    run("p:onEnter()");
    EXPECT_EQ(RQPlatform::adapter(), first);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(LogLines::count("onInitSuccess:{\n}"), 1);
}

TEST_F(EditionPlatformTest, PurchaseEndsInRechargeEnd)
{
    const struct {
        const char* order;
        plat::Value storeResult;
        const char* heard;
        bool requested;
    } cases[] = {
        {R"({"ProductID":"gem6","ServerID":3,"Price":0.99,"OrderID":"o1"})", plat::Value::dict({{"code", 1000}}),
         "RECHARGEEND|SUCCESS", true},
        {R"({"ProductID":"gem6","ServerID":3})", plat::Value::dict({{"code", 0}}), "RECHARGEEND|FAIL", true},
        {"not json", plat::Value(), "RECHARGEEND|FAIL", false},
        {R"(["ServerID",3])", plat::Value(), "RECHARGEEND|FAIL", false},
        {R"({"ProductID":"gem6","ServerID":"3"})", plat::Value(), "RECHARGEEND|FAIL", false},
    };
    run("p:onEnter()");
    // waitForRequests takes the total since the start of the test, so the count goes up only for
    // orders that reach the studio.
    size_t requests = 0;
    for (const auto& c : cases) {
        facade.storeResult = c.storeResult;
        // The order travels through a Lua global, so its quotes need no escaping inside the
        // script.
        lua_pushstring(L(), c.order);
        lua_setglobal(L(), "order");
        run("p:recharge(order, recorder('RECHARGEEND'))");
        if (c.requested) {
            ASSERT_TRUE(api.waitForRequests(++requests));
        }
        EXPECT_EQ(heard(), std::vector<std::string>{c.heard}) << c.order;
    }
    // The first form belongs to the first order: the number 3 is sent as "3", the price 0.99 as
    // ChargeMoney and the order id as ExtraInfo.
    const studiotest::Form form = api.forms(studiotest::kOrderId).front();
    EXPECT_EQ(form.at("ServerId"), "3");
    EXPECT_EQ(form.at("ChargeMoney"), "0.99");
    EXPECT_EQ(form.at("ExtraInfo"), "o1");
}

TEST_F(EditionPlatformTest, RoleCommandsReachThePublisherAndTheStudio)
{
    const struct {
        const char* command;
        const char* arguments;
        std::vector<std::string> calls;
        studiotest::Form sent;
    } cases[] = {
        {"LevelChanged",
         R"({"PlayerLevel":"12"})",
         {"event af_level_achieved {\n    af_key = 12;\n}"},
         {{"AppId", "app-7"},
          {"UserId", ""},
          {"PlayerId", ""},
          {"ServerId", ""},
          {"ServerName", ""},
          {"Name", ""},
          {"Lv", "12"},
          {"Vip", "0"}}},
        {"EnterGame",
         "{}",
         {"saveRole (,,1)"},
         {{"AppId", "app-7"},
          {"UserId", ""},
          {"PlayerId", ""},
          {"ServerId", ""},
          {"ServerName", ""},
          {"Name", ""},
          {"Lv", "1"},
          {"Vip", "0"}}},
        {"CreateRole",
         R"({"playername":"A&B=C+D","ROLEID":"r9","serverid":"s1","PlayerVipLevel":3})",
         {"newRole (A&B=C+D,r9)"},
         {{"AppId", "app-7"},
          {"UserId", ""},
          {"PlayerId", "r9"},
          {"ServerId", "s1"},
          {"ServerName", ""},
          {"Name", "A&B=C+D"},
          {"Lv", "1"},
          {"Vip", "0"}}},
        {"UserNameChanged",
         "not json",
         {},
         {{"AppId", "app-7"},
          {"UserId", ""},
          {"PlayerId", ""},
          {"ServerId", ""},
          {"ServerName", ""},
          {"Name", ""},
          {"Lv", "1"},
          {"Vip", "0"}}},
    };
    size_t requests = 0;
    for (const auto& c : cases) {
        facade.calls.clear();
        // The call is made directly from C++ with null where the scripts pass their answer
        // handler. These commands must work without one.
        IPlatform::getInstance()->invoke(c.command, c.arguments, nullptr);
        ASSERT_TRUE(api.waitForRequests(++requests)) << c.command;
        EXPECT_EQ(facade.calls, c.calls) << c.command;
        EXPECT_EQ(api.forms(studiotest::kGameInfo).back(), c.sent) << c.command;
    }
}

TEST_F(EditionPlatformTest, CommandsAnswerUnderTheirOwnName)
{
    const plat::Value closed = plat::Value::dict({{"domain", "corvanel"}, {"code", 1}});
    const struct {
        const char* command;
        const char* arguments;
        bool succeeds; // the share's or the check's outcome
        std::vector<std::string> calls;
        std::vector<std::string> heard;
    } cases[] = {
        {"ServerIDVerify", R"({"ServerID":"7"})", false, {"checkServer 7"}, {R"(answer|{"ret":"1"})", "LOGOUT|"}},
        {"ServerIDVerify", R"({"serverid":"7"})", true, {"checkServer 7"}, {R"(answer|{"ret":"0"})"}},
        {"ShareToFB",
         R"({"url":"https://game.invalid/?a=1&b=2"})",
         true,
         {"shareFB https://game.invalid/?a=1&b=2"},
         {R"(answer|{"ret":"0"})"}},
        {"ShareToFB", "{}", false, {"shareFB "}, {R"(answer|{"ret":"1"})"}},
        {"ShareToLine", R"({"message":"hi"})", true, {"shareLine hi"}, {}},
        {"OpenCVCustomerService", "{}", true, {"customerService"}, {}},
        {"OpenCVMemberCenter", "{}", true, {"memberCenter"}, {}},
        {"AppStoreScore", "{}", true, {"appScore"}, {}},
        {"FBInviteFriends", "{}", true, {}, {}},
        {"NoSuchCommand", "{}", true, {}, {}},
        {"sharetofb", "{}", true, {}, {}},
    };
    for (const auto& c : cases) {
        facade.calls.clear();
        // A null value means the check passed, and any error makes it fail. The share's outcome is
        // set alongside it, so one flag serves both kinds of command.
        facade.checkError = c.succeeds ? plat::Value() : closed;
        facade.shareSucceeds = c.succeeds;
        lua_pushstring(L(), c.command);
        lua_setglobal(L(), "command");
        lua_pushstring(L(), c.arguments);
        lua_setglobal(L(), "arguments");
        run("p:invoke(command, arguments, recorder('answer'))");
        EXPECT_EQ(facade.calls, c.calls) << c.command;
        // The answers are read without turning the main loop, so they have to arrive before invoke
        // returns.
        EXPECT_EQ(heard(), c.heard) << c.command << " " << c.arguments;
    }
    // None of these commands talks to the studio.
    EXPECT_TRUE(api.requests().empty());
}

// The stand-in cannot ask the publisher whether the server is open, so the
// script hears the failure (and LOGOUT), never a pass it cannot vouch for.
TEST_F(EditionPlatformTest, TheStandInsServerCheckFails)
{
    StandInPublisherFacade standIn;
    PublisherFacade::setInstance(&standIn);
    run(R"(p:invoke('ServerIDVerify', '{"ServerID":"7"}', recorder('answer')))");
    EXPECT_EQ(heard(), (std::vector<std::string>{R"(answer|{"ret":"1"})", "LOGOUT|"}));
    PublisherFacade::setInstance(&facade);
}

} // namespace
