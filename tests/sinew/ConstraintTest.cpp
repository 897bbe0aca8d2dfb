// Constraints: IK on one and two bones, transform mixing and path
// following, as they run inside a skeleton's update pass.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "SkeletonBuilder.h"
#include "editor-support/sinew/PathAttachment.h"
#include "editor-support/sinew/Skeleton.h"

namespace sinew_constraint_test {

namespace {

using namespace sinew;
using sinew::test::BoneSetup;
using sinew::test::SkeletonBuilder;

// Builds small skeletons whose numbers can be worked out by hand, runs the update pass and checks
// where the constraints leave the bones. A test describes bones, slots and constraints through a
// SkeletonBuilder, creates an snSkeleton from the builder's data, calls
// snSkeleton_updateWorldTransform and reads the bones by index, which follows the order they were
// added in. The skeleton's bones point back into that data, so the builder is declared first and
// destroyed last. A few tests look past the pose, at a path constraint's spaces or at the order of
// the update cache.
struct SkeletonDisposer {
    void operator()(snSkeleton* skeleton) const { snSkeleton_dispose(skeleton); }
};
using Skeleton = std::unique_ptr<snSkeleton, SkeletonDisposer>;

// Where a bone's tip (its length along its x axis) lands in the world.
void tipOf(const snBone* bone, float* x, float* y)
{
    // The length comes unscaled from the bone's data; any scale enters through the world matrix
    // that snBone_localToWorld applies, so the update has to run first.
    snBone_localToWorld(bone, bone->data->length, 0, x, y);
}

// The target is within reach by construction: from the upper bone it lies at (12, 9), a distance
// of 15, and the two bones of length 10 span up to 20. The result is compared with the target's
// own world position, so one check serves the moved root, where the target is at (15, 13), and the
// mirrored skeleton.
TEST(SinewIk, ATwoBoneChainReachesAReachableTargetFromAnyParentFrame)
{
    const struct {
        const char* label;
        bool underRoot; // the chain hangs from a moved root, or starts at the root
        int flipX;
    } cases[] = {
        {"under a root", true, 0},
        {"at the root", false, 0},
        {"at the root, mirrored", false, 1},
    };
    for (const auto& c : cases) {
        SkeletonBuilder b;
        if (c.underRoot) {
            b.bone("root", nullptr, {3, 4});
        }
        b.bone("upper", c.underRoot ? "root" : nullptr, {0, 0, 0, 10});
        // Placed at x = 10, the upper bone's length, so that the lower bone starts at the upper
        // one's tip. The values are x, y, rotation, length.
        b.bone("lower", "upper", {10, 0, 0, 10});
        b.bone("target", c.underRoot ? "root" : nullptr, {12, 9});
        b.ik("reach", {"upper", "lower"}, "target");
        Skeleton skeleton(snSkeleton_create(b.data));
        // The flip belongs to the skeleton and not to its data, so it is set after creation and
        // before the update that reads it.
        skeleton->flipX = c.flipX;
        snSkeleton_updateWorldTransform(skeleton.get());
        const snBone* target = snSkeleton_findBone(skeleton.get(), "target");
        float x = 0;
        float y = 0;
        tipOf(snSkeleton_findBone(skeleton.get(), "lower"), &x, &y);
        EXPECT_NEAR(x, target->worldX, 1e-3f) << c.label;
        EXPECT_NEAR(y, target->worldY, 1e-3f) << c.label;
    }
}

// One bone can only turn, not reach: the target is 20 away and the bone 10 long, so the tip stops
// half way, at (0, 10). With flipY the target is mirrored to (0, -20) and the tip has to follow it
// to (0, -10).
TEST(SinewIk, AOneBoneConstraintOnARootBonePointsItAtTheTarget)
{
    for (int flipY : {0, 1}) {
        SkeletonBuilder b;
        b.bone("root", nullptr, {0, 0, 0, 10});
        b.bone("target", nullptr, {0, 20});
        b.ik("aim", {"root"}, "target");
        Skeleton skeleton(snSkeleton_create(b.data));
        skeleton->flipY = flipY;
        snSkeleton_updateWorldTransform(skeleton.get());
        float x = 0;
        float y = 0;
        tipOf(skeleton->bones[0], &x, &y);
        EXPECT_NEAR(x, 0, 1e-4f) << flipY;
        EXPECT_NEAR(y, flipY ? -10.0f : 10.0f, 1e-4f) << flipY;
    }
}

TEST(SinewIk, MixZeroOnTwoBonesOnlyRecomputesTheChildFromItsLocalValues)
{
    SkeletonBuilder b;
    b.bone("upper", nullptr, {0, 0, 30, 10});
    b.bone("lower", "upper", {10, 0, 0, 10});
    b.bone("target", nullptr, {0, 15});
    b.ik("reach", {"upper", "lower"}, "target")->mix = 0;
    Skeleton skeleton(snSkeleton_create(b.data));
    snBone* upper = skeleton->bones[0];
    snBone* lower = skeleton->bones[1];
    // Only the upper bone gets a world matrix here; the lower one is left for the constraint to
    // compute.
    snBone_updateWorldTransform(upper);
    upper->a = 7; // a stale matrix the constraint must leave alone
    const snIkConstraint* reach = skeleton->ikConstraints[0];
    // Applied directly, because a full update would recompute the upper bone and wipe out the
    // planted 7.
    snIkConstraint_apply(const_cast<snIkConstraint*>(reach));
    EXPECT_EQ(upper->a, 7.0f);
    // The planted value shows where the child's matrix came from: its local x of 10 times 7 gives
    // 70, where the true matrix of a bone at 30 degrees would give about 8.66.
    EXPECT_FLOAT_EQ(lower->worldX, 7 * 10.0f + upper->b * 0 + upper->worldX);
    EXPECT_FLOAT_EQ(lower->appliedRotation, 0.0f);
}

// With a parent scaled 2 by 1 the solver places the child by its local x alone. Had the local y of
// 6 counted, the child would sit sqrt(10² + 6²), about 11.66, from the parent instead of 10.
TEST(SinewIk, ANonUniformParentPutsTheChildOnItsXAxis)
{
    SkeletonBuilder b;
    BoneSetup upper;
    upper.length = 10;
    upper.scaleX = 2;
    upper.scaleY = 1;
    b.bone("upper", nullptr, upper);
    b.bone("lower", "upper", {5, 6, 0, 10});
    b.bone("target", nullptr, {4, 18});
    b.ik("reach", {"upper", "lower"}, "target");
    Skeleton skeleton(snSkeleton_create(b.data));
    snSkeleton_updateWorldTransform(skeleton.get());
    const snBone* parent = skeleton->bones[0];
    const snBone* child = skeleton->bones[1];
    // The child's offset from the parent is along the parent's x axis: its
    // local y of 6 is ignored.
    const float dx = child->worldX - parent->worldX;
    const float dy = child->worldY - parent->worldY;
    // The cross product of the offset with the parent's x axis (a, c); it is zero when the two are
    // parallel, whichever way the solver has turned the parent.
    EXPECT_NEAR(dx * parent->c - dy * parent->a, 0, 1e-3f);
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 10, 1e-3f); // 5 along an axis scaled by 2
}

TEST(SinewIk, AConstraintMissingItsBonesOrTargetDoesNothing)
{
    SkeletonBuilder b;
    b.bone("root", nullptr, {0, 0, 0, 10});
    // The bone exists and the target does not; the next constraint has it the other way round.
    b.ik("headless", {"root"}, "gone");
    b.ik("boneless", {"gone"}, "root");
    Skeleton skeleton(snSkeleton_create(b.data));
    snSkeleton_updateWorldTransform(skeleton.get());
    // A missing target empties the bone list as well, even though "root" could be found, so the
    // count alone shows that there is nothing to solve.
    EXPECT_EQ(skeleton->ikConstraints[0]->bonesCount, 0);
    EXPECT_EQ(skeleton->ikConstraints[1]->bonesCount, 0);
    EXPECT_FLOAT_EQ(skeleton->bones[0]->a, 1.0f);
}

// A bone under a target that sits elsewhere, turned and scaled.
class TransformFixture : public ::testing::Test {
protected:
    // The target is added first and the bone second, so they are bones[0] and bones[1], which
    // run() and the tests rely on. Neither has a parent, so their world values are their local
    // ones. The mixes are left to the tests; the offsets are chosen so that each sum differs from
    // both the bone's and the target's own value.
    void SetUp() override
    {
        BoneSetup target;
        target.x = 50;
        target.y = 60;
        target.rotation = 40;
        target.scaleX = 3;
        target.scaleY = 2;
        b.bone("target", nullptr, target);
        BoneSetup bone;
        bone.x = 1;
        bone.y = 2;
        bone.rotation = 10;
        b.bone("bone", nullptr, bone);
        constraint = b.transform("follow", {"bone"}, "target");
        constraint->offsetRotation = 15;
        constraint->offsetX = 4;
        constraint->offsetY = 5;
        constraint->offsetScaleX = 1;
        constraint->offsetScaleY = 1;
        constraint->offsetShearY = 20;
    }
    // Makes a new skeleton from the current data, so a test changes the constraint or the bone
    // data before calling it. The returned bone belongs to that skeleton and is gone after the
    // next run().
    snBone* run()
    {
        skeleton.reset(snSkeleton_create(b.data));
        snSkeleton_updateWorldTransform(skeleton.get());
        return skeleton->bones[1];
    }
    // Members are destroyed in reverse order, so the skeleton declared below goes before the data
    // its bones point to.
    SkeletonBuilder b;
    snTransformConstraintData* constraint = nullptr;
    Skeleton skeleton;
};

TEST_F(TransformFixture, AllMixesZeroLeaveTheBoneAsItsOwnPoseMadeIt)
{
    snBone* bone = run();
    // A copy of the struct is recomputed from the bone's local values, leaving the constrained
    // bone as it was for the comparison.
    snBone untouched = *bone;
    snBone_updateWorldTransform(&untouched);
    EXPECT_FLOAT_EQ(bone->a, untouched.a);
    EXPECT_FLOAT_EQ(bone->b, untouched.b);
    EXPECT_FLOAT_EQ(bone->c, untouched.c);
    EXPECT_FLOAT_EQ(bone->d, untouched.d);
    EXPECT_FLOAT_EQ(bone->worldX, 1);
    EXPECT_FLOAT_EQ(bone->worldY, 2);
}

TEST_F(TransformFixture, FullMixesTakeTheTargetsTransformPlusTheOffsets)
{
    constraint->rotateMix = constraint->translateMix = constraint->scaleMix = constraint->shearMix = 1;
    snBone* bone = run();
    const snBone* target = skeleton->bones[0];
    float x = 0;
    float y = 0;
    // The offset (4, 5) is in the target's own space, so it is turned by 40 degrees and scaled by
    // 3 and 2 before it is added: the point is about (52.76, 75.37), not (54, 65).
    snBone_localToWorld(target, 4, 5, &x, &y);
    EXPECT_NEAR(bone->worldX, x, 1e-3f);
    EXPECT_NEAR(bone->worldY, y, 1e-3f);
    // The target's 40 degrees plus the offset of 15; the bone's own 10 degrees drop out at full
    // mix. The factor turns radians into degrees.
    EXPECT_NEAR(std::atan2(bone->c, bone->a) * 57.295776f, 55, 1e-3f);
    // The lengths of the two matrix columns are the scales of the x and y axes: 3 + 1 = 4 here and
    // 2 + 1 = 3 on the next line.
    EXPECT_NEAR(std::sqrt(bone->a * bone->a + bone->c * bone->c), 4, 1e-4f);
    EXPECT_NEAR(std::sqrt(bone->b * bone->b + bone->d * bone->d), 3, 1e-4f);
    // The y axis keeps the target's angle to its x axis (90°), plus the
    // shear offset.
    EXPECT_NEAR(std::atan2(bone->d, bone->b) * 57.295776f, 55 + 90 + 20, 1e-3f);
}

// Scale mixing has to cope with an axis of almost no length. The x axis, 0.000005 long, comes out
// as exactly zero instead of being stretched to the mixed scale of 4, while the y axis of length 1
// still reaches 3.
TEST_F(TransformFixture, AnAxisTooShortToScaleCollapsesToZero)
{
    constraint->scaleMix = 1;
    b.data->bones[1]->scaleX = 0.000005f;
    snBone* bone = run();
    EXPECT_EQ(bone->a, 0.0f);
    EXPECT_EQ(bone->c, 0.0f);
    EXPECT_NEAR(std::sqrt(bone->b * bone->b + bone->d * bone->d), 3, 1e-4f);
}

// A path along the x axis from (0, 0) to (100, 0) and, closed, back again,
// its handles a third of the way along so that it runs at an even pace;
// shown by a slot, followed by a bone of length 10 with a child at its tip.
class PathFixture : public ::testing::Test {
protected:
    // A fresh skeleton definition each time.
    void build(bool closed, bool constantSpeed)
    {
        // The old skeleton has to go before emplace() destroys the builder whose data it uses;
        // tests that loop over constantSpeed come through here twice.
        skeleton.reset();
        SkeletonBuilder& b = builder.emplace();
        b.bone("root", nullptr);
        b.bone("a", "root", {0, 0, 0, 10});
        b.bone("b", "a", {10, 0, 0, 10});
        b.slot("path", "root", "path");
        snPathAttachment* path = snPathAttachment_create("path");
        // Evenly spaced control points make the curve linear in t: x = 100t, so t = 0.5 gives (3 ×
        // 33.3 + 3 × 66.7 + 100) / 8 = 50. Distance and t then agree, and the stored lengths and
        // constant speed give the same answers.
        const float third = 100.0f / 3;
        // Per point: its incoming handle, the point, its outgoing handle.
        path->super.vertices = sinew::test::floats({third, 0, 0, 0, third, 0, 2 * third, 0, 100, 0, 2 * third, 0});
        path->super.verticesCount = 12;
        path->super.worldVerticesLength = 12;
        path->closed = closed;
        path->constantSpeed = constantSpeed;
        // Running totals at the end of each curve: 100 on the way out, 200 after the closing curve
        // back. The open path ends at the first.
        path->lengths = sinew::test::floats({100, 200});
        path->lengthsLength = 2;
        snSkin_addAttachment(b.skin("default"), 0, "path", &path->super.super);
        constraint = b.path("follow", {"a"}, "path");
        constraint->translateMix = 1;
        constraint->spacingMode = SN_SPACING_MODE_FIXED;
        constraint->rotateMode = SN_ROTATE_MODE_CHAIN;
    }
    // Returns the world x of bone "a" once the path has placed it. Each call replaces the
    // skeleton, so pointers taken from an earlier one are no longer valid, and other changes to
    // the constraint have to be made beforehand.
    float placeAt(float position)
    {
        constraint->position = position;
        skeleton.reset(snSkeleton_create(builder->data));
        snSkeleton_updateWorldTransform(skeleton.get());
        return skeleton->bones[1]->worldX;
    }
    // Optional so that build() can start again with an empty builder in the same place.
    std::optional<SkeletonBuilder> builder;
    snPathConstraintData* constraint = nullptr;
    Skeleton skeleton;
};

TEST_F(PathFixture, AnOpenPathExtendsAlongItsEndSegmentsBeyondItsEnds)
{
    for (bool constantSpeed : {false, true}) {
        SCOPED_TRACE(constantSpeed ? "constant speed" : "stored lengths");
        build(false, constantSpeed);
        const struct {
            float position, x;
        } cases[] = {{-10, -10}, {0, 0}, {50, 50}, {100, 100}, {130, 130}};
        for (const auto& c : cases) {
            EXPECT_NEAR(placeAt(c.position), c.x, 1e-2f) << c.position;
            EXPECT_NEAR(skeleton->bones[1]->worldY, 0, 1e-4f) << c.position;
        }
    }
}

TEST_F(PathFixture, AClosedPathWrapsPositionsWithAFloatModulo)
{
    for (bool constantSpeed : {false, true}) {
        SCOPED_TRACE(constantSpeed ? "constant speed" : "stored lengths");
        build(true, constantSpeed);
        const struct {
            // The closed path is 200 long: 250 wraps to 50 and -175 to 25. Beyond 100 the path
            // runs back, so -30 wraps to 170 and lands at 200 - 170 = 30, and 150 lands at 50.
            float position, x;
        } cases[] = {{50, 50}, {250, 50}, {-175, 25}, {-30, 30}, {150, 50}};
        for (const auto& c : cases) {
            EXPECT_NEAR(placeAt(c.position), c.x, 1e-2f) << c.position;
        }
    }
}

TEST_F(PathFixture, PercentPositionsScaleByThePathLength)
{
    build(false, false);
    constraint->positionMode = SN_POSITION_MODE_PERCENT;
    // 0.25 of the open path's length of 100.
    EXPECT_NEAR(placeAt(0.25f), 25, 1e-3f);
}

TEST_F(PathFixture, LengthSpacingNeverGoesNegative)
{
    build(false, false);
    constraint->spacingMode = SN_SPACING_MODE_LENGTH;
    constraint->spacing = -50; // shorter than the bone
    placeAt(20);
    const snPathConstraint* follow = skeleton->pathConstraints[0];
    // One bone needs two entries in chain mode, the second being the distance to the point the
    // bone is turned to.
    ASSERT_EQ(follow->spacesCount, 2);
    // The space is the bone's length plus the spacing: 10 - 50 = -40, held at 0. With -4 below it
    // is 10 - 4 = 6.
    EXPECT_EQ(follow->spaces[1], 0.0f);
    constraint->spacing = -4;
    placeAt(20);
    // Read through the skeleton again, because placeAt() has disposed the one that `follow` points
    // into.
    EXPECT_FLOAT_EQ(skeleton->pathConstraints[0]->spaces[1], 6);
}

TEST_F(PathFixture, ChainedBonesAreTurnedToTheNextPointAndTheirChildrenFollow)
{
    build(false, false);
    constraint->rotateMix = 1;
    constraint->spacing = 10;
    builder->data->bones[1]->rotation = 70; // the constraint turns it back along the path
    placeAt(30);
    const snBone* a = skeleton->bones[1];
    const snBone* child = skeleton->bones[2];
    EXPECT_NEAR(std::atan2(a->c, a->a), 0, 1e-4f);
    // The child is not in the constraint's list and moves only by being recomputed after its
    // parent: 30 + 10 = 40. With the parent still at 70 degrees it would be at about (33.4, 9.4).
    EXPECT_NEAR(child->worldX, 40, 1e-3f);
    EXPECT_NEAR(child->worldY, 0, 1e-3f);
}

TEST_F(PathFixture, APathTooShortToFollowOrNotShownLeavesTheBonesAlone)
{
    build(false, false);
    // build() puts a single attachment in the default skin, so the first entry is the path; the
    // cast holds because the attachment base is its first member.
    snPathAttachment* path = reinterpret_cast<snPathAttachment*>(builder->data->defaultSkin->entries->attachment);
    path->super.worldVerticesLength = 6; // one point: no curve
    EXPECT_NEAR(placeAt(50), 0, 1e-4f);
    // Put back to two points, so that the next check depends on the slot alone.
    path->super.worldVerticesLength = 12;
    // The path stays in the skin, but the skeleton made next has a slot that shows nothing, and
    // the bone keeps its place at 0.
    snSlotData_setAttachmentName(builder->data->slots[0], nullptr);
    EXPECT_NEAR(placeAt(50), 0, 1e-4f);
}

} // namespace

namespace {

using namespace sinew;
using sinew::test::SkeletonBuilder;

struct Disposer {
    void operator()(snSkeleton* skeleton) const { snSkeleton_dispose(skeleton); }
};

// Flattens the update cache into names, in the order the entries will run, with a prefix for path
// and transform constraints, so that a whole order can be compared in one go.
std::vector<std::string> cacheOrder(const snSkeleton* skeleton)
{
    std::vector<std::string> order;
    for (int i = 0; i < skeleton->updateCacheCount; ++i) {
        const snUpdate& entry = skeleton->updateCache[i];
        // The entry's object has no type of its own; `type` decides which cast is valid.
        switch (entry.type) {
        case SN_UPDATE_BONE:
            order.push_back(static_cast<snBone*>(entry.object)->data->name);
            break;
        case SN_UPDATE_PATH_CONSTRAINT:
            order.push_back("path:" + std::string(static_cast<snPathConstraint*>(entry.object)->data->name));
            break;
        case SN_UPDATE_TRANSFORM_CONSTRAINT:
            order.push_back("transform:" + std::string(static_cast<snTransformConstraint*>(entry.object)->data->name));
            break;
        default:
            order.push_back("ik");
            break;
        }
    }
    return order;
}

TEST(SinewUpdateOrder, BonesAPathIsWeightedToComeBeforeTheConstraintFollowingIt)
{
    SkeletonBuilder b;
    b.bone("root", nullptr);
    b.bone("a", "root");
    b.bone("hand", "a");
    // Added last, at index 3, yet expected before "a": the path's shape depends on this bone, and
    // "a" is moved along the path.
    b.bone("anchor", "root");
    b.slot("path", "root");
    snPathAttachment* path = snPathAttachment_create("path");
    path->super.bones = SN_CALLOC(int, 2);
    // The list holds a count followed by that many bone indices, here one bone.
    path->super.bones[0] = 1;
    path->super.bones[1] = 3; // "anchor"
    path->super.bonesCount = 2;
    snSkin_addAttachment(b.skin("other"), 0, "path", &path->super.super); // in a skin not shown
    b.path("follow", {"a"}, "path");
    b.transform("copy", {"hand"}, "anchor");
    std::unique_ptr<snSkeleton, Disposer> skeleton(snSkeleton_create(b.data));
    // The hand is recomputed after the path moves its parent, then the
    // transform constraint runs on it.
    EXPECT_EQ(cacheOrder(skeleton.get()),
              (std::vector<std::string>{"root", "anchor", "a", "path:follow", "hand", "transform:copy"}));
}

// A path bending up from (0, 0) to (100, 100).
class CurvedPathFixture : public ::testing::Test {
protected:
    // The curve's control points are (0, 0), (50, 0), (100, 50) and (100, 100); the outermost
    // handles lie outside it. Both bones follow the path although "b" is also a child of "a". The
    // tests adjust the path and the constraint before run().
    void SetUp() override
    {
        b.bone("root", nullptr);
        b.bone("a", "root", {0, 0, 0, 10});
        b.bone("b", "a", {10, 0, 0, 10});
        b.slot("path", "root", "path");
        path = snPathAttachment_create("path");
        path->super.vertices = sinew::test::floats({-50, 0, 0, 0, 50, 0, 100, 50, 100, 100, 100, 150});
        path->super.verticesCount = 12;
        path->super.worldVerticesLength = 12;
        path->lengths = sinew::test::floats({150});
        path->lengthsLength = 1;
        snSkin_addAttachment(b.skin("default"), 0, "path", &path->super.super);
        constraint = b.path("follow", {"a", "b"}, "path");
        constraint->translateMix = 1;
        constraint->rotateMix = 1;
        constraint->rotateMode = SN_ROTATE_MODE_CHAIN;
        constraint->spacingMode = SN_SPACING_MODE_FIXED;
    }
    snSkeleton* run()
    {
        skeleton.reset(snSkeleton_create(b.data));
        snSkeleton_updateWorldTransform(skeleton.get());
        return skeleton.get();
    }
    SkeletonBuilder b;
    snPathAttachment* path = nullptr;
    snPathConstraintData* constraint = nullptr;
    std::unique_ptr<snSkeleton, Disposer> skeleton;
};

TEST_F(CurvedPathFixture, ALaterBoneWithNoSpaceTakesThePathsTangentEvenInChainMode)
{
    constraint->position = 75; // half way along the stored length: t = 0.5
    // Both bones get the same point, so the direction from one point to the next has no length and
    // cannot give an angle.
    constraint->spacing = 0;
    const snSkeleton* s = run();
    // At t = 0.5 the curve is at (68.75, 31.25), heading along (1, 1).
    const snBone* second = s->bones[2];
    // A quarter of pi, the 45 degrees of the tangent at that point.
    EXPECT_NEAR(std::atan2(second->c, second->a), 0.7853982f, 1e-4f);
    EXPECT_NEAR(second->worldX, 68.75f, 1e-3f);
    EXPECT_NEAR(second->worldY, 31.25f, 1e-3f);
}

TEST_F(CurvedPathFixture, ChainScaleStretchesEachBoneToTheNextPoint)
{
    path->super.vertices[7] = 0; // straighten the path along x
    path->super.vertices[9] = 0;
    path->super.vertices[11] = 0;
    // With the handles at thirds again, x = 100t and distances along the path can be read off as
    // x.
    path->super.vertices[6] = 200.0f / 3;
    path->super.vertices[4] = 100.0f / 3;
    path->lengths[0] = 100;
    constraint->rotateMode = SN_ROTATE_MODE_CHAIN_SCALE;
    constraint->spacingMode = SN_SPACING_MODE_LENGTH;
    constraint->spacing = 10; // each bone's length plus 10: points 20 apart
    constraint->position = 5;
    // With a partial mix the bone stretches part way, and the next bone
    // starts at the stretched bone's tip, pulled back by the same share.
    const struct {
        // At full mix the first bone covers the 20 from 5 to 25, twice its length. At half mix it
        // scales by 1 + (2 - 1) × 0.5 = 1.5, its tip is at 5 + 15 = 20, and the second bone lands
        // half way between that tip and its path point at 25.
        float rotateMix, firstScale, secondX;
    } cases[] = {{1, 2, 25}, {0.5f, 1.5f, 22.5f}};
    for (const auto& c : cases) {
        constraint->rotateMix = c.rotateMix;
        const snSkeleton* s = run();
        const snBone* first = s->bones[1];
        // The bone lies along x, so c is 0 and a alone is its scale.
        EXPECT_NEAR(first->a, c.firstScale, 1e-3f) << c.rotateMix;
        EXPECT_NEAR(first->c, 0, 1e-3f) << c.rotateMix;
        EXPECT_NEAR(s->bones[2]->worldX, c.secondX, 1e-3f) << c.rotateMix;
    }
}

TEST_F(CurvedPathFixture, PercentSpacingIsAShareOfThePathLength)
{
    path->super.vertices[7] = 0;
    path->super.vertices[9] = 0;
    path->super.vertices[11] = 0;
    path->super.vertices[6] = 200.0f / 3;
    path->super.vertices[4] = 100.0f / 3;
    path->lengths[0] = 100;
    constraint->spacingMode = SN_SPACING_MODE_PERCENT;
    constraint->spacing = 0.25f;
    constraint->position = 10;
    const snSkeleton* s = run();
    EXPECT_NEAR(s->bones[1]->worldX, 10, 1e-3f);
    // 10 + 0.25 × 100 = 35. The first bone's tip is only at 20: the child is placed by the path
    // and not by its parent.
    EXPECT_NEAR(s->bones[2]->worldX, 35, 1e-3f);
}

} // namespace

} // namespace sinew_constraint_test
