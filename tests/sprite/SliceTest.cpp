// Stretching and nine-slice drawing: entering and leaving SLICE9, the stretch
// factor's edge cases, margins wider than the content, and flipped columns.
#include <gtest/gtest.h>

#include <algorithm>

#include "SpriteTestSupport.h"

namespace fw::test {
namespace {

// These tests follow a sprite between drawing as one quad and drawing as nine slices, through the
// quads it would hand to the renderer. A centre rectangle smaller than the picture cuts it into
// three columns and three rows; the content size then decides how far the middle ones stretch,
// while the margins keep their size as long as they fit. Slices count from the bottom left, row by
// row, so 0 is the bottom-left corner, 4 the centre and 8 the top-right corner. No frame is drawn:
// positions and texture coordinates are read straight after the setters.
class SliceTest : public GLDirectorTest {};

TEST_F(SliceTest, TrivialCentreRectReturnsToOneQuadAndFreesTheSlices)
{
    SpriteProbe* sprite = SpriteProbe::create(makeTexture(30, 30));
    sprite->setCenterRectNormalized(Rect(1.0f / 3, 1.0f / 3, 1.0f / 3, 1.0f / 3));
    ASSERT_EQ(sprite->getRenderMode(), SpriteRenderMode::SLICE9);
    EXPECT_TRUE(sprite->hasSliceBuffer());
    // Nine slices of four vertices make 36, and two triangles each make 9 * 6 = 54 indices.
    EXPECT_EQ(sprite->getPolygonInfo().getVertCount(), 36u);
    EXPECT_EQ(sprite->getPolygonInfo().triangles.indexCount, 54);
    // New slices are opaque white until coloured.
    EXPECT_EQ(sprite->drawnQuad(8).tr.colors.a, 255);

    // A centre that is the whole picture has no margins, so one quad is enough.
    sprite->setCenterRectNormalized(Rect(0, 0, 1, 1));
    EXPECT_EQ(sprite->getRenderMode(), SpriteRenderMode::QUAD);
    EXPECT_FALSE(sprite->hasSliceBuffer());
    EXPECT_EQ(sprite->getPolygonInfo().getVertCount(), 4u);
    // The triangles must point back at the sprite's own quad, as the slice buffer they used before
    // is gone.
    EXPECT_EQ(sprite->getPolygonInfo().triangles.verts, &sprite->getQuad().tl);

    // The same rectangle again, now with no slices to free, must change nothing.
    sprite->setCenterRectNormalized(Rect(0, 0, 1, 1));
    EXPECT_EQ(sprite->getRenderMode(), SpriteRenderMode::QUAD);
    EXPECT_FALSE(sprite->hasSliceBuffer());
}

TEST_F(SliceTest, CentreRectRoundTripsInPointsAndTopLeftForm)
{
    SpriteProbe* sprite = SpriteProbe::create(makeTexture(30, 20));
    sprite->setCenterRect(Rect(3, 4, 6, 8));
    EXPECT_TRUE(near(sprite->getCenterRect(), Rect(3, 4, 6, 8)));
    // Each value is divided by its own side: 3 / 30, 4 / 20, 6 / 30 and 8 / 20.
    EXPECT_TRUE(near(sprite->getCenterRectNormalized(), Rect(0.1f, 0.2f, 0.2f, 0.4f)));
}

TEST_F(SliceTest, MarginsWiderThanTheContentShareItEqually)
{
    SpriteProbe* sprite = SpriteProbe::create(makeTexture(30, 30));
    sprite->setCenterRect(Rect(10, 10, 10, 10));
    sprite->setContentSize(Size(10, 10));
    // The margins take 20 of the 10 points, which would leave the centre (10 - 20) / 10 = -1 times
    // its size. The factor stops at 0 and the two margins get 5 points each.
    EXPECT_TRUE(sprite->stretchFactor().equals(Vec2(0, 0))) << "a negative share is clamped";
    // Columns: 5, 0, 5 wide; rows alike.
    EXPECT_FLOAT_EQ(sprite->drawnQuad(0).bl.vertices.x, 0.0f);
    EXPECT_FLOAT_EQ(sprite->drawnQuad(0).tr.vertices.x, 5.0f);
    EXPECT_FLOAT_EQ(sprite->drawnQuad(0).tr.vertices.y, 5.0f);
    EXPECT_FLOAT_EQ(sprite->drawnQuad(4).bl.vertices.x, sprite->drawnQuad(4).br.vertices.x);
    EXPECT_FLOAT_EQ(sprite->drawnQuad(8).bl.vertices.x, 5.0f);
    EXPECT_FLOAT_EQ(sprite->drawnQuad(8).tr.vertices.x, 10.0f);
    EXPECT_FLOAT_EQ(sprite->drawnQuad(8).tr.vertices.y, 10.0f);
}

TEST_F(SliceTest, ZeroOriginalSizeGivesNoStretchAndIgnoresCentreRects)
{
    SpriteProbe* sprite = SpriteProbe::createEmpty();
    sprite->setContentSize(Size(10, 10));
    // With an original size of zero there is nothing to divide the content size by, so the factor
    // is 0 and not infinite.
    EXPECT_TRUE(sprite->stretchFactor().equals(Vec2(0, 0)));
    sprite->setCenterRect(Rect(1, 1, 1, 1));
    EXPECT_EQ(sprite->getRenderMode(), SpriteRenderMode::QUAD);
    EXPECT_TRUE(sprite->getCenterRectNormalized().equals(Rect(0, 0, 1, 1)));
}

TEST_F(SliceTest, FlippedXMirrorsTheColumns)
{
    // 30 x 10 picture, 10-point margins left and right, 2 top and bottom,
    // drawn 50 wide: the centre column stretches to 30.
    SpriteProbe* sprite = SpriteProbe::create(makeTexture(30, 10));
    sprite->setCenterRect(Rect(10, 2, 10, 6));
    sprite->setContentSize(Size(50, 10));
    // Across, (50 - 20) / 10 = 3; down, (10 - 4) / 6 = 1.
    EXPECT_TRUE(near(sprite->stretchFactor(), Vec2(3, 1)));
    EXPECT_FLOAT_EQ(sprite->drawnQuad(0).bl.vertices.x, 0.0f);
    EXPECT_FLOAT_EQ(sprite->drawnQuad(1).br.vertices.x, 40.0f);
    EXPECT_FLOAT_EQ(sprite->drawnQuad(2).br.vertices.x, 50.0f);

    sprite->setFlippedX(true);
    const V3F_C4B_T2F_Quad& left = sprite->drawnQuad(0);
    // Slice 0 keeps its index and its part of the picture but moves from 0..10 to 50 - 10 =
    // 40..50. Its u now falls from 10 / 30 to 0.
    EXPECT_FLOAT_EQ(left.bl.vertices.x, 40.0f) << "the left margin's picture is drawn at the right";
    EXPECT_FLOAT_EQ(left.br.vertices.x, 50.0f);
    EXPECT_FLOAT_EQ(left.bl.texCoords.u, 10.0f / 30) << "and mirrored inside its slice";
    EXPECT_FLOAT_EQ(left.br.texCoords.u, 0.0f);
    // The bottom row shows the picture's lowest band (texture rows 8 to 10).
    EXPECT_FLOAT_EQ(left.bl.texCoords.v, 1.0f);
    // v grows downwards in the picture, so the band's upper edge is 8 / 10 and its lower edge 1.
    EXPECT_FLOAT_EQ(left.tl.texCoords.v, 0.8f);
    // With equal margins the centre column mirrors onto itself, while slice 2 takes the place
    // slice 0 had.
    EXPECT_FLOAT_EQ(sprite->drawnQuad(1).bl.vertices.x, 10.0f);
    EXPECT_FLOAT_EQ(sprite->drawnQuad(1).br.vertices.x, 40.0f);
    EXPECT_FLOAT_EQ(sprite->drawnQuad(2).bl.vertices.x, 0.0f);
    EXPECT_FLOAT_EQ(sprite->drawnQuad(2).br.vertices.x, 10.0f);
}

TEST_F(SliceTest, RotatedRegionCutsAlongTheStoredAxes)
{
    // A 30 x 10 picture stored turned, as a 10 x 30 texture: the picture's
    // columns run down the texture's rows.
    SpriteProbe* sprite = SpriteProbe::create(makeTexture(10, 30));
    // The rectangle is given in the picture's upright size, 30 x 10, although the stored region is
    // 10 wide and 30 high.
    sprite->setTextureRect(Rect(0, 0, 30, 10), true, Size(30, 10));
    sprite->setCenterRect(Rect(10, 2, 10, 6));
    ASSERT_EQ(sprite->getRenderMode(), SpriteRenderMode::SLICE9);
    // Slice 0 (bottom-left corner) draws 10 x 2 points.
    const V3F_C4B_T2F_Quad& corner = sprite->drawnQuad(0);
    EXPECT_FLOAT_EQ(corner.br.vertices.x - corner.bl.vertices.x, 10.0f);
    EXPECT_FLOAT_EQ(corner.tl.vertices.y - corner.bl.vertices.y, 2.0f);
    // Its texels: 2 across (u 0..0.2) and 10 down (v 0..1/3) of the stored region.
    const float us[] = {corner.bl.texCoords.u, corner.br.texCoords.u, corner.tl.texCoords.u, corner.tr.texCoords.u};
    const float vs[] = {corner.bl.texCoords.v, corner.br.texCoords.v, corner.tl.texCoords.v, corner.tr.texCoords.v};
    // The spread over all four corners is measured, because turning changes which corner holds
    // which coordinate. The spans are 2 / 10 across and 10 / 30 down.
    EXPECT_FLOAT_EQ(*std::max_element(us, us + 4) - *std::min_element(us, us + 4), 0.2f);
    EXPECT_FLOAT_EQ(*std::max_element(vs, vs + 4) - *std::min_element(vs, vs + 4), 1.0f / 3);
}

TEST_F(SliceTest, TurningStretchOffClearsTheCentreRect)
{
    SpriteProbe* sprite = SpriteProbe::create(makeTexture(30, 30));
    sprite->setCenterRect(Rect(10, 10, 10, 10));
    ASSERT_EQ(sprite->getRenderMode(), SpriteRenderMode::SLICE9);
    // Slices only make sense with stretching, so turning it off also resets the centre to the
    // whole picture. Turning it on again would not bring the old rectangle back.
    sprite->setStrechEnabled(false);
    EXPECT_FALSE(sprite->isStrechEnabled());
    EXPECT_EQ(sprite->getRenderMode(), SpriteRenderMode::QUAD);
    EXPECT_FALSE(sprite->hasSliceBuffer());
    EXPECT_TRUE(sprite->getCenterRectNormalized().equals(Rect(0, 0, 1, 1)));
}

TEST_F(SliceTest, BatchedAndPolygonSpritesIgnoreCentreRects)
{
    SpriteProbe* sprite = SpriteProbe::create(makeTexture(30, 30));
    // Even an empty PolygonInfo puts the sprite into POLYGON mode, and the centre rectangle set
    // next must not replace that mode or allocate slices.
    sprite->setPolygonInfo(PolygonInfo());
    sprite->setCenterRect(Rect(10, 10, 10, 10));
    EXPECT_EQ(sprite->getRenderMode(), SpriteRenderMode::POLYGON);
    EXPECT_FALSE(sprite->hasSliceBuffer());
}

} // namespace
} // namespace fw::test
