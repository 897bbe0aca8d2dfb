// The animation manager playing sequences on a small node tree, stepped
// frame by frame through the action manager.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "2d/actions/ActionInstant.h"
#include "SceneBuilderTestSupport.h"
#include "editor-support/scenebuilder/SBAnimationManager.h"
#include "editor-support/scenebuilder/SBAnimationManagerDelegate.h"
#include "editor-support/scenebuilder/SBDefinitions.h"
#include "editor-support/scenebuilder/SBSelectorResolver.h"

namespace fw::test {
namespace scenebuilder_animation_manager_test {

namespace {

using namespace scenebuilder;
using ::testing::HasSubstr;

// Logs the finished sequence together with the one running at that moment, which lets a test see
// whether a chained sequence started before the delegate was told. It is reference counted so that
// the manager can hold it.
class RecordingDelegate : public Ref, public SBAnimationManagerDelegate {
public:
    RecordingDelegate(SBAnimationManager* m, Log* l) : manager(m), log(l) {}
    void animationSequenceFinished(const char* name) override
    {
        // The name is null when nothing runs, and a null pointer must not be appended to a
        // std::string.
        const char* running = manager->getRunningSequenceName();
        log->push_back(std::string("delegate ") + name + ", running " + (running != nullptr ? running : "none"));
    }
    // Both pointers are plain and unowned. The manager has to be alive whenever the callback runs,
    // and the log belongs to the fixture.
    SBAnimationManager* manager;
    Log* log;
};

// Target for the completion callback. It shares the delegate's log, so the order of the two
// notifications can be compared.
class CompletionProbe : public Ref {
public:
    explicit CompletionProbe(Log* l) : log(l) {}
    void done() { log->push_back("completed"); }
    Log* log;
};

// A root node that resolves the callback name "hit" to one of its members.
class ResolvingNode : public Node, public SBSelectorResolver {
public:
    // Returns the node with its only reference in the autorelease pool, so a caller that needs it
    // longer has to retain it.
    static ResolvingNode* create()
    {
        auto* n = new ResolvingNode();
        n->init();
        n->autorelease();
        return n;
    }
    SEL_MenuHandler resolveMenuItemSelector(Ref*, const char*) override { return nullptr; }
    // Any name other than "hit" resolves to null, which stands for a callback the target does not
    // know.
    SEL_CallFuncN resolveCallFuncSelector(Ref*, const char* name) override
    {
        return std::string(name) == "hit" ? static_cast<SEL_CallFuncN>(&ResolvingNode::onHit) : nullptr;
    }
    SEL_ControlHandler resolveControlSelector(Ref*, const char*) override { return nullptr; }
    // Keeps the node passed as the argument, so a test can check both how often the callback ran
    // and for which node.
    void onHit(Node* node) { hits.push_back(node); }
    std::vector<Node*> hits;
};

// The fixture owns only the root. The root holds the child as its child node and the manager as
// its user object, so both plain pointers are valid only while this root lives and keeps them.
class AnimationManagerTest : public SceneBuilderTest {
protected:
    void SetUp() override
    {
        SceneBuilderTest::SetUp();
        root = ResolvingNode::create();
        root->retain();
        // Positions measured from a corner are computed from this size: 99, 48 is one unit left of
        // and two below the top right corner.
        root->setContentSize(Size(100, 50));
        child = Node::create();
        root->addChild(child);
        root->onEnter();
        manager = SBAnimationManager::create();
        // Storing the manager as user object gives it an owner beyond the autorelease pool. The
        // link back through setRootNode() does not hold the root, so the two form no cycle.
        root->setUserObject(manager);
        manager->setRootNode(root);
    }
    void TearDown() override
    {
        // Pending actions hold the nodes, which hold the action manager.
        root->onExit();
        root->cleanup();
        root->release();
        SceneBuilderTest::TearDown();
    }

    // The default next id of -1 means that no sequence follows. The list takes its own reference,
    // and the returned pointer is for further setup only.
    SBSequence* addSequence(int id, const std::string& name, float duration, int next = -1)
    {
        SBSequence* s = sequence(id, name, duration, next);
        manager->getSequences().pushBack(s);
        return s;
    }
    // Adds to what the node already has and hands over its whole map again, so repeated calls
    // build up several properties and sequences for one node.
    void animate(Node* node, int id, SBSequenceProperty* property)
    {
        timelines[node][id].insert(property->getName(), property);
        manager->addNodeSequences(node, timelines[node]);
    }
    // Registers both listeners before a run. The manager keeps each one alive, so the references
    // from new are dropped here.
    void hear()
    {
        auto* delegate = new RecordingDelegate(manager, &log);
        manager->setDelegate(delegate);
        delegate->release();
        auto* probe = new CompletionProbe(&log);
        manager->setAnimationCompletedCallback(probe, static_cast<SEL_CallFunc>(&CompletionProbe::done));
        probe->release();
    }

    ResolvingNode* root = nullptr;
    Node* child = nullptr;
    SBAnimationManager* manager = nullptr;
    // Timelines by node, then sequence id, then property name. Clearing this map makes animate()
    // start afresh for a node.
    std::map<Node*, SBAnimationManager::SequenceMap> timelines;
    Log log;
};

TEST_F(AnimationManagerTest, FirstFrameComesFromTheBaseValueOrTheFirstKeyframe)
{
    struct Case {
        const char* what;
        std::vector<std::pair<float, float>> keys; // time, rotation
        float first;                               // at once
        bool timeline;                             // whether actions run
        float later;                               // after 1 s
    };
    // Without keyframes the base value 15 applies. A single keyframe applies at once, even though
    // its time is 0.5, and starts no action. Two keyframes set 40 at once and run one action that
    // reaches 80 after a second.
    const Case cases[] = {
        {"no keyframes", {}, 15, false, 15},
        {"one keyframe", {{0.5f, 40}}, 40, false, 40},
        {"two keyframes", {{0, 40}, {1, 80}}, 40, true, 80},
    };
    for (const Case& c : cases) {
        auto* p = timeline("rotation", {});
        for (auto& k : c.keys) {
            p->getKeyframes().pushBack(keyframe(k.first, Value(k.second)));
        }
        // Both are cleared because each case adds sequence 1 again, and lookup takes the first
        // match. A leftover entry would hide the new one.
        timelines.clear();
        manager->getSequences().clear();
        addSequence(1, "one", 5.0f);
        animate(child, 1, p);
        manager->setBaseValue(Value(15.0f), child, "rotation");
        // Put back to 0 so that the value checked below comes from this run and not from the case
        // before it.
        child->setRotation(0);

        manager->runAnimationsForSequenceNamed("one");
        EXPECT_EQ(child->getRotation(), c.first) << c.what;
        EXPECT_EQ(child->getNumberOfRunningActions(), c.timeline ? 1 : 0) << c.what;
        play(1.0f);
        EXPECT_FLOAT_EQ(child->getRotation(), c.later) << c.what;
    }
}

TEST_F(AnimationManagerTest, TweenMovesLinearlyToTheFirstFrameAndDelaysTheTimeline)
{
    addSequence(1, "in", 5.0f);
    animate(child, 1, timeline("rotation", {keyframe(1.0f, Value(40.0f)), keyframe(2.0f, Value(80.0f))}));
    animate(child, 1, timeline("visible", {keyframe(0.0f, Value(false)), keyframe(3.0f, Value(true))}));
    child->setRotation(0);

    // The one-second tween goes from 0 to 40, so half way it shows 20. It also moves the keyframes
    // from 1 and 2 seconds to 2 and 3: rotation still holds 40 at 2.0 and is half way to 80, at
    // 60, at 2.5.
    manager->runAnimationsForSequenceIdTweenDuration(1, 1.0f);
    play(0.5f);
    EXPECT_FLOAT_EQ(child->getRotation(), 20.0f) << "half way through the tween";
    EXPECT_TRUE(child->isVisible()) << "switches wait for the end of the tween";
    advance(0.6f);
    // At 1.1 seconds the tween is over, and the keyframe at time 0 has switched the node off.
    EXPECT_FALSE(child->isVisible());
    EXPECT_FLOAT_EQ(child->getRotation(), 40.0f) << "held until keyframe time + tween";
    advance(0.9f);
    EXPECT_FLOAT_EQ(child->getRotation(), 40.0f);
    advance(0.5f);
    EXPECT_NEAR(child->getRotation(), 60.0f, 0.01f);
}

TEST_F(AnimationManagerTest, NodesNotAnimatedByASequenceReturnToTheirBaseValues)
{
    // Set to 2 so that scaling shows in the results: the keyframe scale 4 becomes 8, and the base
    // scale 1.5 becomes 3.
    SBReader::setResolutionScale(2.0f);
    addSequence(1, "move", 1.0f);
    addSequence(2, "rest", 1.0f);
    animate(child, 1, timeline("position", {keyframe(0.0f, pairValue(1, 2))}));
    animate(child, 1, timeline("scale", {keyframe(0.0f, pairValue(4, 4))}));
    animate(child, 1, timeline("skew", {keyframe(0.0f, pairValue(5, 6))}));
    animate(child, 1,
            timeline("color", {keyframe(0.0f, Value(ValueMap{{"r", Value(1)}, {"g", Value(2)}, {"b", Value(3)}}))}));
    animate(child, 1, timeline("opacity", {keyframe(0.0f, Value(static_cast<unsigned char>(7)))}));
    // The third element says how to read the pair: the corner for a position, the mode for a
    // scale. Keyframes carry only two numbers and take this from the base value, so both kinds of
    // value are measured alike.
    manager->setBaseValue(tripleValue(10, 20, static_cast<int>(PositionReference::FromTopRight)), child, "position");
    manager->setBaseValue(tripleValue(1.5f, 1.5f, static_cast<int>(ScaleMode::ResolutionScaled)), child, "scale");
    manager->setBaseValue(Value(ValueMap{{"r", Value(255)}, {"g", Value(128)}, {"b", Value(0)}}), child, "color");
    manager->setBaseValue(Value(static_cast<unsigned char>(200)), child, "opacity");
    // The second sequence animates something else so the node is part of it.
    animate(child, 2, timeline("rotation", {keyframe(0.0f, Value(33.0f))}));

    manager->runAnimationsForSequenceNamed("move");
    // In the parent (100 x 50), from its top right corner.
    EXPECT_EQ(child->getPosition(), Vec2(99, 48));
    EXPECT_EQ(child->getScaleX(), 8.0f);
    EXPECT_EQ(child->getSkewX(), 5.0f);
    EXPECT_EQ(child->getColor(), Color3B(1, 2, 3));
    EXPECT_EQ(child->getOpacity(), 7);

    // Sequence 2 animates only the rotation of this node, so the other properties with a base
    // value go back to it. The position 10, 20 from the top right of 100 x 50 is 90, 30.
    manager->runAnimationsForSequenceNamed("rest");
    EXPECT_EQ(child->getPosition(), Vec2(90, 30));
    EXPECT_EQ(child->getScaleX(), 3.0f);
    EXPECT_EQ(child->getScaleY(), 3.0f);
    EXPECT_EQ(child->getColor(), Color3B(255, 128, 0));
    EXPECT_EQ(child->getOpacity(), 200);
    EXPECT_EQ(child->getRotation(), 33.0f);
    EXPECT_EQ(child->getSkewX(), 5.0f) << "a skew has no base value: it stays";
    EXPECT_EQ(child->getSkewY(), 6.0f);
}

TEST_F(AnimationManagerTest, ANodeWithoutAParentIsPlacedInTheRootContainer)
{
    // With no parent to measure, the root container size takes its place: 200 - 10 = 190 and 80 -
    // 20 = 60. The root's own content size plays no part.
    manager->setRootContainerSize(Size(200, 80));
    addSequence(1, "place", 1.0f);
    animate(root, 1, timeline("position", {keyframe(0.0f, pairValue(10, 20))}));
    manager->setBaseValue(tripleValue(0, 0, static_cast<int>(PositionReference::FromTopRight)), root, "position");

    manager->runAnimationsForSequenceNamed("place");
    EXPECT_EQ(root->getPosition(), Vec2(190, 60));
}

TEST_F(AnimationManagerTest, EndFiresAfterDurationPlusTweenAndChainsBeforeTellingListeners)
{
    hear();
    addSequence(1, "intro", 1.0f, 2);
    addSequence(2, "loop", 10.0f);

    // The end is due at duration plus tween, 1.0 + 0.5 = 1.5 seconds. Nothing is reported at 1.4,
    // and by 1.6 it has fired.
    manager->runAnimationsForSequenceIdTweenDuration(1, 0.5f);
    EXPECT_STREQ(manager->getRunningSequenceName(), "intro");
    play(1.4f);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(manager->getLastCompletedSequenceName(), "");
    advance(0.2f);
    // When the delegate is called the chained sequence already counts as running, and the
    // completion callback comes after the delegate.
    EXPECT_EQ(log, (Log{"delegate intro, running loop", "completed"}));
    EXPECT_EQ(manager->getLastCompletedSequenceName(), "intro");
    EXPECT_STREQ(manager->getRunningSequenceName(), "loop");
}

TEST_F(AnimationManagerTest, StartingASequenceCancelsThePendingEndOfTheRunningOne)
{
    hear();
    addSequence(1, "first", 1.0f);
    addSequence(2, "second", 5.0f);
    manager->runAnimationsForSequenceNamed("first");
    play(0.5f);
    manager->runAnimationsForSequenceNamed("second");
    // This goes well past the end that "first" would have had at one second, but stays short of
    // the five seconds of "second". An empty log therefore means that the earlier end was
    // cancelled.
    play(2.0f);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(manager->getLastCompletedSequenceName(), "");
    EXPECT_STREQ(manager->getRunningSequenceName(), "second");
}

TEST_F(AnimationManagerTest, LooksSequencesUpByNameFirstInFileOrder)
{
    addSequence(4, "twin", 2.0f);
    addSequence(7, "twin", 3.0f);
    // Two sequences share the name, and the one added first wins. Lookup by id still reaches the
    // other. Names are compared with case, and an unknown name gives id -1 or duration 0.
    EXPECT_EQ(manager->getSequenceId("twin"), 4);
    EXPECT_EQ(manager->getSequenceDuration("twin"), 2.0f);
    EXPECT_EQ(manager->getSequenceId("Twin"), -1);
    EXPECT_EQ(manager->getSequenceDuration("none"), 0.0f);
    EXPECT_EQ(manager->sequenceById(7)->getDuration(), 3.0f);
    EXPECT_EQ(manager->getRunningSequenceName(), nullptr);
}

TEST_F(AnimationManagerTest, RunningAnUnknownSequenceOrWithoutARootDoesNothing)
{
    addSequence(1, "one", 1.0f);
    animate(child, 1, timeline("rotation", {keyframe(0.0f, Value(45.0f))}));
    child->setRotation(5.0f);
    // Capturing starts after the setup, so the counts below are one line for each refused run.
    LogCapture capture;

    manager->runAnimationsForSequenceNamed("missing");
    EXPECT_EQ(LogCapture::lines().size(), 1u);
    EXPECT_EQ(root->getNumberOfRunningActions(), 0);

    // Taking away the root makes even a known sequence refuse to run. The child keeps 5, and no
    // sequence is marked as running.
    manager->setRootNode(nullptr);
    manager->runAnimationsForSequenceNamed("one");
    EXPECT_EQ(LogCapture::lines().size(), 2u);
    EXPECT_EQ(child->getRotation(), 5.0f);
    EXPECT_EQ(manager->getRunningSequenceName(), nullptr);
}

TEST_F(AnimationManagerTest, ScriptControlledCallbackKeyframesRunACloneOfTheRegisteredFunction)
{
    manager->setScriptControlled(true);
    int calls = 0;
    auto* registered = CallFunc::create([&calls]() { ++calls; });
    // The key is the kind, a colon and the name, while a keyframe stores the name first and the
    // kind second. The value "N", 1 therefore looks up "1:N".
    manager->setKeyframeCallFunc(registered, "1:N");
    manager->setKeyframeCallFunc(nullptr, "1:M");
    auto* s = addSequence(1, "cb", 2.0f);
    // Only the first keyframe finds a function: "1:M" was registered as null, and "2:N" was never
    // registered. By 0.9 seconds all three times have passed, with one call made.
    auto* channel = timeline("", {keyframe(0.5f, Value(ValueVector{Value("N"), Value(1)})),
                                  keyframe(0.6f, Value(ValueVector{Value("M"), Value(1)})),
                                  keyframe(0.7f, Value(ValueVector{Value("N"), Value(2)}))});
    s->setCallbackChannel(channel);

    manager->runAnimationsForSequenceNamed("cb");
    play(0.4f);
    EXPECT_EQ(calls, 0);
    advance(0.5f);
    EXPECT_EQ(calls, 1) << "only the key 1:N is registered";
    // The two references are the one from creation, still in the pool, and the one the manager
    // took at registration. An action manager running this very object would have added another.
    EXPECT_EQ(registered->getReferenceCount(), 2u) << "the registered object itself is not run";
}

TEST_F(AnimationManagerTest, CallbackKeyframesResolveThroughTheTargetsResolver)
{
    auto* s = addSequence(1, "cb", 2.0f);
    // Script control is off here, so names go to the root's resolver instead of the registered
    // functions. All four keyframes share one time, and only "hit" with kind 1 leads to a call.
    s->setCallbackChannel(timeline("", {keyframe(0.5f, Value(ValueVector{Value("hit"), Value(1)})),
                                        keyframe(0.5f, Value(ValueVector{Value("miss"), Value(1)})),
                                        keyframe(0.5f, Value(ValueVector{Value("hit"), Value(2)})),
                                        keyframe(0.5f, Value(ValueVector{Value(3)}))}));
    manager->runAnimationsForSequenceNamed("cb");
    play(1.0f);
    // Kind 2 names the owner, and there is none; ill-shaped keyframes add nothing.
    ASSERT_EQ(root->hits.size(), 1u);
    EXPECT_EQ(root->hits[0], root);
}

TEST_F(AnimationManagerTest, CallbacksAndSoundsAtTimeZeroFireWhenTheRunStarts)
{
    manager->setScriptControlled(true);
    int calls = 0;
    manager->setKeyframeCallFunc(CallFunc::create([&calls]() { ++calls; }), "1:go");
    auto* s = addSequence(1, "start", 3.0f);
    s->setCallbackChannel(timeline("", {keyframe(0.0f, Value(ValueVector{Value("go"), Value(1)}))}));
    s->setSoundChannel(
        timeline("", {keyframe(0.0f, Value(ValueVector{Value("a.wav"), Value(2.0f), Value(0.0f), Value(1.0f)})),
                      keyframe(1.5f, Value(ValueVector{Value("b.wav"), Value(1.0f), Value(0.0f), Value(1.0f)})),
                      keyframe(1.6f, Value(ValueVector{Value("short")}))}));

    // The two-second tween would push a delayed keyframe past every check below. The callback at
    // time 0 still fires within 0.1 seconds.
    manager->runAnimationsForSequenceIdTweenDuration(1, 2.0f);
    play(0.1f);
    EXPECT_EQ(calls, 1);
    ASSERT_EQ(audio->effects.size(), 1u);
    EXPECT_EQ(audio->effects[0].file, "a.wav");
    // Now at 1.6 seconds, past the second sound's own time of 1.5 but before the tween ends. The
    // keyframe with a single element adds no sound.
    advance(1.5f);
    ASSERT_EQ(audio->effects.size(), 2u) << "sounds are not delayed by the tween";
    EXPECT_EQ(audio->effects[1].file, "b.wav");
}

TEST_F(AnimationManagerTest, EasingShapesEachStepButNeverTheSwitches)
{
    addSequence(1, "ease", 5.0f);
    // The easing kind on a keyframe shapes the step that starts there. The last keyframe of a
    // timeline begins no step, so it needs none.
    animate(child, 1, timeline("rotationY", {keyframe(0.0f, Value(0.0f), 0), keyframe(1.0f, Value(90.0f))}));
    animate(child, 1, timeline("rotationX", {keyframe(0.0f, Value(0.0f), 2, 2.0f), keyframe(1.0f, Value(100.0f))}));
    animate(child, 1, timeline("visible", {keyframe(0.0f, Value(true), 0), keyframe(1.0f, Value(false))}));
    // Starts before the keyframe with kind 99 is built, so the message is caught whether it is
    // logged while building or while running.
    LogCapture capture;
    animate(child, 1, timeline("opacity", {keyframe(0.0f, Value(0), 99), keyframe(1.0f, Value(200))}));

    manager->runAnimationsForSequenceNamed("ease");
    play(0.5f);
    EXPECT_FLOAT_EQ(child->getRotationSkewY(), 90.0f) << "Instant jumps to the end at the start";
    EXPECT_NEAR(child->getRotationSkewX(), 25.0f, 0.01f) << "ease in, rate 2: 0.5 squared";
    // This timeline also has kind 0, which made the rotation jump at once, yet the node stays
    // visible until its keyframe at one second.
    EXPECT_TRUE(child->isVisible());
    EXPECT_EQ(child->getOpacity(), 100) << "an unknown easing leaves the step linear";
    EXPECT_THAT(LogCapture::lines(), ::testing::Contains(HasSubstr("SBReader: Unknown easing type 99")));
    advance(0.6f);
    EXPECT_FALSE(child->isVisible());
}

// What a node shows, as text, to compare before and after.
std::string stateOf(Node* n)
{
    // The %g format keeps six significant digits, so equal text means equal to that precision and
    // not bit for bit. Each float is cast to the double that a variadic call passes.
    char text[256];
    const Color3B c = n->getColor();
    std::snprintf(text, sizeof(text), "pos %g,%g scale %g,%g skew %g,%g rot %g,%g op %d col %d,%d,%d vis %d",
                  static_cast<double>(n->getPosition().x), static_cast<double>(n->getPosition().y),
                  static_cast<double>(n->getScaleX()), static_cast<double>(n->getScaleY()),
                  static_cast<double>(n->getSkewX()), static_cast<double>(n->getSkewY()),
                  static_cast<double>(n->getRotationSkewX()), static_cast<double>(n->getRotationSkewY()),
                  n->getOpacity(), c.r, c.g, c.b, n->isVisible() ? 1 : 0);
    return text;
}

TEST_F(AnimationManagerTest, IllShapedValuesAreSkippedForEveryProperty)
{
    const char* names[] = {"position",  "scale",   "skew",  "rotation", "rotationX",
                           "rotationY", "opacity", "color", "visible",  "displayFrame"};
    // The shapes range from null, text and a vector that is empty or too short to text where
    // numbers belong and a map with a text entry and no "b". None of them suits any of the ten
    // properties.
    const Value bad[] = {
        Value(),
        Value("text"),
        Value(ValueVector{}),
        Value(ValueVector{Value(1.0f)}),
        Value(ValueVector{Value("x"), Value("y")}),
        Value(ValueMap{{"r", Value(1)}, {"g", Value("green")}}),
    };
    addSequence(1, "odd", 1.0f);
    for (const char* name : names) {
        for (const Value& value : bad) {
            for (float tween : {0.0f, 0.5f}) {
                // Each combination gets a new node, so a change left by one value cannot hide or
                // cause a failure in another.
                Node* n = Node::create();
                root->addChild(n);
                // A position other than the origin makes an unwanted reset to 0, 0 visible in the
                // comparison.
                n->setPosition(Vec2(3, 4));
                // Neither a base value nor a keyframe of a usable shape.
                manager->setBaseValue(value, n, name);
                animate(n, 1, timeline(name, {keyframe(0.0f, value), keyframe(0.5f, value, 0)}));
                // Taken after the setup and just before the run. The 1.2 seconds that follow cover
                // the last keyframe at 0.5 plus the longer tween of 0.5.
                const std::string before = stateOf(n);
                manager->runAnimationsForSequenceIdTweenDuration(1, tween);
                play(1.2f);
                EXPECT_EQ(stateOf(n), before)
                    << name << " tween " << tween << " value type " << static_cast<int>(value.getType());
            }
        }
    }
}

TEST_F(AnimationManagerTest, UnsupportedPropertiesAreLoggedAndSkipped)
{
    addSequence(1, "odd", 1.0f);
    addSequence(2, "other", 1.0f);
    animate(child, 1, timeline("sparkle", {keyframe(0.0f, Value(1)), keyframe(1.0f, Value(2))}));
    // This property is never animated, so it is met only when the run puts base values back,
    // whereas "sparkle" is met through its keyframes.
    manager->setBaseValue(Value(3), child, "glow");
    LogCapture capture;

    manager->runAnimationsForSequenceNamed("odd");
    play(1.0f);
    EXPECT_THAT(LogCapture::lines(), ::testing::Contains(HasSubstr("unsupported property name is sparkle")));
    EXPECT_THAT(LogCapture::lines(),
                ::testing::Contains(HasSubstr("SBReader: Failed to create animation for property: sparkle")));
    EXPECT_THAT(LogCapture::lines(), ::testing::Contains(HasSubstr("unsupported property name is glow")));
}

TEST_F(AnimationManagerTest, NodesDestroyedByTheTreeDuringARunAreNotTouched)
{
    Node* leaving = Node::create();
    root->addChild(leaving);
    addSequence(1, "spin", 1.0f);
    animate(leaving, 1, timeline("rotation", {keyframe(0.0f, Value(0.0f)), keyframe(1.0f, Value(90.0f))}));
    animate(root, 1, timeline("rotation", {keyframe(0.0f, Value(0.0f)), keyframe(1.0f, Value(90.0f))}));
    manager->runAnimationsForSequenceNamed("spin");
    play(0.5f);

    // Removing the node drops the tree's hold, and clearing the pool drops the one left from
    // creation. The next run starts while the manager has been told nothing about it.
    root->removeChild(leaving);
    PoolManager::getInstance()->getCurrentPool()->clear();
    manager->runAnimationsForSequenceNamed("spin");
    // The second run restarts the one-second sequence, so 1.5 seconds are enough for it to end.
    // The root is still animated and carries the run.
    play(1.5f);
    EXPECT_EQ(manager->getLastCompletedSequenceName(), "spin");

    // The root, which owns the manager, is not held by it: dropping the root
    // mid-run frees both once its actions are gone.
    manager->runAnimationsForSequenceNamed("spin");
    play(0.5f);
    root->onExit();
    root->cleanup();
    // Once its actions are stopped, the fixture's reference is the only one left. A manager that
    // retained its root would show up as a second one and keep both alive for good.
    EXPECT_EQ(root->getReferenceCount(), 1u);
    root->release();
    // TearDown() needs a live root to release. The child and the manager went with the old root,
    // so their pointers must not be used after this.
    root = ResolvingNode::create();
    root->retain();
    root->onEnter();
    // Steps past the time when the dropped run would have ended, so an action still aimed at the
    // freed nodes would show itself here.
    advance(1.0f);
}

TEST_F(AnimationManagerTest, AManagerDroppedByItsRootMidRunLivesUntilItsRunHasEnded)
{
    hear();
    addSequence(1, "last", 1.0f);
    manager->runAnimationsForSequenceNamed("last");
    play(0.5f);
    root->setUserObject(nullptr); // the root's hold on the manager goes
    PoolManager::getInstance()->getCurrentPool()->clear();
    // Reaches 1.1 seconds, past the end at 1.0. With both the root's hold and the pool's gone, the
    // pending end has to keep the manager alive, since the delegate still asks it for the running
    // name.
    advance(0.6f);
    // Only the log is read from here on, because the manager may be gone once its run has ended.
    EXPECT_EQ(log, (Log{"delegate last, running none", "completed"}));
}

TEST_F(AnimationManagerTest, MovedAnimationsPlayOnTheNewNode)
{
    Node* standIn = Node::create();
    Node* embedded = Node::create();
    root->addChild(embedded);
    auto* base = keyframe(0.0f, Value()); // any object held as a base
    addSequence(1, "go", 1.0f);
    animate(standIn, 1, timeline("rotation", {keyframe(0.0f, Value(30.0f))}));
    // The base value covers only the X half of the rotation, which the keyframe sets on both axes,
    // so the outcome depends on the order in which the two are applied.
    manager->setBaseValue(Value(70.0f), standIn, "rotationX");
    manager->setObject(base, standIn, "extra");
    // Null does not erase the stored object: the lookup after the move still finds the earlier
    // one.
    manager->setObject(nullptr, standIn, "extra"); // ignored
    const unsigned int held = base->getReferenceCount();

    // Timelines, base values and objects all change owner. The held object's count is the same
    // afterwards, and lookups on the old node find nothing.
    manager->moveAnimationsFromNode(standIn, embedded);
    EXPECT_EQ(base->getReferenceCount(), held);
    EXPECT_EQ(manager->objectOf(embedded, "extra"), base);
    EXPECT_EQ(manager->objectOf(standIn, "extra"), nullptr);
    EXPECT_TRUE(manager->baseValueOf(standIn, "rotationX").isNull());

    manager->runAnimationsForSequenceNamed("go");
    // The rotation animates both skews; the base value then resets X.
    EXPECT_EQ(embedded->getRotationSkewY(), 30.0f);
    EXPECT_EQ(embedded->getRotationSkewX(), 70.0f);
    // The old node has nothing left to play, so the run leaves it as it was created.
    EXPECT_EQ(standIn->getRotation(), 0.0f);
}

} // namespace
} // namespace scenebuilder_animation_manager_test

} // namespace fw::test
