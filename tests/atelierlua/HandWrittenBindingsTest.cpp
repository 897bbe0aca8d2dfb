// The hand-written functions of module atl: armature movement and frame
// events, the asynchronous armature load, timeline frame events, the bone's
// movement-data flag and the timeline cache's singleton; and the Lua
// references their handlers hold, given back when a handler is replaced or
// its object goes.
#include "AtelierScriptTest.h"
#include "StudioStandIns.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"

namespace fw::test {
namespace {

using atelier::Armature;
using atelier::ArmatureDataManager;
using atelier::MovementEventType;
using atelier::timeline::ActionTimeline;
using atelier::timeline::EventFrame;

// A frame of a class no binding names: it reaches scripts as atl.Frame.
class UnnamedFrame : public atelier::timeline::Frame {
public:
    void onFrameEnter(Frame*, int) override {}
    // Null will do, as the test using this class just dispatches the frame to a handler.
    Frame* clone() override { return nullptr; }
};

// The armature belongs to the fixture and its animation is the script's global anim. Handlers
// append to the table calls, which tests join into one string, so both the number of calls and
// their order are compared.
class HandWrittenBindingsTest : public AtelierScriptTest {
protected:
    void SetUp() override
    {
        AtelierScriptTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        declareStudioStandIns(L());
        armature = Armature::create();
        // create leaves its object to the autorelease pool, and several tests clear that pool.
        // Without this reference the armature would go with it while anim still pointed at its
        // animation.
        armature->retain();
        object_to_luaval(L(), "atl.ArmatureAnimation", armature->getAnimation());
        lua_setglobal(L(), "anim");
        run("calls = {}");
    }
    void TearDown() override
    {
        // The pointer is null when SetUp stopped early or when a test has already given the
        // armature up.
        if (armature) {
            armature->release();
        }
        ArmatureDataManager::destroyInstance();
        AtelierScriptTest::TearDown();
    }

    // The queued events reach the callbacks in the animation's update.
    void raiseMovement(MovementEventType type, const std::string& id)
    {
        armature->getAnimation()->queueMovementEvent(armature, type, id);
        // A step of zero delivers the queued event without moving the animation forward in time.
        armature->getAnimation()->update(0.0f);
    }

    // Replaced callbacks can wait in the autorelease pool with their Lua references. Counts of
    // references are therefore taken after this call where a handler's end is expected.
    static void clearPool() { PoolManager::getInstance()->getCurrentPool()->clear(); }

    Armature* armature = nullptr;
};

TEST_F(HandWrittenBindingsTest, MovementEventsReachOnlyTheLatestHandlerAsArguments)
{
    clearPool();
    // The count is taken with an empty pool, so leftovers from SetUp cannot lower it later and
    // hide a reference that was kept.
    const int before = functionReferences();
    run("anim:setMovementEventCallFunc(function() calls[#calls + 1] = 'first' end)");
    run("anim:setMovementEventCallFunc(function(a, t, id)\n"
        "  calls[#calls + 1] = tolua.type(a) .. ' ' .. t .. ' ' .. id end)");
    clearPool();
    EXPECT_EQ(functionReferences(), before + 1) << "the first handler went with its callback";
    raiseMovement(MovementEventType::LOOP_COMPLETED, "walk");
    // One entry shows that the replaced handler stayed silent. The event type arrives as a number,
    // 2 for LOOP_COMPLETED, between the armature and the movement's name.
    EXPECT_EQ(value("table.concat(calls, ';')"), "atl.Armature 2 walk");
    EXPECT_EQ(errorText("anim:setMovementEventCallFunc()"),
              "'setMovementEventCallFunc' function of ArmatureAnimation has wrong number of arguments: 0, was "
              "expecting 1\n");
}

TEST_F(HandWrittenBindingsTest, FrameEventsArriveWithTheBoneNameAndBothIndices)
{
    auto* bone = atelier::Bone::create("hand");
    armature->addBone(bone, "");
    run("anim:setFrameEventCallFunc(function(b, name, origin, current)\n"
        "  calls[#calls + 1] = tolua.type(b) .. ' ' .. b:getName() .. ' ' .. name .. ' ' .. origin .. ' ' .. "
        "current end)");
    // The two indices differ, 3 for the origin and 5 for the current frame, so a swap of the
    // arguments would show in the text.
    armature->getAnimation()->queueFrameEvent(bone, "hit", 3, 5);
    armature->getAnimation()->update(0.0f);
    EXPECT_EQ(value("table.concat(calls, ';')"), "atl.Bone hand hit 3 5");
    EXPECT_EQ(errorText("anim:setFrameEventCallFunc(1, 2)"),
              "'setFrameEventCallFunc' function of ArmatureAnimation has wrong number of arguments: 2, was "
              "expecting 1\n");
}

TEST_F(HandWrittenBindingsTest, ReplacingOrDestroyingKeepsTheReferenceCountSteady)
{
    clearPool();
    const int before = functionReferences();
    // Two thousand handlers are set, but each of the two slots holds one at a time, so the count
    // may rise by 2 and no more once the pool is cleared.
    run("for i = 1, 1000 do anim:setMovementEventCallFunc(function() end) anim:setFrameEventCallFunc(function() end) "
        "end");
    clearPool();
    EXPECT_EQ(functionReferences(), before + 2);

    object_to_luaval(L(), "atl.ActionTimeline", ActionTimeline::create());
    lua_setglobal(L(), "timeline");
    run("for i = 1, 1000 do timeline:setFrameEventCallFunc(function() end) end");
    // No pool is cleared before this count: the timeline gives back a replaced handler's reference
    // at once, so its thousand rounds add just 1 to the 2 above.
    EXPECT_EQ(functionReferences(), before + 3);

    // The timeline and the armature go: so do their handlers.
    run("timeline = nil collectgarbage() collectgarbage()");
    armature->release();
    // Left set, the pointer would make TearDown release the armature a second time.
    armature = nullptr;
    clearPool();
    EXPECT_EQ(functionReferences(), before);
}

TEST_F(HandWrittenBindingsTest, TimelineFrameEventsCarryTheFrameUnderItsOwnType)
{
    auto* timeline = ActionTimeline::create();
    object_to_luaval(L(), "atl.ActionTimeline", timeline);
    lua_setglobal(L(), "timeline");
    run("timeline:setFrameEventCallFunc(function(frame) calls[#calls + 1] = tolua.type(frame) end)");
    timeline->dispatchFrameEvent(EventFrame::create());
    auto* unnamed = new UnnamedFrame();
    // new starts with one reference, which the pool takes over, so the frame needs no release of
    // its own.
    unnamed->autorelease();
    timeline->dispatchFrameEvent(unnamed);
    // The known class arrives under its own name and the unnamed one under its base's, in the
    // order they were dispatched.
    EXPECT_EQ(value("table.concat(calls, ';')"), "atl.EventFrame;atl.Frame");
    EXPECT_EQ(errorText("timeline:setFrameEventCallFunc()"),
              "'setFrameEventCallFunc' function of ActionTimeline has wrong number of arguments: 0, was expecting 1\n");
}

TEST_F(HandWrittenBindingsTest, AFileAlreadyLoadedReportsBeforeTheCallReturns)
{
    write("hero.json", "{}");
    object_to_luaval(L(), "atl.ArmatureDataManager", ArmatureDataManager::getInstance());
    lua_setglobal(L(), "manager");
    run("heard = {} manager:addArmatureFileInfoAsync(DIR .. 'hero.json', function(p) heard[#heard + 1] = p end)");
    // The first load reports later, so the test has to keep the engine running until the handler
    // is heard. The second call depends on the file being loaded by then.
    ASSERT_TRUE(pumpUntil([&] { return value("#heard") == "1"; }));
    EXPECT_EQ(value("heard[1]"), "1");
    // during is read in the same script, right after the call. Its value of 2 can come about only
    // if the handler ran inside the call.
    run("manager:addArmatureFileInfoAsync('', '', DIR .. 'hero.json', function(p) heard[#heard + 1] = p end)\n"
        "during = #heard");
    EXPECT_EQ(value("during"), "2");
    // The accepted calls above have two arguments and four. Three fits neither form, even with a
    // function at the end.
    EXPECT_EQ(errorText("manager:addArmatureFileInfoAsync('a', 'b', function() end)"),
              "'addArmatureFileInfoAsync' function of ArmatureDataManager has wrong number of arguments: 3, was "
              "expecting 1\n");
}

TEST_F(HandWrittenBindingsTest, BonesFlagTheirMovementDataAndTheCacheIsOne)
{
    object_to_luaval(L(), "atl.Bone", atelier::Bone::create("b"));
    lua_setglobal(L(), "bone");
    EXPECT_EQ(value("bone:getIgnoreMovementBoneData()"), "false");
    run("bone:setIgnoreMovementBoneData(true)");
    EXPECT_EQ(value("bone:getIgnoreMovementBoneData()"), "true");
    // Nil converts to false and clears the flag instead of raising an error.
    run("bone:setIgnoreMovementBoneData(nil)");
    EXPECT_EQ(value("bone:getIgnoreMovementBoneData()"), "false");
    // The two spaces after Bone are part of the text that is compared.
    EXPECT_EQ(errorText("bone:getIgnoreMovementBoneData(1)"),
              "'getIgnoreMovementBoneData' function of Bone  has wrong number of arguments: 1, was expecting 0\n");

    EXPECT_EQ(value("tolua.type(atl.ActionTimelineCache:getInstance())"), "atl.ActionTimelineCache");
    EXPECT_EQ(value("atl.ActionTimelineCache:getInstance() == atl.ActionTimelineCache:getInstance()"), "true");
    EXPECT_EQ(errorText("atl.ActionTimelineCache:getInstance(1)"),
              countText("atl.ActionTimelineCache:getInstance", 1, 0, "\n "));
}

} // namespace
} // namespace fw::test
