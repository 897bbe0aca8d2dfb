// ActionCamera and OrbitCamera: the view transform they hand their node.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "2d/Node.h"
#include "2d/actions/ActionCamera.h"
#include "2d/actions/ActionWrappers.h"
#include "ActionsTestSupport.h"
#include "math/Mat4.h"

namespace fw::test {
namespace {

::testing::AssertionResult near(const Vec3& a, const Vec3& b, float tolerance)
{
    // The tolerance applies to each component separately, and 0 asks for exact equality. Eye
    // positions here are about FLT_EPSILON in size, roughly 1.2e-7, so they need a tolerance such
    // as 1e-12. With 1e-6 nearly every eye in these tests would match.
    if (std::fabs(a.x - b.x) > tolerance || std::fabs(a.y - b.y) > tolerance || std::fabs(a.z - b.z) > tolerance) {
        return ::testing::AssertionFailure()
               << "(" << a.x << ", " << a.y << ", " << a.z << ") against (" << b.x << ", " << b.y << ", " << b.z << ")";
    }
    return ::testing::AssertionSuccess();
}

class CameraActionTest : public ActionsTest {
protected:
    void SetUp() override
    {
        ActionsTest::SetUp();
        // Placed at its anchor point, so that its own transform is the
        // identity and the node-to-parent transform is the camera's alone.
        node->setContentSize(Size(100, 100));
        // The anchor lies at 0.5 * 100 = 50 on both axes, which equals the position, so the two
        // offsets cancel out.
        node->setAnchorPoint(Vec2(0.5f, 0.5f));
        node->setPosition(50, 50);
    }

    // Maps a point from the node's own space into its parent's, which makes the camera's effect
    // visible as moved points.
    Vec3 place(const Vec3& point) const { return node->getNodeToParentTransform() * point; }

    Node* node = Node::create();
};

TEST_F(CameraActionTest, TheDefaultCameraLeavesTheNodeAsItIs)
{
    auto* camera = new ActionCamera();
    camera->autorelease();
    // The eye sits a tiny step away from the centre, because a view from the centre itself would
    // have no direction.
    EXPECT_TRUE(near(camera->getEye(), Vec3(0, 0, FLT_EPSILON), 0));
    EXPECT_TRUE(near(camera->getCenter(), Vec3(0, 0, 0), 0));
    EXPECT_TRUE(near(camera->getUp(), Vec3(0, 1, 0), 0));

    // Before a start the setters only store.
    camera->setCenter(Vec3(0, 0, 0));
    EXPECT_TRUE(node->getNodeToParentTransform().isIdentity());

    camera->startWithTarget(node);
    // With a target, the same setter does hand the node a transform. That one is computed, so it
    // is compared within 1e-6 and not with isIdentity.
    camera->setCenter(Vec3(0, 0, 0));
    const Mat4& m = node->getNodeToParentTransform();
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(m.m[i], Mat4::IDENTITY.m[i], 1e-6f) << "element " << i;
    }
}

TEST_F(CameraActionTest, OrbitTurnsTheEyeOntoTheXAxisAboutTheAnchor)
{
    node->onEnter();
    // The radius stays at 1, counted in units of FLT_EPSILON, while the first angle grows from 0
    // by 90 degrees. That takes the eye from (0, 0, FLT_EPSILON) to (FLT_EPSILON, 0, 0).
    OrbitCamera* orbit = OrbitCamera::create(1, 1, 0, 0, 90, 0, 0);
    ASSERT_NE(orbit, nullptr);
    node->runAction(orbit);
    manager()->update(0.0f);
    EXPECT_TRUE(near(orbit->getEye(), Vec3(0, 0, FLT_EPSILON), 1e-12f)) << "it starts on the z axis";
    // Eleven frames of 0.1 s make 1.1 s for a 1 s action, which leaves a spare frame for rounding
    // in the summed time.
    for (int frame = 0; frame < 11; ++frame) {
        manager()->update(0.1f);
    }
    EXPECT_EQ(node->getNumberOfRunningActions(), 0);
    EXPECT_TRUE(near(orbit->getEye(), Vec3(FLT_EPSILON, 0, 0), 1e-12f));

    // Seen from the x axis the node is turned a quarter about its anchor
    // point: the anchor stays, the right edge folds onto it, out towards
    // the eye, and the transform stays after the action ends.
    EXPECT_TRUE(near(place(Vec3(50, 50, 0)), Vec3(50, 50, 0), 1e-4f));
    // The point 50 to the right of the anchor ends up 50 in front of it. The point 50 above the
    // anchor lies on the turning axis and does not move.
    EXPECT_TRUE(near(place(Vec3(100, 50, 0)), Vec3(50, 50, 50), 1e-4f));
    EXPECT_TRUE(near(place(Vec3(50, 100, 0)), Vec3(50, 100, 0), 1e-4f));
    node->onExit();
}

TEST_F(CameraActionTest, SphericalRadiusMeasuresTheEyeInEpsilonUnits)
{
    // The radius is the eye's length divided by FLT_EPSILON, so (0, 3e, 0) gives 3. The angles are
    // in radians, the zenith measured from the z axis. An eye at the centre has length 0 but
    // reports radius 1.
    struct Case {
        const char* what;
        Vec3 eye;
        float radius;
        float zenith;
        float azimuth;
    };
    const float e = FLT_EPSILON;
    const float half = 1.5707964f;
    const Case cases[] = {
        {"the construction eye", Vec3(0, 0, e), 1, 0, 0},
        {"on the y axis", Vec3(0, 3 * e, 0), 3, half, half},
        {"on the negative x axis", Vec3(-2 * e, 0, 0), 2, half, 3.1415927f},
        {"at the centre", Vec3(0, 0, 0), 1, half, 0},
    };
    for (const Case& c : cases) {
        OrbitCamera* orbit = OrbitCamera::create(1, 0, 0, 0, 0, 0, 0);
        orbit->setEye(c.eye);
        // No expected result is -1, so an output that was never written fails the check.
        float radius = -1;
        float zenith = -1;
        float azimuth = -1;
        orbit->sphericalRadius(&radius, &zenith, &azimuth);
        EXPECT_FLOAT_EQ(radius, c.radius) << c.what;
        EXPECT_NEAR(zenith, c.zenith, 1e-6f) << c.what;
        EXPECT_NEAR(azimuth, c.azimuth, 1e-6f) << c.what;
    }
}

TEST_F(CameraActionTest, UnsetStartsAreMeasuredOnceFromTheEye)
{
    const float e = FLT_EPSILON;
    // NAN marks a start value as unset, and the changes of 0 keep the eye in place. The first
    // start measures radius 3 and two quarter turns from the eye, which lead back to (0, 3e, 0).
    OrbitCamera* orbit = OrbitCamera::create(1, NAN, 0, NAN, 0, NAN, 0);
    ASSERT_NE(orbit, nullptr);
    orbit->setEye(0, 3 * e, 0);
    orbit->startWithTarget(node);
    orbit->update(0);
    EXPECT_TRUE(near(orbit->getEye(), Vec3(0, 3 * e, 0), 1e-12f)) << "it starts where the eye was";

    // Measured at the first start, the values stay for later runs.
    orbit->setEye(5 * e, 0, 0);
    // The measured numbers have replaced the NANs, so this start ignores the new eye at (5e, 0, 0)
    // and goes back to the first one.
    orbit->startWithTarget(node);
    orbit->update(0);
    EXPECT_TRUE(near(orbit->getEye(), Vec3(0, 3 * e, 0), 1e-12f));
}

TEST_F(CameraActionTest, ReversesRunACopyBackwards)
{
    OrbitCamera* orbit = OrbitCamera::create(2, 1, 0, 0, 90, 0, 0);
    ActionInterval* back = orbit->reverse();
    ASSERT_NE(dynamic_cast<ReverseTime*>(back), nullptr);
    EXPECT_FLOAT_EQ(back->getDuration(), 2);
    back->startWithTarget(node);
    // Time 0 of the reverse is time 1 of the wrapped copy. The orbit's own eye must not follow, as
    // the reverse works on a copy.
    back->update(0);
    EXPECT_TRUE(near(orbit->getEye(), Vec3(0, 0, FLT_EPSILON), 0)) << "the original is untouched";
    back->update(1);
    EXPECT_TRUE(near(place(Vec3(100, 50, 0)), Vec3(100, 50, 0), 1e-4f)) << "it ends at the orbit's start";

    // A plain camera copy carries nothing over.
    auto* camera = new ActionCamera();
    camera->autorelease();
    camera->setEye(1, 2, 3);
    ActionCamera* copy = camera->clone();
    // Neither the eye at (1, 2, 3) nor a duration reaches the copy, which starts out like a newly
    // constructed camera. The reverse is still a real action.
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(near(copy->getEye(), Vec3(0, 0, FLT_EPSILON), 0));
    EXPECT_EQ(copy->getDuration(), 0);
    EXPECT_NE(dynamic_cast<ReverseTime*>(camera->reverse()), nullptr);
}

} // namespace
} // namespace fw::test
