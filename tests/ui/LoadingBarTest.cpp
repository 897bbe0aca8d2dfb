// The loading bar: the percent's range, the cut picture growing from either
// end (read back on the screen), the sliced bar, cap insets against a cut
// picture, frames it cannot find, and cloning.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "UiDrawTestSupport.h"
#include "base/ObjectFactory.h"
#include "ui/Scale9Sprite.h"
#include "ui/widgets/LoadingBar.h"

namespace fw::test {
namespace {

using ui::LoadingBar;
using ui::Scale9Sprite;
using ui::TextureSource;
using Direction = LoadingBar::BarDirection;

// The tests here build a bar from a picture, change it through the widget's own calls, then look
// at the sprite behind it, since the filled share shows up there as a texture rectangle, a size,
// an anchor and a mirror flag. The fixture writes the two source pictures to a scratch folder
// before each test. Tests that depend on placement or drawing add the bar to the scene and run
// frames first; the others read the sprite straight after the call. One test goes further and
// compares pixels on the screen.
class LoadingBarTest : public UiSceneTest {
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        // A skip raised in the base setup only leaves that function, so this one has to stop by
        // itself before it prepares pictures.
        if (IsSkipped()) {
            return;
        }
        // At 200 wide, one percent is two units of width, so the expected cuts are easy to work
        // out: 25 percent gives 50 and 41 gives 82.
        wide = folder.png("wide.png", 200, 20, Color4B(255, 255, 255, 255));
        // Columns 0-3 blue, 4-15 red, 16-31 green: the ends of the cut part
        // tell whether it is mirrored.
        std::vector<unsigned char> rgba;
        // Rows are the outer loop and each pixel adds four bytes, so the buffer ends at 32 * 8 * 4
        // = 1024 bytes.
        for (int y = 0; y < 8; ++y) {
            for (int x = 0; x < 32; ++x) {
                const Color4B c =
                    x < 4 ? Color4B(0, 0, 255, 255) : (x < 16 ? Color4B(255, 0, 0, 255) : Color4B(0, 255, 0, 255));
                rgba.insert(rgba.end(), {c.r, c.g, c.b, c.a});
            }
        }
        striped = folder.png("striped.png", 32, 8, rgba);
    }

    // The cast is unchecked, so it holds only while the bar's virtual renderer is a Scale9Sprite.
    static Scale9Sprite* renderer(LoadingBar* bar) { return static_cast<Scale9Sprite*>(bar->getVirtualRenderer()); }

    ScratchFolder folder;
    std::string wide, striped;
};

// Values outside 0 to 100 are pulled to the nearer end, and the cut follows the stored value, not
// the given one: 150 is stored as 100 and shows all 200, while 30 shows 60.
TEST_F(LoadingBarTest, ThePercentIsClampedAndTheSameValueCutsNothing)
{
    LoadingBar* bar = LoadingBar::create(wide, 50);
    struct Case {
        float given, stored;
    } cases[] = {{150, 100}, {-5, 0}, {30, 30}, {100, 100}, {0, 0}};
    for (const Case& c : cases) {
        bar->setPercent(c.given);
        EXPECT_FLOAT_EQ(bar->getPercent(), c.stored) << c.given;
        EXPECT_FLOAT_EQ(renderer(bar)->getTextureRect().size.width, 200 * c.stored / 100) << c.given;
    }

    bar->setPercent(40);
    Rect marked = renderer(bar)->getTextureRect();
    // A width of 7 matches no percent set here, so it serves as a marker. If setting 40 again cut
    // the picture anew, the width would return to 80; it stays 7 until 41 brings a real change.
    marked.size.width = 7;
    renderer(bar)->setTextureRect(marked, false, marked.size);
    bar->setPercent(40);
    EXPECT_FLOAT_EQ(renderer(bar)->getTextureRect().size.width, 7);
    bar->setPercent(41);
    EXPECT_FLOAT_EQ(renderer(bar)->getTextureRect().size.width, 82);
}

// Both directions cut the same rectangle, the left 50 of 200. Filling from the right comes from
// anchoring the sprite at x = 200 and mirroring it, while the widget itself stays 200 x 20.
TEST_F(LoadingBarTest, AQuarterShowsTheLeftPartOfThePictureAtTheBarsEnd)
{
    struct Case {
        const char* what;
        Direction direction;
        Vec2 anchor;
        float x;
        bool flipped;
    } cases[] = {
        {"left", Direction::LEFT, Vec2(0, 0.5f), 0, false},
        {"right: mirrored at the right end", Direction::RIGHT, Vec2(1, 0.5f), 200, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadingBar* bar = LoadingBar::create(wide, 25);
        bar->setDirection(c.direction);
        scene->addChild(bar);
        frames();
        Scale9Sprite* sprite = renderer(bar);
        EXPECT_TRUE(near(bar->getContentSize(), Size(200, 20)));
        EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 50, 20));
        EXPECT_EQ(sprite->getAnchorPoint(), c.anchor);
        EXPECT_EQ(sprite->getPosition(), Vec2(c.x, 10));
        EXPECT_EQ(sprite->isFlippedX(), c.flipped);
        // Each case removes its bar, so the next one is alone in the scene.
        bar->removeFromParent();
    }
}

// A quarter of 32 columns is 8, so the cut holds picture columns 0 to 7, blue then red, and green
// must not appear. Filled from the right, bar column n shows picture column 31 - n: column 25
// shows 6, which is red, and column 29 shows 2, which is blue.
TEST_F(LoadingBarTest, TheFilledPartIsDrawnFromItsEnd)
{
    const Pixel blue{0, 0, 255, 255};
    const Pixel red{255, 0, 0, 255};
    const Pixel black{0, 0, 0, 255};
    struct Case {
        const char* what;
        Direction direction;
        // Columns of the bar, from its left.
        std::vector<std::pair<int, Pixel>> columns;
    } cases[] = {
        {"left", Direction::LEFT, {{1, blue}, {5, red}, {7, red}, {9, black}, {30, black}}},
        {"right", Direction::RIGHT, {{1, black}, {22, black}, {25, red}, {29, blue}, {31, blue}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LoadingBar* bar = LoadingBar::create(striped, 25);
        bar->setDirection(c.direction);
        // With the anchor at the corner, the position is the bar's left edge, so bar column n is
        // read at screen column 16 + n. The bar spans 28 to 36 in height, and 32 runs through its
        // middle.
        bar->setAnchorPoint(Vec2::ZERO);
        bar->setPosition(16, 28);
        scene->addChild(bar);
        frames();
        for (const auto& column : c.columns) {
            EXPECT_EQ(at(16 + column.first, 32), column.second) << "column " << column.first;
        }
        bar->removeFromParent();
    }
}

// A sliced bar shows its share by resizing the sprite: 25 percent of 300 is 75 and 50 percent is
// 150. The horizontal scale has to stay 1, or the share would be applied twice or the caps
// stretched.
TEST_F(LoadingBarTest, ASlicedBarIsSizedToItsShareOfTheWidget)
{
    LoadingBar* bar = LoadingBar::create(wide, 25);
    bar->setScale9Enabled(true);
    // Turning slicing on also stops the widget following the picture's size, which lets the 300
    // wide size set next take hold.
    EXPECT_FALSE(bar->isIgnoreContentAdaptWithSize());
    bar->setContentSize(Size(300, 20));
    scene->addChild(bar);
    frames();
    EXPECT_TRUE(near(renderer(bar)->getContentSize(), Size(75, 20)));
    EXPECT_FLOAT_EQ(renderer(bar)->getScaleX(), 1);

    bar->setPercent(50);
    EXPECT_TRUE(near(renderer(bar)->getContentSize(), Size(150, 20)));

    // Asked to follow the picture while sliced, it keeps its size; unsliced
    // it goes back to following the picture as before.
    bar->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(bar->isIgnoreContentAdaptWithSize());
    bar->setScale9Enabled(false);
    EXPECT_TRUE(bar->isIgnoreContentAdaptWithSize());
    EXPECT_TRUE(near(bar->getContentSize(), Size(200, 20)));
}

// The bar starts with a cut 50 wide, and insets measured against that could not hold a centre 180
// wide. Slicing therefore has to restore the full rectangle first; the right inset is then 200 -
// 10 - 180 = 10.
TEST_F(LoadingBarTest, CapInsetsWhileSlicedStartFromTheWholePicture)
{
    LoadingBar* bar = LoadingBar::create(wide, 25);
    ASSERT_FLOAT_EQ(renderer(bar)->getTextureRect().size.width, 50);
    bar->setScale9Enabled(true);
    EXPECT_EQ(renderer(bar)->getTextureRect(), Rect(0, 0, 200, 20));
    EXPECT_TRUE(near(renderer(bar)->getOriginalSize(), Size(200, 20)));

    bar->setCapInsets(Rect(10, 5, 180, 10));
    EXPECT_EQ(bar->getCapInsets(), Rect(10, 5, 180, 10));
    EXPECT_FLOAT_EQ(renderer(bar)->getInsetLeft(), 10);
    EXPECT_FLOAT_EQ(renderer(bar)->getInsetRight(), 10);
}

// Each axis is judged alone. A width of 500 does not fit in 100, so the centre shrinks to one unit
// at the middle, x = 50, while the height of 10 is kept. A height of 40 against 20 does the same
// vertically, and a rectangle that fits is unchanged.
TEST_F(LoadingBarTest, CapInsetsAreKeptInsideThePicture)
{
    const std::string small = folder.png("small.png", 100, 20, Color4B(9, 9, 9, 255));
    struct Case {
        Rect given, kept;
    } cases[] = {
        {Rect(0, 0, 500, 10), Rect(50, 0, 1, 10)},
        {Rect(0, 0, 20, 40), Rect(0, 10, 20, 1)},
        {Rect(10, 2, 30, 5), Rect(10, 2, 30, 5)},
    };
    for (const Case& c : cases) {
        LoadingBar* bar = LoadingBar::create(small, 100);
        bar->setCapInsets(c.given);
        EXPECT_EQ(bar->getCapInsets(), c.kept);
    }
}

// A failed load must leave the texture, the recorded file, the size and the cut as they were. One
// bar goes through both cases, so damage left by the first would also show in the second.
TEST_F(LoadingBarTest, ANameThatLoadsNothingKeepsThePicture)
{
    LoadingBar* bar = LoadingBar::create(wide, 50);
    Texture2D* texture = renderer(bar)->getTexture();
    struct Case {
        const char* what;
        std::string name;
        TextureSource source;
    } cases[] = {
        {"empty name", "", TextureSource::LOCAL_FILE},
        {"unknown frame", "no-such-frame.png", TextureSource::SPRITE_FRAME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bar->loadTexture(c.name, c.source);
        EXPECT_EQ(renderer(bar)->getTexture(), texture);
        EXPECT_NE(renderer(bar)->getSpriteFrame(), nullptr);
        EXPECT_EQ(bar->getRenderFile().file, wide);
        EXPECT_EQ(bar->getRenderFile().type, TextureSource::LOCAL_FILE);
        EXPECT_TRUE(near(bar->getContentSize(), Size(200, 20)));
        // The cut is still half of the 200 wide picture.
        EXPECT_FLOAT_EQ(renderer(bar)->getTextureRect().size.width, 100);
    }
}

TEST_F(LoadingBarTest, AFrameOfTheCacheLoads)
{
    Texture2D* texture = solidTexture(40, 10, Color4B(0, 255, 0, 255));
    SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 40, 10)),
                                                    "bar-frame");
    LoadingBar* bar = LoadingBar::create("bar-frame", TextureSource::SPRITE_FRAME, 50);
    // The frame leaves the shared cache before the checks, so they show that the bar no longer
    // needs the cache entry once it is loaded.
    SpriteFrameCache::getInstance()->removeSpriteFrameByName("bar-frame");
    EXPECT_EQ(renderer(bar)->getTexture(), texture);
    EXPECT_TRUE(near(bar->getContentSize(), Size(40, 10)));
    // Half of the frame's width of 40.
    EXPECT_FLOAT_EQ(renderer(bar)->getTextureRect().size.width, 20);
    EXPECT_EQ(bar->getRenderFile().type, TextureSource::SPRITE_FRAME);
    EXPECT_EQ(bar->getRenderFile().file, "bar-frame");
}

TEST_F(LoadingBarTest, AClonePicksUpThePictureThePercentAndTheDirection)
{
    LoadingBar* model = LoadingBar::create(wide, 25);
    model->setDirection(Direction::RIGHT);
    // The cast checks that cloning yields a real LoadingBar and not just some widget.
    auto* clone = dynamic_cast<LoadingBar*>(model->clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_FLOAT_EQ(clone->getPercent(), 25);
    EXPECT_EQ(clone->getDirection(), Direction::RIGHT);
    EXPECT_EQ(clone->getRenderFile().file, wide);
    EXPECT_EQ(renderer(clone)->getTexture(), renderer(model)->getTexture());
    EXPECT_EQ(renderer(clone)->getTextureRect(), Rect(0, 0, 50, 20));
    EXPECT_TRUE(renderer(clone)->isFlippedX());
    EXPECT_TRUE(near(clone->getContentSize(), Size(200, 20)));
    // Going to 100 must bring back all 200 of the width, which shows that the clone knows the
    // whole picture and not only the 50 wide cut it started with.
    clone->setPercent(100);
    EXPECT_EQ(renderer(clone)->getTextureRect(), Rect(0, 0, 200, 20));
}

// The factory finds the class by its name string, and a bar made this way, without a picture or a
// percent, starts full at 100.
TEST_F(LoadingBarTest, EditorFilesCreateItByName)
{
    Ref* made = ObjectFactory::getInstance()->createObject("LoadingBar");
    auto* bar = dynamic_cast<LoadingBar*>(made);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->getDescription(), "LoadingBar");
    EXPECT_FLOAT_EQ(bar->getPercent(), 100);
}

} // namespace
} // namespace fw::test
