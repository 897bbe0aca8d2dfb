/*
 * Exercises a single trigger object: how it is read from JSON or binary entries, when its
 * conditions let its actions run, and how it is torn down. Recording parts are registered with the
 * object factory, which the trigger uses to create them by class name. Each part notes its calls
 * in one shared journal, and the tests compare that journal whole, so order and repetition count
 * too. The fixture builds a trigger, raises numbered custom events on the director's dispatcher,
 * and expects the test to give the trigger back at the end.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "AtbWriter.h"
#include "base/AutoreleasePool.h"
#include "base/ObjectFactory.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/triggers/TriggerMng.h"
#include "editor-support/atelier/triggers/TriggerObj.h"

namespace fw::test {
namespace atelierruntime_trigger_test {

namespace {

using atelier::TriggerObj;
using V = AtbValue;

// Shared by all parts and kept between tests, so SetUp clears it. Tests also clear it midway when
// lines written while building a trigger would get in the way of an exact comparison.
std::vector<std::string>& journal()
{
    static std::vector<std::string> lines;
    return lines;
}

// Answers what its entry says ("answer": true/false) and notes each question.
class RecordingCondition : public atelier::BaseTriggerCondition {
public:
    // Returned autoreleased, so the trigger has to hold its own reference for the part to survive
    // a pool clear.
    static Ref* createInstance()
    {
        auto* c = new RecordingCondition();
        c->autorelease();
        return c;
    }
    // The noted name shows the order of calls: "init A" can only appear if the entry was read
    // before init ran.
    bool init() override
    {
        journal().push_back("init " + _name);
        return true;
    }
    bool isMet() override
    {
        journal().push_back("ask " + _name);
        return _answer;
    }
    // Both members must be present with the right type, as rapidjson asserts on a missing member
    // or a wrong getter. Entries of this class therefore carry "name" and "answer" even where the
    // part is expected to be skipped.
    void serialize(const rapidjson::Value& val) override
    {
        _name = val["name"].GetString();
        _answer = val["answer"].GetBool();
    }
    // Reads by position without checking the count, so the object needs at least two members in
    // this order. The answer comes from the node's type and not its text.
    void serialize(atelier::AtelierLoader* loader, atelier::stExpAtelierNode* node) override
    {
        // The parameters object: name, answer ("0" or "1").
        atelier::stExpAtelierNode* fields = node->getChildArray(loader);
        _name = fields[0].getValue(loader);
        _answer = fields[1].getType(loader) == atelier::stExpAtelierNode::kTrue;
    }
    // Marks an explicit teardown. Merely freeing a trigger does not lead here, which is why the
    // freed-trigger test can expect an empty journal.
    void releaseAll() override { journal().push_back("release " + _name); }

private:
    std::string _name;
    bool _answer = false;
};

// Counterpart of the condition: "run" lines show which actions ran and in which order, "release"
// lines when they were torn down.
class RecordingAction : public atelier::BaseTriggerAction {
public:
    static Ref* createInstance()
    {
        auto* a = new RecordingAction();
        a->autorelease();
        return a;
    }
    void execute() override { journal().push_back("run " + _name); }
    void serialize(const rapidjson::Value& val) override { _name = val["name"].GetString(); }
    void serialize(atelier::AtelierLoader* loader, atelier::stExpAtelierNode* node) override
    {
        _name = node->getChildArray(loader)[0].getValue(loader);
    }
    void releaseAll() override { journal().push_back("release " + _name); }

private:
    std::string _name;
};

// Registered under a part's name but neither a condition nor an action.
class Unrelated : public Ref {
public:
    // The factory can create this object, so skipping it tests the check of the part's kind, not a
    // failed lookup.
    static Ref* createInstance()
    {
        auto* r = new Unrelated();
        r->autorelease();
        return r;
    }
};

// These run during static initialisation, and the strings are the class names that the entries in
// the tests refer to.
const ObjectFactory::TInfo s_condition("RecordingCondition", &RecordingCondition::createInstance);
const ObjectFactory::TInfo s_action("RecordingAction", &RecordingAction::createInstance);
const ObjectFactory::TInfo s_unrelated("Unrelated", &Unrelated::createInstance);

class TriggerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        journal().clear();
        dispatcher()->setEnabled(true);
    }
    void TearDown() override
    {
        PoolManager::getInstance()->getCurrentPool()->clear();
        atelier::TriggerMng::destroyInstance();
    }
    // The dispatcher belongs to the director and is shared by all tests, which is why SetUp
    // enables it again.
    static EventDispatcher* dispatcher() { return Director::getInstance()->getEventDispatcher(); }
    static void raise(int event) { dispatcher()->dispatchCustomEvent(std::to_string(event)); }

    // A trigger read from JSON text, held by the test.
    static TriggerObj* fromJson(const char* text)
    {
        rapidjson::Document doc;
        doc.Parse(text);
        EXPECT_FALSE(doc.HasParseError()) << text;
        TriggerObj* trigger = TriggerObj::create();
        trigger->retain();
        trigger->serialize(doc);
        return trigger;
    }
    // The bytes and the loader are destroyed on return, so the trigger may keep nothing that
    // points into them. The caller owns a reference, as with JSON.
    static TriggerObj* fromBinary(const V& entry)
    {
        std::vector<uint8_t> file = AtbWriter::write(entry);
        atelier::AtelierLoader loader;
        EXPECT_TRUE(loader.readAtelierBinBuff(file.data(), file.size()));
        TriggerObj* trigger = TriggerObj::create();
        trigger->retain();
        trigger->serialize(&loader, loader.getRootNode());
        return trigger;
    }
    // Tears the parts down first and then gives back the reference taken when the trigger was
    // built. This writes "release" lines, so journal checks belong before it.
    static void drop(TriggerObj* trigger)
    {
        trigger->releaseAll();
        trigger->release();
    }
};

// Keeps the order that binary reading relies on: class name first, parameters second.
V binaryPart(const char* className, std::vector<std::pair<std::string, V>> parameters)
{
    return V::object({{"classname", V::str(className)}, {"dataitems", V::object(std::move(parameters), "params")}},
                     "part");
}

// The name and answer must stay at positions 0 and 1, where RecordingCondition reads them. The
// text "1" makes the node count as true, "0" does not.
V binaryCondition(const char* name, bool answer)
{
    return binaryPart("RecordingCondition", {{"name", V::str(name)}, {"answer", V::scalar(2, answer ? "1" : "0")}});
}

V binaryEvent(long long id)
{
    return V::object({{"id", V::num(id)}}, "event");
}

// Events 3 and 4 each run a and then b, which gives four lines. Event 5 is not in the list and
// adds none.
TEST_F(TriggerTest, WithoutConditionsEverySubscribedEventRunsTheActionsInOrder)
{
    TriggerObj* trigger = fromJson(R"({"id": 9, "actions": [{"classname": "RecordingAction", "name": "a"},
        {"classname": "RecordingAction", "name": "b"}], "events": [{"id": 3}, {"id": 4}]})");
    EXPECT_EQ(trigger->getId(), 9u);
    raise(3);
    raise(4);
    raise(5);
    EXPECT_EQ(journal(), (std::vector<std::string>{"run a", "run b", "run a", "run b"}));
    drop(trigger);
}

// One condition that holds is enough. In the first case A fails and B holds, so C is not asked and
// the action runs; in the second both fail and it does not.
TEST_F(TriggerTest, ConditionsAreAskedInOrderUntilOneHolds)
{
    struct Case {
        const char* conditions;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {R"([{"classname": "RecordingCondition", "name": "A", "answer": false},
             {"classname": "RecordingCondition", "name": "B", "answer": true},
             {"classname": "RecordingCondition", "name": "C", "answer": false}])",
         {"ask A", "ask B", "run act"}},
        {R"([{"classname": "RecordingCondition", "name": "A", "answer": false},
             {"classname": "RecordingCondition", "name": "B", "answer": false}])",
         {"ask A", "ask B"}},
    };
    for (const Case& c : cases) {
        TriggerObj* trigger = fromJson((std::string(R"({"conditions": )") + c.conditions +
                                        R"(, "actions": [{"classname": "RecordingAction", "name": "act"}],
                                        "events": [{"id": 1}]})")
                                           .c_str());
        // Drops the lines noted while building this trigger and while dropping the one of the case
        // before.
        journal().clear();
        raise(1);
        EXPECT_EQ(journal(), c.expected) << c.conditions;
        drop(trigger);
    }
}

// The entry lists 3 and -1. Raising "-1" finds no listener, while the valid id beside it still
// works.
TEST_F(TriggerTest, NegativeEventIdsAreNotSubscribed)
{
    TriggerObj* trigger =
        fromJson(R"({"actions": [{"classname": "RecordingAction", "name": "a"}], "events": [{"id": 3}, {"id": -1}]})");
    raise(-1);
    EXPECT_TRUE(journal().empty());
    raise(3);
    EXPECT_EQ(journal(), std::vector<std::string>{"run a"});
    drop(trigger);
}

// None of the four condition entries yields a condition: one is of an unrelated class, one has no
// class name, one names an unknown class and one is an action. The trigger is thus left without
// conditions and runs freely on event 6. Of the actions just the last one fits.
TEST_F(TriggerTest, PartsThatCannotBeCreatedAreSkippedAndTheRestIsRead)
{
    TriggerObj* trigger = fromJson(R"({"id": 2, "conditions": [{"classname": "Unrelated"}, {"name": "x"},
        {"classname": "NoSuchClass"}, {"classname": "RecordingAction", "name": "wrong kind"}],
        "actions": [{"classname": "RecordingCondition", "name": "n", "answer": true}, {"classname": ""},
        {"classname": "RecordingAction", "name": "ok"}], "events": [{"id": 6}]})");
    raise(6);
    EXPECT_EQ(journal(), std::vector<std::string>{"run ok"});
    drop(trigger);
}

// Without an id JSON gives 0, but binary gives 4294967295, which is -1 as an unsigned 32-bit
// number. A binary id that is text, such as "twelve", reads as 0.
TEST_F(TriggerTest, IdDefaultsDifferBetweenJsonAndBinary)
{
    TriggerObj* json = fromJson(R"({"events": []})");
    EXPECT_EQ(json->getId(), 0u);
    TriggerObj* binary = fromBinary(V::object({{"events", V::array({})}}, "trigger"));
    EXPECT_EQ(binary->getId(), 4294967295u);
    TriggerObj* numbered = fromBinary(V::object({{"id", V::num(12)}}, "trigger"));
    EXPECT_EQ(numbered->getId(), 12u);
    TriggerObj* text = fromBinary(V::object({{"id", V::str("twelve")}}, "trigger"));
    EXPECT_EQ(text->getId(), 0u);
    for (TriggerObj* t : {json, binary, numbered, text}) {
        drop(t);
    }
}

TEST_F(TriggerTest, BinaryEntryReadsPartsAndEventsByPosition)
{
    // Each part's class name comes first and its parameters second; an
    // event's id is its first member.
    const V entry =
        V::object({{"id", V::num(5)},
                   {"conditions", V::array({binaryCondition("A", false), binaryCondition("B", true),
                                            binaryCondition("C", true), binaryPart("NoSuchClass", {})})},
                   {"actions", V::array({binaryPart("RecordingAction", {{"name", V::str("go")}}), binaryPart("", {})})},
                   {"events", V::array({binaryEvent(7), binaryEvent(-2)})},
                   {"ignored", V::num(1)}},
                  "trigger");
    TriggerObj* trigger = fromBinary(entry);
    EXPECT_EQ(trigger->getId(), 5u);
    // Reading initialises each created condition in list order; the unknown class leaves no line.
    EXPECT_EQ(journal(), (std::vector<std::string>{"init A", "init B", "init C"}));
    journal().clear();
    raise(-2);
    raise(7);
    // Event -2 adds nothing. On event 7 A fails and B holds, so C is not asked.
    EXPECT_EQ(journal(), (std::vector<std::string>{"ask A", "ask B", "run go"}));
    drop(trigger);
}

// Conditions are released before actions. The second call and the later event must leave the
// journal unchanged.
TEST_F(TriggerTest, ReleaseAllTearsDownOnceAndSilencesTheTrigger)
{
    TriggerObj* trigger = fromJson(R"({"conditions": [{"classname": "RecordingCondition", "name": "c",
        "answer": true}], "actions": [{"classname": "RecordingAction", "name": "a"}], "events": [{"id": 8}]})");
    journal().clear();
    trigger->releaseAll();
    EXPECT_EQ(journal(), (std::vector<std::string>{"release c", "release a"}));
    trigger->releaseAll();
    raise(8);
    EXPECT_EQ(journal(), (std::vector<std::string>{"release c", "release a"}));
    EXPECT_TRUE(trigger->isTriggered());
    // The teardown has already been done, so just the reference is left to give back.
    trigger->release();
}

// Released without releaseAll, so silence here depends on the trigger's destruction removing its
// listeners. The pool is cleared first so that no autoreleased reference keeps it alive.
TEST_F(TriggerTest, FreedTriggerNoLongerHearsItsEvents)
{
    TriggerObj* trigger = fromJson(R"({"actions": [{"classname": "RecordingAction", "name": "a"}],
        "events": [{"id": 11}]})");
    trigger->release();
    PoolManager::getInstance()->getCurrentPool()->clear();
    raise(11);
    EXPECT_TRUE(journal().empty());
}

// An action that tears its own trigger down while the event is dispatched.
TriggerObj* s_selfTearing = nullptr;
class TearDownAction : public atelier::BaseTriggerAction {
public:
    static Ref* createInstance()
    {
        auto* a = new TearDownAction();
        a->autorelease();
        return a;
    }
    // Gives back the test's own reference while the trigger is still working through its actions.
    // The test must not use or drop the pointer after the event.
    void execute() override
    {
        journal().push_back("tear down");
        s_selfTearing->releaseAll();
        s_selfTearing->release();
    }
};
const ObjectFactory::TInfo s_tearDown("TearDownAction", &TearDownAction::createInstance);

// The first action writes "tear down", and its releaseAll call writes "release after". The second
// action still runs because the event under way goes on, and the second raise adds nothing.
TEST_F(TriggerTest, AnActionMayReleaseItsOwnTrigger)
{
    s_selfTearing = fromJson(R"({"actions": [{"classname": "TearDownAction"},
        {"classname": "RecordingAction", "name": "after"}], "events": [{"id": 12}]})");
    raise(12);
    raise(12);
    // The actions of the event under way finish; the next event finds none.
    EXPECT_EQ(journal(), (std::vector<std::string>{"tear down", "release after", "run after"}));
}

} // namespace
} // namespace atelierruntime_trigger_test

} // namespace fw::test
