/*
 * Feeds short XML texts to DataReaderHelper::readXmlData and checks the records that then turn up
 * in the ArmatureDataManager singleton. Most tests paste a fragment into heroFile, read it with
 * readXml and reach the resulting track through bodyMovement or firstFrame. The names "hero",
 * "run" and "body" are the same in each of those texts, so loops over such cases destroy the
 * manager before every read. The skew folding test skips the text and calls foldSkews on records
 * built by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ArmatureTestSupport.h"
#include "editor-support/atelier/armature/DataReaderHelper.h"

namespace armature_armature_xml_test {

namespace {

using namespace armaturetest;

using XmlTest = ManagerTest<fw::test::DirectorTest>;

// Looked up at each use, since tests destroy the instance between cases and a stored pointer would
// dangle.
ArmatureDataManager* manager()
{
    return ArmatureDataManager::getInstance();
}

void readXml(const std::string& text)
{
    ArmatureLoadContext context;
    // This name is the key under which getRelativeData later lists what the text registered.
    context.fileName = "test.xml";
    DataReaderHelper::readXmlData(text, context);
}

// A file of armature "hero" (bones "body" and its child "arm") whose
// movement "run" moves "body" through the given frames.
std::string heroFile(const std::string& frames, const std::string& rootAttributes = "",
                     const std::string& movAttributes = "", const std::string& boneAttributes = "")
{
    // The arguments are pasted in unchanged, so callers pass whole attributes with their quotes,
    // or whole elements. The movement has no track for "arm", which leaves "body" without any
    // relation to resolve.
    return "<skeleton " + rootAttributes +
           "><armatures><armature name=\"hero\">"
           "<b name=\"body\" z=\"2\"><d name=\"body.png\"/><d name=\"cape\" isArmature=\"1\"/></b>"
           "<b name=\"arm\" parent=\"body\"/>"
           "</armature></armatures>"
           "<animations><animation name=\"hero\"><mov name=\"run\" " +
           movAttributes + "><b name=\"body\" " + boneAttributes + ">" + frames +
           "</b></mov></animation></animations></skeleton>";
}

// Gives null when the animation or movement is missing, so a test can stop at an ASSERT instead of
// crashing on the chain of calls.
MovementBoneData* bodyMovement()
{
    AnimationData* animation = manager()->getAnimationData("hero");
    if (!animation || !animation->getMovement("run")) {
        return nullptr;
    }
    return animation->getMovement("run")->getMovementBoneData("body");
}

// Index 0 is the frame as it was read; the closing copy that the reader appends comes after it.
FrameData* firstFrame(const std::string& frameAttributes, const std::string& rootAttributes = "")
{
    readXml(heroFile("<f dr=\"1\" " + frameAttributes + "/>", rootAttributes));
    MovementBoneData* bone = bodyMovement();
    return bone ? bone->getFrameData(0) : nullptr;
}

TEST_F(XmlTest, ArmaturesBonesAndDisplaysAreReadInDocumentOrder)
{
    readXml(heroFile(""));
    ArmatureData* hero = manager()->getArmatureData("hero");
    ASSERT_NE(hero, nullptr);
    BoneData* body = hero->getBoneData("body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->zOrder, 2);
    ASSERT_EQ(body->displayDataList.size(), 2);
    // A display is a sprite unless isArmature says otherwise, and its position in the text becomes
    // its index, which is what bones later use to choose a display.
    EXPECT_EQ(body->getDisplayData(0)->displayType, SPRITE_DISPLAY);
    EXPECT_EQ(body->getDisplayData(0)->displayName, "body.png");
    EXPECT_EQ(body->getDisplayData(1)->displayType, ARMATURE_DISPLAY);
    EXPECT_EQ(hero->getBoneData("arm")->parentName, "body");
    EXPECT_EQ(manager()->getRelativeData("test.xml")->armatures, std::vector<std::string>{"hero"});
}

TEST_F(XmlTest, TheToolVersionChoosesThePositionAttributes)
{
    // Each frame carries both pairs of attributes with different values, so reading the wrong pair
    // shows. Version 2.0 takes fw_x and fw_y; 1.5 and a missing version take x and y. The y value
    // changes sign in both forms: 8 becomes -8 and 10 becomes -10.
    struct Case {
        const char* root;
        float x, y;
    };
    const Case cases[] = {
        {"version=\"2.0\"", 7, -8},
        {"version=\"1.5\"", 3, -10},
        {"", 3, -10},
    };
    for (const Case& c : cases) {
        // Starting from an empty manager makes sure the frame found comes from this round's text
        // and not from the previous "hero".
        ArmatureDataManager::destroyInstance();
        FrameData* frame = firstFrame("x=\"3\" y=\"10\" fw_x=\"7\" fw_y=\"8\"", c.root);
        ASSERT_NE(frame, nullptr) << c.root;
        EXPECT_EQ(frame->x, c.x) << c.root;
        EXPECT_EQ(frame->y, c.y) << c.root;
    }
}

TEST_F(XmlTest, FrameAttributesConvertAngleEasingAndBlend)
{
    struct Case {
        const char* attributes;
        float skewX, skewY;
        int easing;
        fw::BlendFunc blend;
    };
    const fw::BlendFunc normal{1, 0x0303};
    // Angles go from degrees to radians, and kY also changes sign: 90 gives 1.5707964 for kX but
    // -1.5707964 for kY. Easing numbers are not shifted evenly, as 2 becomes 3 while 5 stays 5,
    // and text that is no number falls back to 0. The bd values 0, 1 and 9 end in the same blend
    // as a frame without bd.
    const Case cases[] = {
        {"kX=\"90\" kY=\"90\"", 1.5707964f, -1.5707964f, 0, normal},
        {"twE=\"NaN\"", 0, 0, 0, normal},
        {"twE=\"2\"", 0, 0, 3, normal},
        {"twE=\"5\"", 0, 0, 5, normal},
        {"twE=\"abc\"", 0, 0, 0, normal},
        {"bd=\"0\"", 0, 0, 0, normal},
        {"bd=\"1\"", 0, 0, 0, normal},
        {"bd=\"9\"", 0, 0, 0, normal},
        {"bd=\"3\"", 0, 0, 0, {0x0306, 0x0303}},
        {"bd=\"5\"", 0, 0, 0, {1, 0x0301}},
        {"bd=\"8\"", 0, 0, 0, {0x0302, 1}},
    };
    for (const Case& c : cases) {
        ArmatureDataManager::destroyInstance();
        FrameData* frame = firstFrame(c.attributes);
        ASSERT_NE(frame, nullptr) << c.attributes;
        EXPECT_EQ(frame->skewX, c.skewX) << c.attributes;
        EXPECT_EQ(frame->skewY, c.skewY) << c.attributes;
        EXPECT_EQ(frame->easing, c.easing) << c.attributes;
        EXPECT_EQ(frame->blendFunc, c.blend) << c.attributes;
    }
}

TEST_F(XmlTest, ColourIsPercentTimesTwoPointFiveFivePlusOffsetUnclamped)
{
    struct Case {
        const char* transform;
        int a, r;
    };
    // A channel that the element does not mention ends at 100, not 255. With rM 50 and r -10 the
    // sum is 127.5 - 10 = 117.5, cut to 117. In double arithmetic 100 x 2.55 lands just under 255
    // and is cut to 254, whereas adding 100 rounds to 355, which also shows that nothing is held
    // to 255.
    const Case cases[] = {
        {"<colorTransform/>", 100, 100},
        {"<colorTransform aM=\"100\" a=\"0\" rM=\"50\" r=\"-10\"/>", 254, 117},
        {"<colorTransform aM=\"100\" a=\"100\"/>", 355, 100},
    };
    for (const Case& c : cases) {
        ArmatureDataManager::destroyInstance();
        readXml(heroFile(std::string("<f dr=\"1\">") + c.transform + "</f>"));
        ASSERT_NE(bodyMovement(), nullptr) << c.transform;
        FrameData* frame = bodyMovement()->getFrameData(0);
        EXPECT_TRUE(frame->hasColor) << c.transform;
        EXPECT_EQ(frame->a, c.a) << c.transform;
        EXPECT_EQ(frame->r, c.r) << c.transform;
    }
    // Without the element the flag stays false, which tells "no colour given" apart from an empty
    // colorTransform.
    ArmatureDataManager::destroyInstance();
    EXPECT_FALSE(firstFrame("")->hasColor);
}

TEST_F(XmlTest, FramesAreIndexedByDurationAndClosedByACopyOfTheLast)
{
    // Durations 5, 3 and 4 put the frames at 0, 5 and 8, and the total of 12 becomes both the
    // index of the closing frame and the duration of the track.
    readXml(heroFile("<f dr=\"5\" x=\"1\"/><f dr=\"3\"/><f dr=\"4\" x=\"9\" evt=\"hit\"/>"));
    MovementBoneData* bone = bodyMovement();
    ASSERT_NE(bone, nullptr);
    ASSERT_EQ(bone->frames.size(), 4);
    std::vector<int> indices;
    for (FrameData* frame : bone->frames) {
        indices.push_back(frame->frameIndex);
    }
    EXPECT_EQ(indices, (std::vector<int>{0, 5, 8, 12}));
    EXPECT_EQ(bone->duration, 12.0f);
    FrameData* closing = bone->getFrameData(3);
    // The closing frame must be an object of its own: it shares the values of the third frame but
    // needs a different index.
    EXPECT_NE(closing, bone->getFrameData(2));
    EXPECT_EQ(closing->x, 9);
    EXPECT_EQ(closing->duration, 4);
    EXPECT_EQ(closing->eventName, ""); // names are not copied
}

TEST_F(XmlTest, MovementBoneDelayIsOneEarlierWhenPositive)
{
    // The sign is tested before the subtraction and the result is not held at zero: 1.5 gives 0.5
    // and 0.5 gives -0.5, while -1 and 0 pass unchanged.
    const std::pair<const char*, float> cases[] = {{"1.5", 0.5f}, {"-1", -1.0f}, {"0.5", -0.5f}, {"0", 0.0f}};
    for (const auto& c : cases) {
        ArmatureDataManager::destroyInstance();
        readXml(heroFile("<f/>", "", "", std::string("dl=\"") + c.first + "\" sc=\"2\""));
        ASSERT_NE(bodyMovement(), nullptr) << c.first;
        EXPECT_EQ(bodyMovement()->delay, c.second) << c.first;
        EXPECT_EQ(bodyMovement()->scale, 2.0f) << c.first;
    }
}

TEST_F(XmlTest, MovementAttributesAndItsEasing)
{
    readXml(heroFile("<f/>", "", "dr=\"30\" to=\"4\" drTW=\"20\" lp=\"0\" twE=\"2\""));
    MovementData* run = manager()->getAnimationData("hero")->getMovement("run");
    EXPECT_EQ(run->duration, 30);
    EXPECT_EQ(run->transitionFrames, 4);
    EXPECT_EQ(run->tweenFrames, 20);
    EXPECT_FALSE(run->loop);
    // The movement's twE goes through the same mapping as a frame's, 2 to 3. The scale below is 1
    // because no sc was given.
    EXPECT_EQ(run->easing, 3);
    EXPECT_EQ(run->scale, 1.0f);
}

TEST_F(XmlTest, SkewsMoreThanHalfATurnApartFoldTheEarlierFrame)
{
    struct Case {
        std::vector<float> skews;
        std::vector<float> folded;
    };
    const double twoPi = 6.283185307179586;
    // The walk runs from the last frame to the first and shifts the earlier one by a full turn
    // when the gap exceeds pi. For 3 and -3 the gap is 6, so 3 becomes about -3.283. In the fourth
    // row the middle -3 becomes 3.283, which is close enough to the first 3 to leave that alone.
    // In the last row 3 becomes -3.283 first, and only then is 1 too far away, ending at about
    // -5.283.
    const Case cases[] = {
        {{3.0f, -3.0f}, {static_cast<float>(3.0f - twoPi), -3.0f}},
        {{-3.0f, 3.0f}, {static_cast<float>(-3.0f + twoPi), 3.0f}},
        {{1.0f, 3.0f}, {1.0f, 3.0f}},
        {{3.0f, -3.0f, 3.0f}, {3.0f, static_cast<float>(-3.0f + twoPi), 3.0f}},
        // Each earlier frame is compared with the already folded later one.
        {{1.0f, 3.0f, -3.0f}, {static_cast<float>(1.0f - twoPi), static_cast<float>(3.0f - twoPi), -3.0f}},
    };
    for (const Case& c : cases) {
        auto* bone = MovementBoneData::create();
        for (float skew : c.skews) {
            auto* frame = FrameData::create();
            frame->skewX = skew;
            // The opposite sign makes the two skews fold in opposite directions, so both branches
            // run in each row that folds.
            frame->skewY = -skew;
            bone->addFrameData(frame);
        }
        DataReaderHelper::foldSkews(bone);
        for (size_t i = 0; i < c.folded.size(); ++i) {
            EXPECT_EQ(bone->getFrameData(static_cast<int>(i))->skewX, c.folded[i]) << i;
            EXPECT_EQ(bone->getFrameData(static_cast<int>(i))->skewY, -c.folded[i]) << i;
        }
    }
}

TEST_F(XmlTest, AChildFrameIsReadRelativeToItsParentsFrameAtThatTime)
{
    // The child's track stands before its parent's in the text, so the result must not depend on
    // the order of the tracks.
    readXml("<skeleton><armatures><armature name=\"hero\"><b name=\"body\"/><b name=\"arm\" parent=\"body\"/>"
            "</armature></armatures><animations><animation name=\"hero\"><mov name=\"run\">"
            "<b name=\"arm\"><f dr=\"2\" x=\"15\" y=\"0\"/><f dr=\"2\" x=\"25\"/></b>"
            "<b name=\"body\"><f dr=\"2\" x=\"10\"/><f dr=\"2\" x=\"20\"/></b>"
            "</mov></animation></animations></skeleton>");
    MovementBoneData* arm = manager()->getAnimationData("hero")->getMovement("run")->getMovementBoneData("arm");
    ASSERT_NE(arm, nullptr);
    // The parent is at 10 from time 0 and at 20 from time 2, so the child's 15 and 25 both come
    // out as 5.
    EXPECT_NEAR(arm->getFrameData(0)->x, 5, 1e-5);
    EXPECT_NEAR(arm->getFrameData(1)->x, 5, 1e-5);
    EXPECT_NEAR(arm->getFrameData(1)->scaleX, 1, 1e-6);
}

TEST_F(XmlTest, UnknownOrRepeatedBonesAndAnimationsWithoutArmatureAreSkipped)
{
    // "ghost" has no armature, "tail" is no bone of "hero", and "body" has two tracks whose
    // durations, 3 and 7, tell which one was kept.
    readXml("<skeleton><armatures><armature name=\"hero\"><b name=\"body\"/></armature></armatures>"
            "<animations><animation name=\"ghost\"><mov name=\"run\"/></animation>"
            "<animation name=\"hero\"><mov name=\"run\">"
            "<b name=\"tail\"><f dr=\"1\"/></b><b name=\"body\"><f dr=\"3\"/></b><b name=\"body\"><f dr=\"7\"/></b>"
            "</mov></animation></animations></skeleton>");
    EXPECT_EQ(manager()->getAnimationData("ghost"), nullptr);
    MovementData* run = manager()->getAnimationData("hero")->getMovement("run");
    EXPECT_EQ(run->getMovementBoneData("tail"), nullptr);
    ASSERT_NE(run->getMovementBoneData("body"), nullptr);
    // A duration of 3 shows that the first track wins; the second neither replaces it nor adds its
    // frames, which would give 7 or 10.
    EXPECT_EQ(run->getMovementBoneData("body")->duration, 3.0f);
}

TEST_F(XmlTest, ATexturePieceGetsItsPivotAndContours)
{
    readXml("<skeleton><TextureAtlas>"
            "<SubTexture name=\"arm\" pX=\"10\" pY=\"30\" width=\"40\" height=\"60\">"
            "<con><con_vt x=\"1\" y=\"2\"/><con_vt x=\"3\"/></con></SubTexture>"
            "</TextureAtlas></skeleton>");
    TextureData* arm = manager()->getTextureData("arm");
    ASSERT_NE(arm, nullptr);
    // The pivot is stored as a fraction of the piece: 10 of 40 is 0.25 and 30 of 60 is 0.5. The
    // width serves only this division here and is not kept in the record, hence the 0 below.
    EXPECT_EQ(arm->pivotX, 0.25f);
    EXPECT_EQ(arm->pivotY, 0.5f);
    EXPECT_EQ(arm->width, 0.0f);
    ASSERT_NE(arm->getContourData(0), nullptr);
    // Contour points change the sign of y as frames do, and a missing y counts as 0.
    EXPECT_EQ(arm->getContourData(0)->vertices, (std::vector<fw::Vec2>{{1, -2}, {3, 0}}));
}

TEST_F(XmlTest, TextThatIsNotADocumentAddsNothing)
{
    // Empty, cut off, plain and wrongly nested text must all return normally, with no armature
    // left behind.
    for (const char* text : {"", "<", "not xml", "<a><b></a>"}) {
        readXml(text);
        EXPECT_TRUE(manager()->getArmatureDatas().empty()) << text;
    }
}

} // namespace

} // namespace armature_armature_xml_test
