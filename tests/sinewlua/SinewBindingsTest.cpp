// Module sn from scripts: the typing of skeleton nodes, track control, the
// listeners (plain and per track entry), the event list, and the refusal of
// track entries that have ended.
#include <gtest/gtest.h>

#include "SinewScriptTest.h"
#include "editor-support/sinew/AnimationState.h"
#include "editor-support/sinew/SkeletonAnimation.h"

namespace {

using fw::test::SinewScriptTest;
using sinew::SkeletonAnimation;

// Drives skeleton nodes from Lua snippets and checks what comes back, both as script values and on
// the C++ node. SetUp creates the global node from the hero files and a function hear, which
// listeners call to add one joined line to the table heard; the C++ heard() returns those lines as
// one string. Time moves only when a test calls update or frame, so the order of listener calls is
// fixed. The autorelease pool is what keeps the node, so a test that clears the pool must not use
// the node afterwards.
class SinewBindingsTest : public SinewScriptTest {
protected:
    void SetUp() override
    {
        SinewScriptTest::SetUp();
        // A skip or fatal failure in the base's SetUp returns only from that function, so it has
        // to be checked here before the Lua state is used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // hear joins its arguments with table.concat, which takes only strings and numbers; a
        // listener that reports a boolean or nil must pass it through tostring first.
        run("node = sn.SkeletonAnimation:createWithJsonFile(DIR .. 'hero.json', DIR .. 'hero.atlas')\n"
            "heard = {}\n"
            "function hear(...) heard[#heard + 1] = table.concat({...}, ',') end");
        node = global<SkeletonAnimation>("node");
        ASSERT_NE(node, nullptr);
    }

    // Calls are separated by '|' and their arguments by ','. The result is an empty string when
    // nothing was heard.
    std::string heard() { return value("table.concat(heard, '|')"); }

    // Not retained: it is valid until the current autorelease pool is cleared.
    SkeletonAnimation* node = nullptr;
};

TEST_F(SinewBindingsTest, NodesReachScriptsUnderTheirOwnTypesWithTheirBasesMethods)
{
    EXPECT_EQ(value("tolua.type(node)"), "sn.SkeletonAnimation");
    EXPECT_EQ(value("tolua.type(sn.SkeletonRenderer:create())"), "sn.SkeletonRenderer");
    EXPECT_EQ(value("tolua.type(sn.SkeletonAnimation:create())"), "sn.SkeletonAnimation");
    // Renderer and node methods on the animation node.
    run("node:setTimeScale(2):setPosition(3, 4)");
    // The call before this one also needs setTimeScale to return the node, as setPosition is
    // chained onto it.
    EXPECT_EQ(value("node:getTimeScale() .. ' ' .. node:getPositionX()"), "2 3");
    EXPECT_EQ(value("tolua.type(sn.SkeletonRenderer:new(DIR .. 'hero.json', DIR .. 'hero.atlas', 2))"),
              "sn.SkeletonRenderer");
    // Files that cannot be read give no node.
    EXPECT_EQ(value("sn.SkeletonAnimation:createWithJsonFile(DIR .. 'none.json', DIR .. 'hero.atlas')"), "nil");
}

TEST_F(SinewBindingsTest, AnEmptyNodeAndARepeatedInitialiseAreHarmless)
{
    // The first node has no skeleton at all; the second was already initialised when it was
    // created from its files.
    run("empty = sn.SkeletonAnimation:create()\n"
        "empty:initialize()\n"
        "empty:setAnimation(0, 'walk', true)\n"
        "node:setAnimation(0, 'walk', true)\n"
        "node:initialize()");
    // The node kept its state and its track.
    EXPECT_NE(node->getCurrent(0), nullptr);
    global<SkeletonAnimation>("empty")->update(0.1f);
}

TEST_F(SinewBindingsTest, TrackControlGivesEntriesAndQueuesWithTheDelayGiven)
{
    EXPECT_EQ(value("type(node:setAnimation(0, 'walk', true))"), "userdata");
    // The hero has no animation of this name, so no entry is made and the script gets nil.
    EXPECT_EQ(value("node:setAnimation(0, 'fly', true)"), "nil");
    struct Case {
        const char* call;
        float delay;
    };
    // A delay of 0 starts the queued animation when the one before it ends
    // (walk lasts 1 s); three arguments mean that delay.
    for (const Case& c :
         {Case{"node:addAnimation(0, 'idle', false)", 1.0f}, Case{"node:addAnimation(0, 'idle', false, 0)", 1.0f},
          Case{"node:addAnimation(0, 'idle', false, 0.75)", 0.75f}}) {
        // Starts each case from a fresh track, so that the queued entry follows walk and not the
        // idle queued by the case before.
        run("node:setAnimation(0, 'walk', true)");
        run(std::string("entry = ") + c.call);
        lua_getglobal(L(), "entry");
        // Reads the userdata's value as the entry itself, which works because the script holds the
        // bare pointer and not a block wrapped around it.
        auto* entry = static_cast<sinew::snTrackEntry*>(lua_touserdata(L(), -1));
        lua_pop(L(), 1);
        ASSERT_NE(entry, nullptr) << c.call;
        EXPECT_FLOAT_EQ(entry->delay, c.delay) << c.call;
    }
    // The count leaves out the node itself, which the colon passes as a hidden first argument.
    EXPECT_EQ(errorText("node:setAnimation(0, 'walk')"),
              "setAnimation has wrong number of arguments: 2, was expecting 3 \n");
    EXPECT_EQ(errorText("node:addAnimation(0)"), "addAnimation has wrong number of arguments: 1, was expecting 3 \n");
    // Without an argument the call clears track 0.
    run("node:clearTrack()");
    EXPECT_EQ(node->getCurrent(0), nullptr);
}

TEST_F(SinewBindingsTest, ListenersHearTrackIndicesLoopsAndEventRecords)
{
    // The brackets make an empty text visible, and rawequal checks that the event record carries
    // the same Lua object as node and not a second wrapper for it.
    run("node:setStartListener(function(t) hear('start', t) end)\n"
        "node:setCompleteListener(function(t, loops) hear('complete', t, loops) end)\n"
        "node:setEventListener(function(e) hear('event', e.trackIndex, e.animationName, e.event.name,\n"
        "  e.event.intValue, e.event.floatValue, '[' .. e.event.stringValue .. ']',\n"
        "  tostring(rawequal(e.skeleton, node))) end)\n"
        "node:setAnimation(1, 'walk', false)");
    node->update(0.3f);
    // The first step ends at 0.3 and passes step at 0.25. This one ends at 1.1, passing hit at 0.5
    // and the end of the walk at 1, so complete comes last with a loop count of 1.
    node->update(0.8f);
    EXPECT_EQ(heard(), "start,1|event,1,walk,step,7,1.5,[],true|event,1,walk,hit,0,0,[ouch],true|complete,1,1");
    // A script that steps the node itself hears its listeners from inside
    // that call.
    run("heard = {}\nnode:setAnimation(2, 'walk', false)\nnode:update(0.3)");
    EXPECT_EQ(heard(), "start,2|event,2,walk,step,7,1.5,[],true");
    // A setter called without a function clears its listener.
    run("heard = {}\nnode:setStartListener()\nnode:setAnimation(1, 'walk', false)");
    // A step of 0.1 reaches no event on either walk, on track 1 or on track 2, so the cleared
    // start listener is the only one that could have spoken.
    node->update(0.1f);
    EXPECT_EQ(heard(), "");
}

TEST_F(SinewBindingsTest, TrackListenersFollowTheirEntryAndRefuseBadArguments)
{
    run("entry = node:setAnimation(0, 'walk', false)\n"
        "node:setTrackCompleteListener(entry, function(t, loops) hear('complete', t, loops) end)\n"
        "node:setTrackEventListener(entry, function(e) hear('event', e.animationName, e.event.name) end)");
    node->update(1.1f);
    EXPECT_EQ(heard(), "event,walk,step|event,walk,hit|complete,0,1");
    // Unlike the node's own setters, where a missing function clears the listener, the track
    // setters refuse a call without one.
    EXPECT_NE(errorText("node:setTrackStartListener(entry)").find("error in function 'setTrackStartListener'."),
              std::string::npos);
    EXPECT_NE(errorText("node:setStartListener(42)").find("error in function 'setStartListener'."), std::string::npos);
}

TEST_F(SinewBindingsTest, AnEntryThatHasEndedOrIsAnotherNodesIsRefused)
{
    // old stays a plain value in Lua after its track is cleared, so nothing on the script's side
    // shows that the entry is gone.
    run("other = sn.SkeletonAnimation:createWithJsonFile(DIR .. 'hero.json', DIR .. 'hero.atlas')\n"
        "theirs = other:setAnimation(0, 'walk', true)\n"
        "old = node:setAnimation(0, 'walk', true)\n"
        "node:clearTracks()");
    node->update(0.1f); // disposes the cleared entry
    // The two entries fail for different reasons: old has ended, while theirs is alive but plays
    // on the other node. An entry is accepted only if this node still has it.
    for (const char* call : {"node:setTrackStartListener(old, hear)", "node:setTrackEventListener(theirs, hear)"}) {
        EXPECT_NE(errorText(call).find("invalid track entry"), std::string::npos) << call;
    }
    // Queued and mixing-out entries are still the node's.
    run("node:setMix('walk', 'idle', 0.5)\n"
        "first = node:setAnimation(0, 'walk', true)\n"
        "queued = node:addAnimation(0, 'idle', true, 5)");
    EXPECT_EQ(errorText("node:setTrackEndListener(queued, hear)"), "");
    // The mix of 0.5 s from walk to idle was set beforehand, and no update follows this change, so
    // first has been replaced but has not ended when it is checked.
    run("node:setAnimation(0, 'idle', true)");
    EXPECT_EQ(errorText("node:setTrackEndListener(first, hear)"), "");
}

TEST_F(SinewBindingsTest, EventListsGiveEveryKeyAndNoTextAsNil)
{
    run("events = node:getAnimationEvents('walk')");
    EXPECT_EQ(value("#events"), "2");
    // tostring is needed because step has no text and its stringValue is nil, which Lua cannot
    // concatenate. The event records given to listeners differ: there a missing text is an empty
    // string.
    EXPECT_EQ(value("events[1].name .. ' ' .. events[1].time .. ' ' .. events[1].intValue .. ' ' .. "
                    "events[1].floatValue .. ' ' .. tostring(events[1].stringValue)"),
              "step 0.25 7 1.5 nil");
    EXPECT_EQ(value("events[2].name .. ' ' .. events[2].stringValue"), "hit ouch");
    // Both an animation without events and an unknown name give an empty table; a nil would make
    // the length operator raise an error.
    EXPECT_EQ(value("#node:getAnimationEvents('idle')"), "0");
    EXPECT_EQ(value("#node:getAnimationEvents('fly')"), "0");
}

TEST_F(SinewBindingsTest, EmptyNamesAreNoSkinOrAttachment)
{
    EXPECT_EQ(value("node:setSkin('')"), "false");
    EXPECT_EQ(value("node:setAttachment('hand', '')"), "false");
    // Shows that the slot name is right, so the false above is due to the empty attachment name.
    EXPECT_EQ(value("node:setAttachment('hand', 'box')"), "true");
    EXPECT_EQ(errorText("node:setSkin()"), "sn.SkeletonRenderer:setSkin has wrong number of arguments: 0, was "
                                           "expecting 1 \n");
}

TEST_F(SinewBindingsTest, ANodeThatLeavesItsParentInItsOwnListenerLivesToTheEndOfTheFrame)
{
    // The usual "remove the effect when it ends" pattern: the parent holds
    // the only reference, and the listener takes the node out of it while
    // the animation state is still dispatching.
    const char* listens[] = {
        "fx:setEventListener(function(e) leave('event') end)",
        "fx:setCompleteListener(function(t) leave('complete') end)",
        "fx:setEndListener(function(t) leave('end') end)",
        "fx:setTrackCompleteListener(entry, function(t) leave('track complete') end)",
        "fx:setTrackEventListener(entry, function(t) leave('track event') end)",
    };
    // The script retains the stage because the pool is cleared several times below; the release at
    // the end of the test matches it.
    run("stage = fw.Node:create()\nstage:retain()");
    auto* stage = global<fw::Node>("stage");
    stage->onEnter();
    for (const char* listen : listens) {
        SCOPED_TRACE(listen);
        // leave checks for a parent first, since a listener can be called again after it has
        // removed the node, for instance by the walk's second event.
        run(std::string("heard = {}\n"
                        "fx = sn.SkeletonAnimation:createWithJsonFile(DIR .. 'hero.json', DIR .. 'hero.atlas')\n"
                        "stage:addChild(fx)\n"
                        "function leave(what) hear(what) if fx:getParent() then fx:removeFromParent() end end\n"
                        "entry = fx:setAnimation(0, 'walk', false)\n") +
            listen);
        // Only the parent holds the node now, as in a game's frame.
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
        // Walk lasts 1 s and is over by the fourth frame of 0.3 s, so a node still present at i ==
        // 4 is waiting for its end listener. The limit of 8 turns a listener that is not called
        // into a failed check instead of an endless loop.
        for (int i = 0; i < 8 && stage->getChildrenCount() > 0; ++i) {
            frame(0.3f);
            if (stage->getChildrenCount() > 0 && i == 4) {
                // The end of a track is heard when another replaces it.
                run("fx:setAnimation(0, 'idle', false)");
            }
            // Ends the frame as the game would. A node kept alive until then for the sake of the
            // running dispatch is let go here.
            fw::PoolManager::getInstance()->getCurrentPool()->clear();
        }
        EXPECT_EQ(stage->getChildrenCount(), 0u);
        // Makes sure the node left through its listener and not in some other way.
        EXPECT_NE(heard(), "");
    }
    stage->onExit();
    run("stage:release()");
    node = nullptr; // gone with the pool
}

TEST_F(SinewBindingsTest, ListenerFunctionsAreGivenBackWhenTheirNodeEnds)
{
    const int before = functionReferences();
    run("local other = sn.SkeletonAnimation:createWithJsonFile(DIR .. 'hero.json', DIR .. 'hero.atlas')\n"
        "other:setStartListener(hear)\n"
        "other:setStartListener(hear)\n"
        "other:setTrackEndListener(other:setAnimation(0, 'walk', true), hear)");
    // Each of the three setter calls takes a reference. The second setStartListener replaces the
    // first listener, yet the first one's reference is still counted until the node ends.
    EXPECT_EQ(functionReferences(), before + 3);
    // Only the pool holds the new node, so clearing it ends the node and must give all three
    // references back.
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(functionReferences(), before);
    node = nullptr; // gone with the pool
}

} // namespace
