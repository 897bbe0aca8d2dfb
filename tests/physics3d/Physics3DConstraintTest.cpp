// The constraint kinds: what each creation builds, refusals, the settings
// each kind keeps, and joints that hold bodies while the world steps.
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Physics3DTestSupport.h"
#include "physics3d/Physics3DConstraint.h"

namespace fw::test {
namespace {

using Type = Physics3DConstraint::ConstraintType;

// Tests the wrappers around Bullet's joints at three levels: what a creation returns, which
// settings read back, and where bodies end up when the world steps. Creation either yields a
// wrapper with a Bullet constraint inside or null. Angles are in radians, and angular limits are
// stored within half a turn either way, so a limit beyond pi reads back a full turn away. The
// stepped tests make their own bodies, add them to the world before the joint, and check the final
// position against the limits.
constexpr float kPi = 3.14159265358979f;

// Builds a joint frame: a rotation about the given axis with the position written over elements 12
// to 14, the translation of a matrix stored by columns. The rotation turns the frame's axes and
// does not swing its position round.
Mat4 frame(const Vec3& at, const Vec3& axis = Vec3(0, 0, 1), float angle = 0)
{
    Mat4 m;
    Mat4::createRotation(axis, angle, &m);
    m.m[12] = at.x;
    m.m[13] = at.y;
    m.m[14] = at.z;
    return m;
}

void expectMat4Near(const Mat4& actual, const Mat4& expected, float tolerance = 1e-5f)
{
    for (int i = 0; i < 16; ++i) {
        // Elements run down the columns, so a failure at 12 to 14 is in the position and one at 0
        // to 10 in the axes.
        EXPECT_NEAR(actual.m[i], expected.m[i], tolerance) << "element " << i;
    }
}

class Physics3DConstraintTest : public Physics3DTest {
protected:
    void SetUp() override
    {
        // Comes first, because the base fixture has to be ready before bodies are made.
        Physics3DTest::SetUp();
        a = boxBody(1, Vec3(0, 0, 0));
        // Two units above the first box, so a pivot at (0, 1, 0) on the first and (0, -1, 0) on
        // this one meet at the same point, height 1.
        b = boxBody(1, Vec3(0, 2, 0));
        bare = new Physics3DRigidBody();
        // Leaves the pool's reference as the only one, which is why a count of 1 is expected after
        // the refusals.
        bare->autorelease();
    }

    Physics3DRigidBody* a = nullptr;
    Physics3DRigidBody* b = nullptr;
    // A body never given a physics body.
    Physics3DRigidBody* bare = nullptr;
};

TEST_F(Physics3DConstraintTest, EachCreationBuildsItsKindOverItsBodies)
{
    struct Case {
        std::string name;
        // Creation is put off until the row's turn, so a failure is reported under that row's
        // name.
        std::function<Physics3DConstraint*()> make;
        Type type;
        // Which side of the wrapper is expected to hold a body; the other must be null.
        bool hasA;
        bool hasB;
    };
    const Mat4 f = frame(Vec3(0, 1, 0));
    const Vec3 p(0, 1, 0), axis(0, 0, 1);
    const std::vector<Case> cases = {
        {"point one body", [&] { return Physics3DPointToPointConstraint::create(a, p); }, Type::POINT_TO_POINT, true,
         false},
        {"point two bodies", [&] { return Physics3DPointToPointConstraint::create(a, b, p, -p); }, Type::POINT_TO_POINT,
         true, true},
        {"hinge frame", [&] { return Physics3DHingeConstraint::create(a, f); }, Type::HINGE, true, false},
        {"hinge pivot", [&] { return Physics3DHingeConstraint::create(a, p, axis); }, Type::HINGE, true, false},
        {"hinge pivots", [&] { return Physics3DHingeConstraint::create(a, b, p, -p, axis, axis); }, Type::HINGE, true,
         true},
        {"hinge frames", [&] { return Physics3DHingeConstraint::create(a, b, f, f); }, Type::HINGE, true, true},
        {"slider", [&] { return Physics3DSliderConstraint::create(a, b, f, f, true); }, Type::SLIDER, true, true},
        {"cone one body", [&] { return Physics3DConeTwistConstraint::create(a, f); }, Type::CONE_TWIST, true, false},
        {"cone two bodies", [&] { return Physics3DConeTwistConstraint::create(a, b, f, f); }, Type::CONE_TWIST, true,
         true},
        {"six-dof one body", [&] { return Physics3D6DofConstraint::create(b, f, true); }, Type::SIX_DOF, false, true},
        {"six-dof two bodies", [&] { return Physics3D6DofConstraint::create(a, b, f, f, true); }, Type::SIX_DOF, true,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Physics3DConstraint* joint = c.make();
        ASSERT_NE(joint, nullptr);
        EXPECT_EQ(joint->getConstraintType(), c.type);
        ASSERT_NE(joint->getbtContraint(), nullptr);
        EXPECT_TRUE(joint->isEnabled());
        // The one-body six-dof holds its body as B, against a fixed A.
        EXPECT_EQ(joint->getBodyA(), c.hasA ? a : nullptr);
        EXPECT_EQ(joint->getBodyB(), c.hasB ? b : nullptr);
        Physics3DRigidBody* given = c.hasA ? a : b;
        // Compares addresses inside the Bullet constraint too, so the wrapper and Bullet must
        // agree on which body sits on which side.
        EXPECT_EQ(c.hasA ? &joint->getbtContraint()->getRigidBodyA() : &joint->getbtContraint()->getRigidBodyB(),
                  given->getRigidBody());
    }
}

// Null and a body without a Bullet object are refused alike, whichever side they are given on. The
// two-body rows pair one with a good body, so each argument has to be checked.
TEST_F(Physics3DConstraintTest, BodyWithoutPhysicsBodyIsRefused)
{
    const Mat4 f = Mat4::IDENTITY;
    const Vec3 p = Vec3::ZERO, axis(0, 0, 1);
    const std::vector<std::pair<std::string, std::function<Physics3DConstraint*()>>> cases = {
        {"point one body", [&] { return Physics3DPointToPointConstraint::create(bare, p); }},
        {"point second body", [&] { return Physics3DPointToPointConstraint::create(a, bare, p, p); }},
        {"hinge frame", [&] { return Physics3DHingeConstraint::create(bare, f); }},
        {"hinge pivot", [&] { return Physics3DHingeConstraint::create(nullptr, p, axis); }},
        {"hinge pivots", [&] { return Physics3DHingeConstraint::create(a, bare, p, p, axis, axis); }},
        {"hinge frames", [&] { return Physics3DHingeConstraint::create(bare, a, f, f); }},
        {"slider", [&] { return Physics3DSliderConstraint::create(a, bare, f, f, true); }},
        {"cone one body", [&] { return Physics3DConeTwistConstraint::create(bare, f); }},
        {"cone two bodies", [&] { return Physics3DConeTwistConstraint::create(a, nullptr, f, f); }},
        {"six-dof one body", [&] { return Physics3D6DofConstraint::create(bare, f, true); }},
        {"six-dof two bodies", [&] { return Physics3D6DofConstraint::create(bare, a, f, f, false); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        EXPECT_EQ(c.second(), nullptr);
    }
    // Nothing was kept of the bodies that were given.
    EXPECT_EQ(a->getReferenceCount(), 1u);
    EXPECT_EQ(bare->getReferenceCount(), 1u);
}

// A wrapper made with its constructor knows its kind but has no Bullet constraint yet, so its
// accessors have to cope with that.
TEST_F(Physics3DConstraintTest, BareConstructorsGiveTheKindAndNothingElse)
{
    struct Case {
        Physics3DConstraint* joint;
        Type type;
    };
    // Kept under its own type, because the angular limit used at the end belongs to the slider and
    // not to the base class.
    auto* slider = new Physics3DSliderConstraint();
    const Case cases[] = {
        {new Physics3DPointToPointConstraint(), Type::POINT_TO_POINT},
        {new Physics3DHingeConstraint(), Type::HINGE},
        {slider, Type::SLIDER},
        {new Physics3DConeTwistConstraint(), Type::CONE_TWIST},
        {new Physics3D6DofConstraint(), Type::SIX_DOF},
    };
    for (const Case& c : cases) {
        c.joint->autorelease();
        EXPECT_EQ(c.joint->getConstraintType(), c.type);
        EXPECT_EQ(c.joint->getbtContraint(), nullptr);
        EXPECT_EQ(c.joint->getBodyA(), nullptr);
        EXPECT_EQ(c.joint->getBodyB(), nullptr);
        EXPECT_EQ(c.joint->getUserData(), nullptr);
        // Without a physics constraint, reads answer zero and writes are lost.
        c.joint->setBreakingImpulse(3);
        EXPECT_EQ(c.joint->getBreakingImpulse(), 0.0f);
        // Adding a joint without a Bullet constraint has no effect on the world; the count at the
        // end stays 0.
        world->addPhysics3DConstraint(c.joint);
    }
    slider->setLowerAngLimit(1);
    EXPECT_EQ(slider->getLowerAngLimit(), 0.0f);
    EXPECT_EQ(world->getBulletWorld()->getNumConstraints(), 0);
}

TEST_F(Physics3DConstraintTest, HingeKeepsItsFramesLimitsAndMotor)
{
    // A quarter turn is not symmetric, so a conversion that swapped rows and columns would show.
    // The two frames lie on opposite sides in y, so an exchange of A and B would show as well.
    const Mat4 frameA = frame(Vec3(0, 1, 0), Vec3(1, 0, 0), kPi / 2);
    const Mat4 frameB = frame(Vec3(0, -1, 0), Vec3(1, 0, 0), kPi / 2);
    auto* hinge = Physics3DHingeConstraint::create(a, b, frameA, frameB);
    ASSERT_NE(hinge, nullptr);
    expectMat4Near(hinge->getAFrame(), frameA);
    expectMat4Near(hinge->getAFrame(), hinge->getFrameOffsetA());
    expectMat4Near(hinge->getBFrame(), frameB);
    expectMat4Near(hinge->getBFrame(), hinge->getFrameOffsetB());

    const Mat4 moved = frame(Vec3(0, 0.5f, 0));
    hinge->setFrames(moved, frameB);
    expectMat4Near(hinge->getFrameOffsetA(), moved);

    // The upper limit of 4 is beyond pi and reads back as 4 - 2 * pi, about -2.283. That is below
    // the lower limit of -0.5, so code that reads the limits cannot count on them being in order.
    hinge->setLimit(-0.5f, 4.0f);
    EXPECT_NEAR(hinge->getLowerLimit(), -0.5f, 1e-6f);
    EXPECT_NEAR(hinge->getUpperLimit(), 4.0f - 2 * kPi, 1e-5f);

    // Sets the switch, speed and impulse in one call. The calls after it change one at a time, and
    // the impulse can be set while the motor is off.
    hinge->enableAngularMotor(true, 2.0f, 7.0f);
    EXPECT_TRUE(hinge->getEnableAngularMotor());
    EXPECT_EQ(hinge->getMotorTargetVelosity(), 2.0f);
    EXPECT_EQ(hinge->getMaxMotorImpulse(), 7.0f);
    hinge->enableMotor(false);
    hinge->setMaxMotorImpulse(9.0f);
    EXPECT_FALSE(hinge->getEnableAngularMotor());
    EXPECT_EQ(hinge->getMaxMotorImpulse(), 9.0f);

    hinge->setAngularOnly(true);
    EXPECT_TRUE(hinge->getAngularOnly());
    hinge->setUseFrameOffset(false);
    EXPECT_FALSE(hinge->getUseFrameOffset());

    // Two frames turned a quarter about the hinge's axis, one from the other.
    auto* single = Physics3DHingeConstraint::create(a, Mat4::IDENTITY);
    // Takes the two bodies' transforms as arguments in place of their current ones. The size of
    // the angle is checked and its sign left open.
    EXPECT_NEAR(std::fabs(single->getHingeAngle(Mat4::IDENTITY, frame(Vec3::ZERO, Vec3(0, 0, 1), kPi / 2))), kPi / 2,
                1e-5f);
}

// Whole turns are added or taken off until the angle lies between -pi and pi: 4 becomes about
// -2.283, -4 becomes 2.283, 7 becomes 0.717, and 1 stays.
TEST_F(Physics3DConstraintTest, SliderAngularLimitsAreStoredWithinHalfATurn)
{
    struct Case {
        float given;
        float stored;
    };
    const Case cases[] = {
        {4.0f, 4.0f - 2 * kPi},
        {-4.0f, 2 * kPi - 4.0f},
        {1.0f, 1.0f},
        {7.0f, 7.0f - 2 * kPi},
    };
    auto* slider = Physics3DSliderConstraint::create(a, b, Mat4::IDENTITY, Mat4::IDENTITY, true);
    ASSERT_NE(slider, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.given);
        slider->setLowerAngLimit(c.given);
        slider->setUpperAngLimit(c.given);
        EXPECT_NEAR(slider->getLowerAngLimit(), c.stored, 1e-5f);
        EXPECT_NEAR(slider->getUpperAngLimit(), c.stored, 1e-5f);
    }
    // Linear limits are kept as given.
    slider->setLowerLinLimit(-7);
    slider->setUpperLinLimit(9);
    EXPECT_EQ(slider->getLowerLinLimit(), -7.0f);
    EXPECT_EQ(slider->getUpperLinLimit(), 9.0f);
    EXPECT_TRUE(slider->getUseLinearReferenceFrameA());
}

TEST_F(Physics3DConstraintTest, EachSliderParameterSetterChangesOnlyItsOwnValue)
{
    using S = Physics3DSliderConstraint;
    // Pairs a setter with its getter through member pointers, so one loop can cover the whole
    // table. A new slider setting needs just a row here.
    struct Parameter {
        const char* name;
        void (S::*set)(float);
        float (S::*get)() const;
    };
    const Parameter parameters[] = {
        {"SoftnessDirLin", &S::setSoftnessDirLin, &S::getSoftnessDirLin},
        {"RestitutionDirLin", &S::setRestitutionDirLin, &S::getRestitutionDirLin},
        {"DampingDirLin", &S::setDampingDirLin, &S::getDampingDirLin},
        {"SoftnessDirAng", &S::setSoftnessDirAng, &S::getSoftnessDirAng},
        {"RestitutionDirAng", &S::setRestitutionDirAng, &S::getRestitutionDirAng},
        {"DampingDirAng", &S::setDampingDirAng, &S::getDampingDirAng},
        {"SoftnessLimLin", &S::setSoftnessLimLin, &S::getSoftnessLimLin},
        {"RestitutionLimLin", &S::setRestitutionLimLin, &S::getRestitutionLimLin},
        {"DampingLimLin", &S::setDampingLimLin, &S::getDampingLimLin},
        {"SoftnessLimAng", &S::setSoftnessLimAng, &S::getSoftnessLimAng},
        {"RestitutionLimAng", &S::setRestitutionLimAng, &S::getRestitutionLimAng},
        {"DampingLimAng", &S::setDampingLimAng, &S::getDampingLimAng},
        {"SoftnessOrthoLin", &S::setSoftnessOrthoLin, &S::getSoftnessOrthoLin},
        {"RestitutionOrthoLin", &S::setRestitutionOrthoLin, &S::getRestitutionOrthoLin},
        {"DampingOrthoLin", &S::setDampingOrthoLin, &S::getDampingOrthoLin},
        {"SoftnessOrthoAng", &S::setSoftnessOrthoAng, &S::getSoftnessOrthoAng},
        {"RestitutionOrthoAng", &S::setRestitutionOrthoAng, &S::getRestitutionOrthoAng},
        {"DampingOrthoAng", &S::setDampingOrthoAng, &S::getDampingOrthoAng},
        {"TargetLinMotorVelocity", &S::setTargetLinMotorVelocity, &S::getTargetLinMotorVelocity},
        {"MaxLinMotorForce", &S::setMaxLinMotorForce, &S::getMaxLinMotorForce},
        {"TargetAngMotorVelocity", &S::setTargetAngMotorVelocity, &S::getTargetAngMotorVelocity},
        {"MaxAngMotorForce", &S::setMaxAngMotorForce, &S::getMaxAngMotorForce},
    };
    for (const Parameter& changed : parameters) {
        SCOPED_TRACE(changed.name);
        // A slider for each row, so a value changed for one row cannot hide a mistake in the next.
        auto* slider = S::create(a, b, Mat4::IDENTITY, Mat4::IDENTITY, true);
        ASSERT_NE(slider, nullptr);
        std::vector<float> before;
        for (const Parameter& p : parameters) {
            // Records every value before the change; the order matches the table, so the same
            // index finds the value again below.
            before.push_back((slider->*p.get)());
        }
        (slider->*changed.set)(0.123f);
        for (size_t i = 0; i < std::size(parameters); ++i) {
            const Parameter& p = parameters[i];
            // Both references point into the same table, so equal addresses mean the row being
            // changed. That one must read 0.123 and the others what they read before.
            EXPECT_EQ((slider->*p.get)(), &p == &changed ? 0.123f : before[i]) << p.name;
        }
    }
}

// The two motors switch independently: turning one on or off leaves the other as it was.
TEST_F(Physics3DConstraintTest, SliderMotorSwitchesAreKept)
{
    auto* slider = Physics3DSliderConstraint::create(a, b, Mat4::IDENTITY, Mat4::IDENTITY, false);
    ASSERT_NE(slider, nullptr);
    EXPECT_FALSE(slider->getUseLinearReferenceFrameA());
    slider->setPoweredLinMotor(true);
    EXPECT_TRUE(slider->getPoweredLinMotor());
    EXPECT_FALSE(slider->getPoweredAngMotor());
    slider->setPoweredAngMotor(true);
    slider->setPoweredLinMotor(false);
    EXPECT_TRUE(slider->getPoweredAngMotor());
    EXPECT_FALSE(slider->getPoweredLinMotor());
}

TEST_F(Physics3DConstraintTest, SixDofLimitedWhenTheLimitsDoNotCross)
{
    struct Case {
        const char* name;
        Vec3 linLower, linUpper, angLower, angUpper;
        // Indexes 0 to 2 are movement along x, y and z; 3 to 5 are turning about them.
        int index;
        bool limited;
    };
    const Vec3 z = Vec3::ZERO;
    // An axis is limited while its lower limit is not above its upper one. Equal limits lock it,
    // as 0 and 0 do; lower 2 over upper 1 leaves it free. Indexes outside 0 to 5 answer false.
    const Case cases[] = {
        {"x locked", z, z, z, z, 0, true},
        {"x lower above upper", Vec3(1, 0, 0), z, z, z, 0, false},
        {"x range", Vec3(-1, 0, 0), Vec3(1, 0, 0), z, z, 0, true},
        {"z lower above upper", Vec3(0, 0, 2), Vec3(0, 0, 1), z, z, 2, false},
        {"turn x locked", z, z, z, z, 3, true},
        {"turn y lower above upper", z, z, Vec3(0, 1, 0), Vec3(0, -1, 0), 4, false},
        {"turn z range", z, z, Vec3(0, 0, -1), Vec3(0, 0, 1), 5, true},
        {"index below the axes", z, z, z, z, -1, false},
        {"index past the axes", z, z, z, z, 6, false},
    };
    auto* dof = Physics3D6DofConstraint::create(a, b, Mat4::IDENTITY, Mat4::IDENTITY, true);
    ASSERT_NE(dof, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All four limits are written for each row, since the rows share one joint and would
        // otherwise inherit the last row's values.
        dof->setLinearLowerLimit(c.linLower);
        dof->setLinearUpperLimit(c.linUpper);
        dof->setAngularLowerLimit(c.angLower);
        dof->setAngularUpperLimit(c.angUpper);
        EXPECT_EQ(dof->isLimited(c.index), c.limited);
    }
}

// Linear limits come back as given, even -30 and 30, while angles are brought within half a turn
// axis by axis.
TEST_F(Physics3DConstraintTest, SixDofKeepsLinearLimitsAndNormalisesAngles)
{
    auto* dof = Physics3D6DofConstraint::create(b, Mat4::IDENTITY, false);
    ASSERT_NE(dof, nullptr);
    dof->setLinearLowerLimit(Vec3(-1, -2, -30));
    dof->setLinearUpperLimit(Vec3(1, 2, 30));
    dof->setAngularLowerLimit(Vec3(-4, -1, 0));
    dof->setAngularUpperLimit(Vec3(4, 1, 7));
    expectVec3Near(dof->getLinearLowerLimit(), Vec3(-1, -2, -30));
    expectVec3Near(dof->getLinearUpperLimit(), Vec3(1, 2, 30));
    // The x range from -4 to 4 comes back crossed, with about 2.283 as its lower limit and -2.283
    // as its upper. By the rule tested above, crossed limits leave an axis free.
    expectVec3Near(dof->getAngularLowerLimit(), Vec3(2 * kPi - 4, -1, 0));
    expectVec3Near(dof->getAngularUpperLimit(), Vec3(4 - 2 * kPi, 1, 7 - 2 * kPi));
    dof->setUseFrameOffset(true);
    EXPECT_TRUE(dof->getUseFrameOffset());
}

TEST_F(Physics3DConstraintTest, ConeTwistKeepsItsSpansAndFrames)
{
    const Mat4 frameA = frame(Vec3(0, 1, 0), Vec3(0, 0, 1), kPi / 2);
    const Mat4 frameB = frame(Vec3(0, -1, 0), Vec3(0, 0, 1), kPi / 2);
    auto* cone = Physics3DConeTwistConstraint::create(a, b, frameA, frameB);
    ASSERT_NE(cone, nullptr);
    expectMat4Near(cone->getAFrame(), frameA);
    expectMat4Near(cone->getFrameOffsetA(), frameA);
    expectMat4Near(cone->getBFrame(), frameB);
    expectMat4Near(cone->getFrameOffsetB(), frameB);

    // Three different values, so a mix-up between the two swings and the twist would be seen.
    cone->setLimit(0.5f, 0.25f, 0.75f);
    EXPECT_FLOAT_EQ(cone->getSwingSpan1(), 0.5f);
    EXPECT_FLOAT_EQ(cone->getSwingSpan2(), 0.25f);
    EXPECT_FLOAT_EQ(cone->getTwistSpan(), 0.75f);

    cone->setFixThresh(0.25f);
    EXPECT_EQ(cone->getFixThresh(), 0.25f);

    // The frames trade places, which shows that both are replaced and neither is kept from the
    // creation.
    cone->setFrames(frameB, frameA);
    expectMat4Near(cone->getAFrame(), frameB);
    expectMat4Near(cone->getBFrame(), frameA);

    // A point on the cone's edge lies at the given length from its apex.
    EXPECT_NEAR(cone->GetPointForAngle(0.3f, 2.0f).length(), 2.0f, 1e-4f);
}

// ---------------------------------------------------------------- in a stepped world

TEST_F(Physics3DConstraintTest, HingedBoxSwingsDownAroundItsPivot)
{
    // Made here and not taken from the fixture, whose boxes are not added to the world in these
    // tests.
    Physics3DRigidBody* box = boxBody(1, Vec3::ZERO, Vec3(1, 1, 1), true);
    world->addPhysics3DObject(box);
    // The pivot one unit to the box's left, the axis out of the screen.
    auto* hinge = Physics3DHingeConstraint::create(box, Vec3(-1, 0, 0), Vec3(0, 0, 1));
    ASSERT_NE(hinge, nullptr);
    world->addPhysics3DConstraint(hinge);
    // The box swings on a circle of radius 1 about the pivot: it must have dropped, kept that
    // distance and stayed in the plane.
    run(30);
    const Mat4 at = box->getWorldTransform();
    const Vec3 centre(at.m[12], at.m[13], at.m[14]);
    EXPECT_LT(centre.y, -0.3f);
    EXPECT_NEAR(centre.distance(Vec3(-1, 0, 0)), 1.0f, 0.02f);
    EXPECT_NEAR(centre.z, 0.0f, 1e-3f);
    // The box starts to the right of the pivot and swings down, which is clockwise about z and so
    // a negative angle.
    EXPECT_LT(hinge->getHingeAngle(), -0.3f);
}

// With one body, the limits are measured from where the box stood when the joint was made: from
// height 5 with a lower limit of -1 it comes to rest at 4.
TEST_F(Physics3DConstraintTest, SixDofAgainstSpaceStopsAFallAtItsLimit)
{
    Physics3DRigidBody* box = boxBody(1, Vec3(0, 5, 0), Vec3(1, 1, 1), true);
    world->addPhysics3DObject(box);
    auto* dof = Physics3D6DofConstraint::create(box, Mat4::IDENTITY, true);
    ASSERT_NE(dof, nullptr);
    // Free to drop one unit, nothing else.
    dof->setLinearLowerLimit(Vec3(0, -1, 0));
    dof->setLinearUpperLimit(Vec3(0, 0, 0));
    // Equal limits of zero lock all three turns, so the box drops upright.
    dof->setAngularLowerLimit(Vec3::ZERO);
    dof->setAngularUpperLimit(Vec3::ZERO);
    world->addPhysics3DConstraint(dof);
    run(120);
    const Mat4 at = box->getWorldTransform();
    expectVec3Near(Vec3(at.m[12], at.m[13], at.m[14]), Vec3(0, 4, 0), 0.05f);
}

TEST_F(Physics3DConstraintTest, SliderLetsBodyFallAlongItsAxisToTheLimit)
{
    // Bullet treats a mass of zero as immovable, so the base holds the slider in place while the
    // bead moves.
    Physics3DRigidBody* base = boxBody(0, Vec3::ZERO);
    Physics3DRigidBody* bead = boxBody(1, Vec3(0, 3, 0), Vec3(1, 1, 1), true);
    world->addPhysics3DObject(base);
    world->addPhysics3DObject(bead);
    // The slider runs along its frames' X axis, turned here to point up.
    const Mat4 up = frame(Vec3::ZERO, Vec3(0, 0, 1), kPi / 2);
    auto* slider = Physics3DSliderConstraint::create(base, bead, up, up, true);
    ASSERT_NE(slider, nullptr);
    // The bead starts at 3, inside the range from 1 to 5, and falls to the lower end. With the
    // base at the origin, its height and its place along the slider are the same number.
    slider->setLowerLinLimit(1);
    slider->setUpperLinLimit(5);
    world->addPhysics3DConstraint(slider);
    run(120);
    const Mat4 at = bead->getWorldTransform();
    expectVec3Near(Vec3(at.m[12], at.m[13], at.m[14]), Vec3(0, 1, 0), 0.05f);
    EXPECT_NEAR(slider->getLinearPos(), 1.0f, 0.05f);
}

} // namespace
} // namespace fw::test
