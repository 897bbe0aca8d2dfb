// LuaObjcBridge.callStaticMethod against platform classes registered for the
// test: the failure codes, the dictionary a table becomes (functions by their
// lasting identifiers), and each return type as the script receives it.
#include <mutex>
#include <string>
#include <vector>

#include "BindingTestSupport.h"
#include "plat/Log.h"
#include "platform/ObjcRuntime.h"
#include "scripting/lua-bindings/manual/LuaObjcBridge.h"

namespace fw::test {
namespace {

using objc::Object;

// The argument the last "remember:" call was given.
Object::Dictionary g_remembered;

std::mutex g_logMutex;
std::vector<std::string> g_systemLog;

class ObjcBridgeTest : public BindingTest {
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        g_remembered.clear();
        {
            std::lock_guard<std::mutex> lock(g_logMutex);
            g_systemLog.clear();
        }
        plat::setLogSink([](const std::string& line) {
            std::lock_guard<std::mutex> lock(g_logMutex);
            g_systemLog.push_back(line);
        });
        objc::Runtime& runtime = objc::Runtime::shared();
        auto answer = [&runtime](const char* selector, const char* type, Object value) {
            runtime.addClassMethod("BridgeProbe", selector, type, [value](const Object::Dictionary*) { return value; });
        };
        answer("count", "i", Object::number('i', 42));
        answer("name", "@", Object::string("device"));
        answer("nothing", "v", Object());
        answer("ratio", "f", Object::number('f', 0.5));
        answer("isOn", "c", Object::number('c', 1));
        answer("wide", "d", Object::number('d', 1.5));
        answer("flag", "B", Object::boolean(true));
        answer("gadget", "@", Object::other("<Gadget: 0x1>"));
        answer("info", "@",
               Object::dictionary({{"a", Object::number('i', 1)},
                                   {"nested", Object::dictionary({{"b", Object::string("x")},
                                                                  {"on", Object::boolean(true)},
                                                                  {"half", Object::number('d', 0.5)}})}}));
        runtime.addClassMethod("BridgeProbe", "remember:", "v", [](const Object::Dictionary* argument) {
            g_remembered = argument ? *argument : Object::Dictionary();
            return Object();
        });
        run("call = LuaObjcBridge.callStaticMethod");
    }

    void TearDown() override
    {
        objc::Runtime::shared().removeClass("BridgeProbe");
        plat::setLogSink(nullptr);
        BindingTest::TearDown();
    }

    // The call's results as text: each value, nested tables with sorted keys.
    std::string results(const std::string& arguments)
    {
        return text("local function show(v)\n"
                    "  if type(v) ~= 'table' then return tostring(v) end\n"
                    "  local keys = {} for k in pairs(v) do keys[#keys + 1] = k end table.sort(keys)\n"
                    "  local items = {} for i, k in ipairs(keys) do items[i] = k .. '=' .. show(v[k]) end\n"
                    "  return '{' .. table.concat(items, ',') .. '}'\n"
                    "end\n"
                    "local function pack(...) return {n = select('#', ...), ...} end\n"
                    "local r = pack(call(" +
                    arguments +
                    "))\n"
                    "local out = {} for i = 1, r.n do out[i] = show(r[i]) end return table.concat(out, ' ')");
    }
};

TEST_F(ObjcBridgeTest, ACallThatCannotBeMadeAnswersFalseAndACode)
{
    const struct {
        const char* arguments;
        const char* answer;
    } cases[] = {
        {"'BridgeProbe', 'count'", "false -1"},
        {"'BridgeProbe', {}, nil", "false -1"},
        {"'NoSuchClass', 'count', nil", "false -2"},
        {"1, 'count', nil", "false -2"},
        {"'BridgeProbe', '', nil", "false -3"},
        {"'BridgeProbe', 'missing', nil", "false -5"},
        // A table argument calls the method that takes one.
        {"'BridgeProbe', 'count', {}", "false -5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        EXPECT_EQ(results(c.arguments), c.answer);
    }
}

TEST_F(ObjcBridgeTest, ResultsArriveByTheirReturnType)
{
    const struct {
        const char* method;
        const char* answer;
    } cases[] = {
        {"count", "true 42"},
        {"name", "true device"},
        {"nothing", "true nil"},
        {"ratio", "true 0.5"},
        {"isOn", "true true"},
        {"gadget", "true <Gadget: 0x1>"},
        {"info", "true {a=1,nested={b=x,half=0.5,on=true}}"},
        // Types the bridge does not read answer nil, with a line in the log.
        {"wide", "true nil"},
        {"flag", "true nil"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(results(std::string("'BridgeProbe', '") + c.method + "', nil"), c.answer);
    }
    std::lock_guard<std::mutex> lock(g_logMutex);
    EXPECT_EQ(g_systemLog, (std::vector<std::string>{"not support return type = d", "not support return type = B"}));
}

TEST_F(ObjcBridgeTest, ATableBecomesTheDictionaryArgument)
{
    EXPECT_EQ(results("'BridgeProbe', 'remember', {n = 2.5, s = 'text', b = false, [7] = 'seven', t = {}, "
                      "f = function() end}"),
              "true nil");
    ASSERT_EQ(g_remembered.size(), 5u) << "the nested table is left out";
    EXPECT_EQ(g_remembered["n"].encoding(), 'f');
    EXPECT_EQ(g_remembered["n"].numberValue(), 2.5);
    EXPECT_EQ(g_remembered["s"].text(), "text");
    EXPECT_EQ(g_remembered["b"].encoding(), 'B');
    EXPECT_EQ(g_remembered["b"].numberValue(), 0);
    EXPECT_EQ(g_remembered["7"].text(), "seven");
    EXPECT_EQ(g_remembered["f"].encoding(), 'i');
    EXPECT_GT(g_remembered["f"].numberValue(), 0);
}

TEST_F(ObjcBridgeTest, AFunctionKeepsItsIdentifierAndCountsItsRetains)
{
    run("handler = function() end");
    run("call('BridgeProbe', 'remember', {f = handler})");
    const double first = g_remembered["f"].numberValue();
    run("call('BridgeProbe', 'remember', {f = handler, g = function() end})");
    EXPECT_EQ(g_remembered["f"].numberValue(), first);
    EXPECT_EQ(g_remembered["g"].numberValue(), first + 1);
    const std::string id = std::to_string(static_cast<int>(first));
    EXPECT_EQ(number("return debug.getregistry().lua_bridge_function_id_retain[" + id + "]"), 2);
    EXPECT_TRUE(boolean("return debug.getregistry().lua_bridge_function_id[handler] == " + id));

    lua_getglobal(L(), "handler");
    int count = 0;
    EXPECT_EQ(retainBridgeFunction(L(), -1, &count), static_cast<int>(first));
    EXPECT_EQ(count, 3);
    lua_pop(L(), 1);
}

} // namespace
} // namespace fw::test
