// The push button: its press, release and disabled looks (read back on the
// screen where they show), the title's font choice and size, cap insets
// fitted to each picture, nine-slice sizing, the title label and extend
// nodes, and cloning.
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>

#include "LabelTestSupport.h"
#include "UiDrawTestSupport.h"
#include "base/ObjectFactory.h"
#include "ui/Helper.h"
#include "ui/Scale9Sprite.h"
#include "ui/widgets/Button.h"

namespace fw::test {
namespace {

using ui::Button;
using ui::Scale9Sprite;
using State = Scale9Sprite::State;

// Checks buttons in two ways: through the getters of the widget and its renderers, and through
// pixels read back with at() once frames() has run. SetUp writes pictures of one plain colour, so
// the colour of a pixel tells which state's picture is drawn, and shown() puts a button where
// those pixels are read. The tests that loop over shown buttons take each one out of the scene
// before the next case, because the scene lasts for the whole test and an earlier button would
// still be in it.
class ButtonTest : public UiSceneTest {
protected:
    void SetUp() override
    {
        // The base SetUp may skip the test, but a skip marks the test and returns from that
        // function alone. Without the check below, this one would carry on after it.
        UiSceneTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        // The three state pictures share one size, so swapping them changes the colour and not the
        // layout. The wide one differs in both directions, which the size and cap inset tests rely
        // on.
        red = folder.png("red.png", 40, 20, Color4B(255, 0, 0, 255));
        blue = folder.png("blue.png", 40, 20, Color4B(0, 0, 255, 255));
        green = folder.png("green.png", 40, 20, Color4B(0, 255, 0, 255));
        wide = folder.png("wide.png", 100, 40, Color4B(255, 255, 255, 255));
    }

    // A button in the middle of the scene.
    Button* shown(Button* button)
    {
        // A 40 x 20 button centred here covers x from 12 to 52 and y from 22 to 42. The pixel
        // positions in the tests are chosen from that.
        button->setPosition(32, 32);
        scene->addChild(button);
        return button;
    }

    ScratchFolder folder;
    // Paths as the scratch folder returned them. They serve as file names for the loaders and
    // again as the expected values when a clone is asked for its files.
    std::string red, blue, green, wide;
};

// With no pressed image there is nothing to swap to, so the press is shown by scale: the image,
// the title and both extend nodes go from 1.0 to 1.1. No frame runs between the press and the
// reads, so the change has to happen inside setHighlighted().
TEST_F(ButtonTest, WithOneImagePressingZoomsEverythingAtOnceWhateverTheFlag)
{
    for (bool action : {false, true}) {
        SCOPED_TRACE(action ? "pressed action on" : "pressed action off");
        Button* button = shown(Button::create(red));
        button->setPressedActionEnabled(action);
        button->setTitleText("go");
        // Asking for the extend nodes creates them. That has to come before the press, or they
        // would not be there to be scaled with the rest.
        Node* behind = button->getExtendNode();
        Node* front = button->getExtendNode2();

        button->setHighlighted(true);
        // The casts give the list one element type. A mix of Scale9Sprite, Label and Node pointers
        // would not deduce.
        for (Node* node : {static_cast<Node*>(button->getRendererNormal()), static_cast<Node*>(button->getTitleLabel()),
                           behind, front}) {
            EXPECT_FLOAT_EQ(node->getScaleX(), 1.1f);
            EXPECT_FLOAT_EQ(node->getScaleY(), 1.1f);
        }
        // The normal image must stay visible while pressed, as no other picture could take its
        // place.
        EXPECT_TRUE(button->getRendererNormal()->isVisible());
        button->setHighlighted(false);
        for (Node* node : {static_cast<Node*>(button->getRendererNormal()), static_cast<Node*>(button->getTitleLabel()),
                           behind, front}) {
            EXPECT_FLOAT_EQ(node->getScaleX(), 1.0f);
        }
        button->removeFromParent();
    }
}

TEST_F(ButtonTest, WithAPressedImageTheActionGrowsItOverAFewFrames)
{
    struct Case {
        const char* what;
        bool action;
        bool unify;
        float pressedAtOnce; // the pressed image right after the press
        float pressedLater;  // ... 0.1 s later
        // Read before any frame has run after the release. 1.0 means the title was put back at
        // once; 1.1 means it is still shrinking and gets to 1.0 during the next six frames.
        float titleAfterRelease;
    } cases[] = {
        {"action off: the images swap", false, false, 1.0f, 1.0f, 1.0f},
        {"action on", true, false, 1.0f, 1.1f, 1.0f},
        {"action on, unify size: the title shrinks back", true, true, 1.0f, 1.1f, 1.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Button* button = shown(Button::create(red, blue));
        button->setUnifySizeEnabled(c.unify);
        button->setPressedActionEnabled(c.action);
        button->setTitleText("go");

        button->setHighlighted(true);
        EXPECT_FALSE(button->getRendererNormal()->isVisible());
        EXPECT_TRUE(button->getRendererClicked()->isVisible());
        EXPECT_FLOAT_EQ(button->getRendererClicked()->getScaleX(), c.pressedAtOnce);
        // Six frames of a sixtieth of a second make up the 0.1 s that the growth needs.
        frames(6);
        EXPECT_FLOAT_EQ(button->getRendererClicked()->getScaleX(), c.pressedLater);
        EXPECT_FLOAT_EQ(button->getTitleLabel()->getScaleX(), c.pressedLater) << "the title grows with it";
        // Two pixels in from the corner (12, 22) of the picture and clear of the text in its
        // middle. Grown to 44 x 22, the picture still covers this point, so one position serves
        // the cases with and without zoom.
        EXPECT_EQ(at(14, 24), kBlue) << "beside the title";

        button->setHighlighted(false);
        EXPECT_TRUE(button->getRendererNormal()->isVisible());
        EXPECT_FALSE(button->getRendererClicked()->isVisible());
        // The normal image comes back at full size immediately, even where the title still has its
        // shrinking to do.
        EXPECT_FLOAT_EQ(button->getRendererNormal()->getScaleX(), 1.0f);
        EXPECT_FLOAT_EQ(button->getTitleLabel()->getScaleX(), c.titleAfterRelease);
        frames(6);
        EXPECT_FLOAT_EQ(button->getTitleLabel()->getScaleX(), 1.0f);
        // The same point is red again, so the swap back reached the screen and not just the
        // visibility flags.
        EXPECT_EQ(at(14, 24), kRed);
        button->removeFromParent();
    }
}

// A disabled image replaces the normal one. Without it the normal image stays visible and takes
// the GRAY state, but if there is no normal image either, its state remains NORMAL.
TEST_F(ButtonTest, DisabledShowsTheDisabledImageOrTheNormalOneInGrey)
{
    // 255 x 0.2126 is 54.2, which gives 54. The grey shows the same value in red, green and blue.
    const int grey = 54; // 0.2126 of full red
    struct Case {
        const char* what;
        std::string normal, disabled;
        State normalState;
        // This is the visibility flag and says nothing about pixels: with no image at all it is
        // true while the screen stays black.
        bool normalShown;
        Pixel drawn;
    } cases[] = {
        {"a disabled image", red, green, State::NORMAL, false, kGreen},
        {"no disabled image", red, "", State::GRAY, true, {grey, grey, grey, 255}},
        {"no image at all", "", "", State::NORMAL, true, kBlack},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Button* button = shown(Button::create(c.normal, "", c.disabled));
        button->setEnabled(false);
        EXPECT_EQ(button->getRendererNormal()->getState(), c.normalState);
        EXPECT_EQ(button->getRendererNormal()->isVisible(), c.normalShown);
        // The virtual renderer follows the state and not the picture on show. It is the disabled
        // renderer even in the case where the greyed normal image is what the player sees.
        EXPECT_EQ(button->getVirtualRenderer(), button->getRendererDisabled());
        frames();
        EXPECT_TRUE(about(at(32, 32), c.drawn));

        // Enabling has to undo the grey as well as the choice of renderer, or a button without a
        // disabled image would stay grey for good.
        button->setEnabled(true);
        EXPECT_EQ(button->getRendererNormal()->getState(), State::NORMAL);
        EXPECT_EQ(button->getVirtualRenderer(), button->getRendererNormal());
        button->removeFromParent();
    }
}

// The kind of label is chosen from the font name. A .fnt in the name gives a bitmap font, in
// capitals too and even when .ttf comes after it. The DejaVu Sans font file gives a TrueType
// label, and its plain name a label drawn with the system font.
TEST_F(ButtonTest, TheTitleFontKindFollowsTheName)
{
    writeGridFont(folder.path());
    const std::string grid = folder.path() + "/grid.fnt";
    // Both copies hold the same bitmap font, so they can be loaded under either name and the name
    // is the one thing that differs between them.
    std::filesystem::copy_file(grid, folder.path() + "/title.FNT");
    std::filesystem::copy_file(grid, folder.path() + "/a.fnt.ttf");
    struct Case {
        std::string name;
        LabelKind kind;
    } cases[] = {
        {folder.path() + "/title.FNT", LabelKind::BMFONT},
        {folder.path() + "/a.fnt.ttf", LabelKind::BMFONT},
        {dejaVuSans(), LabelKind::TTF},
        {"DejaVu Sans", LabelKind::STRING_TEXTURE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Button* button = Button::create();
        // The text comes first, so the font name arrives at a title that already exists and has to
        // change that title's kind.
        button->setTitleText("Ab");
        button->setTitleFontName(c.name);
        EXPECT_EQ(button->getTitleLabel()->getLabelKind(), c.kind);
        EXPECT_EQ(button->getTitleFontName(), c.name);
    }
}

// Fractions are cut off and not rounded: 12.9 gives 12 and 20.7 gives 20. The number reaches the
// label in a different place for a system font than for a TrueType one, so both are checked.
TEST_F(ButtonTest, TheTitleFontSizeIsKeptInWholePoints)
{
    // No text is set here. Setting the size is enough to make the title label, which is why it can
    // be read below.
    Button* system = Button::create();
    system->setTitleFontSize(12.9f);
    EXPECT_FLOAT_EQ(system->getTitleFontSize(), 12.0f);
    EXPECT_FLOAT_EQ(system->getTitleLabel()->getSystemFontSize(), 12.0f);

    Button* trueType = Button::create();
    // The name goes first so that the size meets a TrueType label and lands in its TTF
    // configuration.
    trueType->setTitleFontName(dejaVuSans());
    trueType->setTitleFontSize(20.7f);
    EXPECT_FLOAT_EQ(trueType->getTitleLabel()->getTTFConfig().fontSize, 20.0f);

    // A bitmap font keeps its own size; only the number is stored.
    writeGridFont(folder.path());
    Button* bitmap = Button::create();
    bitmap->setTitleText("ab");
    bitmap->setTitleFontName(folder.path() + "/grid.fnt");
    // Measured before the size is changed. The same measure afterwards shows that 40 was stored
    // without scaling the glyphs.
    const Size before = bitmap->getTitleLabel()->getContentSize();
    bitmap->setTitleFontSize(40);
    EXPECT_FLOAT_EQ(bitmap->getTitleFontSize(), 40.0f);
    EXPECT_EQ(bitmap->getTitleLabel()->getContentSize(), before);
}

// Converting a float outside the range of int is undefined in C++, and so is converting NaN. The
// size must therefore be brought into range before it is cut to whole points: large values and
// infinity stop at the limits of a 32-bit int, and NaN becomes 0.
TEST_F(ButtonTest, AFontSizeBeyondTheWholeNumbersIsClamped)
{
    const struct {
        float given;
        float kept;
    } cases[] = {
        {1e30f, 2147483647.0f},
        {-1e30f, -2147483648.0f},
        {std::numeric_limits<float>::infinity(), 2147483647.0f},
        {std::numeric_limits<float>::quiet_NaN(), 0.0f},
    };
    for (const auto& c : cases) {
        Button* button = Button::create();
        button->setTitleFontSize(c.given);
        // 2147483647 has no exact float and is stored as 2147483648, so the values are compared as
        // floats and not as integers.
        EXPECT_FLOAT_EQ(button->getTitleFontSize(), c.kept) << c.given;
    }
}

// Before a title exists the getters must cope with a null label and answer white and empty
// strings. Once there is a title, its look and place are checked.
TEST_F(ButtonTest, WithoutATitleTheGettersAnswerPlainly)
{
    Button* button = Button::create();
    EXPECT_EQ(button->getTitleColor(), Color3B::WHITE);
    EXPECT_EQ(button->getTitleFontName(), "");
    EXPECT_EQ(button->getTitleText(), "");
    button->setTitleText("");
    EXPECT_EQ(button->getTitleLabel(), nullptr) << "an empty text makes no label";

    button->setTitleText("OK");
    button->setTitleColor(Color3B(1, 2, 3));
    EXPECT_EQ(button->getTitleColor(), Color3B(1, 2, 3));
    EXPECT_EQ(button->getTitleLabel()->getAnchorPoint(), Vec2(0.5f, 0.5f));
    // Between the extend nodes, which are at -3 and 0.
    EXPECT_EQ(button->getTitleLabel()->getLocalZOrder(), -1);
    // A title-only button takes the title's size.
    EXPECT_EQ(button->getContentSize(), button->getTitleLabel()->getContentSize());
    // With the anchor in the label's middle, half the button's size centres it.
    EXPECT_EQ(button->getTitleLabel()->getPosition(),
              Vec2(button->getContentSize().width / 2, button->getContentSize().height / 2));
}

// Width and height are fitted separately. If the inset is larger than the picture in one
// direction, its origin moves to the middle and its extent becomes 1: 200 across a picture 100
// wide gives x 50 and width 1, while the 10 high part is left alone. An empty picture gives an
// empty rectangle.
TEST_F(ButtonTest, CapInsetsAreFittedToEachStatesPicture)
{
    struct Case {
        Rect insets;
        Size texture;
        Rect expected;
    } cases[] = {
        {Rect(10, 10, 200, 10), Size(100, 40), Rect(50, 10, 1, 10)},
        {Rect(10, 10, 20, 50), Size(100, 40), Rect(10, 20, 20, 1)},
        {Rect(10, 10, 20, 10), Size(100, 40), Rect(10, 10, 20, 10)},
        {Rect(1, 2, 3, 4), Size::ZERO, Rect(0, 0, 0, 0)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::Helper::restrictCapInsetRect(c.insets, c.texture), c.expected);
    }

    // One rectangle is set for all states, yet each getter answers with the version fitted to its
    // own picture, so pictures of different sizes get different insets.
    Button* button = Button::create(wide, red);
    button->setCapInsets(Rect(10, 10, 200, 10));
    EXPECT_EQ(button->getCapInsetsNormalRenderer(), Rect(50, 10, 1, 10));
    EXPECT_EQ(button->getCapInsetsPressedRenderer(), Rect(20, 10, 1, 10)) << "by the 40 x 20 picture";
    EXPECT_EQ(button->getCapInsetsDisabledRenderer(), Rect(0, 0, 0, 0)) << "no picture";
    // Stored while not sliced; handed to the pictures when slicing starts.
    EXPECT_EQ(button->getRendererNormal()->getRenderingType(), Scale9Sprite::RenderingType::SIMPLE);
    button->setScale9Enabled(true);
    // The left inset is the x of the fitted rectangle, 50, and not the 10 that was asked for.
    EXPECT_FLOAT_EQ(button->getRendererNormal()->getInsetLeft(), 50.0f);
}

// A sliced button needs a size of its own to stretch to, so slicing switches the ignoring flag
// off. The earlier value is remembered and comes back when slicing ends.
TEST_F(ButtonTest, SlicingStopsIgnoringTheCustomSizeUntilItIsTurnedOff)
{
    for (bool ignoring : {true, false}) {
        SCOPED_TRACE(ignoring);
        Button* button = shown(Button::create(red));
        button->ignoreContentAdaptWithSize(ignoring);
        button->setScale9Enabled(true);
        EXPECT_FALSE(button->isIgnoreContentAdaptWithSize());
        for (Scale9Sprite* r :
             {button->getRendererNormal(), button->getRendererClicked(), button->getRendererDisabled()}) {
            EXPECT_EQ(r->getRenderingType(), Scale9Sprite::RenderingType::SLICE);
        }
        // This request must not disturb the remembered value either. In the second case it asks
        // for true, and the flag still returns to false at the end.
        button->ignoreContentAdaptWithSize(true);
        EXPECT_FALSE(button->isIgnoreContentAdaptWithSize()) << "refused while sliced";
        button->setContentSize(Size(60, 30));
        frames();
        EXPECT_EQ(button->getRendererNormal()->getPreferredSize(), Size(60, 30));

        button->setScale9Enabled(false);
        EXPECT_EQ(button->isIgnoreContentAdaptWithSize(), ignoring);
        EXPECT_EQ(button->getRendererNormal()->getRenderingType(), Scale9Sprite::RenderingType::SIMPLE);
        button->removeFromParent();
    }
}

// Loading another normal picture resizes a button that goes by its content: 100 x 40 becomes 40 x
// 20.
TEST_F(ButtonTest, TheContentSizeFollowsTheNormalPicture)
{
    Button* button = Button::create(wide);
    EXPECT_EQ(button->getContentSize(), Size(100, 40));
    EXPECT_EQ(button->getNormalTextureSize(), Size(100, 40));
    button->loadTextureNormal(red);
    EXPECT_EQ(button->getContentSize(), Size(40, 20));

    // Not ignoring its size and without one of its own: the picture's.
    Button* sized = Button::create();
    // Set before the picture is loaded, while the button has no size yet. The load then fills in
    // the custom size as well as the content size.
    sized->ignoreContentAdaptWithSize(false);
    sized->loadTextureNormal(wide);
    EXPECT_EQ(sized->getCustomSize(), Size(100, 40));
    EXPECT_EQ(sized->getContentSize(), Size(100, 40));

    // A source that is neither a file nor a frame loads nothing but counts.
    sized->loadTexturePressed("whatever", static_cast<ui::TextureSource>(5));
    // The name and the source number are recorded as given, although no picture came of them.
    EXPECT_EQ(static_cast<int>(sized->getPressedFile().type), 5);
    EXPECT_EQ(sized->getPressedFile().file, "whatever");
    sized->setHighlighted(true);
    EXPECT_TRUE(sized->getRendererClicked()->isVisible()) << "counted as a pressed image";
}

// Both getters create their node on the first call and return the same one afterwards, so callers
// may ask repeatedly without piling up children.
TEST_F(ButtonTest, ExtendNodesAreMadeOnceBehindTheImagesAndInFrontOfTheTitle)
{
    Button* button = Button::create(red);
    Node* behind = button->getExtendNode();
    EXPECT_EQ(button->getExtendNode(), behind);
    EXPECT_EQ(behind->getLocalZOrder(), -3);
    // Fading the button must also fade what has been put into this node.
    EXPECT_TRUE(behind->isCascadeOpacityEnabled());
    Node* front = button->getExtendNode2();
    EXPECT_EQ(button->getExtendNode2(), front);
    EXPECT_EQ(front->getLocalZOrder(), 0);
    EXPECT_EQ(behind->getParent(), button);
}

// Follows reference counts through the life of a title: set, replaced, removed, and dropped by the
// button's destructor. The counts are exact only because the pool is drained at chosen points.
TEST_F(ButtonTest, AGivenTitleLabelIsHeldWhileItIsTheTitle)
{
    Button* button = Button::create(red);
    // Keeps the button alive through the drain below, as it is in no scene.
    button->retain();
    Label* first = Label::create();
    first->retain();
    // Takes away the reference that create() left to the pool. Label first now has a count of 1,
    // ours, so each later holder adds one that can be told apart.
    drainPool();
    button->setTitleLabel(first);
    EXPECT_EQ(button->getTitleRenderer(), first);
    EXPECT_EQ(first->getReferenceCount(), 3u) << "ours, the children's and the button's";
    EXPECT_EQ(first->getPosition(), Vec2(20, 10)) << "centred";

    // Replaced: let go by the button, left where it was among the children.
    Label* second = Label::create();
    button->setTitleLabel(second);
    // Ours and the children's remain.
    EXPECT_EQ(first->getReferenceCount(), 2u);
    EXPECT_EQ(first->getParent(), button);

    // None: the title goes.
    button->setTitleLabel(nullptr);
    EXPECT_EQ(button->getTitleLabel(), nullptr);
    // Label second was never retained here. It can still be read because its pool reference lasts
    // until the next drain.
    EXPECT_EQ(second->getParent(), nullptr);
    // Removing the title is not final: a new text makes a new label.
    button->setTitleText("again");
    ASSERT_NE(button->getTitleLabel(), nullptr);

    // A button destroyed with a held title lets go of it.
    Label* third = Label::create();
    third->retain();
    button->setTitleLabel(third);
    // The last reference to the button, so its destructor runs here. The drain after it drops the
    // pool's hold on third, which leaves ours.
    button->release();
    drainPool();
    EXPECT_EQ(third->getReferenceCount(), 1u);
    third->release();
    first->release();
}

// The model gets values unlike the defaults, so that a property the clone missed would show. Its
// extend nodes belong to the user and not to the look, and stay behind.
TEST_F(ButtonTest, ACloneHasTheLooksButNoExtendNodes)
{
    Button* model = Button::create(wide, red, green);
    model->setScale9Enabled(true);
    model->setCapInsets(Rect(5, 5, 10, 10));
    model->setTitleText("Play");
    model->setTitleFontName(dejaVuSans());
    model->setTitleFontSize(18);
    model->setTitleColor(Color3B(9, 8, 7));
    model->setPressedActionEnabled(true);
    model->setZoomScale(0.3f);
    model->getExtendNode()->addChild(Node::create());
    model->getExtendNode2();

    auto* copy = dynamic_cast<Button*>(model->clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getNormalFile().file, wide);
    EXPECT_EQ(copy->getPressedFile().file, red);
    EXPECT_EQ(copy->getDisabledFile().file, green);
    EXPECT_EQ(copy->getNormalTextureSize(), Size(100, 40));
    // The same texture object and not a second one of equal content.
    EXPECT_EQ(copy->getRendererNormal()->getTexture(), model->getRendererNormal()->getTexture());
    EXPECT_TRUE(copy->isScale9Enabled());
    // These insets fit the 100 x 40 picture, so fitting leaves them as they were given.
    EXPECT_EQ(copy->getCapInsetsNormalRenderer(), Rect(5, 5, 10, 10));
    EXPECT_EQ(copy->getTitleText(), "Play");
    EXPECT_EQ(copy->getTitleFontName(), dejaVuSans());
    EXPECT_FLOAT_EQ(copy->getTitleFontSize(), 18.0f);
    EXPECT_EQ(copy->getTitleColor(), Color3B(9, 8, 7));
    EXPECT_TRUE(copy->isPressedActionEnabled());
    EXPECT_FLOAT_EQ(copy->getZoomScale(), 0.3f);
    EXPECT_EQ(copy->getProtectedChildren().size(), 4) << "three images and the title";
}

TEST_F(ButtonTest, EditorFilesCreateButtonsByName)
{
    // The cast gives null both for no object and for one of another class, so one check covers the
    // two.
    EXPECT_NE(dynamic_cast<Button*>(ObjectFactory::getInstance()->createObject("Button")), nullptr);
}

} // namespace
} // namespace fw::test
