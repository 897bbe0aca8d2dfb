// Billboards facing the camera that draws them, and their place among the
// transparent 3D commands.
#include <gtest/gtest.h>

#include <cmath>

#include "3d/BillBoard.h"
#include "Scene3DTestSupport.h"

namespace fw::test {
namespace {

class BillBoardTest : public Scene3DTest {
protected:
    // The billboard's transform after a visit by the test camera.
    Mat4 facing(BillBoard* billboard)
    {
        // The returned commands are dropped: the call is made for its visit, which is when the
        // billboard works out its transform. Reading the transform after a move or a mode change
        // without a new visit would give the old one.
        queued(billboard, RenderQueue::TRANSPARENT_3D);
        return billboard->getBillboardTransform();
    }

    // The matrix is stored column by column, so axis c starts at element c * 4: the third axis is
    // m[8], m[9] and m[10]. Its length is the scale along that axis.
    static Vec3 column(const Mat4& m, int c) { return Vec3(m.m[c * 4], m.m[c * 4 + 1], m.m[c * 4 + 2]); }

    static void expectNear(const Vec3& actual, const Vec3& expected)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-4f);
        EXPECT_NEAR(actual.y, expected.y, 1e-4f);
        EXPECT_NEAR(actual.z, expected.z, 1e-4f);
    }
};

// The camera sits at the origin looking down -z.
TEST_F(BillBoardTest, FacesTheCameraPointOrItsViewPlane)
{
    const float r = std::sqrt(0.5f);
    struct Case {
        Vec3 position;
        BillBoard::Mode mode;
        Vec3 normal; // the transform's third axis
        Vec3 right;  // its first
    };
    // From (10, 0, -10) the direction to the camera is (-10, 0, 10), which normalises to (-r, 0,
    // r); the right axis is up cross normal, (r, 0, r). In plane mode the position does not
    // matter, so the same place gives the unturned axes. In the last row the right axis flips
    // along with the normal, which keeps the axes right-handed.
    const Case cases[] = {
        {Vec3(0, 0, -10), BillBoard::Mode::FACE_CAMERA_POINT, Vec3(0, 0, 1), Vec3(1, 0, 0)},
        {Vec3(0, 0, -10), BillBoard::Mode::FACE_CAMERA_PLANE, Vec3(0, 0, 1), Vec3(1, 0, 0)},
        {Vec3(10, 0, -10), BillBoard::Mode::FACE_CAMERA_POINT, Vec3(-r, 0, r), Vec3(r, 0, r)},
        {Vec3(10, 0, -10), BillBoard::Mode::FACE_CAMERA_PLANE, Vec3(0, 0, 1), Vec3(1, 0, 0)},
        // At the camera itself: the camera's own third axis is the direction.
        {Vec3(0, 0, 0), BillBoard::Mode::FACE_CAMERA_POINT, Vec3(0, 0, -1), Vec3(-1, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "at " << c.position.x << "," << c.position.z << " mode "
                                        << static_cast<int>(c.mode));
        BillBoard* billboard = BillBoard::createWithTexture(whiteTexture(8), c.mode);
        ASSERT_NE(billboard, nullptr);
        billboard->setPosition3D(c.position);
        const Mat4 m = facing(billboard);
        expectNear(column(m, 2), c.normal);
        expectNear(column(m, 0), c.right);
        expectNear(column(m, 1), Vec3(0, 1, 0));
        // The anchor stays where the node puts it.
        Vec3 centre;
        // The anchor is the middle of an 8 by 8 texture, so it is (4, 4) in local coordinates.
        // Turning about any other point would move it off the node's position.
        m.transformPoint(Vec3(4, 4, 0), &centre);
        expectNear(centre, c.position);
    }
}

TEST_F(BillBoardTest, ModeIsKeptAndSetModeChangesTheFacing)
{
    EXPECT_EQ(BillBoard::create("no/such/billboard.png"), nullptr);
    EXPECT_NE(BillBoard::create(BillBoard::Mode::FACE_CAMERA_PLANE), nullptr);
    BillBoard* billboard = BillBoard::createWithTexture(whiteTexture(8), BillBoard::Mode::FACE_CAMERA_PLANE);
    EXPECT_EQ(billboard->getMode(), BillBoard::Mode::FACE_CAMERA_PLANE);
    EXPECT_EQ(billboard->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // The place must be off the view axis: straight ahead of the camera both modes give the same
    // normal, and the change of mode would not show.
    billboard->setPosition3D(Vec3(10, 0, -10));
    expectNear(column(facing(billboard), 2), Vec3(0, 0, 1));
    billboard->setMode(BillBoard::Mode::FACE_CAMERA_POINT);
    EXPECT_EQ(billboard->getMode(), BillBoard::Mode::FACE_CAMERA_POINT);
    EXPECT_NEAR(column(facing(billboard), 2).x, -std::sqrt(0.5f), 1e-4f);
}

TEST_F(BillBoardTest, FollowsATurnedCamera)
{
    camera->setPosition3D(Vec3(0, 0, 0));
    camera->lookAt(Vec3(-1, 0, 0));
    BillBoard* billboard = BillBoard::createWithTexture(whiteTexture(8), BillBoard::Mode::FACE_CAMERA_PLANE);
    // The camera looks along -x, so its plane's normal is +x. The offsets of 3 and 4 would tilt
    // the billboard if its own position played a part.
    billboard->setPosition3D(Vec3(-10, 3, 4));
    const Mat4 m = facing(billboard);
    expectNear(column(m, 2), Vec3(1, 0, 0));
    EXPECT_EQ(billboard->getCameraWorldMatrix(), camera->getNodeToWorldTransform());
}

TEST_F(BillBoardTest, ScaleIsKeptAndChildrenTurnWithIt)
{
    BillBoard* billboard = BillBoard::createWithTexture(whiteTexture(8));
    billboard->setPosition3D(Vec3(10, 0, -10));
    billboard->setScale(2.0f);
    Node* child = Node::create();
    child->setPosition3D(Vec3(3, 1, 0));
    billboard->addChild(child);
    const Mat4 m = facing(billboard);
    EXPECT_NEAR(column(m, 0).length(), 2.0f, 1e-4f);
    EXPECT_NEAR(column(m, 1).length(), 2.0f, 1e-4f);
    EXPECT_NEAR(column(m, 2).length(), 2.0f, 1e-4f);
    // The child's matrix must be the billboard's turned and scaled one followed by the child's own
    // offset. With scale 2 the offset (3, 1, 0) becomes 6 along the right axis and 2 along the up
    // axis.
    Mat4 expected = m;
    expected.translate(3, 1, 0);
    for (int i = 0; i < 16; ++i) {
        EXPECT_NEAR(child->getModelViewTransform().m[i], expected.m[i], 1e-4f) << i;
    }
}

TEST_F(BillBoardTest, QueuesATransparent3DCommandAtGlobalZZero)
{
    BillBoard* billboard = BillBoard::createWithTexture(whiteTexture(8));
    billboard->setPosition3D(Vec3(0, 0, -10));
    // The node's global z is set to 5 to show that the command does not carry it: the command is
    // queued at 0 and has its depth, here the distance 10, to be sorted by.
    billboard->setGlobalZOrder(5);
    const std::vector<QueuedCommand> list = queued(billboard, RenderQueue::TRANSPARENT_3D);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].globalZ, 0.0f);
    EXPECT_TRUE(list[0].is3D);
    EXPECT_TRUE(list[0].transparent);
    EXPECT_NEAR(list[0].depth, 10.0f, 1e-3f);
    // An invisible one queues nothing.
    billboard->setVisible(false);
    EXPECT_TRUE(queued(billboard, RenderQueue::TRANSPARENT_3D).empty());
}

TEST_F(BillBoardTest, TheFartherOfTwoIsDrawnFirst)
{
    Texture2D* texture = whiteTexture(8);
    // The near one is added first: only sorting puts it on top.
    BillBoard* nearOne = BillBoard::createWithTexture(texture);
    nearOne->setPosition3D(Vec3(0, 0, -10));
    nearOne->setColor(Color3B(255, 0, 0));
    BillBoard* farOne = BillBoard::createWithTexture(texture);
    farOne->setPosition3D(Vec3(0, 0, -12));
    // At distance 12 and twice the size, the far one looks 2 * 10 / 12, about 1.67 times as large
    // as the near one. It covers the centre pixel too, so drawing it last would leave green there.
    farOne->setScale(2.0f);
    farOne->setColor(Color3B(0, 255, 0));
    add(nearOne);
    add(farOne);
    renderFrame();
    EXPECT_EQ(pixel(kWidth / 2, kHeight / 2), (Pixel{255, 0, 0, 255}));
}

} // namespace
} // namespace fw::test
