/*
 * Checks how collider contours are carried through a transform and when a detector takes part at
 * all. The first tests drive a ColliderDetector by hand, where updateTransform() writes each
 * body's world vertices only while the detector is active. The next one goes through a Bone, whose
 * display manager keeps a detector per display and activates the one being shown. The last two
 * build an armature from texture data with contours and move it, by a direct update or by whole
 * scene frames.
 */
#include <gtest/gtest.h>

#include <vector>

#include "2d/Scene.h"
#include "ArmatureTestSupport.h"
#include "editor-support/atelier/armature/ColliderDetector.h"
#include "editor-support/atelier/armature/DecorativeDisplay.h"
#include "editor-support/atelier/armature/DisplayManager.h"

namespace armature_collider_detector_test {

namespace {

using namespace armaturetest;
using fw::Mat4;
using fw::Vec2;

ContourData* contour(const std::vector<Vec2>& vertices)
{
    ContourData* c = ContourData::create();
    for (const Vec2& v : vertices) {
        c->addVertex(v);
    }
    return c;
}

using ColliderTest = ManagerTest<fw::test::DirectorTest>;

// Vertex 2, at (4, 4), is the one later tests read, because an offset on either axis shows in it.
const std::vector<Vec2> kSquare{{0, 0}, {4, 0}, {4, 4}, {0, 4}};

TEST_F(ColliderTest, ANewDetectorIsInactiveAndIgnoresTransformsWithVerticesAtTheOrigin)
{
    ColliderDetector* detector = ColliderDetector::create(nullptr);
    detector->addContourData(contour(kSquare));
    Mat4 move;
    // Elements 12 and 13 of the matrix hold the x and y translation.
    move.m[12] = 10;
    detector->updateTransform(move);

    ASSERT_EQ(detector->getColliderBodyList().size(), 1);
    // The body already has one world vertex per contour vertex before any transform has been
    // applied, so readers get four points rather than an empty list.
    EXPECT_EQ(detector->getColliderBodyList().at(0)->getWorldVertices(), std::vector<Vec2>(4, Vec2(0, 0)));
}

TEST_F(ColliderTest, AnActiveDetectorCarriesEveryVertexThroughTheTransform)
{
    struct Case {
        const char* what;
        Mat4 transform;
        std::vector<Vec2> expected;
    };
    // A new Mat4 is the identity, so each case sets only the cells that differ. With x' = m[0]*x +
    // m[4]*y + m[12] and y' = m[1]*x + m[5]*y + m[13], scaling and moving takes (4, 4) to (2*4 +
    // 1, 3*4 - 1) = (9, 11).
    Mat4 translate;
    translate.m[12] = 10;
    translate.m[13] = 20;
    Mat4 scaleAndMove; // x2 on x, x3 on y, then (1, -1)
    scaleAndMove.m[0] = 2;
    scaleAndMove.m[5] = 3;
    scaleAndMove.m[12] = 1;
    scaleAndMove.m[13] = -1;
    Mat4 quarterTurn; // (x, y) -> (-y, x)
    quarterTurn.m[0] = 0;
    quarterTurn.m[1] = 1;
    quarterTurn.m[4] = -1;
    quarterTurn.m[5] = 0;
    const Case cases[] = {
        {"translate", translate, {{10, 20}, {14, 20}, {14, 24}, {10, 24}}},
        {"scale and move", scaleAndMove, {{1, -1}, {9, -1}, {9, 11}, {1, 11}}},
        {"quarter turn", quarterTurn, {{0, 0}, {0, 4}, {-4, 4}, {-4, 0}}},
    };
    for (const Case& c : cases) {
        ColliderDetector* detector = ColliderDetector::create();
        // The second contour has no vertices. It still gets a body, so bodies stay in step with
        // the contours by index.
        detector->addContourDataList(fw::Vector<ContourData*>{contour(kSquare), contour({})});
        // Has to come before the update, since an inactive detector ignores the transform.
        detector->setActive(true);
        detector->updateTransform(c.transform);
        const auto& bodies = detector->getColliderBodyList();
        ASSERT_EQ(bodies.size(), 2) << c.what;
        const std::vector<Vec2>& got = bodies.at(0)->getWorldVertices();
        ASSERT_EQ(got.size(), c.expected.size()) << c.what;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_NEAR(got[i].x, c.expected[i].x, 1e-5) << c.what << " vertex " << i;
            EXPECT_NEAR(got[i].y, c.expected[i].y, 1e-5) << c.what << " vertex " << i;
        }
        EXPECT_TRUE(bodies.at(1)->getWorldVertices().empty()) << c.what;
    }
}

TEST_F(ColliderTest, ABodyKeepsItsContourAliveAndTheDetectorKeepsItsBodies)
{
    ContourData* c = contour(kSquare);
    // Counts are compared with this starting value, because create() may leave a reference waiting
    // in the autorelease pool.
    const unsigned int before = c->getReferenceCount();
    // Made with new rather than create(), so that the release below is the last one and destroys
    // the detector at once, which in turn lets go of the bodies and their contour.
    auto* detector = new ColliderDetector();
    detector->init();
    detector->addContourData(c);
    EXPECT_EQ(c->getReferenceCount(), before + 1);
    detector->release();
    EXPECT_EQ(c->getReferenceCount(), before);
}

// Two displays, each with its own detector, switched on a bone.
TEST_F(ColliderTest, SwitchingABonesDisplayMovesWhichDetectorIsActive)
{
    Bone* bone = Bone::create("arm");
    ColliderDetector* detectors[2];
    for (int i = 0; i < 2; ++i) {
        // The display comes first: it makes the slot that getDecorativeDisplayAt(i) returns below.
        bone->addDisplay(fw::Node::create(), i);
        detectors[i] = ColliderDetector::create(bone);
        bone->getDisplayManager()->getDecorativeDisplayAt(i)->setColliderDetector(detectors[i]);
    }
    struct Step {
        int index;
        bool first;
        bool second;
    };
    // Going back to display 0 shows that a detector can be switched on again after being switched
    // off. Index -1 shows nothing, so both detectors are off and the bone reports none.
    const Step steps[] = {{0, true, false}, {1, false, true}, {0, true, false}, {-1, false, false}};
    for (const Step& s : steps) {
        bone->changeDisplayWithIndex(s.index, false);
        EXPECT_EQ(detectors[0]->getActive(), s.first) << "display " << s.index;
        EXPECT_EQ(detectors[1]->getActive(), s.second) << "display " << s.index;
        EXPECT_EQ(bone->getColliderDetector(), s.index < 0 ? nullptr : detectors[s.index]);
    }
}

using ContourDisplayTest = GLArmatureTest;

// A sprite display made from texture data with contours gets a detector
// that follows the bone while shown.
TEST_F(ContourDisplayTest, ASpriteDisplayWithContoursFollowsItsBone)
{
    addFrame("arm", plainTexture());
    TextureData* texture = TextureData::create();
    texture->name = "arm";
    // With a zero pivot the expected corner is simply the bone's position plus the contour vertex:
    // (10, 20) + (4, 4) = (14, 24).
    texture->pivotX = 0;
    texture->pivotY = 0;
    texture->addContourData(contour(kSquare));
    // The display is called arm.png while its data is stored under arm, so the contours are found
    // only if the lookup drops the extension.
    ArmatureDataManager::getInstance()->addTextureData("arm", texture);
    registerArmature("hero", {{"arm", "", {"arm.png"}}});

    Armature* armature = Armature::create("hero");
    Bone* bone = armature->getBone("arm");
    ASSERT_NE(bone, nullptr);
    ColliderDetector* detector = bone->getDisplayManager()->getDecorativeDisplayAt(0)->getColliderDetector();
    ASSERT_NE(detector, nullptr);
    EXPECT_FALSE(detector->getActive());

    bone->changeDisplayWithIndex(0, false);
    bone->setPosition(10, 20);
    // No time passes, but the update still carries the bone's new position to the detector.
    // Without it the vertices would not have moved.
    armature->update(0);
    EXPECT_TRUE(detector->getActive());
    const std::vector<Vec2>& got = detector->getColliderBodyList().at(0)->getWorldVertices();
    ASSERT_EQ(got.size(), 4u);
    EXPECT_NEAR(got[2].x, 14, 1e-4);
    EXPECT_NEAR(got[2].y, 24, 1e-4);
}

// Moving the armature moves the contours in its parent's space, in the
// frames that follow, though no bone changed.
TEST_F(ContourDisplayTest, MovingTheArmatureInASceneMovesTheContours)
{
    addFrame("arm", plainTexture());
    TextureData* texture = TextureData::create();
    texture->pivotX = 0;
    texture->pivotY = 0;
    texture->addContourData(contour(kSquare));
    ArmatureDataManager::getInstance()->addTextureData("arm", texture);
    registerArmature("hero", {{"arm", "", {"arm.png"}}});

    Armature* armature = Armature::create("hero");
    armature->getBone("arm")->changeDisplayWithIndex(0, false);
    fw::Scene* scene = fw::Scene::create();
    scene->addChild(armature);
    director->runWithScene(scene);
    // Two frames settle the starting state, so that the corner is measured at x = 4 before the
    // armature moves. After the move by 100 the same corner is expected at 104.
    frame(1.0 / 60);
    frame(1.0 / 60);
    ColliderDetector* detector = armature->getBone("arm")->getColliderDetector();
    ASSERT_NE(detector, nullptr);
    EXPECT_NEAR(detector->getColliderBodyList().at(0)->getWorldVertices()[2].x, 4, 1e-4);

    armature->setPosition(100, 0);
    frame(1.0 / 60); // the visit sees the move
    frame(1.0 / 60); // the update carries it to the contours
    EXPECT_NEAR(detector->getColliderBodyList().at(0)->getWorldVertices()[2].x, 104, 1e-4);
}

} // namespace

} // namespace armature_collider_detector_test
