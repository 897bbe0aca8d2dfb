// Node placement: what each setter marks, how the local matrix is built, the
// additional transform, normalized positions, and coordinate conversion.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <string>

#include "2d/Node.h"
#include "SceneGraphTestSupport.h"
#include "base/Touch.h"
#include "math/AffineTransform.h"

namespace fw::test {
namespace {

// Pins down how a node's placement fields become matrices and how points travel through them.
// Setters are tested for the move flags they raise, then the local matrix is compared with one
// multiplied together by hand, and the inverse, world and affine forms are checked against it.
// Normalized positions differ from the rest: they stay pending until a visit of the parent
// resolves them. Matrices and points are compared within the absolute tolerance kTol, so the
// expected numbers are kept small.
constexpr float kTol = 1e-4f;
// Degrees to radians, pi over 180, since the node setters take degrees while the math functions
// take radians.
constexpr float kRad = 0.017453292f;

// The matrix is column-major: elements 0 to 3 are the X axis, 4 to 7 the Y axis, and 12 to 14 the
// translation. The index in a failure message can be read that way.
void expectMatNear(const Mat4& a, const Mat4& b, const std::string& what = std::string())
{
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(a.m[i], b.m[i], kTol) << what << " element " << i;
    }
}

void expectVecNear(const Vec2& a, const Vec2& b, const std::string& what = std::string())
{
    EXPECT_NEAR(a.x, b.x, kTol) << what;
    EXPECT_NEAR(a.y, b.y, kTol) << what;
}

Mat4 translation(float x, float y, float z = 0.0f)
{
    Mat4 m;
    Mat4::createTranslation(x, y, z, &m);
    return m;
}

class NodeTransformTest : public SceneGraphTest {};

TEST_F(NodeTransformTest, SettersMarkMovedOnlyOnChange)
{
    // same passes the value a new node already holds, or one within tolerance of it, and must
    // raise no flag; changed passes a different one and must raise the moved flag.
    struct Case {
        const char* name;
        std::function<void(Node*)> same;
        std::function<void(Node*)> changed;
    };
    // Half an epsilon away from the stored zero. It shows that the normalized position and the
    // anchor are compared with a tolerance, not bit by bit.
    const Vec2 tiny(FLT_EPSILON * 0.5f, 0.0f);
    const Case cases[] = {
        {"scaleX", [](Node* n) { n->setScaleX(1); }, [](Node* n) { n->setScaleX(2); }},
        {"scaleY", [](Node* n) { n->setScaleY(1); }, [](Node* n) { n->setScaleY(2); }},
        {"scaleZ", [](Node* n) { n->setScaleZ(1); }, [](Node* n) { n->setScaleZ(2); }},
        {"scale", [](Node* n) { n->setScale(1); }, [](Node* n) { n->setScale(3); }},
        {"scaleXY", [](Node* n) { n->setScale(1, 1); }, [](Node* n) { n->setScale(1, 2); }},
        {"position", [](Node* n) { n->setPosition(Vec2::ZERO); }, [](Node* n) { n->setPosition(1, 0); }},
        {"positionX", [](Node* n) { n->setPositionX(0); }, [](Node* n) { n->setPositionX(4); }},
        {"positionY", [](Node* n) { n->setPositionY(0); }, [](Node* n) { n->setPositionY(4); }},
        {"positionZ", [](Node* n) { n->setPositionZ(0); }, [](Node* n) { n->setPositionZ(4); }},
        {"position3D", [](Node* n) { n->setPosition3D(Vec3(0, 0, 0)); },
         [](Node* n) { n->setPosition3D(Vec3(0, 0, 1)); }},
        {"normalized", [&](Node* n) { n->setPositionNormalized(tiny); },
         [](Node* n) { n->setPositionNormalized(Vec2(0.5f, 0.5f)); }},
        {"skewX", [](Node* n) { n->setSkewX(0); }, [](Node* n) { n->setSkewX(10); }},
        {"skewY", [](Node* n) { n->setSkewY(0); }, [](Node* n) { n->setSkewY(10); }},
        {"anchor", [&](Node* n) { n->setAnchorPoint(tiny); }, [](Node* n) { n->setAnchorPoint(Vec2(0.5f, 0)); }},
        {"contentSize", [](Node* n) { n->setContentSize(Size(FLT_EPSILON * 0.5f, 0)); },
         [](Node* n) { n->setContentSize(Size(3, 4)); }},
        {"visible", [](Node* n) { n->setVisible(false); }, nullptr},
        {"rotation", [](Node* n) { n->setRotation(0); }, [](Node* n) { n->setRotation(15); }},
        {"rotationSkewX", [](Node* n) { n->setRotationSkewX(0); }, [](Node* n) { n->setRotationSkewX(15); }},
        {"rotationSkewY", [](Node* n) { n->setRotationSkewY(0); }, [](Node* n) { n->setRotationSkewY(15); }},
        {"rotation3D", [](Node* n) { n->setRotation3D(Vec3(0, 0, 0)); },
         [](Node* n) { n->setRotation3D(Vec3(5, 0, 0)); }},
        {"ignoreAnchor", [](Node* n) { n->setIgnoreAnchorPointForPosition(false); },
         [](Node* n) { n->setIgnoreAnchorPointForPosition(true); }},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh probe, because a flag or value left over from an earlier setter
        // would hide what this one does.
        Probe* p = Probe::create();
        p->settle();
        c.same(p);
        EXPECT_FALSE(p->anyMoveFlag()) << c.name << " with the stored value";
        // The visible entry has no changed function, as hiding raises no flag, and calling an
        // empty std::function would throw.
        if (c.changed) {
            c.changed(p);
            EXPECT_TRUE(p->moved()) << c.name << " with a new value";
        }
    }
}

TEST_F(NodeTransformTest, VisibilityMarksOnlyWhenShown)
{
    Probe* p = Probe::create();
    p->settle();
    // Hiding leaves the flags alone; only showing the node again marks it as moved.
    p->setVisible(false);
    EXPECT_FALSE(p->anyMoveFlag());
    p->setVisible(true);
    EXPECT_TRUE(p->moved());
}

TEST_F(NodeTransformTest, RotationQuaternionFollowsTheAngles)
{
    Node* n = Node::create();
    n->setRotation(30);
    Quaternion q = n->getRotationQuat();
    // A quaternion holds half the angle, hence 15 for a rotation of 30. The sign is negative
    // because node angles grow clockwise while the quaternion's grow counterclockwise: z is about
    // -0.259 and w about 0.966.
    EXPECT_NEAR(q.z, -std::sin(15 * kRad), 1e-6);
    EXPECT_NEAR(q.w, std::cos(15 * kRad), 1e-6);
    EXPECT_NEAR(q.x, 0, 1e-6);
    EXPECT_NEAR(q.y, 0, 1e-6);

    // The way back: a quarter turn counterclockwise is stored as -90 in both skew angles, which
    // together make a plain rotation.
    n->setRotationQuat(Quaternion(Vec3(0, 0, 1), 90 * kRad));
    EXPECT_NEAR(n->getRotationSkewX(), -90, 1e-3);
    EXPECT_NEAR(n->getRotationSkewY(), -90, 1e-3);

    Node* m = Node::create();
    m->setRotation3D(Vec3(0, 0, 45));
    const Vec3 r = m->getRotation3D();
    EXPECT_FLOAT_EQ(r.x, 0);
    EXPECT_FLOAT_EQ(r.y, 0);
    EXPECT_FLOAT_EQ(r.z, 45);
}

TEST_F(NodeTransformTest, UnequalRotationSkewIsAShear)
{
    Node* n = Node::create();
    // Only the X angle changes and the Y angle stays 0. Unequal angles cannot be expressed as one
    // rotation, so the quaternion stays at identity and the matrix carries the shear.
    n->setRotationSkewX(10);
    const Quaternion q = n->getRotationQuat();
    EXPECT_NEAR(q.z, 0, 1e-7) << "no Z rotation while the angles differ";
    EXPECT_NEAR(q.w, 1, 1e-7);
    const Mat4& m = n->getNodeToParentTransform();
    // The X axis keeps its direction (Y angle 0); the Y axis leans by 10°.
    EXPECT_NEAR(m.m[0], 1, kTol);
    EXPECT_NEAR(m.m[1], 0, kTol);
    // Elements 4 and 5 are the Y axis, about (0.174, 0.985). It leans toward positive X, which is
    // clockwise like the other node angles.
    EXPECT_NEAR(m.m[4], std::sin(10 * kRad), kTol);
    EXPECT_NEAR(m.m[5], std::cos(10 * kRad), kTol);
}

TEST_F(NodeTransformTest, LocalMatrixComposesTranslateRotateScaleSkewAnchor)
{
    Node* n = Node::create();
    n->setContentSize(Size(40, 20));
    // In points the anchor is 0.25 x 40 and 0.5 x 20, so (10, 10), which gives the
    // translation(-10, -10) in the expected products.
    n->setAnchorPoint(Vec2(0.25f, 0.5f));
    n->setPosition(7, -3);
    n->setPositionZ(2);
    n->setRotation(30);
    n->setScale(2, 3);
    n->setSkewX(20);

    Mat4 rot;
    Mat4::createRotation(Vec3(0, 0, 1), -30 * kRad, &rot);
    Mat4 scale;
    Mat4::createScale(2, 3, 1, &scale);
    Mat4 skew;
    // Adds tan(20°), about 0.364, of Y to X in a matrix that is otherwise identity.
    skew.m[4] = std::tan(20 * kRad);
    // The rightmost factor acts on a point first: the anchor moves to the origin, then skew, scale
    // and rotation turn about it, and the position comes last. Swapping factors changes the
    // result, since the scale is uneven.
    const Mat4 expected = translation(7, -3, 2) * rot * scale * skew * translation(-10, -10);
    expectMatNear(n->getNodeToParentTransform(), expected);

    // Only the outer translation changes, by the anchor's (10, 10), from (7, -3) to (17, 7). The
    // inner one stays, so the node still rotates and scales about its anchor.
    n->setIgnoreAnchorPointForPosition(true);
    const Mat4 shifted = translation(17, 7, 2) * rot * scale * skew * translation(-10, -10);
    expectMatNear(n->getNodeToParentTransform(), shifted, "ignore anchor");
}

TEST_F(NodeTransformTest, ScaleZFollowsOnlyTheOneFactorForm)
{
    Node* n = Node::create();
    n->setScaleZ(5);
    // The two-factor form writes X and Y and leaves Z at 5; the one-factor form below overwrites
    // all three.
    n->setScale(2, 2);
    EXPECT_FLOAT_EQ(n->getScaleZ(), 5);
    n->setScale(2);
    EXPECT_FLOAT_EQ(n->getScaleZ(), 2);
    EXPECT_FLOAT_EQ(n->getScale(), 2);
}

TEST_F(NodeTransformTest, ConvertingThroughTheAnchor)
{
    Node* parent = Node::create();
    Node* n = Node::create();
    parent->addChild(n);
    n->setContentSize(Size(100, 50));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(10, 10);
    // The anchor, (50, 25) in points, sits on the position (10, 10). That world point is therefore
    // (50, 25) measured from the lower-left corner and (0, 0) measured from the anchor, as the AR
    // forms do.
    expectVecNear(n->convertToNodeSpace(Vec2(10, 10)), Vec2(50, 25));
    expectVecNear(n->convertToNodeSpaceAR(Vec2(10, 10)), Vec2(0, 0));
    expectVecNear(n->convertToWorldSpace(Vec2(50, 25)), Vec2(10, 10));
    expectVecNear(n->convertToWorldSpaceAR(Vec2(0, 0)), Vec2(10, 10));

    n->setIgnoreAnchorPointForPosition(true);
    expectVecNear(n->convertToWorldSpace(Vec2(0, 0)), Vec2(10, 10), "lower-left at the position");

    // Through a moved, scaled parent.
    parent->setPosition(100, 0);
    parent->setScale(2);
    // Worked from the inside out: (1, 1) plus the position (10, 10) is (11, 11), doubled by the
    // parent is (22, 22), and moved by (100, 0) is (122, 22).
    expectVecNear(n->convertToWorldSpace(Vec2(1, 1)), Vec2(122, 22));
    expectVecNear(n->convertToNodeSpace(Vec2(122, 22)), Vec2(1, 1));
}

TEST_F(NodeTransformTest, TouchesConvertFromTheirGLLocation)
{
    Node* n = Node::create();
    n->setContentSize(Size(20, 20));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setPosition(30, 40);
    n->setScale(2);
    // Created with new and not autoreleased, so the test owns it and releases it at the end.
    auto* touch = new Touch();
    touch->setTouchInfo(0, 35, 45);
    // Expected values are derived from this location and not from the raw 35 and 45, so they hold
    // whatever the mapping from view to GL coordinates is.
    const Vec2 gl = touch->getLocation();
    expectVecNear(n->convertTouchToNodeSpace(touch), n->convertToNodeSpace(gl));
    // The anchor offset, half of 20 in each direction, is subtracted after the conversion and is
    // therefore in node units, untouched by the scale of 2.
    expectVecNear(n->convertTouchToNodeSpaceAR(touch), n->convertToNodeSpace(gl) - Vec2(10, 10));
    EXPECT_EQ(n->convertTouchToNodeSpace(nullptr), Vec2::ZERO);
    touch->release();
}

TEST_F(NodeTransformTest, BoundingBoxOfARotatedNode)
{
    Node* n = Node::create();
    n->setContentSize(Size(10, 20));
    // A quarter turn swaps the sides, so the 10 by 20 content is enclosed by a box 20 wide and 10
    // high.
    n->setRotation(90);
    const Rect box = n->getBoundingBox();
    EXPECT_NEAR(box.size.width, 20, kTol);
    EXPECT_NEAR(box.size.height, 10, kTol);

    Node* m = Node::create();
    m->setContentSize(Size(10, 20));
    m->setPosition(5, 6);
    m->setAnchorPoint(Vec2(0.5f, 0.5f));
    const Rect r = m->getBoundingBox();
    // The origin is the position less the anchor in points: 5 - 5 and 6 - 10.
    EXPECT_TRUE(r.equals(Rect(0, -4, 10, 20)));
}

TEST_F(NodeTransformTest, AnchorWithinEpsilonChangesNothing)
{
    Node* n = Node::create();
    n->setContentSize(Size(100, 100));
    n->setAnchorPoint(Vec2(0.5f, 0.5f));
    n->setAnchorPoint(Vec2(0.5f + FLT_EPSILON * 0.25f, 0.5f));
    EXPECT_EQ(n->getAnchorPointInPoints(), Vec2(50, 50));
    EXPECT_EQ(n->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

TEST_F(NodeTransformTest, AdditionalTransformComposesWithTheOwnMatrix)
{
    Probe* n = Probe::create();
    // An own matrix that the fields could not rebuild shows that it is not
    // rebuilt when the extra one is set.
    const Mat4 own = translation(3, 4) * Mat4(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    n->setNodeToParentTransform(own);
    const Mat4 extra = translation(0, 7);
    n->setAdditionalTransform(&extra);
    // A dirty transform would be rebuilt from position and scale, which are still at their
    // defaults, and the matrix set by hand would be lost.
    EXPECT_FALSE(n->transformDirty());
    // The extra matrix is on the right, so it acts in the node's own space: its 7 is doubled by
    // the own scale, and the combined translation is (3, 4 + 14), or (3, 18).
    expectMatNear(n->getNodeToParentTransform(), own * extra, "own × extra");
    expectMatNear(n->getParentToNodeTransform(), (own * extra).getInversed(), "inverse follows");

    // Getting the own matrix back requires that it is kept apart from the product.
    n->setAdditionalTransform(nullptr);
    expectMatNear(n->getNodeToParentTransform(), own, "null removes it");
    expectMatNear(n->getParentToNodeTransform(), own.getInversed());

    // With the fields: the rebuilt matrix is the own part.
    Node* m = Node::create();
    m->setPosition(1, 2);
    m->setAdditionalTransform(AffineTransformMake(1, 0, 0, 1, 10, 0));
    expectMatNear(m->getNodeToParentTransform(), translation(11, 2));
    // The extra transform must survive a rebuild from the fields: 5 + 10 gives 15.
    m->setPosition(5, 5);
    expectMatNear(m->getNodeToParentTransform(), translation(15, 5));
}

TEST_F(NodeTransformTest, SetNodeToParentTransformRefreshesTheCachedInverse)
{
    Node* n = Node::create();
    n->setPosition(1, 1);
    // Called only to fill the cached inverse. Without it, a setter that left an outdated inverse
    // behind would go unnoticed.
    n->getParentToNodeTransform();
    n->setNodeToParentTransform(translation(8, 0));
    expectMatNear(n->getParentToNodeTransform(), translation(-8, 0));
}

TEST_F(NodeTransformTest, TransformsUpToAnAncestor)
{
    Node* root = Node::create();
    Node* mid = Node::create();
    Node* leaf = Node::create();
    root->addChild(mid);
    mid->addChild(leaf);
    root->setPosition(100, 0);
    mid->setPosition(10, 0);
    mid->setScale(2);
    leaf->setPosition(1, 1);

    // The ancestor's own matrix is left out, so mid's scale of 2 does not show.
    expectMatNear(leaf->getNodeToParentTransform(mid), translation(1, 1), "stops below the ancestor");
    const Mat4 world = translation(100, 0) * translation(10, 0) * Mat4(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1) *
                       translation(1, 1);
    // The leaf's (1, 1) is doubled by mid and then moved by 10 and 100, so the world translation
    // is (112, 2). Z is scaled too, because mid used the one-factor setScale.
    expectMatNear(leaf->getNodeToWorldTransform(), world);
    Node* stranger = Node::create();
    // The walk never meets the stranger, so it runs to the root and gives the world matrix.
    expectMatNear(leaf->getNodeToParentTransform(stranger), world, "an ancestor not on the path");
    expectMatNear(leaf->getWorldToNodeTransform(), world.getInversed());

    const AffineTransform a = leaf->getNodeToWorldAffineTransform();
    EXPECT_NEAR(a.a, 2, kTol);
    EXPECT_NEAR(a.d, 2, kTol);
    EXPECT_NEAR(a.tx, 112, kTol);
    EXPECT_NEAR(a.ty, 2, kTol);
    const AffineTransform partial = leaf->getNodeToParentAffineTransform(mid);
    EXPECT_NEAR(partial.tx, 1, kTol);
    const AffineTransform inv = leaf->getWorldToNodeAffineTransform();
    EXPECT_NEAR(inv.a, 0.5f, kTol);
    // The inverse halves first: -112 / 2 is -56.
    EXPECT_NEAR(inv.tx, -56, kTol);
}

TEST_F(NodeTransformTest, NormalizedPositionResolvesAtTheVisit)
{
    Node* parent = Node::create();
    parent->setContentSize(Size(100, 40));
    Node* child = Node::create();
    parent->addChild(child);
    // Stores fractions of the parent's size. The visit turns them into points: 0.5 x 100 and 0.25
    // x 40 give (50, 10).
    child->setPositionNormalized(Vec2(0.5f, 0.25f));
    EXPECT_EQ(child->getPosition(), Vec2::ZERO) << "resolved lazily";
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(child->getPosition(), Vec2(50, 10));

    // A parent resize reaches the child through the flags.
    parent->setContentSize(Size(200, 40));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(child->getPosition(), Vec2(100, 10));

    // A position in points ends the normalized placement.
    child->setPosition(3, 3);
    // Were the fractions still in force, this size would move the child to (5, 2.5) at the next
    // visit.
    parent->setContentSize(Size(10, 10));
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(child->getPosition(), Vec2(3, 3));
}

TEST_F(NodeTransformTest, NormalizedPositionWaitsForAParent)
{
    Node* orphan = Node::create();
    orphan->setPosition(4, 4);
    orphan->setPositionNormalized(Vec2(1, 1));
    // The flag asks for the position to be resolved, but without a parent there is no size to
    // resolve against, so the old position stays and the request must not be used up.
    orphan->visit(nullptr, Mat4::IDENTITY, Node::FLAGS_CONTENT_SIZE_DIRTY);
    EXPECT_EQ(orphan->getPosition(), Vec2(4, 4));

    Node* parent = Node::create();
    parent->setContentSize(Size(8, 6));
    parent->addChild(orphan);
    parent->visit(nullptr, Mat4::IDENTITY, 0);
    EXPECT_EQ(orphan->getPosition(), Vec2(8, 6)) << "still pending, resolved once parented";
}

TEST_F(NodeTransformTest, AffineAndMatrixFormsRoundTrip)
{
    // Six different values, so that two swapped elements cannot pass.
    const AffineTransform t = AffineTransformMake(1, 2, 3, 4, 5, 6);
    Mat4 m;
    CGAffineToGL(t, m.m);
    EXPECT_EQ(m.m[0], 1);
    EXPECT_EQ(m.m[1], 2);
    EXPECT_EQ(m.m[4], 3);
    EXPECT_EQ(m.m[5], 4);
    EXPECT_EQ(m.m[12], 5);
    EXPECT_EQ(m.m[13], 6);
    EXPECT_EQ(m.m[10], 1);
    EXPECT_EQ(m.m[15], 1);
    AffineTransform back{};
    GLToCGAffine(m.m, &back);
    EXPECT_EQ(back.a, 1);
    EXPECT_EQ(back.d, 4);
    EXPECT_EQ(back.ty, 6);
}

} // namespace
} // namespace fw::test
