// Tweens and armature animations from scripts: what each play form hands the
// player, movements played on a real armature, and the classes' lack of any
// inherited method.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ArmatureScriptTest.h"
#include "editor-support/atelier/armature/Armature.h"
#include "editor-support/atelier/armature/ArmatureAnimation.h"
#include "editor-support/atelier/armature/Tween.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/atelier/lua_fw_studio_manual.hpp"

namespace {

using fw::test::ArmatureScriptTest;

// Writes down what each play call receives.
class RecordingAnimation : public atelier::ArmatureAnimation {
public:
    // None of the overrides calls the base class, so no armature or movement data is needed and a
    // call leaves only its text: play with 'walk' and 10 becomes "play walk 10 -1".
    void play(const std::string& name, int durationTo, int loop) override
    {
        record("play " + name + " " + std::to_string(durationTo) + " " + std::to_string(loop));
    }
    void playWithIndex(int index, int durationTo, int loop) override
    {
        record("index " + std::to_string(index) + " " + std::to_string(durationTo) + " " + std::to_string(loop));
    }
    // The list forms take loop as a bool, where the single forms take a number in which -1 stands
    // for an omitted argument. The text shows true or false to keep the two apart.
    void playWithNames(const std::vector<std::string>& names, int durationTo, bool loop) override
    {
        record("names " + join(names) + " " + std::to_string(durationTo) + " " + (loop ? "true" : "false"));
    }
    void playWithIndexes(const std::vector<int>& indexes, int durationTo, bool loop) override
    {
        std::vector<std::string> texts;
        for (int index : indexes) {
            texts.push_back(std::to_string(index));
        }
        record("indexes " + join(texts) + " " + std::to_string(durationTo) + " " + (loop ? "true" : "false"));
    }

    std::string calls;

private:
    // Calls are joined with a bar, so a script line that reached the player twice would not match
    // the single expected text.
    void record(const std::string& call) { calls += (calls.empty() ? "" : "|") + call; }
    static std::string join(const std::vector<std::string>& parts)
    {
        std::string out;
        for (const std::string& part : parts) {
            // An empty list gives an empty string, which is why the text expected for
            // playWithIndexes({}) has two spaces in a row.
            out += (out.empty() ? "" : ",") + part;
        }
        return out;
    }
};

class AnimationBindingsTest : public ArmatureScriptTest {
protected:
    void SetUp() override
    {
        ArmatureScriptTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be checked here before the Lua state is used.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        recording = new RecordingAnimation();
        // The pool takes over the reference from new. The tests that clear the pool do not use
        // this pointer afterwards.
        recording->autorelease();
        // The object is pushed under its base class name, so scripts see an ordinary animation
        // while the virtual calls land in the recorder.
        object_to_luaval<atelier::ArmatureAnimation>(L(), "atl.ArmatureAnimation", recording);
        lua_setglobal(L(), "player");
    }

    RecordingAnimation* recording = nullptr;
};

TEST_F(AnimationBindingsTest, PlayFormsFillTheirDefaults)
{
    struct Case {
        const char* call;
        const char* received;
    };
    // An omitted duration is passed as -1, and an omitted loop as -1 or, for the lists, true. An
    // explicit nil counts as given and reads as false. A numeric string is converted, and list
    // entries of the wrong type are skipped without an error, so {0, 'x', 2} arrives as 0,2.
    const Case cases[] = {
        {"player:play('walk')", "play walk -1 -1"},
        {"player:play('walk', 10)", "play walk 10 -1"},
        {"player:play('walk', '10', 0)", "play walk 10 0"},
        {"player:playWithIndex(1)", "index 1 -1 -1"},
        {"player:playWithIndex(1, 5, 1)", "index 1 5 1"},
        {"player:playWithIndexes({0, 'x', 2})", "indexes 0,2 -1 true"},
        {"player:playWithIndexes({})", "indexes  -1 true"},
        {"player:playWithIndexes({1}, 3, false)", "indexes 1 3 false"},
        {"player:playWithNames({'walk', {}})", "names walk -1 true"},
        {"player:playWithNames({'walk', 'idle'}, 2, nil)", "names walk,idle 2 false"},
    };
    for (const Case& c : cases) {
        recording->calls.clear();
        run(c.call);
        EXPECT_EQ(recording->calls, c.received) << c.call;
    }
}

TEST_F(AnimationBindingsTest, PlayCallsThatCannotBeTakenRaiseErrors)
{
    struct Case {
        const char* code;
        std::string error;
    };
    // The texts are compared in full, down to the blank that stands before the line break for
    // methods and after it for the static create calls. The receiver is not counted, and play
    // names its minimum of 1 even when it is given too many arguments.
    const Case cases[] = {
        {"player:play('walk', 1, 1, 1)",
         "atl.ArmatureAnimation:play has wrong number of arguments: 4, was expecting 1 \n"},
        {"player:play()", "atl.ArmatureAnimation:play has wrong number of arguments: 0, was expecting 1 \n"},
        {"player:play({})", invalidArguments("lua_fw_studio_ArmatureAnimation_play")},
        {"player:play('walk', {})", invalidArguments("lua_fw_studio_ArmatureAnimation_play")},
        {"player:playWithNames('walk')", invalidArguments("lua_fw_studio_ArmatureAnimation_playWithNames")},
        {"atl.ArmatureAnimation:create()",
         "atl.ArmatureAnimation:create has wrong number of arguments: 0, was expecting 1\n "},
        {"atl.Tween:create()", "atl.Tween:create has wrong number of arguments: 0, was expecting 1\n "},
        {"atl.Tween:new():play(nil, 1, 1, 1)", "atl.Tween:play has wrong number of arguments: 4, was expecting 5 \n"},
        {"atl.Tween:new():play(nil, 1, 1, 1, {})", invalidArguments("lua_fw_studio_Tween_play")},
        {"atl.ArmatureAnimation.getSpeedScale(atl.Tween:new())",
         "invalid 'self' in function 'lua_fw_studio_ArmatureAnimation_getSpeedScale'"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(errorText(c.code), c.error) << c.code;
    }
    // Nothing is cleared between the cases, so an empty text proves that not one of the failing
    // calls reached the player.
    EXPECT_EQ(recording->calls, "");
}

TEST_F(AnimationBindingsTest, TheClassesInheritNothing)
{
    // Lua raises this error because the lookup of the method gives nil. Scripts therefore cannot
    // hold a player or a tween by retaining it; they have to keep its owner, as a later test does
    // with a bone.
    for (const char* code : {"player:retain()", "atl.Tween:new():retain()", "player:release()"}) {
        EXPECT_NE(errorText(code).find("attempt to call method"), std::string::npos) << code;
    }
    EXPECT_EQ(value("atl.Tween.retain"), "nil");
    // An animation is no fw.Ref to the bindings that take one.
    EXPECT_EQ(value("tolua.type(player)"), "atl.ArmatureAnimation");
}

TEST_F(AnimationBindingsTest, AnArmaturesMovementsPlayByNameOrIndex)
{
    registerHero();
    run("hero = atl.Armature:create('hero')\nanimation = hero:getAnimation()");
    EXPECT_EQ(value("tolua.type(animation)"), "atl.ArmatureAnimation");
    EXPECT_EQ(value("animation:getMovementCount()"), "2");
    EXPECT_EQ(value("tolua.type(animation:getAnimationData())"), "atl.AnimationData");
    run("animation:play('walk')");
    EXPECT_EQ(value("animation:getCurrentMovementID()"), "walk");
    // Of the two movements of the registered hero, index 1 is "idle", so the current name has to
    // change from "walk".
    run("animation:playWithIndex(1)");
    EXPECT_EQ(value("animation:getCurrentMovementID()"), "idle");
    run("animation:setSpeedScale('0.5')");
    EXPECT_EQ(value("animation:getSpeedScale()"), "0.5");
    // The arm's tween reports to the armature's animation.
    run("tween = hero:getBone('arm'):getTween()");
    // The comparison skips metamethods, so both getters must return the very same Lua object and
    // not two wrappers of one animation.
    EXPECT_EQ(value("rawequal(tween:getAnimation(), animation)"), "true");
    // The calls can be chained because each one returns the tween.
    run("tween:gotoAndPause(3):gotoAndPlay(4)");
    // Unknown movements and names leave the current one.
    run("animation:play('walk')\nanimation:play('fly')\nanimation:playWithIndex(7)");
    EXPECT_EQ(value("animation:getCurrentMovementID()"), "walk");
    auto* hero = global<atelier::Armature>("hero");
    ASSERT_NE(hero, nullptr);
    // A real step of half a second after all these calls shows that the state left by the scripts
    // can still be played.
    hero->update(0.5f);
}

TEST_F(AnimationBindingsTest, ATweenKeepsThePlayerItIsGiven)
{
    // The bone is retained to keep its tween alive through the pool clear, as the tween has no
    // retain of its own. The new player is given no other native owner here, so it can be read
    // back later because the tween holds on to it.
    run("bone = atl.Bone:create('arm')\nbone:retain()\ntween = bone:getTween()\n"
        "tween:setAnimation(atl.ArmatureAnimation:new())");
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_EQ(value("tolua.type(tween:getAnimation())"), "atl.ArmatureAnimation");
    EXPECT_EQ(value("tween:setAnimation(nil):getAnimation()"), "nil");
    run("bone:release()");
}

TEST_F(AnimationBindingsTest, PlayersWithoutAnArmatureOrDataPlayNothing)
{
    // Each call returns the player even when there is nothing to play, so the chain goes through
    // without an error. The current movement then reads as an empty name, not as nil.
    run("lonely = atl.ArmatureAnimation:new()\nlonely:play('walk'):playWithIndexes({0}):gotoAndPlay(2)");
    EXPECT_EQ(value("lonely:getMovementCount()"), "0");
    EXPECT_EQ(value("lonely:getAnimationData()"), "nil");
    EXPECT_EQ(value("lonely:getCurrentMovementID()"), "");
    EXPECT_EQ(value("atl.ArmatureAnimation:create(nil):init(nil)"), "true");
    // This tween has no bone. A nil movement is accepted in the same way as a real one, whereas a
    // last argument of the wrong type raises an error in the cases above.
    run("tween = atl.Tween:create(nil)\n"
        "tween:play(atl.MovementBoneData:create():addFrameData(atl.FrameData:create()), 1, 2, 1, 0)\n"
        "tween:play(nil, 1, 2, 1, 0):gotoAndPlay(1):setAnimation(lonely)");
    EXPECT_EQ(value("rawequal(tween:getAnimation(), lonely)"), "true");
    EXPECT_EQ(value("tween:init(atl.Bone:create('arm'))"), "true");
}

} // namespace

namespace {

// The armature drops its last owner while its own update is still running. If it were destroyed
// there and then, the rest of that update would work on freed memory, so it has to stay alive
// until the pool is cleared after the step.
TEST_F(AnimationBindingsTest, AnArmatureThatLeavesItsParentInItsOwnCallbackLivesToTheEndOfTheFrame)
{
    // The callback setters are hand-written bindings.
    register_all_fw_atelier_manual(L());
    registerHero();
    // Each entry is script text that installs a listener calling leave(), so another kind of
    // callback can go through the same scene by adding a line.
    const char* listens[] = {
        "hero:getAnimation():setMovementEventCallFunc(function() leave() end)",
    };
    run("stage = fw.Node:create()\nstage:retain()");
    auto* stage = global<fw::Node>("stage");
    // The stage belongs to no running scene, so it is entered by hand. The armature added to it
    // then becomes active and gets the scheduler's updates.
    stage->onEnter();
    for (const char* listen : listens) {
        SCOPED_TRACE(listen);
        // leave() acts only while the hero has a parent, so later events in the same update do not
        // count again, and a final count of 1 means one removal from inside the callback. Loop 0
        // makes the walk come to an end.
        run(std::string("left = 0\n"
                        "hero = atl.Armature:create('hero')\n"
                        "stage:addChild(hero)\n"
                        "function leave() if hero:getParent() then left = left + 1 hero:removeFromParent() end end\n") +
            listen + "\nhero:getAnimation():play('walk', -1, 0)");
        // Only the parent holds the armature now, as in a game's frame.
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
        // At most 30 steps of a thirtieth of a second, one second in all, so a callback that is
        // not called fails the checks below instead of looping for ever. Clearing the pool after
        // each step stands for the end of a frame.
        for (int i = 0; i < 30 && stage->getChildrenCount() > 0; ++i) {
            fw::Director::getInstance()->getScheduler()->update(1.0f / 30.0f);
            fw::PoolManager::getInstance()->getCurrentPool()->clear();
        }
        EXPECT_EQ(stage->getChildrenCount(), 0u);
        EXPECT_EQ(value("left"), "1");
    }
    // Undoes the setup in reverse: the stage leaves first, then the script gives back its
    // reference.
    stage->onExit();
    run("stage:release()");
}

} // namespace
