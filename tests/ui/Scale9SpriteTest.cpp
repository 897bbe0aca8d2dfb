// The nine-slice sprite: insets kept in the untrimmed frame and handed to the
// sprite as a trimmed centre, out-of-range insets, nine-patch pictures, the
// sliced and one-quad types, the grey look, frames in points and pixels, and
// copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "2d/SpriteFrame.h"
#include "NinePatchFixture.h"
#include "UiDrawTestSupport.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "ui/Scale9Sprite.h"

namespace fw::test {
namespace {

using ui::Scale9Sprite;

// Builds nine-slice sprites from generated textures or pictures written to a scratch folder,
// changes them through the public setters and compares what they report. Most tests read insets,
// texture rectangles or vertex positions straight after a call, so no frame has to be drawn. The
// grey look is the exception: its sprites join the fixture's scene, frames() runs and screen
// pixels are sampled. The empty fixture class adds nothing of its own; the scene and director come
// from its base, and a test that alters the director's scale has to put it back itself.
class Scale9SpriteTest : public UiSceneTest {};

// A frame of a texture of the trimmed size, the trimmed part centred in the
// untrimmed size.
SpriteFrame* frameOf(const Size& trimmed, const Size& untrimmed)
{
    // The texture has the trimmed size, so the frame's rectangle covers it completely; the zero
    // offset is what puts the picture in the middle. With 80 x 60 inside 100 x 60, an empty strip
    // of 10 is left on each side.
    Texture2D* texture = makeTexture(static_cast<int>(trimmed.width), static_cast<int>(trimmed.height));
    return SpriteFrame::createWithTexture(texture, Rect(Vec2::ZERO, trimmed), false, Vec2::ZERO, untrimmed);
}

// Runs a table of inset rectangles through setCapInsets. The four distances are measured in the
// untrimmed frame, while getCapInsets gives the centre relative to the trimmed picture, so the two
// differ as soon as a frame has trimmed edges.
TEST_F(Scale9SpriteTest, InsetsAreKeptUntrimmedAndTheSpriteGetsTheTrimmedCentre)
{
    const Size full(90, 60);
    const Size trimmed(80, 60);
    const Size wide(100, 60);
    // The right and bottom distances are what remains of the untrimmed size. An origin beyond the
    // frame becomes 0 and a size beyond it becomes 1: a width of 95 in a frame of 90 gives 90 - 10
    // - 1 = 79 on the right. The trimmed rows subtract the 10-wide strip from x, so 30 becomes 20.
    // In the last row 5..25 becomes -5..15 and is cut to 0..15, which leaves a width of 15, yet
    // the stored left distance stays 5.
    struct Case {
        const char* what;
        Size picture;
        Size untrimmed;
        Rect insets;
        float left, top, right, bottom;
        Rect centre;
    } cases[] = {
        {"zero: a third each way", full, full, Rect::ZERO, 30, 20, 30, 20, Rect(30, 20, 30, 20)},
        {"x beyond the width", full, full, Rect(200, 10, 20, 20), 0, 10, 70, 30, Rect(0, 10, 20, 20)},
        {"y beyond the height", full, full, Rect(10, 100, 20, 20), 10, 0, 60, 40, Rect(10, 0, 20, 20)},
        {"width beyond", full, full, Rect(10, 10, 95, 20), 10, 10, 79, 30, Rect(10, 10, 1, 20)},
        {"height beyond", full, full, Rect(10, 10, 20, 61), 10, 10, 60, 49, Rect(10, 10, 20, 1)},
        {"edges equal to the frame stay", full, full, Rect(90, 60, 0, 0), 90, 60, 0, 0, Rect::ZERO},
        {"trimmed", trimmed, wide, Rect(30, 10, 40, 40), 30, 10, 30, 10, Rect(20, 10, 40, 40)},
        {"trimmed, cut to the picture", trimmed, wide, Rect(5, 10, 20, 40), 5, 10, 75, 10, Rect(0, 10, 15, 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrame(frameOf(c.picture, c.untrimmed));
        ASSERT_NE(sprite, nullptr);
        sprite->setCapInsets(c.insets);
        EXPECT_FLOAT_EQ(sprite->getInsetLeft(), c.left);
        EXPECT_FLOAT_EQ(sprite->getInsetTop(), c.top);
        EXPECT_FLOAT_EQ(sprite->getInsetRight(), c.right);
        EXPECT_FLOAT_EQ(sprite->getInsetBottom(), c.bottom);
        // An empty centre leaves the sprite as it was: only meaningful
        // centres are compared.
        if (c.centre.size.width > 0 && c.centre.size.height > 0) {
            EXPECT_TRUE(near(sprite->getCapInsets(), c.centre));
        }
    }
}

// With no insets given, the side columns are a third of 90 each, 60 together, which does not fit
// into 40. Both shrink by 40 / 60 to 20 and the middle column gets no width. The height stays at
// the original 60, so only the columns are squeezed.
TEST_F(Scale9SpriteTest, ANarrowSizeSharesItBetweenTheSideColumns)
{
    Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrame(frameOf(Size(90, 60), Size(90, 60)));
    sprite->setPreferredSize(Size(40, 60));
    EXPECT_EQ(sprite->getPreferredSize(), Size(40, 60));
    EXPECT_EQ(sprite->getOriginalSize(), Size(90, 60));
    // The vertices lie four to a quad, so the array can be read as quads; the first three are one
    // row, from left to right.
    const auto* quads = reinterpret_cast<const V3F_C4B_T2F_Quad*>(sprite->getPolygonInfo().triangles.verts);
    // Nine slices of four vertices make 36. The check stops the test before the quads are read if
    // the sprite holds another shape.
    ASSERT_EQ(sprite->getPolygonInfo().getVertCount(), 36u);
    EXPECT_FLOAT_EQ(quads[0].bl.vertices.x, 0.0f);
    EXPECT_FLOAT_EQ(quads[0].br.vertices.x, 20.0f);
    EXPECT_FLOAT_EQ(quads[1].bl.vertices.x, quads[1].br.vertices.x) << "no middle column";
    EXPECT_FLOAT_EQ(quads[2].bl.vertices.x, 20.0f);
    EXPECT_FLOAT_EQ(quads[2].br.vertices.x, 40.0f);
}

TEST_F(Scale9SpriteTest, OneQuadTypesKeepTheInsetsForWhenSlicingReturns)
{
    Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrame(frameOf(Size(90, 60), Size(90, 60)));
    sprite->setPreferredSize(Size(180, 120));

    sprite->setRenderingType(Scale9Sprite::RenderingType::SIMPLE);
    EXPECT_EQ(sprite->getRenderMode(), SpriteRenderMode::QUAD);
    EXPECT_TRUE(near(sprite->getCapInsets(), Rect(0, 0, 90, 60))) << "the whole picture";
    // In the simple type a new inset must not rebuild the slices. It shows up only after the
    // return to SLICE, where the centre starts at 10 and is 90 - 10 - 30 = 50 wide.
    sprite->setInsetLeft(10);
    EXPECT_EQ(sprite->getRenderMode(), SpriteRenderMode::QUAD) << "only stored";
    EXPECT_FLOAT_EQ(sprite->getInsetLeft(), 10);
    sprite->setRenderingType(Scale9Sprite::RenderingType::SLICE);
    EXPECT_EQ(sprite->getRenderMode(), SpriteRenderMode::SLICE9);
    EXPECT_TRUE(near(sprite->getCapInsets(), Rect(10, 20, 50, 20)));

    // Off: one quad at its natural size in the middle of the content.
    sprite->setScale9Enabled(false);
    EXPECT_FALSE(sprite->isScale9Enabled());
    EXPECT_EQ(sprite->getRenderMode(), SpriteRenderMode::QUAD);
    // The picture keeps its 90 points inside the preferred 180, so it starts at (180 - 90) / 2 =
    // 45 and ends at 135.
    EXPECT_FLOAT_EQ(sprite->getQuad().bl.vertices.x, 45.0f);
    EXPECT_FLOAT_EQ(sprite->getQuad().tr.vertices.x, 135.0f);
    sprite->setScale9Enabled(true);
    EXPECT_EQ(sprite->getRenderMode(), SpriteRenderMode::SLICE9);
    EXPECT_TRUE(near(sprite->getCapInsets(), Rect(10, 20, 50, 20)));
}

TEST_F(Scale9SpriteTest, ANinePatchPictureKeepsItsOwnInsets)
{
    ScratchFolder folder;
    // A 12 x 9 picture stretching over columns 4..7 and rows 3..5.
    const NinePatchPicture p = makeNinePatch(12, 9, 4, 7, 3, 5);
    const std::string path = folder.png("button.9.png", p.width, p.height, p.rgba);

    // The rectangle passed here is deliberately different from the picture's own markers, so the
    // checks below show that the markers win.
    Scale9Sprite* sprite = Scale9Sprite::create(Rect(1, 1, 1, 1), path);
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isCapInsetsFromImage());
    EXPECT_TRUE(near(sprite->getTextureRect(), Rect(1.3f, 1.3f, 12, 9))) << "the marker border is cut off";
    // The left and top distances are one more than the first stretching column 4 and row 3. Four
    // columns and three rows stretch, which leaves 12 - 5 - 4 = 3 on the right and 9 - 4 - 3 = 2
    // at the bottom.
    EXPECT_FLOAT_EQ(sprite->getInsetLeft(), 5);
    EXPECT_FLOAT_EQ(sprite->getInsetTop(), 4);
    EXPECT_FLOAT_EQ(sprite->getInsetRight(), 3);
    EXPECT_FLOAT_EQ(sprite->getInsetBottom(), 2);

    // A copy shows the same part of the picture: the border goes only once.
    Scale9Sprite* copy = Scale9Sprite::create();
    sprite->copyTo(copy);
    EXPECT_TRUE(near(copy->getTextureRect(), sprite->getTextureRect()));
    EXPECT_TRUE(copy->isCapInsetsFromImage());
    EXPECT_FLOAT_EQ(copy->getInsetLeft(), 5);

    // A plain picture takes what the creator gives.
    const std::string plain = folder.png("plain.png", 12, 9, Color4B::WHITE);
    Scale9Sprite* other = Scale9Sprite::create(Rect(2, 2, 3, 3), plain);
    EXPECT_FALSE(other->isCapInsetsFromImage());
    EXPECT_FLOAT_EQ(other->getInsetLeft(), 2);
}

TEST_F(Scale9SpriteTest, FailedCreatorsGiveNull)
{
    // The capture has to exist before the creator runs, or its message would be missed.
    LogCapture captured;
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("no such frame"), nullptr);
    // The lines are taken before the other two creators run, so the message found can only come
    // from the missing frame name.
    const std::vector<std::string> logged = LogCapture::lines();
    EXPECT_TRUE(std::any_of(logged.begin(), logged.end(), [](const std::string& line) {
        return line.find("Could not allocate Scale9Sprite()") != std::string::npos;
    }));
    EXPECT_EQ(Scale9Sprite::create("/no/such/picture.png"), nullptr);
    EXPECT_EQ(Scale9Sprite::createWithSpriteFrame(nullptr), nullptr);
}

TEST_F(Scale9SpriteTest, FramesFromSpritesArePointsOrPixels)
{
    // init takes the values as the frame's pixels; updateWithSprite takes
    // points and turns them into pixels.
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        director->setContentScaleFactor(scale);
        Sprite* source = Sprite::createWithTexture(makeTexture(40, 40));
        Scale9Sprite* sprite = Scale9Sprite::create();
        ASSERT_TRUE(sprite->init(source, Rect(0, 0, 10, 10), Rect::ZERO));
        // The rectangle reads back in points: 10 pixels are 10 points at scale 1 and 5 at scale 2.
        // The update below gives 10 points at both scales.
        EXPECT_TRUE(near(sprite->getTextureRect().size, Size(10 / scale, 10 / scale)));
        EXPECT_TRUE(sprite->updateWithSprite(source, Rect(0, 0, 10, 10), false, Rect::ZERO));
        EXPECT_TRUE(near(sprite->getTextureRect().size, Size(10, 10)));
        // Zero insets again mean thirds, now of the 10-point frame.
        EXPECT_FLOAT_EQ(sprite->getInsetLeft(), 10.0f / 3);
    }
    // The checks below expect 30 x 24 pixels to read as the same number of points, which holds
    // only at scale 1.
    director->setContentScaleFactor(1.0f);

    // A zero rectangle stands for the whole texture; a null sprite makes an
    // empty picture.
    Scale9Sprite* sprite = Scale9Sprite::create();
    EXPECT_TRUE(sprite->init(Sprite::createWithTexture(makeTexture(30, 24)), Rect::ZERO, Rect::ZERO));
    EXPECT_EQ(sprite->getContentSize(), Size(30, 24));
    // The same sprite is initialised again, so its size has to fall from 30 x 24 back to zero.
    EXPECT_TRUE(sprite->init(nullptr, Rect::ZERO, Rect::ZERO));
    EXPECT_EQ(sprite->getContentSize(), Size::ZERO);
}

TEST_F(Scale9SpriteTest, TheGreyStateDrawsLuminance)
{
    const Color4B colour(200, 100, 50, 255);
    // 0.2126 r + 0.7152 g + 0.0722 b
    const int grey = 118;
    struct Case {
        const char* what;
        Scale9Sprite::State state;
        Scale9Sprite::State kept;
        Pixel expected;
    } cases[] = {
        {"normal", Scale9Sprite::State::NORMAL, Scale9Sprite::State::NORMAL, {200, 100, 50, 255}},
        {"grey", Scale9Sprite::State::GRAY, Scale9Sprite::State::GRAY, {grey, grey, grey, 255}},
        {"unknown counts as normal",
         static_cast<Scale9Sprite::State>(7),
         Scale9Sprite::State::NORMAL,
         {200, 100, 50, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrame(
            SpriteFrame::createWithTexture(solidTexture(8, 8, colour), Rect(0, 0, 8, 8)));
        sprite->setPreferredSize(Size(64, 64));
        sprite->setPosition(32, 32);
        // Every case starts from grey, so the normal and unknown rows prove that the colour comes
        // back and not merely that it was never lost.
        sprite->setState(Scale9Sprite::State::GRAY);
        sprite->setState(c.state);
        EXPECT_EQ(sprite->getState(), c.kept);
        scene->addChild(sprite);
        frames();
        EXPECT_TRUE(about(at(32, 32), c.expected));
        // The corners of an 8 x 8 picture cut in thirds are under 3 points wide, so this sample
        // sits right beside the sprite's corner, while the one above hits the stretched centre.
        EXPECT_TRUE(about(at(2, 61), c.expected)) << "a corner slice";
        // The scene outlives the case; a sprite left in it would still be drawn during the next
        // one.
        sprite->removeFromParent();
    }
}

TEST_F(Scale9SpriteTest, SettingTheCurrentStateAgainChangesNothing)
{
    Scale9Sprite* sprite = Scale9Sprite::createWithSpriteFrame(frameOf(Size(8, 8), Size(8, 8)));
    GLProgramState* normal = sprite->getGLProgramState();
    sprite->setState(Scale9Sprite::State::GRAY);
    GLProgramState* grey = sprite->getGLProgramState();
    EXPECT_NE(grey, normal);
    // Compares the programs and not the state objects, so it does not matter whether the sprite
    // uses the cached state itself.
    EXPECT_EQ(grey->getGLProgram(),
              GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_GRAYSCALE)->getGLProgram());
    // Whatever else set a program meanwhile, a second GRAY does not touch it.
    sprite->setGLProgramState(normal);
    sprite->setState(Scale9Sprite::State::GRAY);
    EXPECT_EQ(sprite->getGLProgramState(), normal);
}

TEST_F(Scale9SpriteTest, ACopyLooksLikeItsModel)
{
    // The model gets a different value for nearly every property, and unequal x and y scales, so a
    // property that is skipped or swapped in the copy shows up.
    Scale9Sprite* model = Scale9Sprite::createWithSpriteFrame(frameOf(Size(30, 30), Size(30, 30)), Rect(5, 6, 7, 8));
    model->setPreferredSize(Size(50, 40));
    model->setPosition(3, 4);
    model->setScale(2, 3);
    model->setRotation(30);
    model->setColor(Color3B(10, 20, 30));
    model->setOpacity(100);
    model->setState(Scale9Sprite::State::GRAY);

    Scale9Sprite* copy = Scale9Sprite::create();
    model->copyTo(copy);
    EXPECT_TRUE(near(copy->getCapInsets(), Rect(5, 6, 7, 8)));
    EXPECT_TRUE(copy->isScale9Enabled());
    EXPECT_EQ(copy->getPreferredSize(), Size(50, 40));
    EXPECT_EQ(copy->getPosition(), Vec2(3, 4));
    EXPECT_FLOAT_EQ(copy->getScaleX(), 2);
    EXPECT_FLOAT_EQ(copy->getScaleY(), 3);
    EXPECT_FLOAT_EQ(copy->getRotation(), 30);
    EXPECT_EQ(copy->getColor(), Color3B(10, 20, 30));
    EXPECT_EQ(copy->getOpacity(), 100);
    EXPECT_EQ(copy->getState(), Scale9Sprite::State::GRAY);
    // Checked apart from the state value, because a copy could report GRAY and still draw with the
    // normal program.
    EXPECT_EQ(copy->getGLProgramState()->getGLProgram(), model->getGLProgramState()->getGLProgram())
        << "a grey model's copy draws grey too";

    // The new sprite takes the model's texture and its original 30 x 30 size, not the preferred 50
    // x 40, and uses the insets given here in place of the model's.
    Scale9Sprite* resized = model->resizableSpriteWithCapInsets(Rect(1, 2, 3, 4));
    ASSERT_NE(resized, nullptr);
    EXPECT_EQ(resized->getTexture(), model->getTexture());
    EXPECT_TRUE(near(resized->getCapInsets(), Rect(1, 2, 3, 4)));
    EXPECT_EQ(resized->getOriginalSize(), Size(30, 30));
}

} // namespace
} // namespace fw::test
