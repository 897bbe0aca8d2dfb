// Animation timelines: frame lookup, curves, each kind's application and
// the firing of events across loops.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "SkeletonBuilder.h"
#include "editor-support/sinew/Animation.h"
#include "editor-support/sinew/Event.h"
#include "editor-support/sinew/MeshAttachment.h"
#include "editor-support/sinew/RegionAttachment.h"
#include "editor-support/sinew/Skeleton.h"

namespace sinew_timeline_test {

namespace {

using namespace sinew;
using sinew::test::BoneSetup;
using sinew::test::SkeletonBuilder;

// Checks timelines by keying one in the test, applying it to a small skeleton at a chosen time and
// reading the bone, slot or constraint fields it wrote. OneBone and DeformFixture hold skeletons
// shared by several tests, apply() is the short way into snTimeline_apply, and Events gathers the
// names that fire. Applying changes the skeleton in place, so a result can depend on what an
// earlier apply left. The tests that loop over times on a skeleton therefore return to the setup
// pose or build a new skeleton for each case.
struct SkeletonDisposer {
    void operator()(snSkeleton* skeleton) const { snSkeleton_dispose(skeleton); }
};
using Skeleton = std::unique_ptr<snSkeleton, SkeletonDisposer>;

// Takes void* because the timeline kinds are separate C structs, so one deleter serves them all.
// The cast holds only while snTimeline sits at the very start of each kind.
struct TimelineDisposer {
    void operator()(void* timeline) const { snTimeline_dispose(static_cast<snTimeline*>(timeline)); }
};
// Releases the timeline at the end of its scope. A timeline handed to an snAnimation is held by a
// plain pointer instead, as in the looping test.
template <typename T>
using Owned = std::unique_ptr<T, TimelineDisposer>;

// Passes -1 as the last time and no event array, so it suits the kinds that pose the skeleton;
// events go through Events::fire. With alpha below 1 the result usually depends on the pose the
// skeleton is in before the call.
void apply(const void* timeline, snSkeleton* skeleton, float time, float alpha = 1)
{
    snTimeline_apply(static_cast<const snTimeline*>(timeline), skeleton, -1, time, nullptr, nullptr, alpha);
}

struct OneBone {
    OneBone()
    {
        // The setup position and rotation are not zero, so a timeline that wrote its key as the
        // final value, rather than adding it to the setup pose, is caught: a key of 10 for x must
        // end at 20.
        b.bone("root", nullptr, BoneSetup{10, 20, 5});
        b.slot("slot", "root");
        // Has to follow the bone and slot calls, because the skeleton is built from b.data as it
        // stands here.
        skeleton.reset(snSkeleton_create(b.data));
    }
    snBone* bone() const { return skeleton->bones[0]; }
    // Declared before the skeleton so that it is destroyed after it: the skeleton was made from
    // this builder's data.
    SkeletonBuilder b;
    Skeleton skeleton;
};

TEST(SinewTimeline, TranslateTakesTheFrameAtOrBeforeTheTimeAndInterpolatesToTheNext)
{
    OneBone s;
    Owned<snTranslateTimeline> line(snTranslateTimeline_create(3));
    snTranslateTimeline_setFrame(line.get(), 0, 1, 0, 0);
    snTranslateTimeline_setFrame(line.get(), 1, 2, 10, -10);
    // The last interval is twice as long as the first, so the percent has to be divided by the
    // interval's length. At time 3 it is (3 - 2) / (4 - 2) = 0.5, giving x = 10 + 20 = 30 and y =
    // 20 + 0 = 20.
    snTranslateTimeline_setFrame(line.get(), 2, 4, 30, 10);
    const struct {
        float time, x, y;
    } cases[] = {
        {0.5f, 10, 20}, // before the first frame: untouched
        {1, 10, 20},    // on a frame: that frame, percent 0
        {1.5f, 15, 15}, // half way
        {2, 20, 10},    // exactly the middle frame
        {3, 30, 20},    // half way to the last
        {4, 40, 30},    // the last frame
        {100, 40, 30},  // after it: the last frame holds
    };
    for (const auto& c : cases) {
        // Keeps the cases independent. A time before the first frame writes nothing, so without
        // the reset it would show the result of whichever case ran before it.
        snSkeleton_setToSetupPose(s.skeleton.get());
        apply(line.get(), s.skeleton.get(), c.time);
        EXPECT_FLOAT_EQ(s.bone()->x, c.x) << "time " << c.time;
        EXPECT_FLOAT_EQ(s.bone()->y, c.y) << "time " << c.time;
    }
}

TEST(SinewTimeline, BinarySearchFindsEveryIntervalOfALongTimeline)
{
    OneBone s;
    const int frames = 1000;
    Owned<snTranslateTimeline> line(snTranslateTimeline_create(frames));
    for (int i = 0; i < frames; ++i) {
        // Time i carries x = 2i, so every interval has its own range of results and a search that
        // lands one frame off cannot give the expected number.
        snTranslateTimeline_setFrame(line.get(), i, static_cast<float>(i), static_cast<float>(i * 2), 0);
    }
    // Stops one short of the frame count, since the last frame starts no interval.
    for (int i = 0; i < frames - 1; ++i) {
        snSkeleton_setToSetupPose(s.skeleton.get());
        apply(line.get(), s.skeleton.get(), i + 0.25f);
        // A quarter of the way through an interval of 2 adds 0.5: for i = 3, time 3.25 gives 10 +
        // 6 + 0.5 = 16.5. ASSERT ends the test at the first wrong interval instead of reporting up
        // to 999 of them.
        ASSERT_FLOAT_EQ(s.bone()->x, 10 + i * 2 + 0.5f) << "interval " << i;
    }
}

TEST(SinewTimeline, SteppedIntervalHoldsThePreviousFrameUntilTheNext)
{
    OneBone s;
    Owned<snTranslateTimeline> line(snTranslateTimeline_create(2));
    snTranslateTimeline_setFrame(line.get(), 0, 0, 0, 0);
    snTranslateTimeline_setFrame(line.get(), 1, 1, 100, 0);
    // The curve index names the interval that starts at that frame, so 0 covers time 0 up to 1.
    snCurveTimeline_setStepped(&line->super, 0);
    apply(line.get(), s.skeleton.get(), 0.999f);
    EXPECT_FLOAT_EQ(s.bone()->x, 10);
    // No reset is needed after the first apply: at full alpha the result is setup plus key, 10 +
    // 100, and does not pile up on the current x.
    apply(line.get(), s.skeleton.get(), 1);
    EXPECT_FLOAT_EQ(s.bone()->x, 110);
}

TEST(SinewTimeline, BezierIsSampledIntoNinePointsAndEvaluatedBetweenThem)
{
    Owned<snTranslateTimeline> line(snTranslateTimeline_create(2));
    snCurveTimeline_setCurve(&line->super, 0, 0.25f, 0, 0.75f, 1);
    // Interval 0's block starts with the curve type; the samples follow as pairs, x at the odd
    // indices and y at the even ones.
    const float* block = line->super.curves;
    EXPECT_EQ(block[0], SN_CURVE_BEZIER);
    // First sample by hand: tmpx = (-0.5 + 0.75)·0.03, dddfx = ((0.25 - 0.75)·3 + 1)·0.006,
    // dfx = 0.25·0.3 + tmpx + dddfx/6.
    const float tmpx = 0.25f * 0.03f;
    const float dddfx = -0.5f * 0.006f;
    // In numbers: 0.075 + 0.0075 - 0.0005 = 0.082, the x of the first sample. A change to the
    // sampling step or to the order of the stored values shows up here.
    EXPECT_FLOAT_EQ(block[1], 0.25f * 0.3f + tmpx + dddfx * 0.16666667f);
    // The samples rise toward (1, 1) without reaching it.
    for (int i = 3; i < SN_CURVE_BLOCK; i += 2) {
        // The loop starts at 3 and steps by 2, so it compares the x of each sample with the x of
        // the one before. Rising x is what lets a lookup stop at the first sample past the
        // percent.
        EXPECT_GT(block[i], block[i - 2]);
        EXPECT_LT(block[i], 1);
    }
    // A symmetric ease is 0.5 at 0.5, slow at the start, and ends exactly.
    EXPECT_NEAR(snCurveTimeline_getCurvePercent(&line->super, 0, 0.5f), 0.5f, 1e-5f);
    // Without a curve the percent would come back as 0.1, so a smaller value shows that the
    // samples are in use.
    EXPECT_LT(snCurveTimeline_getCurvePercent(&line->super, 0, 0.1f), 0.1f);
    // The stored samples stop short of (1, 1), so the last stretch has to run from the final
    // sample to that end point for the result to be exactly 1.
    EXPECT_FLOAT_EQ(snCurveTimeline_getCurvePercent(&line->super, 0, 1), 1);
    EXPECT_FLOAT_EQ(snCurveTimeline_getCurvePercent(&line->super, 0, 0), 0);
    // Percent is clamped; linear and stepped intervals.
    snCurveTimeline_setLinear(&line->super, 0);
    // The setter replaces the bezier in the same block, so this also shows that no sample of the
    // old curve is used any more.
    EXPECT_FLOAT_EQ(snCurveTimeline_getCurvePercent(&line->super, 0, 1.5f), 1);
    EXPECT_FLOAT_EQ(snCurveTimeline_getCurvePercent(&line->super, 0, 0.3f), 0.3f);
    snCurveTimeline_setStepped(&line->super, 0);
    // A stepped interval gives percent 0 all the way through, which is what holds the earlier
    // frame's value.
    EXPECT_FLOAT_EQ(snCurveTimeline_getCurvePercent(&line->super, 0, 0.7f), 0);
}

TEST(SinewTimeline, RotationTakesTheShortWayAndMixesByAlpha)
{
    const struct {
        // The difference between keys is brought into half a turn either way before it is scaled.
        // From 170 to -170 it is -340, taken as +20, and half of that gives 180; from -170 to 170
        // it is +20 the other way, and a quarter gives -175. The setup rotation of 5 is added to
        // both.
        float from, to, time, alpha, expected;
    } cases[] = {
        {170, -170, 0.5f, 1, 5 + 180},  // through 180, not through 0
        {-170, 170, 0.25f, 1, 5 - 175}, // the other way round
        {0, 90, 0.5f, 0.5f, 5 + 22.5f}, // half of the way to 45 from 0 (setup 5)
        {0, 90, 2, 1, 5 + 90},          // after the last frame
        {0, 1e30f, 2, 1, 0},            // a huge key neither hangs nor escapes [-180, 180]
    };
    for (const auto& c : cases) {
        // A new skeleton for each case starts the bone at rotation 5 again. The case with alpha
        // 0.5 needs that, since it moves from the current rotation: 5 + 45 * 0.5 = 27.5.
        OneBone s;
        Owned<snRotateTimeline> line(snRotateTimeline_create(2));
        snRotateTimeline_setFrame(line.get(), 0, 0, c.from);
        snRotateTimeline_setFrame(line.get(), 1, 1, c.to);
        apply(line.get(), s.skeleton.get(), c.time, c.alpha);
        if (c.to == 1e30f) {
            // A float of this size has steps far wider than a full turn, so no exact angle can be
            // expected. Only the bound is checked, and the table's expected value is not used for
            // this row.
            EXPECT_LE(std::abs(s.bone()->rotation - 5), 180.0f);
            continue;
        }
        // Compare modulo a full turn.
        float d = std::fmod(s.bone()->rotation - c.expected, 360.0f);
        // Angles a full turn apart count as equal: -175 against an expected 185 differs by -360,
        // which fmod turns into 0.
        EXPECT_NEAR(d, 0, 1e-3f) << c.from << " -> " << c.to << " at " << c.time;
    }
}

TEST(SinewTimeline, ScaleMultipliesTheSetupScaleAndShearAddsToIt)
{
    SkeletonBuilder b;
    snBoneData* root = b.bone("root", nullptr, BoneSetup{0, 0, 0, 0, 2, 3});
    // Set on the bone data before the skeleton is created, so that the new bone starts with this
    // shear.
    root->shearX = 4;
    Skeleton skeleton(snSkeleton_create(b.data));
    Owned<snScaleTimeline> scale(snScaleTimeline_create(1));
    // Scale and shear keys go in through the translate setter, since they too hold two values per
    // frame. The scale key is a factor: 2 * 1.5 = 3 and 3 * 2 = 6.
    snTranslateTimeline_setFrame(scale.get(), 0, 0, 1.5f, 2);
    Owned<snShearTimeline> shear(snShearTimeline_create(1));
    snTranslateTimeline_setFrame(shear.get(), 0, 0, 10, 20);
    apply(scale.get(), skeleton.get(), 0);
    // Runs on the same skeleton without a reset because scale and shear write different fields.
    // Half of the key is added to the setup shear: 4 + 10 * 0.5 = 9 for x and 0 + 20 * 0.5 = 10
    // for y.
    apply(shear.get(), skeleton.get(), 0, 0.5f);
    EXPECT_FLOAT_EQ(skeleton->bones[0]->scaleX, 3);
    EXPECT_FLOAT_EQ(skeleton->bones[0]->scaleY, 6);
    EXPECT_FLOAT_EQ(skeleton->bones[0]->shearX, 4 + 5);
    EXPECT_FLOAT_EQ(skeleton->bones[0]->shearY, 10);
}

TEST(SinewTimeline, ColourTakesTheValuesAtFullAlphaAndMovesTowardThemBelow)
{
    OneBone s;
    Owned<snColorTimeline> line(snColorTimeline_create(1));
    snColorTimeline_setFrame(line.get(), 0, 0, 0.5f, 0, 0, 0);
    snSlot* slot = s.skeleton->slots[0];
    // The slot starts at 1 in each channel, so half alpha gives 1 + (0.5 - 1) * 0.5 = 0.75 for red
    // and 1 + (0 - 1) * 0.5 = 0.5 for alpha.
    apply(line.get(), s.skeleton.get(), 0, 0.5f);
    EXPECT_FLOAT_EQ(slot->r, 0.75f);
    EXPECT_FLOAT_EQ(slot->a, 0.5f);
    // Starts from the half-mixed colour on purpose: at full alpha the key's values must come out
    // whatever the slot held.
    apply(line.get(), s.skeleton.get(), 0);
    EXPECT_FLOAT_EQ(slot->r, 0.5f);
    EXPECT_FLOAT_EQ(slot->a, 0);
}

TEST(SinewTimeline, ConstraintTimelinesMixTheirValuesAndBendDirectionIsNeverInterpolated)
{
    SkeletonBuilder b;
    b.bone("root", nullptr);
    b.bone("target", "root");
    b.slot("slot", "root");
    b.ik("ik", {"root"}, "target");
    b.transform("tc", {"root"}, "target");
    b.path("pc", {"root"}, "slot");
    Skeleton skeleton(snSkeleton_create(b.data));

    Owned<snIkConstraintTimeline> ik(snIkConstraintTimeline_create(2));
    snIkConstraintTimeline_setFrame(ik.get(), 0, 0, 0, 1);
    snIkConstraintTimeline_setFrame(ik.get(), 1, 1, 1, -1);
    // Clears the mix so that the value read back can only come from the timeline.
    skeleton->ikConstraints[0]->mix = 0;
    apply(ik.get(), skeleton.get(), 0.75f);
    EXPECT_FLOAT_EQ(skeleton->ikConstraints[0]->mix, 0.75f);
    // Three quarters of the way to a frame that bends the other way, the direction is still that
    // of the frame at or before the time. It flips only once that next frame is reached.
    EXPECT_EQ(skeleton->ikConstraints[0]->bendDirection, 1);
    apply(ik.get(), skeleton.get(), 1);
    EXPECT_EQ(skeleton->ikConstraints[0]->bendDirection, -1);

    Owned<snTransformConstraintTimeline> tc(snTransformConstraintTimeline_create(1));
    snTransformConstraintTimeline_setFrame(tc.get(), 0, 0, 1, 0.5f, 0.25f, 0);
    snTransformConstraint* t = skeleton->transformConstraints[0];
    // From zero, the result is simply key times alpha: with alpha 0.5 the keys 1, 0.5, 0.25 and 0
    // give 0.5, 0.25, 0.125 and 0. The four different keys also expose swapped fields.
    t->rotateMix = t->translateMix = t->scaleMix = t->shearMix = 0;
    apply(tc.get(), skeleton.get(), 0, 0.5f);
    EXPECT_FLOAT_EQ(t->rotateMix, 0.5f);
    EXPECT_FLOAT_EQ(t->translateMix, 0.25f);
    EXPECT_FLOAT_EQ(t->scaleMix, 0.125f);
    EXPECT_FLOAT_EQ(t->shearMix, 0);

    snPathConstraint* p = skeleton->pathConstraints[0];
    p->position = p->spacing = p->rotateMix = p->translateMix = 0;
    Owned<snPathConstraintPositionTimeline> position(snPathConstraintPositionTimeline_create(1));
    snPathConstraintPositionTimeline_setFrame(position.get(), 0, 0, 8);
    Owned<snPathConstraintSpacingTimeline> spacing(snPathConstraintSpacingTimeline_create(1));
    // Spacing shares the position timeline's setter, as both hold one value per frame; which field
    // is written depends on how the timeline was created.
    snPathConstraintPositionTimeline_setFrame(spacing.get(), 0, 0, 4);
    Owned<snPathConstraintMixTimeline> mix(snPathConstraintMixTimeline_create(1));
    snPathConstraintMixTimeline_setFrame(mix.get(), 0, 0, 1, 0.5f);
    // The three timelines have different types, so they are listed as const void*, which is what
    // apply() takes. Each writes its own fields, so all of them can run before the checks.
    for (const void* line : {static_cast<const void*>(position.get()), static_cast<const void*>(spacing.get()),
                             static_cast<const void*>(mix.get())}) {
        apply(line, skeleton.get(), 0);
    }
    EXPECT_FLOAT_EQ(p->position, 8);
    EXPECT_FLOAT_EQ(p->spacing, 4);
    EXPECT_FLOAT_EQ(p->rotateMix, 1);
    EXPECT_FLOAT_EQ(p->translateMix, 0.5f);
}

TEST(SinewTimeline, AttachmentAndDrawOrderTakeTheFrameInForce)
{
    SkeletonBuilder b;
    b.bone("root", nullptr);
    b.slot("a", "root");
    b.slot("b", "root");
    snSkin* skin = b.skin("default");
    snRegionAttachment* region = snRegionAttachment_create("image");
    // The region is added before the skeleton exists, and from here on the test leaves its release
    // to the skin.
    snSkin_addAttachment(skin, 0, "image", &region->super);
    Skeleton skeleton(snSkeleton_create(b.data));

    Owned<snAttachmentTimeline> attachments(snAttachmentTimeline_create(2));
    attachments->slotIndex = 0;
    // The frame holds only a name; the attachment itself is looked up for the slot when the
    // timeline is applied, so the name has to match the one given to the skin.
    snAttachmentTimeline_setFrame(attachments.get(), 0, 0, "image");
    snAttachmentTimeline_setFrame(attachments.get(), 1, 1, nullptr);
    // Attachments cannot be blended: between frames the earlier one stays in force, here until the
    // null name at time 1 empties the slot.
    apply(attachments.get(), skeleton.get(), 0.5f);
    EXPECT_EQ(skeleton->slots[0]->attachment, &region->super);
    apply(attachments.get(), skeleton.get(), 1);
    EXPECT_EQ(skeleton->slots[0]->attachment, nullptr);

    Owned<snDrawOrderTimeline> order(snDrawOrderTimeline_create(2, 2));
    const int reversed[] = {1, 0};
    snDrawOrderTimeline_setFrame(order.get(), 0, 0, reversed);
    // A null order stands for the setup order, which is why the slots are back in their places
    // after this frame.
    snDrawOrderTimeline_setFrame(order.get(), 1, 1, nullptr);
    apply(order.get(), skeleton.get(), 0.5f);
    EXPECT_EQ(skeleton->drawOrder[0], skeleton->slots[1]);
    EXPECT_EQ(skeleton->drawOrder[1], skeleton->slots[0]);
    apply(order.get(), skeleton.get(), 2);
    EXPECT_EQ(skeleton->drawOrder[0], skeleton->slots[0]);
}

// A slot showing a mesh, and a deform timeline for that mesh whose two values run from (0, 0) at
// time 0 to (10, 20) at time 1.
struct DeformFixture {
    DeformFixture()
    {
        b.bone("root", nullptr);
        b.slot("slot", "root");
        snSkin* skin = b.skin("default");
        mesh = snMeshAttachment_create("mesh");
        snSkin_addAttachment(skin, 0, "mesh", &mesh->super.super);
        skeleton.reset(snSkeleton_create(b.data));
        line.reset(snDeformTimeline_create(2, 2));
        line->slotIndex = 0;
        // The timeline is bound to one attachment. It writes to the slot only while the slot shows
        // this mesh or a linked mesh that inherits its deform.
        line->attachment = &mesh->super.super;
        const float first[] = {0, 0};
        const float second[] = {10, 20};
        snDeformTimeline_setFrame(line.get(), 0, 0, first);
        snDeformTimeline_setFrame(line.get(), 1, 1, second);
        // The slot has no setup attachment, so the mesh is put there by hand; without it the
        // timeline would leave the slot alone.
        slot()->attachment = &mesh->super.super;
    }
    snSlot* slot() const { return skeleton->slots[0]; }
    SkeletonBuilder b;
    snMeshAttachment* mesh;
    Skeleton skeleton;
    Owned<snDeformTimeline> line;
};

TEST(SinewTimeline, DeformOfADifferentVertexCountAppliesAtFullStrength)
{
    DeformFixture f;
    // The slot holds no vertices yet, so there is nothing to mix from and the alpha of 0.1 is
    // passed over: half way gives (5, 10), not a tenth of that.
    apply(f.line.get(), f.skeleton.get(), 0.5f, 0.1f);
    ASSERT_EQ(f.slot()->attachmentVerticesCount, 2);
    EXPECT_FLOAT_EQ(f.slot()->attachmentVertices[0], 5);
    EXPECT_FLOAT_EQ(f.slot()->attachmentVertices[1], 10);
    // Now the count fits: alpha counts.
    apply(f.line.get(), f.skeleton.get(), 1, 0.5f);
    // Mixes from the vertices left by the first apply: 5 + (10 - 5) * 0.5 = 7.5, and 10 + (20 -
    // 10) * 0.5 = 15 for the other.
    EXPECT_FLOAT_EQ(f.slot()->attachmentVertices[0], 7.5f);
    EXPECT_FLOAT_EQ(f.slot()->attachmentVertices[1], 15);
}

TEST(SinewTimeline, DeformReachesALinkedMeshThatInheritsItAndNothingElse)
{
    DeformFixture f;
    snMeshAttachment* linked = snMeshAttachment_create("linked");
    snMeshAttachment_setParentMesh(linked, f.mesh);
    snMeshAttachment* other = snMeshAttachment_create("other");
    for (bool inherit : {true, false}) {
        linked->inheritDeform = inherit;
        f.slot()->attachment = &linked->super.super;
        // The count serves as the sign that the timeline wrote. It has to go back to 0 each time,
        // or the 2 from the inheriting pass would still be there in the next.
        f.slot()->attachmentVerticesCount = 0;
        apply(f.line.get(), f.skeleton.get(), 1);
        EXPECT_EQ(f.slot()->attachmentVerticesCount, inherit ? 2 : 0);
    }
    f.slot()->attachment = &other->super.super;
    f.slot()->attachmentVerticesCount = 0;
    apply(f.line.get(), f.skeleton.get(), 1);
    EXPECT_EQ(f.slot()->attachmentVerticesCount, 0);
    // Takes the mesh out of the slot before it is freed, so that the slot is not left pointing at
    // it. Neither mesh was added to a skin, so the test has to dispose both itself.
    f.slot()->attachment = nullptr;
    snAttachment_dispose(&linked->super.super);
    snAttachment_dispose(&other->super.super);
}

// An event timeline with one frame per key, in the order given. The keys must be listed by rising
// time, though two may share the same time.
struct Events {
    Events(std::initializer_list<std::pair<float, const char*>> keys)
    {
        line.reset(snEventTimeline_create(static_cast<int>(keys.size())));
        int i = 0;
        for (const auto& key : keys) {
            // Kept through pointers so that the event data stays at one address when the vector
            // grows; events already made for earlier keys point to it.
            data.push_back(std::unique_ptr<snEventData, void (*)(snEventData*)>(snEventData_create(key.second),
                                                                                snEventData_dispose));
            snEventTimeline_setFrame(line.get(), i++, snEvent_create(key.first, data.back().get()));
        }
    }
    std::vector<std::string> fire(float lastTime, float time)
    {
        // Has room for 16 events, well over the four keys used here. A test with more keys that
        // can fire in one step needs a larger array.
        snEvent* fired[16];
        int count = 0;
        // The skeleton may be null because firing events touches no pose.
        snTimeline_apply(&line->super, nullptr, lastTime, time, fired, &count, 1);
        std::vector<std::string> names;
        for (int i = 0; i < count; ++i) {
            names.push_back(fired[i]->data->name);
        }
        return names;
    }
    // Declared before the timeline so that it is destroyed after it: the timeline's events refer
    // to this data.
    std::vector<std::unique_ptr<snEventData, void (*)(snEventData*)>> data;
    Owned<snEventTimeline> line;
};

TEST(SinewTimeline, EventsFireOnceBetweenLastTimeAndTime)
{
    Events e({{0, "start"}, {0.5f, "a"}, {0.5f, "b"}, {1, "end"}});
    using V = std::vector<std::string>;
    const struct {
        // A step fires the keys after lastTime and up to and including time. When time is smaller,
        // the step has wrapped: from 0.2 to 0.1 the keys after 0.2 come first (a, b, end), then
        // those up to 0.1 (start).
        float lastTime, time;
        V fired;
    } cases[] = {
        {-1, 0, V{"start"}},                       // the very start fires a key at 0
        {0, 0.4f, V{}},                            // the key at exactly lastTime does not fire again
        {0.4f, 0.5f, V{"a", "b"}},                 // two keys at one time, in frame order
        {0.5f, 0.9f, V{}},                         // and not again
        {0.9f, 1, V{"end"}},                       //
        {1, 2, V{}},                               // past the last key
        {0.9f, 0.2f, V{"end", "start"}},           // a wrap: the tail, then the head
        {0.2f, 0.1f, V{"a", "b", "end", "start"}}, //
    };
    for (const auto& c : cases) {
        EXPECT_EQ(e.fire(c.lastTime, c.time), c.fired) << c.lastTime << " -> " << c.time;
    }
    // Without an events array nothing is written.
    snTimeline_apply(&e.line->super, nullptr, -1, 1, nullptr, nullptr, 1);
}

TEST(SinewTimeline, LoopingAnimationTakesTimesModuloItsDurationUnlessTheDurationIsZero)
{
    OneBone s;
    snAnimation* animation = snAnimation_create("walk", 1);
    snTranslateTimeline* line = snTranslateTimeline_create(2);
    snTranslateTimeline_setFrame(line, 0, 0, 0, 0);
    // The key puts x at 10 per second of animation time, so each expected x tells directly which
    // time reached the timeline.
    snTranslateTimeline_setFrame(line, 1, 2, 20, 0);
    // Hands the timeline over to the animation, which is why it is a plain pointer; an Owned here
    // would be a second owner.
    animation->timelines[0] = &line->super.super;
    const struct {
        float duration, time;
        int loop;
        float x;
    } cases[] = {
        {2, 2.5f, 1, 10 + 5},  // wrapped to 0.5
        {2, 2.5f, 0, 10 + 20}, // not looping: held at the end
        {0, 1, 1, 10 + 10},    // zero duration: no modulo (fmod would give NaN)
    };
    for (const auto& c : cases) {
        // The duration belongs to the animation and is set apart from the last key's time, so it
        // can be 0 while the timeline still runs to 2.
        animation->duration = c.duration;
        snSkeleton_setToSetupPose(s.skeleton.get());
        snAnimation_apply(animation, s.skeleton.get(), -1, c.time, c.loop, nullptr, nullptr);
        EXPECT_FLOAT_EQ(s.bone()->x, c.x) << c.duration << " " << c.time;
    }
    // The last case left x at 20, and a half mix from there toward 20 would stay at 20. From the
    // setup pose it gives 10 + 10 * 0.5 = 15.
    snSkeleton_setToSetupPose(s.skeleton.get());
    snAnimation_mix(animation, s.skeleton.get(), -1, 1, 0, nullptr, nullptr, 0.5f);
    EXPECT_FLOAT_EQ(s.bone()->x, 15);
    snAnimation_dispose(animation);
}

TEST(SinewTimeline, FramesOutsideTheTimelineAreIgnoredAndEverythingIsFreed)
{
    // Outlives the inner block, so the timelines have been released by the time the two counts are
    // compared.
    sinew::test::AllocationHooks hooks;
    {
        Owned<snRotateTimeline> rotate(snRotateTimeline_create(1));
        // With a single frame, index 1 is one past the end and -1 is before the start; both calls
        // must leave the frames alone.
        snRotateTimeline_setFrame(rotate.get(), 1, 0, 0);
        snRotateTimeline_setFrame(rotate.get(), -1, 0, 0);
        snCurveTimeline_setCurve(&rotate->super, 0, 0, 0, 1, 1); // one frame: no interval
        Owned<snEventTimeline> events(snEventTimeline_create(1));
        snEventTimeline_setFrame(events.get(), 0, snEvent_create(0, nullptr));
        snEventTimeline_setFrame(events.get(), 0, snEvent_create(1, nullptr)); // replaces and frees
        // The event is handed over even though its index is refused, so the timeline must free it;
        // otherwise the counts at the end would differ.
        snEventTimeline_setFrame(events.get(), 3, snEvent_create(1, nullptr));
        EXPECT_FLOAT_EQ(events->frames[0], 1);
        Owned<snAttachmentTimeline> names(snAttachmentTimeline_create(1));
        snAttachmentTimeline_setFrame(names.get(), 0, 0, "x");
        // Setting the same frame again must release whatever was kept for the first name. The
        // deform frame below is set twice for the same reason.
        snAttachmentTimeline_setFrame(names.get(), 0, 0, "y");
        Owned<snDeformTimeline> deform(snDeformTimeline_create(1, 3));
        const float vertices[] = {1, 2, 3};
        snDeformTimeline_setFrame(deform.get(), 0, 0, vertices);
        snDeformTimeline_setFrame(deform.get(), 0, 0, vertices);
    }
    EXPECT_EQ(hooks.allocations(), hooks.releases());
}

} // namespace

} // namespace sinew_timeline_test
