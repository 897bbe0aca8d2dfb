// The image view: loading, sizing by the picture or by a custom size (drawn
// and read back), slicing and its ignore-size handling, texture rectangles,
// and clones that show the model's picture without its file.
#include <gtest/gtest.h>

#include <string>

#include "UiDrawTestSupport.h"
#include "base/ObjectFactory.h"
#include "ui/Scale9Sprite.h"
#include "ui/widgets/ImageView.h"

namespace fw::test {
namespace {

using ui::ImageView;
using ui::Scale9Sprite;
using ui::TextureSource;

// Gives the tests two pictures that differ in both size and colour, so a swap of one for the other
// shows in the widget's size as well as in its pixels. The files live in the fixture's folder
// object, which therefore lasts as long as the test that loads them.
class ImageViewTest : public UiSceneTest {
protected:
    void SetUp() override
    {
        UiSceneTest::SetUp();
        // A skip raised in the base set-up only returns from that function, so this one has to
        // stop by itself before it writes pictures.
        if (IsSkipped()) {
            return;
        }
        red = folder.png("red.png", 10, 10, Color4B(255, 0, 0, 255));
        blue = folder.png("blue.png", 30, 20, Color4B(0, 0, 255, 255));
    }

    // The cast is unchecked and relies on an image view's virtual renderer being a Scale9Sprite.
    // The view keeps the renderer; callers only look at it.
    static Scale9Sprite* renderer(ImageView* view) { return static_cast<Scale9Sprite*>(view->getVirtualRenderer()); }

    ScratchFolder folder;
    std::string red, blue;
};

TEST_F(ImageViewTest, TakesThePicturesSizeAndAnEmptyNameKeepsIt)
{
    ImageView* view = ImageView::create(blue);
    EXPECT_TRUE(near(view->getContentSize(), Size(30, 20)));
    EXPECT_EQ(view->getRenderFile().file, blue);
    Texture2D* texture = renderer(view)->getTexture();

    view->loadTexture("");
    // The same texture pointer, not just an equal size, shows that the empty name loaded nothing.
    EXPECT_EQ(renderer(view)->getTexture(), texture);
    EXPECT_TRUE(near(view->getContentSize(), Size(30, 20)));
    EXPECT_EQ(view->getRenderFile().file, blue);

    view->loadTexture(red);
    EXPECT_NE(renderer(view)->getTexture(), texture);
    EXPECT_TRUE(near(view->getContentSize(), Size(10, 10)));
}

TEST_F(ImageViewTest, WithACustomSizeThePictureIsStretchedOverIt)
{
    ImageView* view = ImageView::create(red);
    view->ignoreContentAdaptWithSize(false);
    view->setContentSize(Size(40, 20));
    view->setAnchorPoint(Vec2::ZERO);
    view->setPosition(10, 10);
    scene->addChild(view);
    frames();
    // From here on this pixel hides the fixture's file name of the same name, so the view has to
    // be created from the name above.
    const Pixel red{255, 0, 0, 255};
    const Pixel black{0, 0, 0, 255};
    // The view covers (10, 10) to (50, 30). An unstretched 10 x 10 picture would end at 20, so red
    // at (48, 28) proves the stretching, while x 51 and y 31 lie just outside.
    EXPECT_EQ(at(11, 11), red);
    EXPECT_EQ(at(48, 28), red);
    EXPECT_EQ(at(51, 15), black);
    EXPECT_EQ(at(20, 31), black);
}

TEST_F(ImageViewTest, AViewWithoutACustomSizeTakesThePictures)
{
    ImageView* view = ImageView::create();
    view->ignoreContentAdaptWithSize(false);
    view->loadTexture(blue);
    // Nothing set a custom size before the load, so the picture's size fills it in, although the
    // view no longer ignores custom sizes.
    EXPECT_TRUE(near(view->getCustomSize(), Size(30, 20)));
    EXPECT_TRUE(near(view->getContentSize(), Size(30, 20)));
}

TEST_F(ImageViewTest, SlicingHoldsTheCustomSizeAndTurningItOffRestoresTheSetting)
{
    ImageView* view = ImageView::create(blue);
    ASSERT_TRUE(view->isIgnoreContentAdaptWithSize());
    view->setScale9Enabled(true);
    EXPECT_EQ(renderer(view)->getRenderingType(), Scale9Sprite::RenderingType::SLICE);
    EXPECT_FALSE(view->isIgnoreContentAdaptWithSize());
    // While slicing is on, a request to ignore the custom size is refused and the flag still reads
    // false.
    view->ignoreContentAdaptWithSize(true);
    EXPECT_FALSE(view->isIgnoreContentAdaptWithSize());

    // Insets that don't fit the 30 x 20 picture are corrected per axis: a width of 500 becomes one
    // pixel in the middle, at 30 / 2 = 15, while a height of 10 fits and stays.
    view->setCapInsets(Rect(0, 0, 500, 10));
    EXPECT_EQ(view->getCapInsets(), Rect(15, 0, 1, 10));
    EXPECT_FLOAT_EQ(renderer(view)->getInsetLeft(), 15);

    view->setContentSize(Size(60, 40));
    scene->addChild(view);
    frames();
    EXPECT_TRUE(near(renderer(view)->getContentSize(), Size(60, 40)));
    // The renderer sits in the middle of the 60 x 40 view, at half of its width and height.
    EXPECT_EQ(renderer(view)->getPosition(), Vec2(30, 20));

    // The setting was true before slicing, so it returns to true and the size falls back from 60 x
    // 40 to the picture's own.
    view->setScale9Enabled(false);
    EXPECT_EQ(renderer(view)->getRenderingType(), Scale9Sprite::RenderingType::SIMPLE);
    EXPECT_TRUE(view->isIgnoreContentAdaptWithSize());
    EXPECT_TRUE(near(view->getContentSize(), Size(30, 20)));
}

TEST_F(ImageViewTest, ATextureRectIsTakenOnlyWhileNotSliced)
{
    ImageView* view = ImageView::create(blue);
    view->setTextureRect(Rect(0, 0, 10, 10));
    EXPECT_EQ(renderer(view)->getTextureRect(), Rect(0, 0, 10, 10));
    // The widget's sizes stay.
    EXPECT_TRUE(near(view->getContentSize(), Size(30, 20)));

    ImageView* sliced = ImageView::create(blue);
    sliced->setScale9Enabled(true);
    // Read after slicing is turned on, so that only the call below could make a difference.
    const Rect before = renderer(sliced)->getTextureRect();
    sliced->setTextureRect(Rect(0, 0, 10, 10));
    EXPECT_EQ(renderer(sliced)->getTextureRect(), before);
}

TEST_F(ImageViewTest, ACloneShowsTheModelsPictureButHasNoFileOfItsOwn)
{
    ImageView* model = ImageView::create(blue);
    model->setScale9Enabled(true);
    model->setCapInsets(Rect(5, 5, 20, 10));
    auto* clone = dynamic_cast<ImageView*>(model->clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(renderer(clone)->getTexture(), renderer(model)->getTexture());
    EXPECT_TRUE(clone->isScale9Enabled());
    EXPECT_EQ(clone->getCapInsets(), Rect(5, 5, 20, 10));
    EXPECT_TRUE(near(clone->getVirtualRendererSize(), Size(30, 20)));
    // The clone got the texture itself, so code that needs the file name has to ask the model.
    EXPECT_EQ(clone->getRenderFile().file, "");
    EXPECT_EQ(clone->getRenderFile().type, TextureSource::LOCAL_FILE);

    // A model without a picture gives a clone without one.
    auto* empty = dynamic_cast<ImageView*>(ImageView::create()->clone());
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(near(empty->getContentSize(), Size::ZERO));
}

TEST_F(ImageViewTest, EditorFilesCreateItByName)
{
    // The cast gives null both when the factory creates nothing and when it creates another type.
    auto* view = dynamic_cast<ImageView*>(ObjectFactory::getInstance()->createObject("ImageView"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getDescription(), "ImageView");
}

} // namespace
} // namespace fw::test
