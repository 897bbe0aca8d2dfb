// Lights as nodes: their direction comes from their rotation and they are in
// their scene's light list exactly while they run in it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../director/DirectorTestSupport.h"
#include "3d/Light.h"

namespace fw::test {
namespace {

using LightTest = DirectorTest;

// Compares component by component with a strict bound, so a difference equal to the tolerance
// fails, and so does a NaN.
bool near(const Vec3& a, const Vec3& b, float tolerance = 1e-4f)
{
    return std::fabs(a.x - b.x) < tolerance && std::fabs(a.y - b.y) < tolerance && std::fabs(a.z - b.z) < tolerance;
}

TEST_F(LightTest, ADirectionTurnsTheNodeSoItsNegativeZAxisPointsAlongIt)
{
    // Rotations are in degrees. An unturned light points along (0, 0, -1); turning that by -90
    // about Y gives (1, 0, 0), and by -45 about X gives (0, -0.707, -0.707).
    const struct {
        Vec3 direction;
        Vec3 rotation;
    } cases[] = {
        {Vec3(0, 0, -1), Vec3(0, 0, 0)},
        {Vec3(1, 0, 0), Vec3(0, -90, 0)},
        {Vec3(0, -1, -1), Vec3(-45, 0, 0)},
        {Vec3(0, 1, -1), Vec3(45, 0, 0)},
    };
    for (const auto& c : cases) {
        DirectionLight* light = DirectionLight::create(c.direction, Color3B(255, 255, 255));
        EXPECT_TRUE(near(light->getRotation3D(), c.rotation))
            << c.direction.x << "," << c.direction.y << "," << c.direction.z;
        // The direction comes back at unit length: (0, -1, -1) is read as about (0, -0.707,
        // -0.707).
        EXPECT_TRUE(near(light->getDirection(), c.direction.getNormalized()));
        SpotLight* spot = SpotLight::create(c.direction, Vec3(1, 2, 3), Color3B(255, 255, 255), 0.1f, 0.2f, 5);
        EXPECT_TRUE(near(spot->getRotation3D(), c.rotation));
    }
}

TEST_F(LightTest, TheWorldDirectionFollowsTheParentsTurn)
{
    Node* parent = Node::create();
    parent->setRotation3D(Vec3(0, -90, 0));
    DirectionLight* light = DirectionLight::create(Vec3(0, 0, -1), Color3B(255, 255, 255));
    parent->addChild(light);
    // The local direction ignores the parent. Only the world one takes in its turn of -90 about Y,
    // which carries (0, 0, -1) to (1, 0, 0).
    EXPECT_TRUE(near(light->getDirection(), Vec3(0, 0, -1)));
    EXPECT_TRUE(near(light->getDirectionInWorld(), Vec3(1, 0, 0)));
}

TEST_F(LightTest, CreateSetsKindColourAndShape)
{
    const Color3B colour(10, 20, 30);
    // The cone angles are passed in radians and read back as cosines: pi/6 gives 0.866 and pi/3
    // gives 0.5.
    SpotLight* spot = SpotLight::create(Vec3(0, 0, -1), Vec3(1, 2, 3), colour, 3.14159265f / 6, 3.14159265f / 3, 7);
    EXPECT_EQ(spot->getLightType(), LightType::SPOT);
    EXPECT_NEAR(spot->getCosInnerAngle(), 0.866f, 1e-3f);
    EXPECT_NEAR(spot->getCosOuterAngle(), 0.5f, 1e-3f);
    EXPECT_FLOAT_EQ(spot->getRange(), 7);
    EXPECT_TRUE(near(spot->getPosition3D(), Vec3(1, 2, 3)));
    EXPECT_EQ(spot->getColor(), colour);

    PointLight* point = PointLight::create(Vec3(4, 5, 6), colour, 9);
    EXPECT_EQ(point->getLightType(), LightType::POINT);
    EXPECT_TRUE(near(point->getPosition3D(), Vec3(4, 5, 6)));
    EXPECT_FLOAT_EQ(point->getRange(), 9);
    EXPECT_EQ(AmbientLight::create(colour)->getLightType(), LightType::AMBIENT);
    EXPECT_EQ(AmbientLight::create(colour)->getColor(), colour);
    EXPECT_FLOAT_EQ(point->getIntensity(), 1);
    EXPECT_EQ(point->getLightFlag(), 1u);
    EXPECT_TRUE(point->isEnabled());
}

TEST_F(LightTest, TheSceneListsALightOnlyWhileItRunsThereInEntryOrder)
{
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    frame();
    Node* holder = Node::create();
    AmbientLight* first = AmbientLight::create(Color3B(1, 1, 1));
    AmbientLight* second = AmbientLight::create(Color3B(2, 2, 2));
    holder->addChild(first);
    EXPECT_TRUE(scene->getLights().empty()) << "not in a running scene yet";

    // Adding the holder brings its child light into the running scene, so first is listed before
    // second.
    scene->addChild(holder);
    scene->addChild(second);
    EXPECT_EQ(scene->getLights(), (std::vector<SceneLight*>{first, second}));

    // This reference keeps the light alive between leaving the holder and being added again; it is
    // released once the holder owns the light.
    first->retain();
    first->removeFromParent();
    EXPECT_EQ(scene->getLights(), (std::vector<SceneLight*>{second}));
    holder->addChild(first);
    first->release();
    EXPECT_EQ(scene->getLights(), (std::vector<SceneLight*>{second, first})) << "re-entered: once, at the end";

    // The light is still the holder's child here, but it leaves the list because its whole branch
    // stops running in the scene.
    scene->removeChild(holder);
    EXPECT_EQ(scene->getLights(), (std::vector<SceneLight*>{second}));
}

} // namespace
} // namespace fw::test
