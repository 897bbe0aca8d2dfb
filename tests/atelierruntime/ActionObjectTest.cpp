/*
 * Checks how whole animations are loaded, looked up, played and completed. Files in JSON or binary
 * form go into the shared manager, which hands back their objects by file and action name. Playing
 * an object starts its nodes and schedules a check that calls the callback once all of them are
 * done; the tests drive that check by ticking the director's scheduler by hand. Tests of playing
 * mostly use objects made without the manager, with scripted nodes whose end they choose. Since
 * the manager is shared, each test's teardown destroys it and then clears the autorelease pool.
 */
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "2d/actions/ActionInstant.h"
#include "2d/core/Director.h"
#include "AtbWriter.h"
#include "base/AutoreleasePool.h"
#include "base/Scheduler.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/uiactions/ActionManagerEx.h"

namespace fw::test {
namespace atelierruntime_action_object_test {

namespace {

using atelier::ActionManagerEx;
using atelier::ActionObject;
using V = AtbValue;

// An action node whose doneness the test decides.
class ScriptedNode : public atelier::ActionNode {
public:
    // The pool holds the node's first reference. A node stays valid for the whole test as long as
    // the pool is not cleared, which loadJson does, so a scripted node made before a load needs
    // another holder.
    static ScriptedNode* make()
    {
        auto* n = new ScriptedNode();
        n->autorelease();
        return n;
    }
    // The overrides replace the real playing, so a scripted node needs neither a target widget nor
    // key frames. It counts as finished from the start; a test that wants to hold an object open
    // sets done to false.
    bool isActionFinished() override { return done; }
    void playNodeAction() override { ++starts; }
    void stopNodeAction() override { ++stops; }
    bool done = true;
    int starts = 0;
    int stops = 0;
};

class ActionObjectTest : public ::testing::Test {
protected:
    void TearDown() override
    {
        ActionManagerEx::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    static void frame() { Director::getInstance()->getScheduler()->update(1.0f / 60.0f); }
    // A newly scheduled check is primed by its first tick and runs from the
    // second, as every timer of the scheduler does.
    static void firstCheck()
    {
        frame();
        frame();
    }
    static ActionManagerEx* manager() { return ActionManagerEx::getInstance(); }
    // Clearing the pool after the load leaves the manager's references as the ones that count,
    // which lets tests compare exact reference counts. The root is null, so JSON nodes find no
    // widget.
    static void loadJson(const char* file, const char* text)
    {
        rapidjson::Document doc;
        doc.Parse(text);
        ASSERT_FALSE(doc.HasParseError()) << text;
        manager()->initWithDictionary(file, doc, nullptr, 1600);
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
    // The callback keeps a reference to the caller's counter, so the counter has to outlive the
    // last tick that may call it.
    static CallFunc* counting(int& count)
    {
        return CallFunc::create([&count] { ++count; });
    }
    // A bare object held by the test.
    static ActionObject* bare(bool loop)
    {
        // The new object starts with one reference, which the calling test has to give back with
        // release.
        auto* object = new ActionObject();
        object->setLoop(loop);
        return object;
    }
};

// The key is the file name without its directory, so three different paths reach the same object.
// Two actions are called "open"; the one returned does not loop, which makes it the first. Names
// are compared with their case. Playing or stopping an unknown action returns null and starts
// nothing.
TEST_F(ActionObjectTest, LookupGoesByFileNameAndFirstObjectOfAName)
{
    loadJson("ui/Main.json", R"({"actionlist": [{"name": "open"}, {"name": "open", "loop": true},
        {"name": "close"}]})");
    ActionObject* open = manager()->getActionByName("ui/Main.json", "open");
    ASSERT_NE(open, nullptr);
    EXPECT_FALSE(open->getLoop());
    EXPECT_EQ(manager()->getActionByName("Main.json", "open"), open);
    EXPECT_EQ(manager()->getActionByName("other/dir/Main.json", "open"), open);
    EXPECT_NE(manager()->getActionByName("Main.json", "close"), nullptr);
    EXPECT_EQ(manager()->getActionByName("Main.json", "Open"), nullptr);
    EXPECT_EQ(manager()->getActionByName("Other.json", "open"), nullptr);
    EXPECT_EQ(manager()->playActionByName("Other.json", "open"), nullptr);
    EXPECT_EQ(manager()->stopActionByName("Main.json", "missing"), nullptr);
}

// "Main.json" and "ui/Main.json" share one key, so the second load replaces the first list instead
// of adding to it.
TEST_F(ActionObjectTest, LoadingAFileAgainReplacesAndReleasesItsList)
{
    loadJson("Main.json", R"({"actionlist": [{"name": "a"}]})");
    ActionObject* first = manager()->getActionByName("Main.json", "a");
    first->retain();
    // One reference is the manager's and one is the test's retain. Replacing the list drops the
    // manager's, which leaves 1.
    EXPECT_EQ(first->getReferenceCount(), 2u);
    loadJson("ui/Main.json", R"({"actionlist": [{"name": "b"}]})");
    EXPECT_EQ(first->getReferenceCount(), 1u);
    EXPECT_EQ(manager()->getActionByName("Main.json", "a"), nullptr);
    EXPECT_NE(manager()->getActionByName("Main.json", "b"), nullptr);
    first->release();
    // A file without "actionlist" still replaces the entry, so the old actions are gone and not
    // kept.
    loadJson("Main.json", R"({})");
    EXPECT_EQ(manager()->getActionByName("Main.json", "b"), nullptr);
}

TEST_F(ActionObjectTest, JsonFieldsAndTheirDefaults)
{
    loadJson("Main.json", R"({"actionlist": [{"name": "timed", "loop": true, "unittime": 0.25,
        "actionnodelist": [{"ActionTag": 4}, {"ActionTag": 5}]}, {}]})");
    ActionObject* timed = manager()->getActionByName("Main.json", "timed");
    ASSERT_NE(timed, nullptr);
    EXPECT_TRUE(timed->getLoop());
    EXPECT_FLOAT_EQ(timed->getUnitTime(), 0.25f);
    ASSERT_EQ(timed->getActionNodeList().size(), 2);
    // Without a widget root to look the widget up under, a node reads nothing.
    EXPECT_EQ(timed->getActionNodeList().at(1)->getActionTag(), 0);
    // The object hands its own unit time on to its nodes, even to those that read nothing else.
    EXPECT_FLOAT_EQ(timed->getActionNodeList().at(1)->getUnitTime(), 0.25f);
    // Without "unittime" the unit time is 0, not the constructor's 0.1.
    ActionObject* plain = manager()->getActionByName("Main.json", "");
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(plain->getLoop());
    EXPECT_FLOAT_EQ(plain->getUnitTime(), 0.0f);
    EXPECT_FLOAT_EQ(plain->getTotalTime(), 0.0f);
}

TEST_F(ActionObjectTest, BinaryFileReadsItsActionList)
{
    struct Case {
        const char* loop;
        bool expected;
    };
    // The loop flag is stored as text and just "1" means true; "2" and "yes" do not, unlike a
    // general test for nonzero or nonempty.
    const Case cases[] = {{"1", true}, {"0", false}, {"2", false}, {"yes", false}};
    for (const Case& c : cases) {
        const V action = V::object({{"name", V::str("spin")},
                                    {"loop", V::scalar(6, c.loop)},
                                    {"unittime", V::scalar(6, "0.5")},
                                    {"actionnodelist", V::array({V::object({{"ActionTag", V::num(3)}}, "node")})},
                                    {"other", V::num(1)}},
                                   "action");
        const V doc = V::object({{"version", V::str("1.0")}, {"actionlist", V::array({action})}}, "animation");
        std::vector<uint8_t> file = AtbWriter::write(doc);
        atelier::AtelierLoader loader;
        ASSERT_TRUE(loader.readAtelierBinBuff(file.data(), file.size()));
        // Every pass loads under the same file name and so replaces the entry of the pass before.
        // The lookup below therefore sees this pass's object.
        manager()->initWithBinary("ui/Bin.json", nullptr, &loader, loader.getRootNode());
        ActionObject* spin = manager()->getActionByName("Bin.json", "spin");
        ASSERT_NE(spin, nullptr) << c.loop;
        EXPECT_EQ(spin->getLoop(), c.expected) << c.loop;
        EXPECT_FLOAT_EQ(spin->getUnitTime(), 0.5f);
        ASSERT_EQ(spin->getActionNodeList().size(), 1);
        // Unlike the JSON form, a binary node takes its tag even when there is no root widget. The
        // fields "version" and "other" do not disturb the reading.
        EXPECT_EQ(spin->getActionNodeList().at(0)->getActionTag(), 3);
    }
    // A file without an action list leaves an empty entry.
    std::vector<uint8_t> empty = AtbWriter::write(V::object({{"version", V::str("1.0")}}, "animation"));
    atelier::AtelierLoader loader;
    ASSERT_TRUE(loader.readAtelierBinBuff(empty.data(), empty.size()));
    manager()->initWithBinary("Bin.json", nullptr, &loader, loader.getRootNode());
    EXPECT_EQ(manager()->getActionByName("Bin.json", "spin"), nullptr);
}

// With no nodes to wait for, each check finds the object complete. The first callback comes on the
// second tick. A looping object starts again and completes on both of the next two ticks, 1 + 2 =
// 3, while one that does not loop stays at 1.
TEST_F(ActionObjectTest, ObjectWithoutNodesCompletesOnTheFirstUpdate)
{
    for (bool loop : {false, true}) {
        ActionObject* object = bare(loop);
        int completions = 0;
        object->play(counting(completions));
        EXPECT_TRUE(object->isPlaying());
        firstCheck();
        EXPECT_EQ(completions, 1) << loop;
        EXPECT_EQ(object->isPlaying(), loop);
        frame();
        frame();
        EXPECT_EQ(completions, loop ? 3 : 1) << loop;
        object->release();
    }
}

// The unit time is set before the nodes are added, and b takes over 0.2 when it joins. Null is
// ignored by both adding and removing.
TEST_F(ActionObjectTest, CompletionWaitsForEveryNode)
{
    ActionObject* object = bare(false);
    ScriptedNode* a = ScriptedNode::make();
    ScriptedNode* b = ScriptedNode::make();
    object->setUnitTime(0.2f);
    object->addActionNode(a);
    object->addActionNode(b);
    object->addActionNode(nullptr);
    EXPECT_FLOAT_EQ(b->getUnitTime(), 0.2f);
    b->done = false;
    int completions = 0;
    object->play(counting(completions));
    EXPECT_EQ(a->starts, 1);
    EXPECT_EQ(b->starts, 1);
    // The first tick primes the check and the second runs it. Node a is done from the start, so b
    // alone holds the completion back.
    frame();
    frame();
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(object->isPlaying());
    b->done = true;
    // One tick is enough now, because the check is already primed and running.
    frame();
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(object->isPlaying());
    object->removeActionNode(b);
    object->removeActionNode(nullptr);
    EXPECT_EQ(object->getActionNodeList().size(), 1);
    object->release();
}

// Both plays happen before a tick, so the object completes once. The callback kept is the latest
// one, and the first is dropped without being called.
TEST_F(ActionObjectTest, SecondPlayCallbackReplacesTheFirst)
{
    ActionObject* object = bare(false);
    int first = 0;
    int second = 0;
    object->play(counting(first));
    object->play(counting(second));
    firstCheck();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    object->release();
}

// Each row applies its operation right after play, while the node is still unfinished, and then
// lets the node finish. Stopping removes the check, so its callback stays at 0.
TEST_F(ActionObjectTest, PlayingStateAfterEachOperation)
{
    struct Case {
        const char* what;
        void (*after)(ActionObject*);
        bool playing;
        int completions; // after one more frame
    };
    const Case cases[] = {
        {"play", [](ActionObject*) {}, true, 1},
        {"stop", [](ActionObject* o) { o->stop(); }, false, 0},
        // Pausing only marks it: the completion check still runs.
        {"pause", [](ActionObject* o) { o->pause(); }, false, 1},
    };
    for (const Case& c : cases) {
        ActionObject* object = bare(false);
        ScriptedNode* node = ScriptedNode::make();
        node->done = false;
        object->addActionNode(node);
        int completions = 0;
        object->play(counting(completions));
        c.after(object);
        EXPECT_EQ(object->isPlaying(), c.playing) << c.what;
        // This tick primes the check where there still is one. The node finishes before the second
        // tick, so that tick is the one that can complete the object.
        frame();
        node->done = true;
        frame();
        EXPECT_EQ(completions, c.completions) << c.what;
        EXPECT_FALSE(object->isPlaying()) << c.what;
        object->release();
    }
}

// The callback drops the manager's reference in the middle of the object's own completion.
// loadJson has cleared the pool, so the object has no other lasting owner and its update must hold
// on to it until it returns. After the callback the test does not touch once again, since the
// object may be gone.
TEST_F(ActionObjectTest, CallbackMayForgetItsOwnObject)
{
    loadJson("Main.json", R"({"actionlist": [{"name": "once"}]})");
    int completions = 0;
    ActionObject* once = manager()->playActionByName("Main.json", "once", CallFunc::create([&completions] {
                                                         ++completions;
                                                         ActionManagerEx::getInstance()->releaseActions();
                                                     }));
    ASSERT_NE(once, nullptr);
    firstCheck();
    frame();
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(manager()->getActionByName("Main.json", "once"), nullptr);
}

// The test's reference is the object's own first one, so release frees it while its check is still
// scheduled. Freeing has to take the check off the scheduler, or the next tick would call into a
// dead object.
TEST_F(ActionObjectTest, FreedObjectLeavesNothingScheduled)
{
    ActionObject* object = bare(true);
    int completions = 0;
    object->play(counting(completions));
    object->release();
    frame();
    EXPECT_EQ(completions, 0);
}

// The extra retain keeps the object alive past the manager, so its state can still be read.
// Destroying the manager must stop the object as well as let go of it, which leaves the test's
// reference alone.
TEST_F(ActionObjectTest, DestroyingTheManagerStopsEveryObject)
{
    loadJson("Main.json", R"({"actionlist": [{"name": "loop", "loop": true}]})");
    ActionObject* loop = manager()->playActionByName("Main.json", "loop");
    ASSERT_NE(loop, nullptr);
    loop->retain();
    ActionManagerEx::destroyInstance();
    EXPECT_FALSE(loop->isPlaying());
    EXPECT_EQ(loop->getReferenceCount(), 1u);
    loop->release();
    // getInstance makes a new manager here, which reports 1600 before a file has been loaded into
    // it.
    EXPECT_EQ(ActionManagerEx::getInstance()->getStudioVersionNumber(), 1600);
}

} // namespace
} // namespace atelierruntime_action_object_test

} // namespace fw::test
