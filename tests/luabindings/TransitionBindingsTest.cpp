// Scene transitions, the progress actions, the page turn and the action
// manager as scripts see them: the texts bad calls raise, what the creators
// give, the overrides a binding on a base class reaches, and actions stepped
// by a manager of the script's own.
#include <string>

#include "2d/actions/ActionWrappers.h"
#include "2d/menus/LayerColor.h"
#include "2d/nodes/ProgressTimer.h"
#include "2d/transitions/TransitionFade.h"
#include "2d/transitions/TransitionFlip.h"
#include "GLBindingTestSupport.h"
#include "LuaTestHelpers.h"

namespace fw::test {
namespace {

// Each test starts with the script global `scene`, so the Lua expressions in the tables can name
// it without building one. Results are checked from both sides: as text or booleans that scripts
// return, and natively through object<T>, which fetches the C++ object behind a script global.
class TransitionBindingsTest : public GLBindingTest {
protected:
    void SetUp() override
    {
        // A skip inside the base SetUp only returns from that function, so the skip state has to
        // be asked for here before anything is run on the Lua side.
        GLBindingTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        let("scene", "fw.Scene:create()");
    }
};

TEST_F(TransitionBindingsTest, BadCallsRaiseTheirTexts)
{
    // Made before the table because three rows call through it. It also serves as the wrong `self`
    // in the TransitionEaseScene row: the slide has its own easeActionWithAction binding, but is
    // not accepted as an object of that other script class.
    let("slide", "fw.TransitionSlideInL:create(1, scene)");
    // The reported count leaves out `self`, so `create(1)` counts 1. A dot instead of a colon
    // makes the first argument take the place of `self`, so `.create(1, scene)` counts 1 as well.
    // The last argument of wrongCountText follows the kind of binding: "\n " for creators with one
    // form, " \n" for methods and constructors, "" for creators with two forms. The latter answer
    // with the count text even when the count fits and only a type is wrong, hence "3, 3" for
    // 'left'.
    const struct {
        const char* call;
        std::string error;
    } cases[] = {
        {"fw.TransitionSlideInL:create(1)", wrongCountText("fw.TransitionSlideInL:create", 1, 2, "\n ")},
        {"fw.TransitionSlideInL.create(1, scene)", wrongCountText("fw.TransitionSlideInL:create", 1, 2, "\n ")},
        {"fw.TransitionSlideInL:create(1, fw.Node:create())",
         "invalid arguments in function 'lua_fw_TransitionSlideInL_create'"},
        {"fw.TransitionSlideInL:create(1, nil)", "invalid arguments in function 'lua_fw_TransitionSlideInL_create'"},
        {"fw.TransitionFlipX:create(1, scene, 'left')", wrongCountText("fw.TransitionFlipX:create", 3, 3, "")},
        {"fw.TransitionFlipX:create(1, scene, 1, 2)", wrongCountText("fw.TransitionFlipX:create", 4, 3, "")},
        {"fw.TransitionFlipY:create(1, nil)", wrongCountText("fw.TransitionFlipY:create", 2, 3, "")},
        {"fw.TransitionScene:new(1)", wrongCountText("fw.TransitionScene:TransitionScene", 1, 0, " \n")},
        {"slide:finish(1)", wrongCountText("fw.TransitionScene:finish", 1, 0, " \n")},
        {"slide:easeActionWithAction()", wrongCountText("fw.TransitionSlideInL:easeActionWithAction", 0, 1, " \n")},
        {"fw.TransitionEaseScene.easeActionWithAction(slide, fw.DelayTime:create(1))",
         "invalid 'self' in function 'lua_fw_TransitionEaseScene_easeActionWithAction'"},
        {"fw.ProgressTo:create(1)", wrongCountText("fw.ProgressTo:create", 1, 2, "\n ")},
        {"fw.ProgressTo:create(1, 'lots')", "invalid arguments in function 'lua_fw_ProgressTo_create'"},
        {"fw.ProgressFromTo:new():initWithDuration(1, 2)",
         wrongCountText("fw.ProgressFromTo:initWithDuration", 2, 3, " \n")},
        {"fw.PageTurn3D:create(1)", wrongCountText("fw.PageTurn3D:create", 1, 2, "\n ")},
        {"fw.ActionManager:new():update()", wrongCountText("fw.ActionManager:update", 0, 1, " \n")},
        {"fw.TransitionCrossFade:create(1)", wrongCountText("fw.TransitionCrossFade:create", 1, 2, "\n ")},
        {"fw.TransitionCrossFade.create(1, scene)", wrongCountText("fw.TransitionCrossFade:create", 1, 2, "\n ")},
        {"fw.TransitionCrossFade:create(1, fw.Node:create())",
         "invalid arguments in function 'lua_fw_TransitionCrossFade_create'"},
        {"fw.TransitionFade:create(1, scene, 'red')", wrongCountText("fw.TransitionFade:create", 3, 3, "")},
        {"fw.TransitionFade:new():initWithDuration(1)",
         wrongCountText("fw.TransitionFade:initWithDuration", 1, 3, " \n")},
        {"fw.TransitionPageTurn:create(1, scene, 1)",
         "invalid arguments in function 'lua_fw_TransitionPageTurn_create'"},
        {"fw.TransitionPageTurn:create(1, scene)", wrongCountText("fw.TransitionPageTurn:create", 2, 3, "\n ")},
        {"fw.TransitionFadeTR:create(1, scene):actionWithSize()",
         wrongCountText("fw.TransitionFadeTR:actionWithSize", 0, 1, " \n")},
        {"fw.TransitionProgressInOut:create(1, nil)",
         "invalid arguments in function 'lua_fw_TransitionProgressInOut_create'"},
        {"fw.ActionManager:new():getNumberOfRunningActionsInTargetByTag(1, fw.Node:create())",
         "invalid arguments in function 'lua_fw_ActionManager_getNumberOfRunningActionsInTargetByTag'"},
    };
    for (const auto& c : cases) {
        // Names the failing row in the test output, since all rows share the same expectation.
        SCOPED_TRACE(c.call);
        const std::string error = errorOf(c.call);
        // Only the end is compared, so whatever stands in front of the binding's own text, such as
        // a chunk position, does not matter.
        EXPECT_TRUE(endsWith(error, c.error)) << error;
    }
}

TEST_F(TransitionBindingsTest, NoCreatorOrInitialiserTakesANilScene)
{
    // The engine would keep and run a null incoming scene: every creator and
    // initialiser refuses it, the single-form ones with their own text.
    const char* singleForm[] = {
        "TransitionScene",
        "TransitionRotoZoom",
        "TransitionJumpZoom",
        "TransitionMoveInL",
        "TransitionMoveInR",
        "TransitionMoveInT",
        "TransitionMoveInB",
        "TransitionSlideInL",
        "TransitionSlideInR",
        "TransitionSlideInB",
        "TransitionSlideInT",
        "TransitionShrinkGrow",
        "TransitionCrossFade",
        "TransitionTurnOffTiles",
        "TransitionSplitCols",
        "TransitionSplitRows",
        "TransitionFadeTR",
        "TransitionFadeBL",
        "TransitionFadeUp",
        "TransitionFadeDown",
        "TransitionProgress",
        "TransitionProgressRadialCCW",
        "TransitionProgressRadialCW",
        "TransitionProgressHorizontal",
        "TransitionProgressVertical",
        "TransitionProgressInOut",
        "TransitionProgressOutIn",
    };
    // Both the call and the expected function name are built from the class name:
    // "TransitionFadeTR" gives `fw.TransitionFadeTR:create(1, nil)` and
    // 'lua_fw_TransitionFadeTR_create'. A name belongs in the list only if its creator has a
    // single form taking a duration and a scene.
    for (const char* name : singleForm) {
        SCOPED_TRACE(name);
        const std::string error = errorOf(std::string("fw.") + name + ":create(1, nil)");
        EXPECT_TRUE(endsWith(error, std::string("invalid arguments in function 'lua_fw_") + name + "_create'"))
            << error;
    }
    // These rows do not fit the loop above: they need further arguments, go through
    // initWithDuration on an object made with `new`, or belong to bindings with two forms. The
    // other arguments are valid, so the nil scene alone causes the refusal.
    const struct {
        const char* call;
        std::string error;
    } cases[] = {
        {"fw.TransitionSceneOriented:create(1, nil, 1)",
         "invalid arguments in function 'lua_fw_TransitionSceneOriented_create'"},
        {"fw.TransitionPageTurn:create(1, nil, true)",
         "invalid arguments in function 'lua_fw_TransitionPageTurn_create'"},
        {"fw.TransitionScene:new():initWithDuration(1, nil)",
         "invalid arguments in function 'lua_fw_TransitionScene_initWithDuration'"},
        {"fw.TransitionSceneOriented:new():initWithDuration(1, nil, 0)",
         "invalid arguments in function 'lua_fw_TransitionSceneOriented_initWithDuration'"},
        {"fw.TransitionPageTurn:new():initWithDuration(1, nil, false)",
         "invalid arguments in function 'lua_fw_TransitionPageTurn_initWithDuration'"},
        // Two forms: neither is taken.
        {"fw.TransitionFlipX:create(1, nil, 1)", wrongCountText("fw.TransitionFlipX:create", 3, 3, "")},
        {"fw.TransitionZoomFlipAngular:create(1, nil)",
         wrongCountText("fw.TransitionZoomFlipAngular:create", 2, 3, "")},
        {"fw.TransitionFade:create(1, nil, {r = 1})", wrongCountText("fw.TransitionFade:create", 3, 3, "")},
        {"fw.TransitionFade:new():initWithDuration(1, nil)",
         wrongCountText("fw.TransitionFade:initWithDuration", 2, 3, " \n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string error = errorOf(c.call);
        // The full error is printed on failure, because the trace shows the call but not what it
        // raised.
        EXPECT_TRUE(endsWith(error, c.error)) << error;
    }
}

TEST_F(TransitionBindingsTest, CreatorsGiveTheirTransitions)
{
    // 0.3 has no exact binary form. The nearest float is about 0.300000012, some 1.2e-8 away from
    // the double a script holds, so the two differ but stay within 1e-7.
    let("plain", "fw.TransitionScene:create(0.3, scene)");
    EXPECT_TRUE(boolean("return plain:getInScene() == scene"));
    EXPECT_TRUE(boolean("local d = plain:getDuration() return d ~= 0.3 and math.abs(d - 0.3) < 1e-7"))
        << "the duration is kept in single precision";
    // Both methods hand back the transition itself rather than nothing, and both are called here
    // on a transition that was never entered.
    EXPECT_TRUE(boolean("return plain:finish() == plain and plain:hideOutShowIn() == plain"));
    // An object from `new` without an initialiser has neither an incoming scene nor a duration;
    // the getters must cope with that and give nil and 0.
    let("blank", "fw.TransitionScene:new()");
    EXPECT_TRUE(boolean("return blank:getInScene() == nil and blank:getDuration() == 0"));

    // No orientation is passed, so the shorter form of the creator has to fill in the default,
    // which is 1 for this class.
    let("flip", "fw.TransitionFlipY:create(1, scene)");
    EXPECT_EQ(text("return tolua.type(flip)"), "fw.TransitionFlipY");
    EXPECT_EQ(object<TransitionFlipY>("flip")->getOrientation(), 1);
    // Here the longer form is used, and the explicit 0 must arrive unchanged in the native object.
    let("flip", "fw.TransitionZoomFlipX:create(1, scene, 0)");
    EXPECT_EQ(object<TransitionZoomFlipX>("flip")->getOrientation(), 0);
    // 5 is neither of the orientations used above, yet the initialiser reports success: the number
    // is not checked against a range.
    EXPECT_TRUE(boolean("return fw.TransitionSceneOriented:new():initWithDuration(1, scene, 5)"));
}

TEST_F(TransitionBindingsTest, BindingsOnABaseClassReachTheObjectsOwnOverrides)
{
    // The slide of a slide-in from the right goes left by the window width
    // less half a point; the ease is an ease out.
    let("slide", "fw.TransitionSlideInR:create(1, scene)");
    let("node", "fw.Node:create()");
    // The action is driven by hand: startWithTarget has to come first so that it has a node to
    // move, then update(1) jumps to the end of the run. With the window 64 points wide, the node
    // ends at -(64 - 0.5) = -63.5.
    run("local a = slide:action() a:startWithTarget(node) a:update(1)");
    EXPECT_TRUE(boolean("return node:getPositionX() == -63.5"));
    EXPECT_EQ(text("return tolua.type(slide:easeActionWithAction(fw.DelayTime:create(1)))"), "fw.EaseOut");
    // Nil is accepted as the inner action here and comes back as nil, without an error, unlike the
    // nil scenes refused by the creators.
    EXPECT_TRUE(boolean("return slide:easeActionWithAction(nil) == nil"));
}

TEST_F(TransitionBindingsTest, AFadeTakesItsColourFromATableOrFadesThroughBlack)
{
    // The colour shows on the layer the fade puts up as it enters.
    const struct {
        // An expression, because let() assigns its value to a global. initWithDuration returns a
        // success flag and not the fade, so the last row wraps its steps in a function that is
        // called at once. Components left out of a colour table count as 0: {g = 9} becomes (0, 9,
        // 0).
        const char* make;
        Color3B colour;
    } cases[] = {
        {"fw.TransitionFade:create(1, scene, {r = 255})", Color3B(255, 0, 0)},
        {"fw.TransitionFade:create(1, scene)", Color3B(0, 0, 0)},
        {"(function() local f = fw.TransitionFade:new() assert(f:initWithDuration(1, scene, {g = 9})) return f end)()",
         Color3B(0, 9, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.make);
        let("fade", c.make);
        auto* fade = object<TransitionFade>("fade");
        ASSERT_NE(fade, nullptr);
        // Entered directly, without a director running the scene, because the coloured layer does
        // not exist before this call.
        fade->onEnter();
        // The cast gives null both when no child has the tag and when the child is some other kind
        // of node, so the assertion below covers either case.
        auto* layer = dynamic_cast<LayerColor*>(fade->getChildByTag(TransitionFade::kLayerTag));
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getColor(), c.colour);
        // Balances the onEnter above before the next row puts another fade into the same global.
        fade->onExit();
    }
}

TEST_F(TransitionBindingsTest, GridAndProgressTransitionsGiveTheirOwnActions)
{
    // The type name shows which override ran. For example, the split transition wraps the delay it
    // is given in an ease, while the tile transition hands the delay back unwrapped. For the page
    // turn, nil as the third argument counts as false and gives the same forward turn.
    const struct {
        const char* call;
        const char* type;
    } cases[] = {
        {"fw.TransitionFadeUp:create(1, scene):actionWithSize({width = 4, height = 3})", "fw.FadeOutUpTiles"},
        {"fw.TransitionFadeTR:create(1, scene):actionWithSize({width = 4, height = 3})", "fw.FadeOutTRTiles"},
        {"fw.TransitionSplitRows:create(1, scene):action()", "fw.SplitRows"},
        {"fw.TransitionSplitCols:create(1, scene):easeActionWithAction(fw.DelayTime:create(1))", "fw.EaseInOut"},
        {"fw.TransitionTurnOffTiles:create(1, scene):easeActionWithAction(fw.DelayTime:create(1))", "fw.DelayTime"},
        {"fw.TransitionPageTurn:create(1, scene, false):actionWithSize({width = 4, height = 3})", "fw.PageTurn3D"},
        {"fw.TransitionPageTurn:create(1, scene, nil):actionWithSize({width = 4, height = 3})", "fw.PageTurn3D"},
        {"fw.TransitionProgressRadialCW:new()", "fw.TransitionProgressRadialCW"},
        {"fw.TransitionProgress:create(1, scene)", "fw.TransitionProgress"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        EXPECT_EQ(text(std::string("return tolua.type(") + c.call + ")"), c.type);
    }
    EXPECT_TRUE(boolean("return fw.TransitionPageTurn:new():initWithDuration(1, scene, true)"));
    // Backwards, the turn comes reversed (a class scripts have no type for).
    let("turn", "fw.TransitionPageTurn:create(1, scene, true):actionWithSize({width = 4, height = 3})");
    // The script type name cannot tell a reversed turn, so the object is fetched as a plain Ref
    // and its C++ class is asked for instead.
    EXPECT_NE(dynamic_cast<ReverseTime*>(object<Ref>("turn")), nullptr);
}

TEST_F(TransitionBindingsTest, ProgressActionsAndAPageTurn)
{
    // The picture has to exist before the next line, which creates a sprite from it.
    writePicture("bar.png", 8, 8);
    let("timer", "fw.ProgressTimer:create(fw.Sprite:create('bar.png'))");
    // update takes the fraction of the run that has passed, not seconds, so the duration of 2
    // plays no part: 100 + (0 - 100) * 0.25 = 75.
    run("local a = fw.ProgressFromTo:create(2, 100, 0) a:startWithTarget(timer) a:update(0.25)");
    EXPECT_FLOAT_EQ(object<ProgressTimer>("timer")->getPercentage(), 75.0f);
    // ProgressTo takes its starting value from the timer when it is started, so the percentage
    // must be set before startWithTarget: 20 + (60 - 20) * 0.5 = 40.
    run("timer:setPercentage(20) local a = fw.ProgressTo:create(1, 60) a:startWithTarget(timer) a:update(0.5)");
    EXPECT_FLOAT_EQ(object<ProgressTimer>("timer")->getPercentage(), 40.0f);
    // A ProgressTo knows only its goal and has no reverse; scripts see nil instead of an error.
    EXPECT_TRUE(boolean("return fw.ProgressTo:create(1, 60):reverse() == nil"));
    EXPECT_EQ(text("return tolua.type(fw.PageTurn3D:create(1, {width = 4, height = 3}))"), "fw.PageTurn3D");
}

TEST_F(TransitionBindingsTest, AManagerOfTheScriptsOwnStepsOnlyWhenTold)
{
    // This manager is made by the script and nothing else updates it, so time passes for its
    // actions only through the explicit update calls below.
    let("manager", "fw.ActionManager:new()");
    let("node", "fw.Node:create()");
    // The node is in no running scene: its action starts paused.
    run("node:setActionManager(manager) node:runAction(fw.MoveBy:create(1, {x = 10, y = 0}))");
    // A paused action still counts as running for its target.
    EXPECT_TRUE(boolean("return manager:getNumberOfRunningActionsInTarget(node) == 1"));
    // The order matters: the update comes while the node is still paused and must leave no trace,
    // so the position is 0 even after the resume.
    run("manager:update(0.5) manager:resumeTarget(node)");
    EXPECT_TRUE(boolean("return node:getPositionX() == 0"));
    // An action's first step only sets its clock to zero, whatever time it is given. update(0)
    // uses that step up, so the following 0.5 counts in full: 10 * 0.5 = 5.
    run("manager:update(0) manager:update(0.5)");
    EXPECT_TRUE(boolean("return node:getPositionX() == 5"));
    // The paused targets come back as a Lua array that can be passed on to resumeTargets. The 0.25
    // between pausing and resuming must not be added to the action's time.
    run("local paused = manager:pauseAllRunningActions() assert(#paused == 1 and paused[1] == node)"
        " manager:update(0.25) manager:resumeTargets(paused)");
    EXPECT_TRUE(boolean("return node:getPositionX() == 5")) << "paused";
    // With the pause left out, 0.5 + 0.5 completes the one second and the node reaches x = 10.
    run("manager:update(0.5)");
    EXPECT_TRUE(boolean("return node:getPositionX() == 10"));
    // A nil target is tolerated here and simply finds no action.
    EXPECT_TRUE(boolean("return manager:getActionByTag(1, nil) == nil"));
    run("manager:removeAllActions()");
}

} // namespace
} // namespace fw::test
