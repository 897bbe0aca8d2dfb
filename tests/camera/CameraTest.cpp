// Cameras: set-up for the director's projection, render order, matrices,
// frustum culling, projection of points and the screen-point hit test.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>

#include "2d/Camera.h"
#include "2d/CameraBackgroundBrush.h"
#include "2d/Scene.h"
#include "CameraTestSupport.h"
#include "LogCapture.h"
#include "math/AABB.h"
#include "renderer/FrameBuffer.h"

namespace fw::test {
namespace {

// Adds nothing to the fixture; the class name gives these tests a suite name of their own.
class CameraTest : public CameraGLTest {};

// Makes the scene's protected order flag readable, so a test can tell when the camera list is due
// for sorting.
class OrderScene : public Scene {
public:
    static OrderScene* create()
    {
        auto* scene = new OrderScene();
        scene->init();
        scene->autorelease();
        return scene;
    }
    bool orderDirty() const { return _cameraOrderDirty; }
};

// A camera takes its set-up from the director's projection when it is created, so the switch to 3D
// has to come before the second create. The 2D camera sits at the origin with a depth range of
// 1024 to both sides; the 3D one stands zEye in front of the window's centre.
TEST_F(CameraTest, DefaultCameraFollowsTheDirectorsProjection)
{
    Camera* flat = Camera::create();
    EXPECT_EQ(flat->getDepth(), 0);
    EXPECT_EQ(flat->getPosition3D(), Vec3(0, 0, 0));
    EXPECT_FLOAT_EQ(flat->getNearPlane(), -1024.0f);
    EXPECT_FLOAT_EQ(flat->getFarPlane(), 1024.0f);
    Mat4 ortho;
    Mat4::createOrthographicOffCenter(0, kWidth, 0, kHeight, -1024, 1024, &ortho);
    EXPECT_EQ(flat->getProjectionMatrix(), ortho);

    director->setProjection(Director::Projection::_3D);
    Camera* deep = Camera::create();
    const float zEye = director->getZEye();
    EXPECT_NEAR(zEye, kHeight / 1.1566f, 0.01f);
    EXPECT_EQ(deep->getPosition3D(), Vec3(kWidth / 2.0f, kHeight / 2.0f, zEye));
    EXPECT_FLOAT_EQ(deep->getNearPlane(), 10.0f);
    EXPECT_FLOAT_EQ(deep->getFarPlane(), zEye + 2.0f * kHeight);
    // Looking at the window centre: it projects onto the window centre.
    const Vec2 centre = deep->projectGL(Vec3(kWidth / 2.0f, kHeight / 2.0f, 0));
    EXPECT_NEAR(centre.x, kWidth / 2.0f, 1e-3f);
    EXPECT_NEAR(centre.y, kHeight / 2.0f, 1e-3f);
}

// The order is the target's identifier times 256 plus the depth. Without a frame buffer the
// identifier is 127: 127 * 256 = 32512, and depth 1 gives 32513.
TEST_F(CameraTest, RenderOrderAndDepth)
{
    Camera* a = Camera::create();
    Camera* b = Camera::create();
    b->setDepth(1);
    EXPECT_EQ(a->getRenderOrder(), 32512);
    EXPECT_EQ(b->getRenderOrder(), 32513);
    EXPECT_EQ(Camera::createPerspective(60, 1, 1, 100)->getDepth(), -1);

    OrderScene* scene = OrderScene::create();
    a->setScene(scene);
    EXPECT_TRUE(scene->orderDirty());
    // Asking for the list sorts the cameras and clears the flag. Without this call the two checks
    // on setDepth below could not tell a new mark from the one left by setScene.
    scene->getCameraList();
    EXPECT_FALSE(scene->orderDirty());
    // Setting the depth the camera already has leaves the order valid; just a real change, as to
    // 3, marks it.
    a->setDepth(0);
    EXPECT_FALSE(scene->orderDirty());
    a->setDepth(3);
    EXPECT_TRUE(scene->orderDirty());
}

// Off-screen targets order by their identifier (the screen counts as 127),
// then by depth; the view's own frame buffer is the screen.
TEST_F(CameraTest, FrameBufferCamerasOrderByTheirTargetsIdentifier)
{
    struct Case {
        int fid; // -1: no frame buffer, -2: the default one
        int8_t depth;
        int order;
    };
    // A negative depth reaches into the range of the identifier below: 3 * 256 - 1 = 767.
    // Identifier 200 gives 51200, so it has to be handled as unsigned, and such a target sorts
    // after the screen.
    const Case cases[] = {{-1, 0, 32512}, {-2, 2, 32514}, {0, 0, 0}, {3, -1, 767}, {3, 5, 773}, {200, 0, 51200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fid);
        Camera* camera = Camera::create();
        camera->setDepth(c.depth);
        if (c.fid >= 0) {
            camera->setFrameBufferObject(experimental::FrameBuffer::create(static_cast<uint8_t>(c.fid), 32, 16));
        } else if (c.fid == -2) {
            camera->setFrameBufferObject(experimental::FrameBuffer::getOrCreateDefaultFBO(director->getOpenGLView()));
        }
        EXPECT_EQ(camera->getRenderOrder(), c.order);
    }
}

TEST_F(CameraTest, AFrameBufferCamerasViewportCoversItsTarget)
{
    // Reads the viewport back from GL itself, so the checks see what drawing would use and not a
    // value the camera stored.
    auto viewport = [] {
        std::array<GLint, 4> v{};
        glGetIntegerv(GL_VIEWPORT, v.data());
        return v;
    };
    Camera* camera = Camera::create();
    camera->setFrameBufferObject(experimental::FrameBuffer::create(1, 128, 48));
    // applyViewport remembers the viewport it replaces and restoreViewport puts it back, so the
    // two calls belong in pairs.
    const std::array<GLint, 4> before = viewport();
    camera->applyViewport();
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{0, 0, 128, 48}));
    camera->restoreViewport();
    EXPECT_EQ(viewport(), before);

    // The view's own frame buffer is drawn through the default viewport.
    camera->setFrameBufferObject(experimental::FrameBuffer::getOrCreateDefaultFBO(director->getOpenGLView()));
    camera->applyViewport();
    const CameraViewport& screen = Camera::getDefaultViewport();
    EXPECT_EQ(viewport(), (std::array<GLint, 4>{static_cast<GLint>(screen.x), static_cast<GLint>(screen.y),
                                                static_cast<GLint>(screen.width), static_cast<GLint>(screen.height)}));
    camera->restoreViewport();
}

TEST_F(CameraTest, ViewMatrixIsRecomputedOnlyAfterAMove)
{
    Camera* camera = Camera::create();
    // Copied, not bound by reference, so that the recalculation after the move cannot change the
    // value the test compares with.
    const Mat4 vp1 = camera->getViewProjectionMatrix();
    camera->getViewMatrix();
    EXPECT_EQ(camera->getViewProjectionMatrix(), vp1);
    camera->setPosition(Vec2(10, 0));
    const Mat4& vp2 = camera->getViewProjectionMatrix();
    // Moving the camera 10 to the right shifts the picture left. The view is kWidth units wide and
    // spans 2 in normalized coordinates, so the x translation in m[12] falls by 10 * 2 / kWidth.
    EXPECT_NEAR(vp2.m[12], vp1.m[12] - 10.0f * 2.0f / kWidth, 1e-5f);
}

// The camera stands at zEye and looks towards z = 0. A box at zEye + 10 to zEye + 20 is therefore
// behind it, and one 5000 units to the side is outside the side planes.
TEST_F(CameraTest, FrustumCullsBoxesBehindTheCamera)
{
    director->setProjection(Director::Projection::_3D);
    Camera* camera = Camera::create();
    const float zEye = director->getZEye();
    const Vec3 c(kWidth / 2.0f, kHeight / 2.0f, 0.0f);
    const AABB atTarget(c - Vec3(1, 1, 1), c + Vec3(1, 1, 1));
    const AABB behind(Vec3(c.x - 1, c.y - 1, zEye + 10), Vec3(c.x + 1, c.y + 1, zEye + 20));
    const AABB farAside(Vec3(c.x + 5000, c.y, -1), Vec3(c.x + 5001, c.y + 1, 1));
    EXPECT_TRUE(camera->isVisibleInFrustum(&atTarget));
    EXPECT_FALSE(camera->isVisibleInFrustum(&behind));
    EXPECT_FALSE(camera->isVisibleInFrustum(&farAside));

    // Moving the camera rebuilds the frustum.
    camera->setPosition3D(Vec3(c.x + 5000, c.y, zEye));
    EXPECT_TRUE(camera->isVisibleInFrustum(&farAside));
}

TEST_F(CameraTest, ProjectAndUnprojectTheViewCentre)
{
    Camera* camera = Camera::create();
    const Vec2 screen = camera->project(Vec3(kWidth / 2.0f, kHeight / 2.0f, 0));
    EXPECT_NEAR(screen.x, kWidth / 2.0f, 1e-3f);
    EXPECT_NEAR(screen.y, kHeight / 2.0f, 1e-3f);

    // Screen y grows downwards, GL y upwards.
    const Vec2 top = camera->project(Vec3(0, kHeight, 0));
    EXPECT_NEAR(top.y, 0.0f, 1e-3f);
    EXPECT_NEAR(camera->projectGL(Vec3(0, kHeight, 0)).y, kHeight, 1e-3f);

    // The same numbers give two heights: unproject counts y from the top and yields kHeight - 16,
    // while unprojectFromGL counts from the bottom and yields 16. The depth of 0.5 affects z
    // alone, as the projection is orthographic.
    const Vec3 world = camera->unproject(Vec3(24, 16, 0.5f));
    EXPECT_NEAR(world.x, 24, 1e-3f);
    EXPECT_NEAR(world.y, kHeight - 16, 1e-3f);
    const Vec3 fromGL = camera->unprojectFromGL(Vec3(24, 16, 0.5f));
    EXPECT_NEAR(fromGL.y, 16, 1e-3f);
}

// The point becomes a ray that is cut with the rectangle's plane, here z = 0. The rectangle spans
// 40 to 56 in x and 24 to 40 in y, so (56, 40) is its far corner and 40.01 is just above it. The
// point's y grows upwards, as the hit has the same y.
TEST_F(CameraTest, ScreenPointInRect)
{
    director->setProjection(Director::Projection::_3D);
    Camera* camera = Camera::create();
    const Rect rect(40, 24, 16, 16);
    struct Case {
        Vec2 point;
        bool inside;
    };
    // Edges count as inside, whichever way the unprojection rounds.
    for (const Case& c : {Case{Vec2(48, 32), true}, Case{Vec2(40, 24), true}, Case{Vec2(56, 40), true},
                          Case{Vec2(39.99f, 24), false}, Case{Vec2(48, 40.01f), false}, Case{Vec2(10, 10), false}}) {
        Vec3 hit;
        // The hit is written for misses too, so a caller must go by the return value and not by
        // whether the point was filled in.
        EXPECT_EQ(Camera::isScreenPointInRect(c.point, camera, Mat4::IDENTITY, rect, &hit), c.inside);
        // Unprojecting through a 3D projection loses some float precision.
        EXPECT_NEAR(hit.x, c.point.x, 0.1f);
        EXPECT_NEAR(hit.y, c.point.y, 0.1f);
        EXPECT_NEAR(hit.z, 0.0f, 1e-3f);
    }

    // With an empty rectangle or no camera the function returns before it computes a hit, and the
    // caller's vector keeps its old value.
    Vec3 untouched(7, 7, 7);
    EXPECT_FALSE(Camera::isScreenPointInRect(Vec2(48, 32), camera, Mat4::IDENTITY, Rect(40, 24, 0, 16), &untouched));
    EXPECT_FALSE(Camera::isScreenPointInRect(Vec2(48, 32), nullptr, Mat4::IDENTITY, rect, &untouched));
    EXPECT_EQ(untouched, Vec3(7, 7, 7));
}

TEST_F(CameraTest, BrushAndViewportState)
{
    Camera* camera = Camera::create();
    ASSERT_NE(camera->getBackgroundBrush(), nullptr);
    EXPECT_EQ(camera->getBackgroundBrush()->getBrushType(), CameraBackgroundBrush::BrushType::DEPTH);
    EXPECT_TRUE(camera->isBrushValid());
    camera->setBackgroundBrush(nullptr);
    EXPECT_FALSE(camera->isBrushValid());
    // With no brush set, clearing the background has to be a harmless call.
    camera->clearBackground();

    Camera::setDefaultViewport(4, 2, 50, 30);
    // An arbitrary viewport unlike the default, so that apply visibly replaces it and restore has
    // something definite to bring back.
    glViewport(1, 2, 3, 4);
    camera->apply();
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ((std::array<GLint, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}),
              (std::array<GLint, 4>{4, 2, 50, 30}));
    camera->restore();
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ((std::array<GLint, 4>{viewport[0], viewport[1], viewport[2], viewport[3]}),
              (std::array<GLint, 4>{1, 2, 3, 4}));
}

// Compares exactly, with no tolerance, because a refused call must leave every value as it was.
// NaN equals nothing, so a stored NaN would fail the check too.
bool sameViewport(const CameraViewport& a, const CameraViewport& b)
{
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// GL takes a viewport as 32-bit integers and rejects negative sizes. Refused are values that are
// not finite, do not fit (-3e9, or 2^31, one past the largest) or have a negative size. A height
// of -0.5 is refused although cutting it to an integer would give 0.
TEST_F(CameraTest, ViewportsGLCannotTakeAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const CameraViewport cases[] = {
        {nan, 0, 10, 10}, {0, -inf, 10, 10}, {0, 0, inf, 10},    {0, 0, 10, 0x1p40f},
        {0, 0, -1, 10},   {0, 0, 10, -0.5f}, {-3e9f, 0, 10, 10}, {0, 0x1p31f, 10, 10},
    };
    // The default viewport is static and shared by all cameras, so the test keeps a copy and puts
    // it back at the end.
    const CameraViewport savedDefault = Camera::getDefaultViewport();
    const CameraViewport screen{4, 2, 50, 30};
    const CameraViewport part{0.25f, 0, 0.5f, 1};
    Camera::setDefaultViewport(screen.x, screen.y, screen.width, screen.height);
    Camera* camera = Camera::create();
    camera->setViewport(part);
    for (const CameraViewport& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y << ", " << c.width << ", " << c.height);
        // A fresh capture for each case, so the count of one message per setter does not include
        // those of earlier cases.
        LogCapture logs;
        Camera::setDefaultViewport(c.x, c.y, c.width, c.height);
        camera->setViewport(c);
        EXPECT_EQ(logs.countContaining("the default viewport"), 1u);
        EXPECT_EQ(logs.countContaining("the camera's viewport"), 1u);
        EXPECT_TRUE(sameViewport(Camera::getDefaultViewport(), screen));
        EXPECT_TRUE(sameViewport(camera->getViewport(), part));
    }
    // What GL takes is kept, empty and off-screen ones included.
    const CameraViewport edge{-5, 0x1p30f, 0, 0};
    Camera::setDefaultViewport(edge.x, edge.y, edge.width, edge.height);
    camera->setViewport(edge);
    EXPECT_TRUE(sameViewport(Camera::getDefaultViewport(), edge));
    EXPECT_TRUE(sameViewport(camera->getViewport(), edge));
    Camera::setDefaultViewport(savedDefault.x, savedDefault.y, savedDefault.width, savedDefault.height);
}

} // namespace
} // namespace fw::test
