// Sprite frames: the two units of their rects and offsets, optional anchor and
// centre rect, textures held or named, and what a clone keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "2d/SpriteFrame.h"
#include "SpriteTestSupport.h"
#include "platform/FileUtils.h"
#include "renderer/TextureCache.h"

namespace fw::test {
namespace {

using SpriteFrameUnitsTest = DirectorTest;

// With a factor of 2 one point is two pixels, so values given in points double on the pixel side
// and values given in pixels halve on the point side. The rect and the offset are written once in
// each unit and read back in the other, which catches a setter that updates only one of them.
TEST_F(SpriteFrameUnitsTest, PointsAndPixelsFollowTheContentScaleFactor)
{
    director->setContentScaleFactor(2.0f);
    // No texture is needed, as the conversions use only the numbers passed in: Rect(1, 2, 3, 4) in
    // points becomes (2, 4, 6, 8) in pixels, and the original size defaults to the rect's own 3 x
    // 4.
    SpriteFrame* frame = SpriteFrame::createWithTexture(nullptr, Rect(1, 2, 3, 4));
    ASSERT_NE(frame, nullptr);
    EXPECT_TRUE(frame->getRectInPixels().equals(Rect(2, 4, 6, 8)));
    EXPECT_TRUE(frame->getOriginalSizeInPixels().equals(Size(6, 8)));
    EXPECT_TRUE(frame->getOriginalSize().equals(Size(3, 4)));

    frame->setRect(Rect(0, 0, 10, 10));
    EXPECT_TRUE(frame->getRectInPixels().equals(Rect(0, 0, 20, 20)));
    frame->setRectInPixels(Rect(4, 4, 8, 8));
    EXPECT_TRUE(frame->getRect().equals(Rect(2, 2, 4, 4)));
    frame->setOffset(Vec2(3, -1));
    EXPECT_TRUE(frame->getOffsetInPixels().equals(Vec2(6, -2)));
    frame->setOffsetInPixels(Vec2(10, 2));
    EXPECT_TRUE(frame->getOffset().equals(Vec2(5, 1)));
    // The original size setters store only their own unit.
    frame->setOriginalSize(Size(50, 50));
    // Still the 6 x 8 from creation; a setter that converted would have stored 100 x 100 here.
    EXPECT_TRUE(frame->getOriginalSizeInPixels().equals(Size(6, 8)));
    frame->setCenterRectInPixels(Rect(2, 2, 4, 4));
    EXPECT_TRUE(frame->getCenterRect().equals(Rect(1, 1, 2, 2)));
}

TEST_F(SpriteFrameUnitsTest, NewFrameHasNoAnchorCentreOrMesh)
{
    SpriteFrame* frame = SpriteFrame::createWithTexture(nullptr, Rect(0, 0, 8, 8));
    EXPECT_FALSE(frame->hasAnchorPoint());
    EXPECT_FALSE(frame->hasCenterRect());
    EXPECT_FALSE(frame->hasPolygonInfo());
    EXPECT_EQ(frame->getTexture(), nullptr);
    frame->setAnchorPoint(Vec2(0, 1));
    EXPECT_TRUE(frame->hasAnchorPoint());
}

// The longer creator returns null when the file is missing, while the short one returns a frame
// whose texture request then gives null. Callers of the short form therefore have to check
// getTexture(), not just the frame.
TEST_F(SpriteFrameUnitsTest, MissingFileFailsOnlyTheFiveArgumentCreator)
{
    const std::string missing = ::testing::TempDir() + "no_such_sprite_frame.png";
    EXPECT_EQ(SpriteFrame::create(missing, Rect(0, 0, 4, 4), false, Vec2::ZERO, Size(4, 4)), nullptr);
    SpriteFrame* unchecked = SpriteFrame::create(missing, Rect(0, 0, 4, 4));
    ASSERT_NE(unchecked, nullptr);
    EXPECT_EQ(unchecked->getTexture(), nullptr);
}

class SpriteFrameTextureTest : public GLDirectorTest {};

TEST_F(SpriteFrameTextureTest, NamedTextureIsLoadedThroughTheCacheOnEveryRequest)
{
    const std::string path = ::testing::TempDir() + "sprite_frame_source.png";
    {
        // The picture has to be on disk before the frame is made, because the five-argument
        // creator fails on a missing file. The buffer is 4 x 4 pixels of 4 bytes each, and the raw
        // image is released by hand once saved.
        auto* image = new Image();
        std::vector<unsigned char> rgba(4 * 4 * 4, 200);
        image->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), 4, 4, 8, false);
        ASSERT_TRUE(image->saveToFile(path, false));
        image->release();
    }
    SpriteFrame* frame = SpriteFrame::create(path, Rect(0, 0, 4, 4), true, Vec2(1, 0), Size(6, 4));
    ASSERT_NE(frame, nullptr);
    TextureCache* cache = director->getTextureCache();
    // The cache files its textures under the resolved full path, so the lookups below must use
    // that and not the name given to the frame.
    const std::string key = FileUtils::getInstance()->fullPathForFilename(path);
    EXPECT_EQ(cache->getTextureForKey(key), nullptr) << "nothing loaded before the first request";

    Texture2D* first = frame->getTexture();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(cache->getTextureForKey(key), first);
    // The frame holds no reference: once the cache drops the texture, the
    // next request loads it again.
    cache->removeTexture(first);
    // From here `first` may be destroyed, so the reloaded texture is compared with null and not
    // with the old pointer.
    EXPECT_EQ(cache->getTextureForKey(key), nullptr);
    EXPECT_NE(frame->getTexture(), nullptr);

    SpriteFrame* copy = frame->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getTexture(), nullptr) << "a clone carries neither texture nor file name";
    EXPECT_TRUE(copy->isRotated());
    EXPECT_TRUE(copy->getRectInPixels().equals(Rect(0, 0, 4, 4)));
}

TEST_F(SpriteFrameTextureTest, CloneKeepsTextureValuesAndMeshButNotAnchorOrCentre)
{
    Texture2D* texture = makeTexture(8, 8);
    ASSERT_NE(texture, nullptr);
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(1, 2, 3, 4), true, Vec2(1, 1), Size(5, 6));
    // Anchor and centre rect are set on the source so that their absence from the clone shows they
    // were dropped, not that they never existed.
    frame->setAnchorPoint(Vec2(0.25f, 0.75f));
    frame->setCenterRectInPixels(Rect(1, 1, 1, 1));
    PolygonInfo mesh;
    V3F_C4B_T2F_Quad quad{};
    mesh.setQuad(&quad);
    frame->setPolygonInfo(mesh);

    SpriteFrame* copy = frame->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, frame);
    EXPECT_EQ(copy->getTexture(), texture);
    EXPECT_TRUE(copy->getRectInPixels().equals(Rect(1, 2, 3, 4)));
    EXPECT_TRUE(copy->isRotated());
    EXPECT_TRUE(copy->getOffsetInPixels().equals(Vec2(1, 1)));
    EXPECT_TRUE(copy->getOriginalSizeInPixels().equals(Size(5, 6)));
    EXPECT_EQ(copy->getPolygonInfo().getVertCount(), 4u);
    // Different vertex pointers prove that the clone has its own mesh, so changing or destroying
    // one frame cannot disturb the other's vertices.
    EXPECT_NE(copy->getPolygonInfo().triangles.verts, frame->getPolygonInfo().triangles.verts);
    EXPECT_FALSE(copy->hasAnchorPoint());
    EXPECT_FALSE(copy->hasCenterRect());
}

} // namespace
} // namespace fw::test
