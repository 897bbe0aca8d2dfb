/*
 * Checks the plain records that armature files decode into: their defaults, how they are copied,
 * how the difference between two of them is computed, and how containers find their children by
 * name or index. Nothing is loaded or drawn; records are made directly, filled in and compared.
 * Those made with create() belong to the autorelease pool, which the fixture empties after each
 * test, while those on the stack end with their scope.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/AutoreleasePool.h"
#include "editor-support/atelier/armature/ArmatureDatas.h"

namespace armature_armature_data_test {

namespace {

using namespace atelier;

class ArmatureDataTest : public ::testing::Test {
protected:
    // Releases the records made with create() now, so they do not pile up in the pool from one
    // test to the next.
    void TearDown() override { fw::PoolManager::getInstance()->getCurrentPool()->clear(); }
};

// The colour is compared as a vector of int because the four channels are then checked, and
// printed on failure, in one step.
TEST_F(ArmatureDataTest, ANewRecordIsUnscaledOpaqueWhiteWithoutColour)
{
    BaseData* data = BaseData::create();
    EXPECT_EQ(data->scaleX, 1.0f);
    EXPECT_EQ(data->scaleY, 1.0f);
    EXPECT_FALSE(data->hasColor);
    const fw::Color4B color = data->getColor();
    EXPECT_EQ(std::vector<int>({color.r, color.g, color.b, color.a}), std::vector<int>({255, 255, 255, 255}));
}

// The record's channels are wider than a byte, so they can hold differences and negative values.
// getColor keeps the low byte of each: 256 + 7 gives 7, and -1 gives 255. Setting a colour does
// not mark the record as having one; hasColor has to be set separately.
TEST_F(ArmatureDataTest, SetColorKeepsTheColourFlagAndGetColorTakesLowBytes)
{
    BaseData data;
    data.setColor(fw::Color4B(1, 2, 3, 4));
    EXPECT_FALSE(data.hasColor);
    EXPECT_EQ(std::vector<int>({data.r, data.g, data.b, data.a}), std::vector<int>({1, 2, 3, 4}));
    data.r = 256 + 7;
    data.a = -1;
    EXPECT_EQ(data.getColor().r, 7);
    EXPECT_EQ(data.getColor().a, 255);
}

// With the limit on, a change of more than half a turn goes the shorter way round: 4 becomes 4 -
// 6.283 = -2.283, and -4 becomes 2.283. A change of 3 is under 3.14 and stays. With the limit off,
// nothing is folded.
TEST_F(ArmatureDataTest, DifferenceFoldsSkewsOnlyWhenLimited)
{
    constexpr float kTwoPi = 6.2831855f;
    struct Case {
        float change;
        bool limit;
        float expected;
    };
    const Case cases[] = {
        {4.0f, true, 4.0f - kTwoPi}, {-4.0f, true, -4.0f + kTwoPi}, {3.0f, true, 3.0f},
        {4.0f, false, 4.0f},         {-4.0f, false, -4.0f},
    };
    for (const Case& c : cases) {
        BaseData from;
        BaseData to;
        to.skewX = c.change;
        to.skewY = c.change;
        BaseData diff;
        diff.setToDifference(&from, &to, c.limit);
        EXPECT_EQ(diff.skewX, c.expected) << c.change << " limit " << c.limit;
        EXPECT_EQ(diff.skewY, c.expected) << c.change << " limit " << c.limit;
    }
}

// The result is target minus start: x is 4 - 1 = 3, and scaleY is 3 - 1 = 2 because the start
// keeps its default scale of 1. The order and the turns are not differences; the result record
// keeps the 5 and 2 it had, although the target's order is 9.
TEST_F(ArmatureDataTest, DifferenceTakesTransformAndKeepsOwnOrderAndTurns)
{
    BaseData from;
    from.x = 1;
    from.y = 2;
    from.scaleX = 2;
    BaseData to;
    to.x = 4;
    to.y = -1;
    to.scaleX = 0.5f;
    to.scaleY = 3;
    to.zOrder = 9;
    BaseData diff;
    diff.zOrder = 5;
    diff.tweenTurns = 2;
    diff.setToDifference(&from, &to, false);
    EXPECT_EQ(diff.x, 3);
    EXPECT_EQ(diff.y, -3);
    EXPECT_EQ(diff.scaleX, -1.5f);
    EXPECT_EQ(diff.scaleY, 2);
    EXPECT_EQ(diff.zOrder, 5);
    EXPECT_EQ(diff.tweenTurns, 2);
}

// One turn makes skewX 0.5 + 6.283 and skewY 0.25 - 6.283. Both end beyond half a turn although
// the limit is on, so whole turns must not be folded away again.
TEST_F(ArmatureDataTest, TurnsOfTheTargetAddToSkewXAndSubtractFromSkewY)
{
    BaseData from;
    BaseData to;
    to.skewX = 0.5f;
    to.skewY = 0.25f;
    to.tweenTurns = 1;
    BaseData diff;
    diff.setToDifference(&from, &to, true);
    // The expected values are summed in double and narrowed once at the end. Summing in float
    // could round differently and break the exact comparison.
    const double twoPi = 3.141592653589793 * 2;
    EXPECT_EQ(diff.skewX, static_cast<float>(0.5 + twoPi));
    EXPECT_EQ(diff.skewY, static_cast<float>(0.25 - twoPi));
}

// The flag on any of the three records, the result's own included, is enough for the colour to be
// computed: red is 50 - 100 = -50, alpha 255 - 200 = 55. Without a flag the channels become 0, not
// the 255 of a new record.
TEST_F(ArmatureDataTest, DifferenceCarriesColourWhenAnyRecordHasIt)
{
    struct Case {
        const char* what;
        bool self, from, to;
    };
    const Case cases[] = {
        {"none", false, false, false},
        {"only to", false, false, true},
        {"only from", false, true, false},
        {"only the result", true, false, false},
    };
    for (const Case& c : cases) {
        BaseData from;
        from.hasColor = c.from;
        from.setColor(fw::Color4B(100, 100, 100, 200));
        BaseData to;
        to.hasColor = c.to;
        to.setColor(fw::Color4B(50, 150, 100, 255));
        BaseData diff;
        // The result's flag is an input as well, so it has to be set before setToDifference runs.
        diff.hasColor = c.self;
        diff.setToDifference(&from, &to, false);
        const bool any = c.self || c.from || c.to;
        EXPECT_EQ(diff.hasColor, any) << c.what;
        EXPECT_EQ(std::vector<int>({diff.r, diff.g, diff.b, diff.a}),
                  any ? std::vector<int>({-50, 50, 0, 55}) : std::vector<int>({0, 0, 0, 0}))
            << c.what;
    }
}

// Fills the fields that a frame copy is checked on, with the easing parameters chosen by the
// caller. The frame is held by the autorelease pool.
FrameData* frameWithCurve(std::vector<float> params)
{
    FrameData* frame = FrameData::create();
    frame->easing = -1;
    frame->easingParams = std::move(params);
    frame->duration = 4;
    frame->displayIndex = -1;
    frame->tweened = false;
    frame->blendFunc = fw::BlendFunc::ADDITIVE;
    frame->frameIndex = 12;
    frame->eventName = "hit";
    frame->x = 3;
    return frame;
}

// The copy takes the timing, display, blend and easing fields and the transform, but keeps its own
// index of 2 and its own event name. The change to the source afterwards shows that the curve is
// not shared.
TEST_F(ArmatureDataTest, FrameCopyOwnsItsCurveAndKeepsIndexAndNames)
{
    FrameData* source = frameWithCurve({0.1f, 0.2f, 0.3f});
    FrameData* copy = FrameData::create();
    copy->frameIndex = 2;
    copy->eventName = "own";
    copy->copy(source);
    source->easingParams[0] = 9;
    EXPECT_EQ(copy->easingParams, (std::vector<float>{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(copy->easing, -1);
    EXPECT_EQ(copy->duration, 4);
    EXPECT_EQ(copy->displayIndex, -1);
    EXPECT_FALSE(copy->tweened);
    EXPECT_EQ(copy->blendFunc, fw::BlendFunc::ADDITIVE);
    EXPECT_EQ(copy->x, 3);
    EXPECT_EQ(copy->frameIndex, 2);
    EXPECT_EQ(copy->eventName, "own");

    // An empty curve must replace the old one; otherwise the frame would keep easing parameters
    // that its source does not have.
    copy->copy(frameWithCurve({}));
    EXPECT_TRUE(copy->easingParams.empty());
}

// A plain record has no frame fields to give, so the copy takes x = 8 and leaves the duration and
// the curve alone.
TEST_F(ArmatureDataTest, FrameCopyFromAPlainRecordTakesOnlyTheTransform)
{
    FrameData* frame = frameWithCurve({1});
    BaseData plain;
    plain.x = 8;
    frame->copy(&plain);
    EXPECT_EQ(frame->x, 8);
    EXPECT_EQ(frame->duration, 4);
    EXPECT_EQ(frame->easingParams, std::vector<float>{1});
}

// Copying from another kind of display takes over its name and even its type, so the sprite record
// then says ARMATURE_DISPLAY. The skin stays at x = 5, since the source has none, and is replaced
// once the source is a sprite display.
TEST_F(ArmatureDataTest, SpriteDisplayCopiesASkinOnlyFromASpriteDisplay)
{
    SpriteDisplayData* sprite = SpriteDisplayData::create();
    sprite->skinData.x = 5;
    ArmatureDisplayData* armature = ArmatureDisplayData::create();
    armature->displayName = "child";
    sprite->copy(armature);
    EXPECT_EQ(sprite->displayName, "child");
    EXPECT_EQ(sprite->displayType, ARMATURE_DISPLAY);
    EXPECT_EQ(sprite->skinData.x, 5);

    SpriteDisplayData* other = SpriteDisplayData::create();
    other->skinData.x = -2;
    other->skinData.hasColor = true;
    sprite->copy(other);
    EXPECT_EQ(sprite->skinData.x, -2);
    EXPECT_TRUE(sprite->skinData.hasColor);
}

// The literal numbers matter, because files store them: the binary reader picks the display kind
// by 0, 1 and 2. Renumbering them would change how existing files are read.
TEST_F(ArmatureDataTest, DisplayTypesOfEachKind)
{
    EXPECT_EQ(DisplayData::create()->displayType, 3);
    EXPECT_EQ(SpriteDisplayData::create()->displayType, 0);
    EXPECT_EQ(ArmatureDisplayData::create()->displayType, 1);
    EXPECT_EQ(ParticleDisplayData::create()->displayType, 2);
}

// The cut is made at the last dot, so "arm.v2.png" keeps its "v2". A name without a dot, or an
// empty one, comes back unchanged.
TEST_F(ArmatureDataTest, TextureNameLosesOnlyItsLastExtension)
{
    const std::pair<const char*, const char*> cases[] = {
        {"parts/arm.png", "parts/arm"},
        {"arm.v2.png", "arm.v2"},
        {"arm", "arm"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DisplayData::changeDisplayToTexture(c.first), c.second) << c.first;
    }
}

// The map holds one movement per name, but the name list grows with each call, so its length can
// exceed the movement count. Replacing releases the map's hold on the first movement, which leaves
// two references.
TEST_F(ArmatureDataTest, AMovementNameAddedTwiceKeepsTheSecondAndIsListedTwice)
{
    AnimationData* animation = AnimationData::create();
    MovementData* first = MovementData::create();
    first->name = "run";
    MovementData* second = MovementData::create();
    second->name = "run";
    first->retain();
    animation->addMovement(first);
    animation->addMovement(second);
    EXPECT_EQ(animation->getMovementCount(), 1);
    EXPECT_EQ(animation->getMovement("run"), second);
    EXPECT_EQ(animation->movementNameList, (std::vector<std::string>{"run", "run"}));
    EXPECT_EQ(first->getReferenceCount(), 2u); // the autorelease pool's and ours
    EXPECT_EQ(animation->getMovement("walk"), nullptr);
    first->release();
}

// With one element in each list, index 1 is the first one past the end. Callers can pass a
// negative or too large index and test the result for null.
TEST_F(ArmatureDataTest, IndicesOutsideAListGiveNull)
{
    BoneData* bone = BoneData::create();
    bone->addDisplayData(DisplayData::create());
    MovementBoneData* movementBone = MovementBoneData::create();
    movementBone->addFrameData(FrameData::create());
    TextureData* texture = TextureData::create();
    texture->addContourData(ContourData::create());
    for (int index : {-1, 1, 1000}) {
        EXPECT_EQ(bone->getDisplayData(index), nullptr) << index;
        EXPECT_EQ(movementBone->getFrameData(index), nullptr) << index;
        EXPECT_EQ(texture->getContourData(index), nullptr) << index;
    }
    EXPECT_NE(bone->getDisplayData(0), nullptr);
    EXPECT_NE(movementBone->getFrameData(0), nullptr);
    EXPECT_NE(texture->getContourData(0), nullptr);
}

// The add functions take no key and use the name in the record, so the name has to be set before
// the record is added.
TEST_F(ArmatureDataTest, RecordsAreFoundByTheNameTheyCarry)
{
    ArmatureData* armature = ArmatureData::create();
    BoneData* bone = BoneData::create();
    bone->name = "arm";
    armature->addBoneData(bone);
    EXPECT_EQ(armature->getBoneData("arm"), bone);
    EXPECT_EQ(armature->getBoneData("leg"), nullptr);
    // An armature whose version was never set counts as 0.1, which is below the versions used in
    // the binary tests.
    EXPECT_FLOAT_EQ(armature->dataVersion, 0.1f);

    MovementData* movement = MovementData::create();
    MovementBoneData* moving = MovementBoneData::create();
    moving->name = "arm";
    movement->addMovementBoneData(moving);
    EXPECT_EQ(movement->getMovementBoneData("arm"), moving);
    EXPECT_EQ(movement->getMovementBoneData("leg"), nullptr);
}

// The contour itself keeps insertion order. The reversal seen with binary files happens while
// reading, not here.
TEST_F(ArmatureDataTest, ContourKeepsItsVerticesInOrder)
{
    ContourData* contour = ContourData::create();
    contour->addVertex(fw::Vec2(1, 2));
    contour->addVertex(fw::Vec2(-3, 4));
    ASSERT_EQ(contour->vertices.size(), 2u);
    EXPECT_EQ(contour->vertices[1], fw::Vec2(-3, 4));
}

} // namespace

} // namespace armature_armature_data_test
