// A sprite really reaches the frame buffer through the director and the
// renderer, with its picture the right way round, and culling keeps
// off-screen sprites out of the renderer's queue.
#include <gtest/gtest.h>

#include <GLES2/gl2.h>

#include "2d/Camera.h"
#include "SpriteTestSupport.h"
#include "renderer/Renderer.h"

namespace fw::test {
namespace {

class SpriteDrawTest : public GLDirectorTest {
protected:
    Color4B pixelAt(int x, int y)
    {
        unsigned char rgba[4] = {};
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return Color4B(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
};

TEST_F(SpriteDrawTest, RedLeftGreenRightPictureIsDrawnWhereTheSpriteStands)
{
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    // 16 x 8 texels: the left half red, the right half green; the top row
    // blue so that a picture drawn upside down shows up.
    Texture2D* texture = makeTexture(16, 8, false, [](int x, int y) {
        if (y == 0) {
            return Color4B(0, 0, 255, 255);
        }
        return x < 8 ? Color4B(255, 0, 0, 255) : Color4B(0, 255, 0, 255);
    });
    ASSERT_NE(texture, nullptr);
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setPosition(Vec2(480, 320));
    sprite->setScale(20.0f); // 320 x 160 points around the centre
    Scene* scene = Scene::create();
    scene->addChild(sprite);
    director->runWithScene(scene);
    frame(0.02);
    frame(0.02);

    const Color4B left = pixelAt(480 - 100, 300);
    EXPECT_GT(left.r, 200);
    EXPECT_LT(left.g, 60);
    const Color4B right = pixelAt(480 + 100, 300);
    EXPECT_LT(right.r, 60);
    EXPECT_GT(right.g, 200);
    const Color4B top = pixelAt(480 - 100, 320 + 75);
    EXPECT_GT(top.b, 200) << "texture row 0 is the picture's top";
    const Color4B outside = pixelAt(50, 50);
    EXPECT_LT(outside.r + outside.g + outside.b, 30);
}

TEST_F(SpriteDrawTest, SpritesOutsideTheViewQueueNothing)
{
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    Texture2D* texture = makeTexture(8, 8);
    Sprite* visible = Sprite::createWithTexture(texture);
    visible->setPosition(Vec2(100, 100));
    Scene* scene = Scene::create();
    scene->addChild(visible);
    director->runWithScene(scene);
    frame(0.02);
    frame(0.02);
    const uint64_t oneSprite = director->getRenderer()->getDrawnVertices();
    ASSERT_GT(oneSprite, 0u);

    Sprite* away = Sprite::createWithTexture(texture);
    away->setPosition(Vec2(5000, 5000));
    scene->addChild(away);
    frame(0.02);
    EXPECT_EQ(director->getRenderer()->getDrawnVertices(), oneSprite) << "the culled sprite adds nothing";
    away->setPosition(Vec2(300, 300));
    frame(0.02);
    EXPECT_EQ(director->getRenderer()->getDrawnVertices(), 2 * oneSprite) << "moved into view, it is tested again";
}

TEST_F(SpriteDrawTest, OnlyTheDefaultCameraCullsAndItsMoveRetestsStillSprites)
{
    view->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    Texture2D* texture = makeTexture(8, 8);
    Sprite* away = Sprite::createWithTexture(texture);
    away->setPosition(Vec2(5100, 5100));
    Scene* scene = Scene::create();
    scene->addChild(away);
    director->runWithScene(scene);
    frame(0.02);
    frame(0.02);
    Renderer* renderer = director->getRenderer();
    EXPECT_EQ(renderer->getDrawnVertices(), 0u) << "out of the default camera's view";

    // The sprite stays where it is; the default camera moves onto it and
    // away again, and each time the sprite's last answer no longer holds.
    Camera* camera = scene->getDefaultCamera();
    const Vec2 home = camera->getPosition();
    camera->setPosition(home + Vec2(5000, 5000));
    frame(0.02);
    const uint64_t oneSprite = renderer->getDrawnVertices();
    EXPECT_GT(oneSprite, 0u) << "in the moved default camera's view";
    camera->setPosition(home);
    frame(0.02);
    EXPECT_EQ(renderer->getDrawnVertices(), 0u) << "the camera went back";

    // A second camera draws everything its flag reaches: it never culls.
    Camera* second = Camera::create();
    second->setCameraFlag(CameraFlag::USER1);
    scene->addChild(second);
    away->setCameraMask(static_cast<unsigned short>(CameraFlag::USER1));
    frame(0.02);
    EXPECT_EQ(renderer->getDrawnVertices(), oneSprite) << "the second camera does not cull";
}

TEST_F(SpriteDrawTest, DrawWithoutAnyCameraStillTestsVisibility)
{
    // No running scene and no visiting camera: drawing must not read a
    // missing camera, and the sprite is queued.
    Sprite* sprite = Sprite::createWithTexture(makeTexture(4, 4));
    ASSERT_EQ(Camera::getVisitingCamera(), nullptr);
    Renderer* renderer = director->getRenderer();
    sprite->draw(renderer, Mat4::IDENTITY, 0);
    EXPECT_EQ(renderer->getRenderQueue(0).size(), 1u);
    renderer->clean();
}

} // namespace
} // namespace fw::test
