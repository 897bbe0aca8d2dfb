/*
 * Checks the arithmetic that turns a bone's record into a matrix and back, takes one record
 * relative to another, and adds or subtracts two records. Cases are built with record(), run
 * through BoneTransformMath and compared by expectTransform(), which looks only at position, skew
 * and scale. Whatever else a record carries, such as its draw order or colour, is asserted
 * separately where a test cares about it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "editor-support/atelier/armature/BaseData.h"
#include "editor-support/atelier/armature/BoneTransformMath.h"

namespace armature_bone_transform_math_test {

namespace {

using namespace atelier;

BaseData record(float x, float y, float skewX, float skewY, float scaleX, float scaleY)
{
    BaseData r;
    r.x = x;
    r.y = y;
    r.skewX = skewX;
    r.skewY = skewY;
    r.scaleX = scaleX;
    r.scaleY = scaleY;
    return r;
}

// Skews are compared as raw numbers, so an angle a full turn away fails even though it would look
// the same.
void expectTransform(const BaseData& r, float x, float y, float skewX, float skewY, float scaleX, float scaleY,
                     const char* what)
{
    EXPECT_NEAR(r.x, x, 1e-4) << what;
    EXPECT_NEAR(r.y, y, 1e-4) << what;
    EXPECT_NEAR(r.skewX, skewX, 1e-5) << what;
    EXPECT_NEAR(r.skewY, skewY, 1e-5) << what;
    EXPECT_NEAR(r.scaleX, scaleX, 1e-5) << what;
    EXPECT_NEAR(r.scaleY, scaleY, 1e-5) << what;
}

TEST(BoneTransformMath, ARecordBecomesAnAffineTransformAndBack)
{
    struct Case {
        const char* what;
        BaseData in;
        fw::AffineTransform expected;
    };
    // The expected numbers are a, b, c, d, tx, ty, with a = scaleX*cos(skewY), b =
    // scaleX*sin(skewY), c = scaleY*sin(skewX) and d = scaleY*cos(skewX). A pure turn has opposite
    // skews; the last case uses unrelated skews and scales, so mixing up the axes shows.
    const Case cases[] = {
        {"scales", record(5, 7, 0, 0, 2, 3), {2, 0, 0, 3, 5, 7}},
        {"a turn of 0.3",
         record(0, 0, 0.3f, -0.3f, 1, 1),
         {std::cos(0.3f), -std::sin(0.3f), std::sin(0.3f), std::cos(0.3f), 0, 0}},
        {"two skews",
         record(-1, 2, 0.4f, 0.1f, 1.5f, 0.5f),
         {1.5f * std::cos(0.1f), 1.5f * std::sin(0.1f), 0.5f * std::sin(0.4f), 0.5f * std::cos(0.4f), -1, 2}},
    };
    for (const Case& c : cases) {
        fw::AffineTransform t;
        BoneTransformMath::recordToMatrix(c.in, &t);
        EXPECT_NEAR(t.a, c.expected.a, 1e-6) << c.what;
        EXPECT_NEAR(t.b, c.expected.b, 1e-6) << c.what;
        EXPECT_NEAR(t.c, c.expected.c, 1e-6) << c.what;
        EXPECT_NEAR(t.d, c.expected.d, 1e-6) << c.what;
        // Position passes through without arithmetic, so it is compared exactly.
        EXPECT_EQ(t.tx, c.expected.tx) << c.what;
        EXPECT_EQ(t.ty, c.expected.ty) << c.what;

        BaseData back;
        // Set beforehand to show that the conversion back writes only the transform and keeps the
        // rest of the record.
        back.zOrder = 4;
        BoneTransformMath::matrixToRecord(t, &back);
        expectTransform(back, c.in.x, c.in.y, c.in.skewX, c.in.skewY, c.in.scaleX, c.in.scaleY, c.what);
        EXPECT_EQ(back.zOrder, 4) << c.what;

        fw::Mat4 m;
        BoneTransformMath::recordToMatrix(c.in, &m);
        BaseData fromMat4;
        BoneTransformMath::matrixToRecord(m, &fromMat4);
        expectTransform(fromMat4, c.in.x, c.in.y, c.in.skewX, c.in.skewY, c.in.scaleX, c.in.scaleY, c.what);
    }
}

TEST(BoneTransformMath, ARecordRelativeToItselfIsTheIdentity)
{
    const BaseData parent = record(10, -4, 0.7f, 0.2f, 2, 0.5f);
    BaseData child = parent;
    BoneTransformMath::relativeToParent(&child, parent);
    expectTransform(child, 0, 0, 0, 0, 1, 1, "itself");
}

TEST(BoneTransformMath, ARecordRelativeToAParentUndoesTheParent)
{
    // The parent at (10, 10) is turned a quarter, so its x axis points up: a
    // child 3 above it, turned alike, sits at (3, 0) unturned in its space.
    const float quarter = 1.5707964f;
    const BaseData parent = record(10, 10, -quarter, quarter, 1, 1);
    BaseData child = record(10, 13, -quarter, quarter, 2, 2);
    BoneTransformMath::relativeToParent(&child, parent);
    expectTransform(child, 3, 0, 0, 0, 2, 2, "quarter turn");
}

TEST(BoneTransformMath, AddAndSubtractLeaveOrderTurnsAndColour)
{
    BaseData target = record(1, 2, 0.1f, 0.2f, 1, 1);
    target.zOrder = 3;
    target.tweenTurns = 2;
    target.hasColor = true;
    target.r = 10;
    BaseData source = record(4, 5, 0.3f, 0.4f, 0.5f, 2);
    source.zOrder = 8;
    source.tweenTurns = 7;
    source.r = 99;

    BoneTransformMath::addTransform(&target, source);
    expectTransform(target, 5, 7, 0.4f, 0.6f, 1.5f, 3, "add");
    // Scales are added like the other values, not multiplied: 1 + 0.5 gives 1.5 and 1 + 2 gives 3.
    // Subtracting the same source therefore restores the target.
    BoneTransformMath::subtractTransform(&target, source);
    expectTransform(target, 1, 2, 0.1f, 0.2f, 1, 1, "subtract");
    EXPECT_EQ(target.zOrder, 3);
    EXPECT_EQ(target.tweenTurns, 2);
    EXPECT_TRUE(target.hasColor);
    EXPECT_EQ(target.r, 10);
}

} // namespace

} // namespace armature_bone_transform_math_test
