// The trigger manager: triggers go to the scripts as JSON text when a script
// engine runs, and become trigger objects listening for custom events when
// none does.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <string>
#include <vector>

#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "AtbWriter.h"
#include "FakeScriptEngine.h"
#include "base/AutoreleasePool.h"
#include "base/ObjectFactory.h"
#include "base/ScriptSupport.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/triggers/TriggerMng.h"
#include "editor-support/atelier/triggers/TriggerObj.h"

namespace fw::test {
namespace atelierruntime_trigger_mng_test {

namespace {

using atelier::TriggerMng;
using V = AtbValue;

// Shared journal of action names, in the order the actions ran. As a function-local static it is
// built on first use and outlives each test, so SetUp has to empty it.
std::vector<std::string>& fired()
{
    static std::vector<std::string> names;
    return names;
}

// Notes its "name" when run.
class NotingAction : public atelier::BaseTriggerAction {
public:
    // The object goes out autoreleased, so whoever asked the factory for it must retain it to keep
    // it past the next pool clear.
    static Ref* createInstance()
    {
        auto* a = new NotingAction();
        a->autorelease();
        return a;
    }
    void execute() override { fired().push_back(_name); }
    // In JSON the name sits beside "classname" in the action's own entry. A missing or non-string
    // name becomes an empty string, so an entry without one still gives a usable action.
    void serialize(const rapidjson::Value& val) override
    {
        _name = val.HasMember("name") && val["name"].IsString() ? val["name"].GetString() : "";
    }
    // In binary form the node is the parameters object, and the first child's value is taken
    // whatever its key. A null node or one without children gives an empty name.
    void serialize(atelier::AtelierLoader* loader, atelier::stExpAtelierNode* node) override
    {
        _name = node && node->getChildNum() > 0 ? node->getChildArray(loader)[0].getValue(loader) : "";
    }

private:
    std::string _name;
};

// Registers the class during static initialisation, before a test runs. The string must equal the
// "classname" used in the entries below, or no action would be created from them.
const ObjectFactory::TInfo s_noting("NotingAction", &NotingAction::createInstance);

// Writes without whitespace, so the result can be compared character by character with the text
// the script engine received.
std::string compact(const rapidjson::Value& value)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return buffer.GetString();
}

class TriggerMngTest : public ::testing::Test {
protected:
    // Both the journal and the director's dispatcher outlive a test. The dispatcher is enabled
    // here so that raise() reaches listeners whatever state it was left in.
    void SetUp() override
    {
        fired().clear();
        Director::getInstance()->getEventDispatcher()->setEnabled(true);
    }
    // Removing the engine matters to the tests that expect none, because its presence decides
    // whether triggers become objects. The pool is cleared last, so autoreleased objects go before
    // the next test.
    void TearDown() override
    {
        ScriptEngineManager::getInstance()->removeScriptEngine();
        TriggerMng::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // Triggers listen under the decimal text of the event id, so raise(3) dispatches the custom
    // event "3".
    static void raise(int event)
    {
        Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(std::to_string(event));
    }
    // The document dies when this returns, so triggers that run later can only use what they
    // copied while being read. A failed assertion leaves just this helper, not the calling test.
    static void parseJson(const char* text)
    {
        rapidjson::Document doc;
        doc.Parse(text);
        ASSERT_FALSE(doc.HasParseError()) << text;
        TriggerMng::getInstance()->parseJsonTriggers(doc);
    }
    // A binary scene root whose member at position 13 holds the triggers.
    static std::vector<uint8_t> sceneWithTriggers(std::vector<V> triggers)
    {
        std::vector<std::pair<std::string, V>> members;
        // Fills positions 0 to 12 with "m0" to "m12", which puts "Triggers" at index 13. Changing
        // the count would move the triggers away from where they are looked up.
        for (int i = 0; i < 13; ++i) {
            members.push_back({"m" + std::to_string(i), V::num(i)});
        }
        members.push_back({"Triggers", V::array(std::move(triggers))});
        return AtbWriter::write(V::object(std::move(members), "scene"));
    }
    // Passes the root's children and their count, as the manager expects, not the root itself. The
    // loader is gone before a test raises an event.
    static void parseBinary(const std::vector<uint8_t>& file)
    {
        atelier::AtelierLoader loader;
        ASSERT_TRUE(loader.readAtelierBinBuff(file.data(), file.size()));
        atelier::stExpAtelierNode* root = loader.getRootNode();
        TriggerMng::getInstance()->parseBinaryTriggers(&loader, root->getChildArray(&loader), root->getChildNum());
    }
};

// Builds a trigger without conditions, so its action runs on each of its events. Member order
// matters inside the parts: "classname" before "dataitems", and "id" first in an event.
V binaryTrigger(long long id, std::vector<long long> events, const char* actionName)
{
    std::vector<V> eventNodes;
    for (long long e : events) {
        eventNodes.push_back(V::object({{"id", V::num(e)}}, "event"));
    }
    V action = V::object(
        {{"classname", V::str("NotingAction")}, {"dataitems", V::object({{"name", V::str(actionName)}}, "params")}},
        "part");
    return V::object({{"id", V::num(id)}, {"actions", V::array({action})}, {"events", V::array(eventNodes)}},
                     "trigger");
}

// The engine must be installed before parsing, since that is when the route is chosen. The script
// gets one call holding just the array, without the "Triggers" wrapper, and no trigger object is
// kept.
TEST_F(TriggerMngTest, WithAScriptEngineTheTriggersGoToTheScriptsAsCompactJson)
{
    FakeScriptEngine* engine = FakeScriptEngine::install();
    parseJson(R"({"Triggers": [ {"id": 1, "events": [ {"id": 3} ]},
                                {"id": 2, "actions": [ {"classname": "NotingAction", "name": "x"} ]} ]})");
    ASSERT_EQ(engine->configs.size(), 1u);
    EXPECT_EQ(engine->configs[0].type, 1);
    EXPECT_EQ(engine->configs[0].text,
              R"([{"id":1,"events":[{"id":3}]},{"id":2,"actions":[{"classname":"NotingAction","name":"x"}]}])");
    EXPECT_EQ(TriggerMng::getInstance()->getTriggerCount(), 0u);
    raise(3);
    EXPECT_TRUE(fired().empty());
}

// Covers a missing, empty and null list and a root that is an array, then a binary scene with an
// empty list and one whose single member ends long before position 13.
TEST_F(TriggerMngTest, ScenesWithoutTriggersCallNoScript)
{
    FakeScriptEngine* engine = FakeScriptEngine::install();
    for (const char* text : {R"({})", R"({"Triggers": []})", R"({"Triggers": null})", R"([1, 2])"}) {
        parseJson(text);
    }
    parseBinary(sceneWithTriggers({}));
    parseBinary(AtbWriter::write(V::object({{"only", V::num(1)}}, "short")));
    EXPECT_TRUE(engine->configs.empty());
}

TEST_F(TriggerMngTest, BinaryTriggersConvertToTheJsonAScriptReads)
{
    // Data item values: integers when their number is whole, numbers
    // otherwise, strings as strings; events keep only their "id".
    auto dataItem = [](V value) { return V::object({{"key", V::str("k")}, {"value", std::move(value)}}, "item"); };
    // The type 6 items convert by their text: "3" gives 3, "2.5" gives 2.5, "1.0" gives 1 and
    // "abc" gives 0. The string "3" stays a string, and the third member, "other", is dropped.
    V condition = V::object(
        {{"classname", V::str("Near")},
         {"dataitems", V::array({dataItem(V::scalar(6, "3")), dataItem(V::scalar(6, "2.5")),
                                 dataItem(V::scalar(6, "1.0")), dataItem(V::str("3")), dataItem(V::scalar(6, "abc"))})},
         {"other", V::num(1)}},
        "part");
    // An empty "actions" list is still written as []. The event without an "id" vanishes, leaving
    // ids 2 and 5, and so does the unknown member "ignored".
    V trigger = V::object(
        {{"id", V::num(4)},
         {"conditions", V::array({condition})},
         {"actions", V::array({})},
         {"events", V::array({V::object({{"id", V::num(2)}}, "event"), V::object({{"name", V::num(9)}}, "odd"),
                              V::object({{"id", V::num(5)}}, "event")})},
         {"ignored", V::str("x")}},
        "trigger");
    // Here the root is the trigger array itself, because the conversion takes the list node and
    // not a scene.
    const std::vector<uint8_t> file = AtbWriter::write(V::array({trigger}));
    atelier::AtelierLoader loader;
    ASSERT_TRUE(loader.readAtelierBinBuff(file.data(), file.size()));
    rapidjson::Document json;
    TriggerMng::convertBinaryTriggersToJson(&loader, loader.getRootNode(), json);
    EXPECT_EQ(compact(json), R"([{"id":4,"conditions":[{"classname":"Near","dataitems":[{"key":"k","value":3},)"
                             R"({"key":"k","value":2.5},{"key":"k","value":1},{"key":"k","value":"3"},)"
                             R"({"key":"k","value":0}]}],"actions":[],"events":[{"id":2},{"id":5}]}])");

    // Sends the same trigger through a whole scene. The script must receive exactly the text the
    // direct conversion gave.
    FakeScriptEngine* engine = FakeScriptEngine::install();
    parseBinary(sceneWithTriggers({trigger}));
    ASSERT_EQ(engine->configs.size(), 1u);
    EXPECT_EQ(engine->configs[0].type, 1);
    EXPECT_EQ(engine->configs[0].text, compact(json));
}

// Triggers from both forms live side by side in one manager. Events 7 and 8 each run their own
// action, and 9 has no listener.
TEST_F(TriggerMngTest, WithoutAScriptEngineTriggersRunOnTheirCustomEvents)
{
    parseJson(R"({"Triggers": [{"id": 1, "actions": [{"classname": "NotingAction", "name": "json"}],
                                "events": [{"id": 7}]}]})");
    parseBinary(sceneWithTriggers({binaryTrigger(2, {8}, "binary")}));
    EXPECT_EQ(TriggerMng::getInstance()->getTriggerCount(), 2u);
    ASSERT_NE(TriggerMng::getInstance()->getTriggerObj(1), nullptr);
    raise(7);
    raise(8);
    raise(9);
    EXPECT_EQ(fired(), (std::vector<std::string>{"json", "binary"}));
}

TEST_F(TriggerMngTest, ASecondTriggerOfAKeptIdIsDiscardedAndNeverRuns)
{
    parseJson(R"({"Triggers": [{"id": 5, "actions": [{"classname": "NotingAction", "name": "first"}],
                                "events": [{"id": 1}]},
                               {"id": 5, "actions": [{"classname": "NotingAction", "name": "second"}],
                                "events": [{"id": 1}, {"id": 2}]}]})");
    // Lets go of the autoreleased duplicate before events are raised. Had it kept a listener,
    // "second" would be noted for event 1 or 2.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(TriggerMng::getInstance()->getTriggerCount(), 1u);
    raise(1);
    raise(2);
    EXPECT_EQ(fired(), std::vector<std::string>{"first"});
}

// Both triggers listen to event 4 and run in the order they were read. After the removal the
// journal must stay at those two entries.
TEST_F(TriggerMngTest, RemovingAllTriggersSilencesThem)
{
    parseBinary(sceneWithTriggers({binaryTrigger(1, {4}, "a"), binaryTrigger(2, {4}, "b")}));
    raise(4);
    EXPECT_EQ(fired(), (std::vector<std::string>{"a", "b"}));
    TriggerMng::getInstance()->removeAllTriggers();
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(TriggerMng::getInstance()->getTriggerCount(), 0u);
    raise(4);
    // Events must also stay silent once the manager itself is gone. TearDown then destroys it
    // again, so a repeated destroy has to be harmless.
    TriggerMng::destroyInstance();
    raise(4);
    EXPECT_EQ(fired(), (std::vector<std::string>{"a", "b"}));
}

} // namespace
} // namespace atelierruntime_trigger_mng_test

} // namespace fw::test
