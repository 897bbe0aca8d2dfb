// Skeleton pose: the update order, a bone's world transform under each
// inheritance mode and the flips, skins and attachments on slots, bounds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "SkeletonBuilder.h"
#include "editor-support/sinew/BoundingBoxAttachment.h"
#include "editor-support/sinew/RegionAttachment.h"
#include "editor-support/sinew/Skeleton.h"
#include "editor-support/sinew/SkeletonBounds.h"

namespace sinew_pose_test {

namespace {

using namespace sinew;
using sinew::test::BoneSetup;
using sinew::test::SkeletonBuilder;

// In the tests the skeleton is declared after its builder, so it is destroyed before the builder
// whose data it was created from.
struct SkeletonDisposer {
    void operator()(snSkeleton* skeleton) const { snSkeleton_dispose(skeleton); }
};
using Skeleton = std::unique_ptr<snSkeleton, SkeletonDisposer>;

TEST(SinewPose, IkConstraintsRunShallowestFirstAndEqualDepthsInReverseDataOrder)
{
    // Depth is the number of bones above the first constrained bone: a2 sits under a1 and root, so
    // "deep" has depth 2, while b1 and c1 have depth 1 and the root has 0.
    SkeletonBuilder b;
    b.bone("root", nullptr);
    b.bone("a1", "root");
    b.bone("a2", "a1");
    b.bone("b1", "root");
    b.bone("c1", "root");
    b.bone("target", "root");
    // Depths of the first bones in data order: 2, 1, 1, 0.
    b.ik("deep", {"a2"}, "target");
    b.ik("first", {"b1"}, "target");
    b.ik("second", {"c1"}, "target");
    b.ik("rooted", {"root"}, "target");
    Skeleton skeleton(snSkeleton_create(b.data));

    std::vector<std::string> order;
    for (int i = 0; i < skeleton->ikConstraintsCount; ++i) {
        order.push_back(skeleton->ikConstraintsSorted[i]->data->name);
    }
    // "first" and "second" share depth 1 and come out in the opposite order to the one they were
    // added in. Constraints that touch the same bones can pose differently if this order changes.
    EXPECT_EQ(order, (std::vector<std::string>{"rooted", "second", "first", "deep"}));
    // The update pass runs them in that order too.
    order.clear();
    for (int i = 0; i < skeleton->updateCacheCount; ++i) {
        // The cache mixes several kinds of entry behind one untyped pointer, so the type has to be
        // checked before the cast.
        if (skeleton->updateCache[i].type == SN_UPDATE_IK_CONSTRAINT) {
            order.push_back(static_cast<snIkConstraint*>(skeleton->updateCache[i].object)->data->name);
        }
    }
    EXPECT_EQ(order, (std::vector<std::string>{"rooted", "second", "first", "deep"}));
}

TEST(SinewPose, ChildrenOfAConstrainedBoneAreUpdatedAfterTheConstraint)
{
    // The arm starts at the origin pointing along x with length 10, and its target is straight
    // above at (0, 30). Turning the arm a quarter carries the hand from (10, 0) to (0, 10). If the
    // hand were updated before the constraint ran, it would stay at (10, 0).
    SkeletonBuilder b;
    b.bone("root", nullptr);
    b.bone("arm", "root", {0, 0, 0, 10});
    b.bone("hand", "arm", {10, 0});
    b.bone("target", "root", {0, 30});
    b.ik("aim", {"arm"}, "target");
    Skeleton skeleton(snSkeleton_create(b.data));
    snSkeleton_updateWorldTransform(skeleton.get());
    snBone* hand = snSkeleton_findBone(skeleton.get(), "hand");
    // The arm turns to point up, and the hand goes with it.
    EXPECT_NEAR(hand->worldX, 0, 1e-4f);
    EXPECT_NEAR(hand->worldY, 10, 1e-4f);
    EXPECT_EQ(snSkeleton_findBone(skeleton.get(), "arm")->rotation, 0.0f); // local values stay
}

// Filled by position, both in worldOf and in the expected values of the table, so the order of the
// fields must stay as it is.
struct Matrix {
    float a, b, c, d, x, y;
};

Matrix worldOf(const snBone* bone)
{
    return {bone->a, bone->b, bone->c, bone->d, bone->worldX, bone->worldY};
}

// The tolerance absorbs the rounding in the sine and cosine of 90 degrees, which do not come out
// as exactly 1 and 0. The label names the case, since all cases share these lines.
void expectMatrix(const Matrix& actual, const Matrix& expected, const std::string& label)
{
    EXPECT_NEAR(actual.a, expected.a, 1e-4f) << label;
    EXPECT_NEAR(actual.b, expected.b, 1e-4f) << label;
    EXPECT_NEAR(actual.c, expected.c, 1e-4f) << label;
    EXPECT_NEAR(actual.d, expected.d, 1e-4f) << label;
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << label;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << label;
}

TEST(SinewPose, ABoneTakesFromItsParentWhatItInheritsAndTheFlipsWhereItInheritsLess)
{
    // The parent is at (5, 7), turned a quarter and scaled by 2; the child
    // sits at (10, 0) in it, unturned and unscaled.
    const struct {
        // Inheritance changes the child's axes but not its position, which goes through the
        // parent's whole transform in each row. Without flips, 10 along x is turned onto y and
        // doubled to 20, so the child lands at (5, 7 + 20) = (5, 27). A vertical flip negates that
        // to (5, -27), a horizontal one gives (-5, 27).
        int inheritRotation, inheritScale, flipX, flipY;
        Matrix parent, child;
    } cases[] = {
        {1, 1, 0, 0, {0, -2, 2, 0, 5, 7}, {0, -2, 2, 0, 5, 27}},
        {0, 0, 0, 0, {0, -2, 2, 0, 5, 7}, {1, 0, 0, 1, 5, 27}},
        {1, 0, 0, 0, {0, -2, 2, 0, 5, 7}, {0, -1, 1, 0, 5, 27}},
        {0, 1, 0, 0, {0, -2, 2, 0, 5, 7}, {2, 0, 0, 2, 5, 27}},
        // A bone inheriting both takes the flip through its parent; the others
        // are flipped directly.
        {1, 1, 0, 1, {0, -2, -2, 0, 5, -7}, {0, -2, -2, 0, 5, -27}},
        {0, 0, 0, 1, {0, -2, -2, 0, 5, -7}, {1, 0, 0, -1, 5, -27}},
        {1, 0, 0, 1, {0, -2, -2, 0, 5, -7}, {0, -1, -1, 0, 5, -27}},
        {0, 0, 1, 0, {0, 2, 2, 0, -5, 7}, {-1, 0, 0, 1, -5, 27}},
    };
    for (const auto& c : cases) {
        SkeletonBuilder b;
        BoneSetup parent;
        parent.x = 5;
        parent.y = 7;
        parent.rotation = 90;
        parent.scaleX = 2;
        parent.scaleY = 2;
        b.bone("parent", nullptr, parent);
        snBoneData* child = b.bone("child", "parent", {10, 0});
        // The inherit flags belong to the bone data, whereas the flips belong to the skeleton
        // instance. Both have to be set before the world transforms are computed, because the
        // matrices are not recalculated when a flag changes.
        child->inheritRotation = c.inheritRotation;
        child->inheritScale = c.inheritScale;
        Skeleton skeleton(snSkeleton_create(b.data));
        skeleton->flipX = c.flipX;
        skeleton->flipY = c.flipY;
        snSkeleton_updateWorldTransform(skeleton.get());
        const std::string label = "rotation " + std::to_string(c.inheritRotation) + " scale " +
                                  std::to_string(c.inheritScale) + " flips " + std::to_string(c.flipX) +
                                  std::to_string(c.flipY);
        // Bones keep the order in which they were added, so index 0 is the parent and index 1 the
        // child.
        expectMatrix(worldOf(skeleton->bones[0]), c.parent, label + " parent");
        expectMatrix(worldOf(skeleton->bones[1]), c.child, label + " child");
    }
}

// Only the sign is carried, not the size: the child's scaleY of -3 gives -1. Its scaleX is
// positive, so the -1 it shows for X comes from the root.
TEST(SinewPose, WorldSignsMultiplyDownTheChain)
{
    SkeletonBuilder b;
    BoneSetup mirrored;
    mirrored.scaleX = -1;
    b.bone("root", nullptr, mirrored);
    BoneSetup flipped;
    flipped.scaleY = -3;
    b.bone("child", "root", flipped);
    Skeleton skeleton(snSkeleton_create(b.data));
    snSkeleton_updateWorldTransform(skeleton.get());
    EXPECT_EQ(skeleton->bones[0]->worldSignX, -1.0f);
    EXPECT_EQ(skeleton->bones[0]->worldSignY, 1.0f);
    EXPECT_EQ(skeleton->bones[1]->worldSignX, -1.0f);
    EXPECT_EQ(skeleton->bones[1]->worldSignY, -1.0f);
}

// Two slots on one bone; the default skin holds "a" and "b" for slot 0 and
// "a" for slot 1, the skin "alt" holds "a" for slot 0.
class SlotFixture : public ::testing::Test {
protected:
    // The skins are filled before the skeleton is created because the slots look up their setup
    // attachments at that point. The pointers are kept so that tests can tell by identity which
    // skin an attachment came from.
    void SetUp() override
    {
        b.bone("root", nullptr);
        b.slot("front", "root", "a");
        b.slot("back", "root", "a");
        snSkin* defaultSkin = b.skin("default");
        snSkin* alt = b.skin("alt");
        snSkin_addAttachment(defaultSkin, 0, "a", defaultA = region("front-a"));
        snSkin_addAttachment(defaultSkin, 0, "b", defaultB = region("front-b"));
        snSkin_addAttachment(defaultSkin, 1, "a", backA = region("back-a"));
        snSkin_addAttachment(alt, 0, "a", altA = region("alt-a"));
        skeleton.reset(snSkeleton_create(b.data));
        front = skeleton->slots[0];
    }
    // Returns the common attachment part embedded in the region, which is the type that skins and
    // slots hold.
    static snAttachment* region(const char* name) { return &snRegionAttachment_create(name)->super; }

    // Members are destroyed in reverse order, so the builder has to stay declared before the
    // skeleton made from its data.
    SkeletonBuilder b;
    Skeleton skeleton;
    snAttachment *defaultA = nullptr, *defaultB = nullptr, *backA = nullptr, *altA = nullptr;
    snSlot* front = nullptr;
};

TEST_F(SlotFixture, SlotsStartWithTheirSetupAttachmentFromTheDefaultSkin)
{
    EXPECT_EQ(front->attachment, defaultA);
    // Both slots name their attachment "a". The skin's key also includes the slot index, so slot 1
    // gets its own region and not the one of slot 0.
    EXPECT_EQ(skeleton->slots[1]->attachment, backA);
    EXPECT_EQ(skeleton->drawOrder[1], skeleton->slots[1]);
}

TEST_F(SlotFixture, SettingTheSameAttachmentAgainKeepsItsTimeAndDeform)
{
    // Moves the skeleton's clock to 2, so that an attachment time of 0 can only mean that the time
    // was left alone.
    snSkeleton_update(skeleton.get(), 2);
    // Fills in by hand what a deform would leave on the slot: two floats in use in a buffer with
    // room for two.
    front->attachmentVertices = sinew::test::floats({1, 2});
    front->attachmentVerticesCapacity = 2;
    front->attachmentVerticesCount = 2;
    snSlot_setAttachment(front, defaultA);
    EXPECT_EQ(front->attachmentTime, 0.0f);
    EXPECT_EQ(front->attachmentVerticesCount, 2);
    // A real change stamps the slot with the current time, 2, and drops the deform, whose offsets
    // belonged to the previous attachment.
    snSlot_setAttachment(front, defaultB);
    EXPECT_EQ(front->attachmentTime, 2.0f);
    EXPECT_EQ(front->attachmentVerticesCount, 0);
    EXPECT_EQ(front->attachmentVerticesCapacity, 2); // kept for the next deform
}

TEST_F(SlotFixture, SetAttachmentChangesOnlyWhatItCanFind)
{
    // The result is 1 when the request was carried out. A null attachment name is a valid request
    // that empties the slot, while an unknown slot or attachment gives 0 and leaves the slot as it
    // was.
    const struct {
        const char* slot;
        const char* attachment;
        int result;
        bool frontEmpty;
    } cases[] = {
        {"front", "missing", 0, false},
        {"nowhere", "a", 0, false},
        {"front", nullptr, 1, true},
    };
    for (const auto& c : cases) {
        // Puts the slot back first, so that no row depends on what the one before it did.
        snSlot_setAttachment(front, defaultA);
        EXPECT_EQ(snSkeleton_setAttachment(skeleton.get(), c.slot, c.attachment), c.result) << c.slot;
        EXPECT_EQ(front->attachment, c.frontEmpty ? nullptr : defaultA) << c.slot;
    }
    EXPECT_EQ(snSkeleton_setAttachment(skeleton.get(), "front", "b"), 1);
    EXPECT_EQ(front->attachment, defaultB);
}

TEST_F(SlotFixture, ChangingSkinsSwapsOnlyTheAttachmentsTheOldSkinShowed)
{
    // An unknown name is refused before anything changes, so the current skin stays in place.
    EXPECT_EQ(snSkeleton_setSkinByName(skeleton.get(), "missing"), 0);
    EXPECT_EQ(skeleton->skin, nullptr);
    // With no skin yet, slots take the new skin's setup attachments.
    EXPECT_EQ(snSkeleton_setSkinByName(skeleton.get(), "alt"), 1);
    EXPECT_EQ(front->attachment, altA);
    EXPECT_EQ(skeleton->slots[1]->attachment, backA);                                   // alt has none for it
    EXPECT_EQ(snSkeleton_getAttachmentForSlotName(skeleton.get(), "back", "a"), backA); // default skin fallback
    // From alt to default: the front slot shows alt's "a", so it gets the default "a".
    EXPECT_EQ(snSkeleton_setSkinByName(skeleton.get(), "default"), 1);
    EXPECT_EQ(front->attachment, defaultA);
    // A null name counts as success: it removes the skin but leaves the attachments the slots
    // already show.
    EXPECT_EQ(snSkeleton_setSkinByName(skeleton.get(), nullptr), 1);
    EXPECT_EQ(skeleton->skin, nullptr);
    EXPECT_EQ(front->attachment, defaultA);
}

TEST_F(SlotFixture, TheSetupPoseRestoresColoursAttachmentsAndDrawOrder)
{
    // Colour, attachment, draw order and bone position are all moved off their setup values first,
    // so that one call has to restore both the bones and the slots.
    front->r = 0.25f;
    snSlot_setAttachment(front, nullptr);
    // Swaps entries of the draw order only. The slots array keeps its order, so slot 0 is still
    // the front slot when the result is checked.
    std::swap(skeleton->drawOrder[0], skeleton->drawOrder[1]);
    skeleton->bones[0]->x = 40;
    snSkeleton_setToSetupPose(skeleton.get());
    EXPECT_EQ(front->r, 1.0f);
    EXPECT_EQ(front->attachment, defaultA);
    EXPECT_EQ(skeleton->drawOrder[0], front);
    EXPECT_EQ(skeleton->bones[0]->x, 0.0f);
}

TEST(SinewPose, BoundsWithoutBoundingBoxesContainNothing)
{
    SkeletonBuilder b;
    b.bone("root", nullptr);
    b.slot("body", "root");
    Skeleton skeleton(snSkeleton_create(b.data));
    snSkeleton_updateWorldTransform(skeleton.get());
    snSkeletonBounds* bounds = snSkeletonBounds_create();
    snSkeletonBounds_update(bounds, skeleton.get(), 1);
    EXPECT_EQ(bounds->count, 0);
    // With no box the minimum is above the maximum, an inverted range that no point can lie in.
    // The loop below also tries the two extreme values themselves, since a test against one side
    // alone would let one of them in.
    EXPECT_EQ(bounds->minX, 2147483648.0f);
    EXPECT_EQ(bounds->minY, 2147483648.0f);
    EXPECT_EQ(bounds->maxX, -2147483648.0f);
    EXPECT_EQ(bounds->maxY, -2147483648.0f);
    for (float x : {0.0f, 2147483648.0f, -2147483648.0f}) {
        EXPECT_FALSE(snSkeletonBounds_aabbContainsPoint(bounds, x, x)) << x;
    }
    snSkeletonBounds_dispose(bounds);
}

TEST(SinewPose, BoundsSpanTheBoundingBoxesSlotsShow)
{
    SkeletonBuilder b;
    // The box runs from -1 to 3 and from -2 to 4 around its bone. The bone stands at x = 100, so
    // the world bounds are 99 to 103 across and still -2 to 4 upwards.
    b.bone("root", nullptr, {100, 0});
    b.slot("hit", "root", "box");
    // This slot shows no box, so the bounds must skip it and count only one.
    b.slot("plain", "root");
    snBoundingBoxAttachment* box = snBoundingBoxAttachment_create("box");
    box->super.vertices = sinew::test::floats({-1, -2, 3, -2, 3, 4});
    // Counts are in floats, not points: three corners make 6, and the polygon's count below
    // follows the same rule.
    box->super.verticesCount = 6;
    box->super.worldVerticesLength = 6;
    snSkin_addAttachment(b.skin("default"), 0, "box", &box->super.super);
    Skeleton skeleton(snSkeleton_create(b.data));
    snSkeleton_updateWorldTransform(skeleton.get());
    snSkeletonBounds* bounds = snSkeletonBounds_create();
    for (int pass = 0; pass < 2; ++pass) { // the second pass reuses the polygon
        snSkeletonBounds_update(bounds, skeleton.get(), 1);
        ASSERT_EQ(bounds->count, 1);
        EXPECT_EQ(bounds->boundingBoxes[0], box);
        EXPECT_EQ(bounds->polygons[0]->count, 6);
        EXPECT_FLOAT_EQ(bounds->minX, 99);
        EXPECT_FLOAT_EQ(bounds->maxX, 103);
        EXPECT_FLOAT_EQ(bounds->minY, -2);
        EXPECT_FLOAT_EQ(bounds->maxY, 4);
    }
    // The point (103, 4) is the upper corner itself, so the edges count as inside.
    EXPECT_TRUE(snSkeletonBounds_aabbContainsPoint(bounds, 103, 4));
    EXPECT_FALSE(snSkeletonBounds_aabbContainsPoint(bounds, 98, 0));
    snSkeletonBounds_dispose(bounds);
}

} // namespace

} // namespace sinew_pose_test
