// Sprites: creation and its failures, texture coordinates for every
// rotation and flip, stretching with a trim offset, colour, programs, polygon
// flips, frames and the batch-mode child check.
#include <gtest/gtest.h>

#include <cstdio>

#include "2d/Animation.h"
#include "2d/AnimationCache.h"
#include "2d/SpriteBatchNode.h"
#include "2d/SpriteFrame.h"
#include "SpriteTestSupport.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/TextureCache.h"

namespace fw::test {
namespace {

// Builds small textures in memory, makes sprites from them and checks the state that the setters
// leave behind: quads, vertex colours, render mode, blend function and program. No test here draws
// a frame, so each expected value must already hold when the setter or an explicit
// updateTransform() returns. Textures from makeTexture are autoreleased and need no release here.
// Names put into a shared cache outlive a sprite and have to be removed by the test that added
// them.
class SpriteTest : public GLDirectorTest {};

TEST_F(SpriteTest, PlainSpriteShowsTheSharedWhiteTexture)
{
    Sprite* sprite = Sprite::create();
    ASSERT_NE(sprite, nullptr);
    Texture2D* white = director->getTextureCache()->getTextureForKey("/fw_2x2_white_image");
    ASSERT_NE(white, nullptr);
    EXPECT_EQ(sprite->getTexture(), white);
    EXPECT_EQ(white->getPixelsWide(), 2);
    EXPECT_EQ(white->getPixelsHigh(), 2);
    // The rect stays empty and does not take on the 2 x 2 size of the white texture.
    EXPECT_TRUE(sprite->getTextureRect().equals(Rect::ZERO));
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_TRUE(sprite->isOpacityModifyRGB());
    EXPECT_EQ(Sprite::create()->getTexture(), white) << "one shared texture";

    sprite->setTag(7);
    char expected[64];
    // The GL texture name differs from run to run, so the expected text is built from the texture
    // itself.
    std::snprintf(expected, sizeof(expected), "<Sprite | Tag = 7, TextureID = %d>", static_cast<int>(white->getName()));
    EXPECT_EQ(sprite->getDescription(), expected);
}

// Premultiplied colours already contain their alpha, so the source is blended with factor one and
// opacity has to scale RGB too. Replacing the texture with one of the other kind must switch the
// blend function and the RGB flag together, otherwise translucent edges come out too dark or too
// bright.
TEST_F(SpriteTest, PremultipliedTextureBlendsWithOne)
{
    Sprite* sprite = Sprite::createWithTexture(makeTexture(4, 4, true));
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ALPHA_PREMULTIPLIED);
    EXPECT_TRUE(sprite->isOpacityModifyRGB());
    sprite->setTexture(makeTexture(4, 4, false));
    EXPECT_EQ(sprite->getBlendFunc(), BlendFunc::ALPHA_NON_PREMULTIPLIED);
    EXPECT_FALSE(sprite->isOpacityModifyRGB());
}

// A failed creator returns null and not a half-built sprite, whether the cause is a null frame, an
// empty or missing file, or an unknown frame name.
TEST_F(SpriteTest, CreatorsFailOnBadInput)
{
    EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
    EXPECT_EQ(Sprite::create(""), nullptr);
    EXPECT_EQ(Sprite::create(::testing::TempDir() + "no_such_sprite.png"), nullptr);
    EXPECT_EQ(Sprite::create(::testing::TempDir() + "no_such_sprite.png", Rect(0, 0, 1, 1)), nullptr);
    EXPECT_EQ(Sprite::createWithSpriteFrameName("no such frame"), nullptr);
    EXPECT_EQ(Sprite::create(PolygonInfo()), nullptr) << "a mesh without an image";
}

// One row of the table: the sprite's state and the texture coordinates expected at its corners.
// The rows are filled by position, so the corner order here must match theirs.
struct TexCoordCase {
    bool rotated;
    bool flipX;
    bool flipY;
    // Expected (u, v) of top-left, bottom-left, top-right, bottom-right.
    float tl[2], bl[2], tr[2], br[2];
};

TEST_F(SpriteTest, TextureCoordinatesForRotationAndFlips)
{
    // A 64 x 32 texture; the region (8, 4, 16, 8). Stored turned, it covers
    // 8 texels across and 16 down. No half-texel inset anywhere.
    const float L = 8.0f / 64, R = 24.0f / 64, T = 4.0f / 32, B = 12.0f / 32;
    // A turned region swaps its sides, so 16 x 8 takes up 8 x 16 texels: the right edge is (8 + 8)
    // / 64 = 0.25 and the bottom edge (4 + 16) / 32 = 0.625.
    const float rL = 8.0f / 64, rR = 16.0f / 64, rT = 4.0f / 32, rB = 20.0f / 32;
    // In the turned, unflipped row the sprite's top-left corner reads the region's top right,
    // (0.25, 0.125), and its bottom-left reads the region's top left, (0.125, 0.125). The picture
    // is thus stored turned a quarter clockwise, which is why a flip on one sprite axis swaps
    // coordinates on the other texture axis.
    const TexCoordCase cases[] = {
        {false, false, false, {L, T}, {L, B}, {R, T}, {R, B}},
        {false, true, false, {R, T}, {R, B}, {L, T}, {L, B}},
        {false, false, true, {L, B}, {L, T}, {R, B}, {R, T}},
        {true, false, false, {rR, rT}, {rL, rT}, {rR, rB}, {rL, rB}},
        // Turned regions: flipping X swaps top and bottom, not left and right.
        {true, true, false, {rR, rB}, {rL, rB}, {rR, rT}, {rL, rT}},
        {true, false, true, {rL, rT}, {rR, rT}, {rL, rB}, {rR, rB}},
    };
    Texture2D* texture = makeTexture(64, 32);
    ASSERT_NE(texture, nullptr);
    for (const TexCoordCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "rotated " << c.rotated << " flipX " << c.flipX << " flipY " << c.flipY);
        // A new sprite for each row keeps the flips of one case out of the next.
        Sprite* sprite = Sprite::createWithTexture(texture, Rect(8, 4, 16, 8), c.rotated);
        sprite->setFlippedX(c.flipX);
        sprite->setFlippedY(c.flipY);
        const V3F_C4B_T2F_Quad& q = sprite->getQuad();
        EXPECT_FLOAT_EQ(q.tl.texCoords.u, c.tl[0]);
        EXPECT_FLOAT_EQ(q.tl.texCoords.v, c.tl[1]);
        EXPECT_FLOAT_EQ(q.bl.texCoords.u, c.bl[0]);
        EXPECT_FLOAT_EQ(q.bl.texCoords.v, c.bl[1]);
        EXPECT_FLOAT_EQ(q.tr.texCoords.u, c.tr[0]);
        EXPECT_FLOAT_EQ(q.tr.texCoords.v, c.tr[1]);
        EXPECT_FLOAT_EQ(q.br.texCoords.u, c.br[0]);
        EXPECT_FLOAT_EQ(q.br.texCoords.v, c.br[1]);
    }
}

TEST_F(SpriteTest, StretchingScalesTheQuadAndTheTrimOffset)
{
    Texture2D* texture = makeTexture(32, 32);
    // A 16 x 16 picture trimmed out of 20 x 20, its centre 2 points right.
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(0, 0, 16, 16), false, Vec2(2, 0), Size(20, 20));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->getContentSize().equals(Size(20, 20)));
    // The offset is the trim offset plus half the trimmed space: x = 2 + (20 - 16) / 2 = 4 and y =
    // 0 + (20 - 16) / 2 = 2. The right edge is then 4 + 16 = 20.
    EXPECT_TRUE(sprite->getOffsetPosition().equals(Vec2(4, 2)));
    EXPECT_FLOAT_EQ(sprite->getQuad().bl.vertices.x, 4.0f);
    EXPECT_FLOAT_EQ(sprite->getQuad().tr.vertices.x, 20.0f);

    // Doubling 20 x 20 gives a stretch factor of 2 on both axes, so the 16-point picture becomes
    // 32 wide and high: it runs from 8 to 40 across and from 4 to 36 up.
    sprite->setContentSize(Size(40, 40));
    const V3F_C4B_T2F_Quad& q = sprite->getQuad();
    EXPECT_TRUE(sprite->getOffsetPosition().equals(Vec2(8, 4))) << "trim offset doubled";
    EXPECT_FLOAT_EQ(q.bl.vertices.x, 8.0f);
    EXPECT_FLOAT_EQ(q.bl.vertices.y, 4.0f);
    EXPECT_FLOAT_EQ(q.tr.vertices.x, 40.0f) << "twice the rect wide";
    EXPECT_FLOAT_EQ(q.tr.vertices.y, 36.0f);

    // Without stretching the picture keeps its size, centred in the box.
    sprite->setStrechEnabled(false);
    EXPECT_FLOAT_EQ(sprite->getQuad().tr.vertices.x - sprite->getQuad().bl.vertices.x, 16.0f);
}

TEST_F(SpriteTest, TextureAfterGrayBringsBackTheNormalProgram)
{
    Sprite* sprite = Sprite::createWithTexture(makeTexture(4, 4));
    sprite->setGray(true);
    // Program states are compared by pointer, which works because the same name and texture give
    // back the same shared state.
    EXPECT_EQ(sprite->getGLProgramState(),
              GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_GRAYSCALE));
    Texture2D* other = makeTexture(8, 8);
    sprite->setTexture(other);
    EXPECT_EQ(sprite->getGLProgramState(), GLProgramState::getOrCreateWithGLProgramName(
                                               GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, other));
    // The gray flag and the program are separate: a new texture replaces the program but leaves
    // the flag as setGray() last set it, so the flag does not tell which program is in use.
    EXPECT_TRUE(sprite->isGray());
}

TEST_F(SpriteTest, OpacityPremultipliesEveryVertex)
{
    Sprite* sprite = Sprite::createWithTexture(makeTexture(4, 4, true));
    ASSERT_TRUE(sprite->isOpacityModifyRGB());
    // A white vertex at opacity 128 gets 255 * 128 / 255 = 128 in red as well as in alpha. With
    // RGB scaling turned off below, red goes back to 255.
    sprite->setOpacity(128);
    // The pointer is read again after the last setter, so this relies on recolouring the vertices
    // in place and not reallocating them.
    const V3F_C4B_T2F* v = sprite->getPolygonInfo().triangles.verts;
    ASSERT_EQ(sprite->getPolygonInfo().getVertCount(), 4u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].colors.r, 128);
        EXPECT_EQ(v[i].colors.a, 128);
    }
    sprite->setOpacityModifyRGB(false);
    EXPECT_EQ(v[0].colors.r, 255);
}

// The content is 32 wide, as the texture is, and each x becomes 32 - x: 1 gives 31, 5 gives 27 and
// 30 gives 2. The y values stay as they were.
TEST_F(SpriteTest, FlippingAPolygonMirrorsItAboutTheContentWidth)
{
    Sprite* sprite = Sprite::createWithTexture(makeTexture(32, 32));
    PolygonInfo mesh;
    TrianglesCommand::Triangles tri;
    tri.verts = new V3F_C4B_T2F[3]{};
    tri.indices = new unsigned short[3]{0, 1, 2};
    tri.vertCount = 3;
    tri.indexCount = 3;
    tri.verts[0].vertices = Vec3(1, 0, 0);
    tri.verts[1].vertices = Vec3(5, 10, 0);
    tri.verts[2].vertices = Vec3(30, 2, 0);
    PolygonInfo borrowed;
    borrowed.setTriangles(tri);
    mesh = borrowed; // an owning copy
    // The arrays may go only after the copy above has been made. `borrowed` still points at them
    // and must not be read from here on.
    delete[] tri.verts;
    delete[] tri.indices;

    sprite->setPolygonInfo(mesh);
    ASSERT_EQ(sprite->getRenderMode(), SpriteRenderMode::POLYGON);
    sprite->setFlippedX(true);
    const V3F_C4B_T2F* v = sprite->getPolygonInfo().triangles.verts;
    EXPECT_FLOAT_EQ(v[0].vertices.x, 31.0f);
    EXPECT_FLOAT_EQ(v[1].vertices.x, 27.0f);
    EXPECT_FLOAT_EQ(v[2].vertices.x, 2.0f);
    EXPECT_FLOAT_EQ(v[1].vertices.y, 10.0f);
    sprite->setFlippedX(true);
    EXPECT_FLOAT_EQ(v[0].vertices.x, 31.0f) << "a repeated flip changes nothing";
}

TEST_F(SpriteTest, FramesOfTextureSpritesAreMadeAfreshEachTime)
{
    Texture2D* texture = makeTexture(16, 16);
    Sprite* sprite = Sprite::createWithTexture(texture, Rect(2, 2, 8, 8));
    SpriteFrame* a = sprite->getSpriteFrame();
    SpriteFrame* b = sprite->getSpriteFrame();
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->getTexture(), texture);
    EXPECT_TRUE(a->getRect().equals(Rect(2, 2, 8, 8)));
    // This frame was never set on the sprite, so the check compares what the frame shows and not
    // which object it is.
    EXPECT_TRUE(sprite->isFrameDisplayed(a));

    sprite->setSpriteFrame(a);
    EXPECT_EQ(sprite->getSpriteFrame(), a) << "a frame that was set is kept";
}

TEST_F(SpriteTest, FrameCarriesAnchorAndCentreRect)
{
    SpriteFrame* frame = SpriteFrame::createWithTexture(makeTexture(30, 30), Rect(0, 0, 30, 30));
    frame->setAnchorPoint(Vec2(0, 1));
    // The centre rect cuts the 30 x 30 picture into nine slices of 10 x 10, and carrying one is
    // enough to put the sprite into SLICE9 mode without a separate call.
    frame->setCenterRectInPixels(Rect(10, 10, 10, 10));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->getAnchorPoint().equals(Vec2(0, 1)));
    EXPECT_EQ(sprite->getRenderMode(), SpriteRenderMode::SLICE9);
    // Compared with a tolerance, since 10 / 30 has no exact float value and the rect may come back
    // slightly off.
    EXPECT_TRUE(near(sprite->getCenterRect(), Rect(10, 10, 10, 10)));
}

TEST_F(SpriteTest, UnknownAnimationOrFrameIndexLeavesTheSpriteAlone)
{
    Texture2D* texture = makeTexture(16, 16);
    SpriteFrame* shown = SpriteFrame::createWithTexture(texture, Rect(0, 0, 4, 4));
    SpriteFrame* next = SpriteFrame::createWithTexture(texture, Rect(4, 4, 8, 8));
    Animation* animation = Animation::create();
    animation->addSpriteFrame(next);
    AnimationCache::getInstance()->addAnimation(animation, "sprite-test-walk");

    Sprite* sprite = Sprite::createWithSpriteFrame(shown);
    // The animation holds a single frame, so 0 is its only valid index; 1 checks the place just
    // past the end and -1 the one before the start.
    for (ssize_t index : {ssize_t(-1), ssize_t(1), ssize_t(99)}) {
        sprite->setDisplayFrameWithAnimationName("sprite-test-walk", index);
        EXPECT_EQ(sprite->getSpriteFrame(), shown) << "index " << index;
    }
    sprite->setDisplayFrameWithAnimationName("no such animation", 0);
    EXPECT_EQ(sprite->getSpriteFrame(), shown);
    sprite->setSpriteFrame(std::string("no such frame"));
    EXPECT_EQ(sprite->getSpriteFrame(), shown);

    sprite->setDisplayFrameWithAnimationName("sprite-test-walk", 0);
    EXPECT_EQ(sprite->getSpriteFrame(), next);
    EXPECT_TRUE(sprite->getTextureRect().equals(Rect(4, 4, 8, 8)));
    // The animation cache is shared by the whole process, so the name is taken out again to keep
    // it from reaching other tests.
    AnimationCache::getInstance()->removeAnimation("sprite-test-walk");
}

TEST_F(SpriteTest, BatchedSpriteRefusesChildrenThatAreNotSprites)
{
    Texture2D* texture = makeTexture(16, 16);
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture);
    ASSERT_NE(batch, nullptr);
    Sprite* sprite = Sprite::createWithTexture(texture);
    // Joining a batch changes the render mode and makes the sprite use the batch's atlas. Leaving
    // it at the end has to undo both and reset the atlas index to -1.
    sprite->setBatchNode(batch);
    ASSERT_EQ(sprite->getRenderMode(), SpriteRenderMode::BATCHED_QUAD);
    EXPECT_EQ(sprite->getTextureAtlas(), batch->getTextureAtlas());

    // Capture starts before the two calls, one by tag and one by name, as each refusal is expected
    // to log exactly one line.
    LogCapture capture;
    sprite->addChild(Node::create(), 0, 1);
    sprite->addChild(Node::create(), 0, std::string("plain"));
    EXPECT_EQ(sprite->getChildrenCount(), 0);
    EXPECT_EQ(LogCapture::lines().size(), 2u);

    sprite->setBatchNode(nullptr);
    EXPECT_EQ(sprite->getRenderMode(), SpriteRenderMode::QUAD);
    EXPECT_EQ(sprite->getAtlasIndex(), -1);
    EXPECT_EQ(sprite->getTextureAtlas(), nullptr);
}

TEST_F(SpriteTest, HiddenParentZeroesBatchedQuad)
{
    Texture2D* texture = makeTexture(16, 16);
    SpriteBatchNode* batch = SpriteBatchNode::createWithTexture(texture);
    Sprite* parent = Sprite::createWithTexture(texture);
    Sprite* child = Sprite::createWithTexture(texture);
    parent->setBatchNode(batch);
    child->setBatchNode(batch);
    parent->setVisible(false);
    parent->updateTransform(); // marks the parent hidden, walks the children
    // At (5, 5) with a 16 x 16 texture the child's corners would not be zero, so zeros below can
    // come only from the hidden parent.
    child->setPosition(Vec2(5, 5));
    child->setDirty(true);
    // The child's parent must be the sprite; add it with Node's bookkeeping
    // only, the batch's own atlas handling is not under test here.
    child->retain();
    // The Node:: qualifier bypasses virtual dispatch, so the sprite's own batch-mode addChild does
    // not run.
    static_cast<Node*>(parent)->Node::addChild(child, 0, 0);
    child->release();
    // The child is itself visible and is hidden only through its parent. Collapsing its quad to
    // one point makes it cover no pixels.
    parent->updateTransform();
    const V3F_C4B_T2F_Quad& q = child->getQuad();
    EXPECT_EQ(q.tr.vertices, Vec3(0, 0, 0));
    EXPECT_EQ(q.bl.vertices, Vec3(0, 0, 0));
}

} // namespace
} // namespace fw::test
