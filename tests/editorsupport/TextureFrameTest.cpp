// The texture frame on a real sprite: it needs a GL context for the sprite's
// textures.
#include <gtest/gtest.h>

#include "../sprite/SpriteTestSupport.h"
#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "editor-support/atelier/ActionTimeline/TextureFrame.h"

namespace fw::test {
namespace editorsupport_texture_frame_test {

namespace {

using atelier::timeline::TextureFrame;

class TextureFrameTest : public GLDirectorTest {};

TEST_F(TextureFrameTest, ShowsACachedSpriteFrameAndKeepsTheSpritesBlending)
{
    Texture2D* texture = makeTexture(8, 8);
    ASSERT_NE(texture, nullptr);
    SpriteFrame* cached = SpriteFrame::createWithTexture(texture, Rect(0, 0, 4, 4));
    SpriteFrameCache::getInstance()->addSpriteFrame(cached, "timeline-hero.png");
    Sprite* sprite = Sprite::create();
    const BlendFunc custom{0x302u, 1u};
    sprite->setBlendFunc(custom);

    auto* frame = TextureFrame::create();
    frame->setTextureName("timeline-hero.png");
    frame->setNode(sprite);
    frame->onFrameEnter(frame, 0);
    EXPECT_EQ(sprite->getTexture(), texture);
    EXPECT_EQ(sprite->getBlendFunc(), custom);

    // A name that is neither a cached frame nor an image leaves the sprite usable.
    frame->setTextureName("no-such-image.png");
    frame->onFrameEnter(frame, 0);
    EXPECT_EQ(sprite->getBlendFunc(), custom);
    SpriteFrameCache::getInstance()->removeSpriteFrameByName("timeline-hero.png");

    auto* plain = TextureFrame::create();
    plain->setNode(Node::create()); // not a sprite: nothing to show
    plain->onFrameEnter(plain, 0);
}

} // namespace
} // namespace editorsupport_texture_frame_test

} // namespace fw::test
