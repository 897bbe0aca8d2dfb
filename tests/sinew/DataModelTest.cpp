// Skeleton data: skins, lookups by name, attachments and how they dispose,
// the attachment loader's errors, and the allocation hooks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "SkeletonBuilder.h"
#include "editor-support/sinew/AttachmentLoader.h"
#include "editor-support/sinew/BoundingBoxAttachment.h"
#include "editor-support/sinew/MeshAttachment.h"
#include "editor-support/sinew/RegionAttachment.h"
#include "editor-support/sinew/Skeleton.h"

namespace sinew_data_model_test {

namespace {

using namespace sinew;
using sinew::test::SkeletonBuilder;

// Exercises the data layer mostly without a skeleton: objects are made with their create
// functions, given arrays by hand, checked, and disposed. Much of it is about ownership, so the
// dispose calls and their order are part of what is tested, and a leak or double free shows up
// only when the tests run under ASan. The vertex tests do update a skeleton, because world
// vertices need bone matrices. The loader and timeline tests plug in their own functions and count
// how often they are called.
TEST(SinewData, ASkinFindsTheAttachmentAddedLastForASlotAndName)
{
    snSkin* skin = snSkin_create("default");
    snAttachment* first = &snRegionAttachment_create("first")->super;
    snAttachment* second = &snRegionAttachment_create("second")->super;
    snAttachment* other = &snRegionAttachment_create("other")->super;
    // The key is the slot index with the name given here, not the attachment's own name, so
    // "first" is found as "head".
    snSkin_addAttachment(skin, 0, "head", first);
    snSkin_addAttachment(skin, 1, "head", other);
    // Same slot and name as the first one. The newer entry hides the older, which still belongs to
    // the skin and is disposed with it.
    snSkin_addAttachment(skin, 0, "head", second);
    EXPECT_EQ(snSkin_getAttachment(skin, 0, "head"), second);
    EXPECT_EQ(snSkin_getAttachment(skin, 1, "head"), other);
    EXPECT_EQ(snSkin_getAttachment(skin, 0, "Head"), nullptr);
    EXPECT_EQ(snSkin_getAttachment(skin, 2, "head"), nullptr);
    EXPECT_EQ(snSkin_getAttachment(skin, -1, "head"), nullptr);
    snSkin_dispose(skin); // disposes all three (ASan reports a leak otherwise)
}

// Covers both ways a lookup can fail: among entries that do not match, and in lists with nothing
// in them, such as events and animations here.
TEST(SinewData, LookupsMatchExactNamesAndReportAbsenceWithoutChanges)
{
    SkeletonBuilder b;
    b.bone("root", nullptr);
    b.bone("arm", "root");
    b.slot("body", "root");
    b.slot("hand", "arm");
    b.skin("default");
    b.ik("reach", {"arm"}, "root");
    snSkeletonData* data = b.data;

    EXPECT_EQ(snSkeletonData_findBoneIndex(data, "arm"), 1);
    EXPECT_EQ(snSkeletonData_findSlotIndex(data, "hand"), 1);
    EXPECT_EQ(snSkeletonData_findBone(data, "arm"), data->bones[1]);
    EXPECT_EQ(snSkeletonData_findIkConstraint(data, "reach"), data->ikConstraints[0]);
    // Near misses in case and trailing space, an empty name and an unknown one. Pointer lookups
    // answer null, index lookups -1.
    for (const char* name : {"Arm", "arm ", "", "missing"}) {
        EXPECT_EQ(snSkeletonData_findBone(data, name), nullptr) << name;
        EXPECT_EQ(snSkeletonData_findBoneIndex(data, name), -1) << name;
        EXPECT_EQ(snSkeletonData_findSlot(data, name), nullptr) << name;
        EXPECT_EQ(snSkeletonData_findSlotIndex(data, name), -1) << name;
        EXPECT_EQ(snSkeletonData_findSkin(data, name), nullptr) << name;
        EXPECT_EQ(snSkeletonData_findEvent(data, name), nullptr) << name;
        EXPECT_EQ(snSkeletonData_findAnimation(data, name), nullptr) << name;
        EXPECT_EQ(snSkeletonData_findIkConstraint(data, name), nullptr) << name;
        EXPECT_EQ(snSkeletonData_findTransformConstraint(data, name), nullptr) << name;
        EXPECT_EQ(snSkeletonData_findPathConstraint(data, name), nullptr) << name;
    }
    // A failed lookup must not add an entry.
    EXPECT_EQ(data->bonesCount, 2);
    EXPECT_EQ(data->slotsCount, 2);
}

TEST(SinewData, NewDefinitionsStartFromTheirStatedDefaults)
{
    // The index is whatever the caller passes; it is stored without regard to other bones.
    snBoneData* bone = snBoneData_create(3, "b", nullptr);
    EXPECT_EQ(bone->index, 3);
    EXPECT_EQ(bone->scaleX, 1.0f);
    EXPECT_EQ(bone->scaleY, 1.0f);
    EXPECT_EQ(bone->inheritRotation, 1);
    EXPECT_EQ(bone->inheritScale, 1);
    snSlotData* slot = snSlotData_create(0, "s", bone);
    EXPECT_EQ(slot->a, 1.0f);
    EXPECT_EQ(slot->attachmentName, nullptr);
    snSlotData_setAttachmentName(slot, "x");
    // Setting the name again replaces the first one, whose storage must not be left behind.
    snSlotData_setAttachmentName(slot, "y");
    EXPECT_STREQ(slot->attachmentName, "y");
    snIkConstraintData* ik = snIkConstraintData_create("ik");
    EXPECT_EQ(ik->bendDirection, 1);
    EXPECT_EQ(ik->mix, 1.0f);
    snIkConstraintData_dispose(ik);
    // The slot was made from the bone, so it is disposed before it.
    snSlotData_dispose(slot);
    snBoneData_dispose(bone);
}

TEST(SinewData, ALinkedMeshSharesItsParentsGeometryAndDisposesWithoutIt)
{
    snMeshAttachment* parent = snMeshAttachment_create("parent");
    parent->super.vertices = sinew::test::floats({0, 0, 1, 0, 1, 1});
    parent->super.verticesCount = 6;
    parent->super.worldVerticesLength = 6;
    // The contents stay zero; only the pointers are compared below.
    parent->super.bones = SN_CALLOC(int, 2);
    parent->super.bonesCount = 2;
    parent->regionUVs = sinew::test::floats({0, 0, 1, 0, 1, 1});
    parent->triangles = SN_CALLOC(unsigned short, 3);
    parent->trianglesCount = 3;
    parent->edges = SN_CALLOC(int, 2);
    parent->edgesCount = 2;
    parent->width = 8;

    snMeshAttachment* linked = snMeshAttachment_create("linked");
    linked->path = snString_copy("linked.png");
    linked->regionU2 = 0.5f;
    linked->regionV2 = 0.5f;
    // Has to come before snMeshAttachment_updateUVs, which works from the regionUVs taken over
    // from the parent.
    snMeshAttachment_setParentMesh(linked, parent);
    snMeshAttachment_updateUVs(linked);
    // Equal pointers, not just equal values: the geometry is shared, so it must be freed once,
    // with the parent. The uvs, by contrast, are the linked mesh's own.
    EXPECT_EQ(linked->super.vertices, parent->super.vertices);
    EXPECT_EQ(linked->super.bones, parent->super.bones);
    EXPECT_EQ(linked->regionUVs, parent->regionUVs);
    EXPECT_EQ(linked->triangles, parent->triangles);
    EXPECT_EQ(linked->edges, parent->edges);
    EXPECT_EQ(linked->width, 8.0f);
    ASSERT_NE(linked->uvs, nullptr);
    // The third vertex has a u of 1 within the region, which maps to the linked mesh's regionU2.
    EXPECT_FLOAT_EQ(linked->uvs[4], 0.5f); // its own region's coordinates

    // The linked mesh goes first; ASan reports any double free or leak.
    snAttachment_dispose(&linked->super.super);
    // Reads the shared array after the linked mesh has gone, which would fail under ASan if that
    // mesh had freed it.
    EXPECT_EQ(parent->super.vertices[2], 1.0f);
    snAttachment_dispose(&parent->super.super);
}

TEST(SinewData, MeshUvsFollowTheRegionAndItsRotation)
{
    snMeshAttachment* mesh = snMeshAttachment_create("m");
    // Four floats, that is two vertices.
    mesh->super.worldVerticesLength = 4;
    mesh->regionUVs = sinew::test::floats({0.25f, 0.5f, 1, 0});
    mesh->regionU = 0.5f;
    mesh->regionV = 0.25f;
    mesh->regionU2 = 1;
    mesh->regionV2 = 0.75f;
    const struct {
        int rotate;
        // Upright, (0.25, 0.5) gives u = 0.5 + 0.25 × 0.5 = 0.625 and v = 0.25 + 0.5 × 0.5 = 0.5.
        // Rotated, u and v change places and v runs backwards: u = 0.5 + 0.5 × 0.5 = 0.75 and v =
        // 0.75 - 0.25 × 0.5 = 0.625.
        float expected[4];
    } cases[] = {
        {0, {0.625f, 0.5f, 1.0f, 0.25f}},
        {1, {0.75f, 0.625f, 0.5f, 0.25f}},
    };
    for (const auto& c : cases) {
        mesh->regionRotate = c.rotate;
        // The second round computes from regionUVs again and not from the uvs of the first, so the
        // results do not pile up.
        snMeshAttachment_updateUVs(mesh);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(mesh->uvs[i], c.expected[i]) << c.rotate << " " << i;
        }
    }
    snAttachment_dispose(&mesh->super.super);
}

TEST(SinewData, ARegionQuadIsPlacedScaledAndTurnedOnItsBone)
{
    snRegionAttachment* region = snRegionAttachment_create("r");
    region->width = 20;
    region->height = 10;
    region->regionWidth = 20;
    region->regionHeight = 10;
    // Original and packed size are equal, so no trimmed border shifts the corners.
    region->regionOriginalWidth = 20;
    region->regionOriginalHeight = 10;
    region->x = 100;
    region->rotation = 90;
    // Works the corners out from the fields above, so it has to be called after they are set. The
    // turn comes before the move: (-10, -5) becomes (5, -10), then (105, -10).
    snRegionAttachment_updateOffset(region);
    // Corners (−10,−5), (−10,5), (10,5), (10,−5) turned a quarter and moved.
    const float expected[8] = {105, -10, 95, -10, 95, 10, 105, 10};
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(region->offset[i], expected[i], 1e-4f) << i;
    }
    snRegionAttachment_setUVs(region, 0.1f, 0.2f, 0.3f, 0.4f, 0);
    // The corners are in the same order as the offsets. The first one, with the lowest y, takes
    // the larger v of 0.4, because v grows downwards.
    const float upright[8] = {0.1f, 0.4f, 0.1f, 0.2f, 0.3f, 0.2f, 0.3f, 0.4f};
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(region->uvs[i], upright[i]) << i;
    }
    snRegionAttachment_setUVs(region, 0.1f, 0.2f, 0.3f, 0.4f, 1);
    // Each corner takes the pair that the corner before it has when upright, the first taking the
    // last one's.
    const float rotated[8] = {0.3f, 0.4f, 0.1f, 0.4f, 0.1f, 0.2f, 0.3f, 0.2f};
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(region->uvs[i], rotated[i]) << i;
    }
    snAttachment_dispose(&region->super);
}

// A skeleton of one bone at (10, 20), turned a quarter, with a slot showing a
// two-vertex polygon; the skeleton sits at (1000, 0).
class VertexFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        b.bone("root", nullptr, {10, 20, 90});
        b.bone("other", nullptr, {-5, 0});
        b.slot("slot", "root");
        skeleton = snSkeleton_create(b.data);
        // Every expected x below includes this 1000, so a result that left out the skeleton's
        // position would stand out.
        skeleton->x = 1000;
        snSkeleton_updateWorldTransform(skeleton);
        box = snBoundingBoxAttachment_create("box");
        // Counted in floats: two vertices of x and y.
        box->super.worldVerticesLength = 4;
        slot = skeleton->slots[0];
    }
    void TearDown() override
    {
        // The box was not added to a skin, so the fixture has to dispose it.
        snAttachment_dispose(&box->super.super);
        snSkeleton_dispose(skeleton);
    }
    SkeletonBuilder b;
    snSkeleton* skeleton = nullptr;
    snBoundingBoxAttachment* box = nullptr;
    snSlot* slot = nullptr;
};

TEST_F(VertexFixture, ADeformReplacesTheSetupVerticesRatherThanAddingToThem)
{
    box->super.vertices = sinew::test::floats({1, 0, 0, 2});
    box->super.verticesCount = 4;
    // The deform array is filled in both cases; attachmentVerticesCount decides whether it is
    // used, and 0 falls back to the setup vertices.
    slot->attachmentVertices = sinew::test::floats({3, 0, 0, 4});
    slot->attachmentVerticesCapacity = 4;
    const struct {
        int deformCount;
        float expected[4];
    } cases[] = {
        {0, {1010, 21, 1008, 20}}, // (1,0) → (0,1); (0,2) → (−2,0)
        {4, {1010, 23, 1006, 20}}, // (3,0) → (0,3); (0,4) → (−4,0)
    };
    for (const auto& c : cases) {
        slot->attachmentVerticesCount = c.deformCount;
        float out[4] = {};
        snBoundingBoxAttachment_computeWorldVertices(box, slot, out);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(out[i], c.expected[i], 1e-4f) << c.deformCount << " " << i;
        }
    }
}

TEST_F(VertexFixture, WeightedVerticesBlendTheirBonesAndADeformOffsetsEachOne)
{
    // Vertex 0 on "other" alone; vertex 1 half on each bone.
    box->super.bones = SN_CALLOC(int, 5);
    // For each vertex, a count and then that many bone indices: {1, 1} is one bone, "other"; {2,
    // 0, 1} is two bones, "root" and "other".
    const int bones[5] = {1, 1, 2, 0, 1};
    for (int i = 0; i < 5; ++i) {
        box->super.bones[i] = bones[i];
    }
    box->super.bonesCount = 5;
    // Each weight has x, y and a share, with x and y in the space of its own bone. Three weights
    // make nine floats.
    box->super.vertices = sinew::test::floats({1, 1, 1, 2, 0, 0.5f, 2, 0, 0.5f});
    box->super.verticesCount = 9;
    // A deform has one x, y pair for each weight, not for each vertex, and leaves the shares
    // alone; hence six floats for two vertices.
    slot->attachmentVertices = sinew::test::floats({0, 0, 0, 0, 1, 1});
    slot->attachmentVerticesCapacity = 6;
    const struct {
        int deformCount;
        // Vertex 0 is (1, 1) on "other": (-4, 1), then 996 with the skeleton's x. Vertex 1 is half
        // of (10, 22) plus half of (-3, 0), that is (3.5, 11); deformed, half of (10, 22) plus
        // half of (-2, 1), that is (4, 11.5).
        float expected[4];
    } cases[] = {
        // root maps (2,0) to (10,22); other maps (2,0) to (−3,0).
        {0, {996, 1, 1003.5f, 11}},
        // the deform adds (1,1) to the second weight's vertex: other maps (3,1) to (−2,1).
        {6, {996, 1, 1004, 11.5f}},
    };
    for (const auto& c : cases) {
        slot->attachmentVerticesCount = c.deformCount;
        float out[6] = {};
        // Writes four floats from out[2] on, which also checks the output offset.
        snVertexAttachment_computeWorldVertices1(&box->super, 0, 4, slot, out, 2);
        for (int i = 0; i < 4; ++i) {
            EXPECT_NEAR(out[2 + i], c.expected[i], 1e-4f) << c.deformCount << " " << i;
        }
        // A range that starts at the second vertex skips the first one's weights.
        float tail[2] = {};
        // Bone list, weights and deform pairs all have to be stepped past by the first vertex's
        // bone count; otherwise the deformed case would read the wrong pairs.
        snVertexAttachment_computeWorldVertices1(&box->super, 2, 2, slot, tail, 0);
        EXPECT_NEAR(tail[0], c.expected[2], 1e-4f);
        EXPECT_NEAR(tail[1], c.expected[3], 1e-4f);
    }
}

// The base comes first, so a pointer to it can be cast back to the whole record to reach the
// counter.
struct LoaderRecord {
    snAttachmentLoader super;
    int disposedAttachments;
};

// Makes regions and refuses other types by recording the error on the loader before returning
// null.
snAttachment* createOnlyRegions(snAttachmentLoader* self, snSkin*, int type, const char* name, const char*)
{
    if (type == SN_ATTACHMENT_REGION) {
        return &snRegionAttachment_create(name)->super;
    }
    _spAttachmentLoader_setUnknownTypeError(self, type);
    return nullptr;
}

void countDisposal(snAttachmentLoader* self, snAttachment*)
{
    ++reinterpret_cast<LoaderRecord*>(self)->disposedAttachments;
}

void disposeLoader(snAttachmentLoader* self)
{
    _spAttachmentLoader_deinit(self);
}

TEST(SinewData, ALoaderReportsOnlyItsLastFailureAndSeesItsAttachmentsGo)
{
    LoaderRecord* loader = SN_NEW(LoaderRecord);
    // The functions are passed in the order dispose, create, configure, dispose attachment.
    _spAttachmentLoader_init(&loader->super, disposeLoader, createOnlyRegions, nullptr, countDisposal);

    EXPECT_EQ(snAttachmentLoader_createAttachment(&loader->super, nullptr, 7, "x", "x"), nullptr);
    // The message is kept in two parts, the second being the type number as text.
    EXPECT_STREQ(loader->super.error1, "Unknown attachment type: ");
    EXPECT_STREQ(loader->super.error2, "7");

    snAttachment* region = snAttachmentLoader_createAttachment(&loader->super, nullptr, 0, "r", "r");
    ASSERT_NE(region, nullptr);
    // A successful create clears the last error, so it has to be read before the next call.
    EXPECT_EQ(loader->super.error1, nullptr);
    EXPECT_EQ(loader->super.error2, nullptr);
    snAttachmentLoader_configureAttachment(&loader->super, region); // no configure: nothing
    // Ties the region to the loader, so that disposing it reaches countDisposal. The loader must
    // therefore outlive the region.
    region->attachmentLoader = &loader->super;
    snAttachment_dispose(region);
    EXPECT_EQ(loader->disposedAttachments, 1);
    snAttachmentLoader_dispose(&loader->super);
}

struct CountingTimeline {
    snTimeline super;
    // The counter lives in the test, since the timeline is freed by the time it is checked.
    int* disposals;
};

void disposeCountingTimeline(snTimeline* self)
{
    CountingTimeline* timeline = reinterpret_cast<CountingTimeline*>(self);
    ++*timeline->disposals;
    // Each timeline has its own vtable here, so it is freed along with the timeline.
    SN_FREE(self->vtable);
    SN_FREE(self);
}

TEST(SinewData, AnAnimationDisposesEveryTimelineItWasGiven)
{
    int disposals = 0;
    snAnimation* animation = snAnimation_create("walk", 3);
    EXPECT_STREQ(animation->name, "walk");
    // Two of the three places are filled; disposing has to pass over the empty one and still reach
    // both timelines.
    for (int i = 0; i < 2; ++i) { // the last entry stays unset, as after a failed read
        CountingTimeline* timeline = SN_NEW(CountingTimeline);
        timeline->super.vtable = SN_NEW(snTimelineVtable);
        timeline->super.vtable->dispose = disposeCountingTimeline;
        timeline->disposals = &disposals;
        animation->timelines[i] = &timeline->super;
    }
    snAnimation_dispose(animation);
    EXPECT_EQ(disposals, 2);
}

TEST(SinewData, CountedAllocationsRefuseSizesThatOverflow)
{
    // Has to exist before the calls it counts.
    sinew::test::AllocationHooks hooks;
    // Half the largest size_t times 4 does not fit in size_t. The count of 0 on the next line
    // shows that the request is refused before it reaches the allocation hook.
    EXPECT_EQ(sinew::_calloc(static_cast<size_t>(-1) / 2, 4, __FILE__, __LINE__), nullptr);
    EXPECT_EQ(hooks.allocations(), 0);
    char* copy = snString_copy("abc");
    EXPECT_STREQ(copy, "abc");
    EXPECT_EQ(hooks.allocations(), 1);
    SN_FREE(copy);
    EXPECT_EQ(hooks.releases(), 1);
}

} // namespace

} // namespace sinew_data_model_test
