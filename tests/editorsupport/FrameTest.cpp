/*
 * Drives timeline frames against a node that records the writes it receives as short strings, then
 * compares that record or the node's state with what is expected. Interpolation needs a fixed
 * order: setNode binds the target, onFrameEnter hands over the next frame, and apply writes the
 * value lying the given fraction of the way between the two. Entering can write by itself, so the
 * tests either clear the record before applying or count that write in. Frames that act once, such
 * as playable or blend frames, are checked after onFrameEnter alone, and two further tests cover
 * setters and clone without dispatching anything.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "2d/Component.h"
#include "2d/actions/TweenFunction.h"
#include "TimelineTestSupport.h"
#include "editor-support/atelier/ActionTimeline/AlphaFrame.h"
#include "editor-support/atelier/ActionTimeline/AnchorPointFrame.h"
#include "editor-support/atelier/ActionTimeline/BlendFuncFrame.h"
#include "editor-support/atelier/ActionTimeline/ColorFrame.h"
#include "editor-support/atelier/ActionTimeline/EventFrame.h"
#include "editor-support/atelier/ActionTimeline/InnerActionFrame.h"
#include "editor-support/atelier/ActionTimeline/PlayableFrame.h"
#include "editor-support/atelier/ActionTimeline/PositionFrame.h"
#include "editor-support/atelier/ActionTimeline/RotationFrame.h"
#include "editor-support/atelier/ActionTimeline/RotationSkewFrame.h"
#include "editor-support/atelier/ActionTimeline/ScaleFrame.h"
#include "editor-support/atelier/ActionTimeline/SkewFrame.h"
#include "editor-support/atelier/ActionTimeline/TextureFrame.h"
#include "editor-support/atelier/ActionTimeline/VisibleFrame.h"
#include "editor-support/atelier/ActionTimeline/ZOrderFrame.h"

namespace fw::test {
namespace editorsupport_frame_test {

namespace {

using namespace atelier::timeline;
using Calls = std::vector<std::string>;

// Enters `from` with `to` as its next frame, clears the record, then applies.
Calls enterThenApply(TimelineRecordingNode* node, Frame* from, Frame* to, float percent)
{
    from->setNode(node);
    from->onFrameEnter(to, 0);
    // Entering a frame already writes its own value (a rotation frame at 15 logs "rotation 15"),
    // so without this clear the expected lists would have to start with that write.
    node->calls.clear();
    from->apply(percent);
    return node->calls;
}

// Runs each row through enterThenApply. An empty expected list means apply made no write at all:
// that holds for equal rotations, and for a rotation frame followed by an alpha frame, which
// offers no rotation to move towards. Alpha differs from rotation here, since it writes 255 even
// when both ends are equal.
TEST_F(TimelineTest, ApplyingWritesTheValueInterpolatedTowardsTheNextFrame)
{
    struct Case {
        const char* name;
        // The frames are built by functions and not stored in the table, so each row gets a fresh
        // pair at the moment it runs and no state passes between rows.
        std::function<Frame*()> from;
        std::function<Frame*()> to;
        float percent;
        Calls expected;
    };
    const std::vector<Case> cases = {
        {"colour 255 to 0 at one half truncates 127.5",
         [] {
             auto* f = ColorFrame::create();
             f->setColor(Color3B{255, 255, 255});
             return f;
         },
         [] {
             auto* f = ColorFrame::create();
             // Only red differs: 255 + (0 - 255) * 0.5 = 127.5, written as 127, while green and
             // blue stay at 255.
             f->setColor(Color3B{0, 255, 255});
             return f;
         },
         0.5f,
         {"color 127,255,255"}},
        {"alpha writes even without a difference",
         [] { return AlphaFrame::create(); },
         [] { return AlphaFrame::create(); },
         0.5f,
         {"opacity 255"}},
        {"alpha halfway down",
         [] { return AlphaFrame::create(); },
         [] {
             auto* f = AlphaFrame::create();
             // The frame before it keeps the default alpha of 255, so halfway gives 127.5, again
             // cut down to 127.
             f->setAlpha(0);
             return f;
         },
         0.5f,
         {"opacity 127"}},
        {"rotation to the same angle writes nothing",
         [] {
             auto* f = RotationFrame::create();
             f->setRotation(30.0f);
             return f;
         },
         [] {
             auto* f = RotationFrame::create();
             f->setRotation(30.0f);
             return f;
         },
         0.5f,
         {}},
        {"rotation a quarter of the way",
         [] { return RotationFrame::create(); },
         [] {
             auto* f = RotationFrame::create();
             // The starting frame keeps its default angle of 0, so a quarter of the way to 40 is
             // 10.
             f->setRotation(40.0f);
             return f;
         },
         0.25f,
         {"rotation 10"}},
        {"position moves both axes",
         [] { return PositionFrame::create(); },
         [] {
             auto* f = PositionFrame::create();
             // From the default 0,0 the halfway point is 10 * 0.5 = 5 and -20 * 0.5 = -10.
             f->setPosition(Vec2(10.0f, -20.0f));
             return f;
         },
         0.5f,
         {"position 5,-10"}},
        {"a frame of another kind counts as no change",
         [] { return RotationFrame::create(); },
         [] { return AlphaFrame::create(); },
         0.5f,
         {}},
    };
    for (const Case& c : cases) {
        auto* node = TimelineRecordingNode::create();
        // C++ leaves open whether from() or to() runs first; that is harmless because neither
        // function depends on the other.
        EXPECT_EQ(enterThenApply(node, c.from(), c.to(), c.percent), c.expected) << c.name;
    }
}

// The record is deliberately not cleared between entering and applying. The single "rotation 15"
// is the write made on entering; had apply interpolated, a second entry of 15 + (90 - 15) * 0.5 =
// 52.5 would follow.
TEST_F(TimelineTest, EnteringWritesTheFrameValueAndANonTweenFrameNeverInterpolates)
{
    auto* node = TimelineRecordingNode::create();
    auto* from = RotationFrame::create();
    from->setRotation(15.0f);
    from->setTween(false);
    auto* to = RotationFrame::create();
    to->setRotation(90.0f);
    from->setNode(node);
    from->onFrameEnter(to, 0);
    from->apply(0.5f);
    EXPECT_EQ(node->calls, (Calls{"rotation 15"}));
}

// Each row moves x from 0 towards 100 and applies 0.25, so the resulting x is the eased fraction
// times 100. Types 0 and 10000 give 25, and the quadratic ease-in gives 0.25 * 0.25 * 100 = 6.25.
// Type -1 reads its curve from the easing parameters, and its expected value comes from calling
// tweenTo with the same numbers.
TEST_F(TimelineTest, TweenTypesZeroAndTenThousandPassTheFractionThroughAndOthersEase)
{
    const std::vector<float> custom = {0.0f, 0.0f, 0.9f, 0.0f, 0.1f, 1.0f, 1.0f, 1.0f};
    struct Case {
        int type;
        std::vector<float> params;
        float expected;
    };
    const std::vector<Case> cases = {
        {0, {}, 25.0f},
        {10000, {}, 25.0f},
        {-1, custom, 100.0f * tweenfunc::tweenTo(0.25f, -1, custom.data(), custom.size())},
        {static_cast<int>(tweenfunc::QUAD_EASE_IN), {}, 6.25f},
    };
    for (const Case& c : cases) {
        auto* node = TimelineRecordingNode::create();
        auto* from = PositionFrame::create();
        from->setTweenType(c.type);
        from->setEasingParams(c.params);
        auto* to = PositionFrame::create();
        to->setX(100.0f);
        from->setNode(node);
        from->onFrameEnter(to, 0);
        from->apply(0.25f);
        EXPECT_FLOAT_EQ(node->getPositionX(), c.expected) << "type " << c.type;
    }
    // Guards the type -1 row: if the custom curve happened to give 25 at this fraction, that row
    // would also pass with the easing parameters ignored.
    EXPECT_NE(100.0f * tweenfunc::tweenTo(0.25f, -1, custom.data(), custom.size()), 25.0f);
}

TEST_F(TimelineTest, FramesWithoutANodeDoNothing)
{
    auto* to = ColorFrame::create();
    to->setColor(Color3B{0, 0, 0});
    std::vector<Frame*> frames = {VisibleFrame::create(),      RotationFrame::create(),  SkewFrame::create(),
                                  RotationSkewFrame::create(), PositionFrame::create(),  ScaleFrame::create(),
                                  AnchorPointFrame::create(),  ColorFrame::create(),     AlphaFrame::create(),
                                  ZOrderFrame::create(),       BlendFuncFrame::create(), PlayableFrame::create(),
                                  InnerActionFrame::create(),  TextureFrame::create(),   EventFrame::create()};
    for (Frame* f : frames) {
        // Each frame serves as its own next frame, so the kinds match and the missing node is the
        // only thing left to stop a write. Getting through both calls without a crash is the main
        // check.
        f->onFrameEnter(f, 3);
        f->apply(0.5f);
        EXPECT_EQ(f->getNode(), nullptr);
    }
}

// An act other than "start" or "stop" leaves the node alone, so "pause" and the empty string must
// produce an empty record. The second half uses a plain Node, where the call has to arrive through
// the attached component.
TEST_F(TimelineTest, PlayableFrameStartsOrStopsTheNodeOrItsPlayableComponent)
{
    struct PlayableComponent : Component, PlayableProtocol {
        void start() override { calls.push_back("component start"); }
        void stop() override { calls.push_back("component stop"); }
        Calls calls;
    };
    // The braced list holds C strings; declaring act as std::string makes the comparisons below
    // compare text and not pointers.
    for (const std::string act : {"start", "stop", "pause", ""}) {
        auto* node = TimelineRecordingNode::create();
        auto* frame = PlayableFrame::create();
        frame->setPlayableAct(act);
        frame->setNode(node);
        frame->onFrameEnter(frame, 0);
        EXPECT_EQ(node->calls, (act == "start" || act == "stop") ? Calls{act} : Calls{}) << act;
    }
    auto* plain = Node::create();
    auto* component = new PlayableComponent();
    component->init();
    component->setName("playable_extension");
    plain->addComponent(component);
    // Gives up the reference that came with new. The node keeps the component alive from here on,
    // which is why its calls can still be read at the end.
    component->release();
    auto* frame = PlayableFrame::create();
    frame->setPlayableAct("stop");
    frame->setNode(plain);
    frame->onFrameEnter(frame, 0);
    EXPECT_EQ(component->calls, Calls{"component stop"});
}

TEST_F(TimelineTest, BlendFuncFrameSetsBlendingOnBlendingNodesOnly)
{
    auto* node = TimelineRecordingNode::create();
    auto* frame = BlendFuncFrame::create();
    EXPECT_EQ(frame->getBlendFunc(), (BlendFunc{1u, 0x303u}));
    frame->setBlendFunc(BlendFunc{0x302u, 1u});
    frame->setNode(node);
    // Entering is enough to hand the blend pair to the node; apply is not involved.
    frame->onFrameEnter(frame, 0);
    EXPECT_EQ(node->getBlendFunc(), (BlendFunc{0x302u, 1u}));
}

TEST_F(TimelineTest, InnerActionRangeSettersObeyTheEnterWithNameSwitch)
{
    auto* frame = InnerActionFrame::create();
    EXPECT_EQ(frame->getInnerActionType(), InnerActionFrame::SingleFrame);
    frame->setAnimationName("ignored");
    frame->setStartFrameIndex(3);
    frame->setEndFrameIndex(9);
    // From here on the frame is addressed by animation name, and the range setters stop having an
    // effect: 4 and 10 are dropped, while 3 and 9 from before the switch remain.
    frame->setEnterWithName(true);
    frame->setStartFrameIndex(4);
    frame->setEndFrameIndex(10);
    frame->setAnimationName("walk");
    EXPECT_EQ(frame->getStartFrameIndex(), 3);
    EXPECT_EQ(frame->getEndFrameIndex(), 9);
    EXPECT_EQ(frame->getAnimationName(), "walk");

    auto* copy = static_cast<InnerActionFrame*>(frame->clone());
    EXPECT_TRUE(copy->getEnterWithName());
    EXPECT_EQ(copy->getAnimationName(), "walk");
    // The clone keeps the name and the switch, but the start index of 3 is not carried over and
    // reads 0.
    EXPECT_EQ(copy->getStartFrameIndex(), 0);
}

TEST_F(TimelineTest, CloneCopiesSettingsButNotTheBindings)
{
    auto* node = TimelineRecordingNode::create();
    auto* frame = EventFrame::create();
    frame->setFrameIndex(12);
    frame->setTween(false);
    frame->setTweenType(7);
    frame->setEasingParams({0.5f});
    frame->setEvent("hit");
    // Binds the original so that the null node on the copy shows that clone leaves the binding
    // behind.
    frame->setNode(node);
    auto* copy = static_cast<EventFrame*>(frame->clone());
    EXPECT_EQ(copy->getFrameIndex(), 12u);
    EXPECT_FALSE(copy->isTween());
    EXPECT_EQ(copy->getTweenType(), 7);
    EXPECT_EQ(copy->getEasingParams(), std::vector<float>{0.5f});
    EXPECT_EQ(copy->getEvent(), "hit");
    EXPECT_TRUE(copy->isEnterWhenPassed());
    EXPECT_EQ(copy->getNode(), nullptr);
    EXPECT_EQ(copy->getTimeline(), nullptr);
    // An event frame reports true without being told to, whereas a rotation frame reports false,
    // so the flag depends on the kind of frame.
    EXPECT_FALSE(RotationFrame::create()->isEnterWhenPassed());
}

} // namespace
} // namespace editorsupport_frame_test

} // namespace fw::test
