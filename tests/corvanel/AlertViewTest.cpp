// The SDK's alert box, message box and prompt: where their parts go, what
// their buttons do, and how the message box sizes itself to its title.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Categories/BQViewLayoutConstraint.h"
#include "CorvanelUiTest.h"
#include "Foundation/BQLanguage.h"
#include "InkBands.h"
#include "Views/BQAlertView.h"
#include "Views/BQCustomAlertView.h"
#include "Views/BQPromptLabel.h"
#include "Views/BQSpaceLabel.h"
#include "plat/ui/Animation.h"
#include "plat/ui/TableView.h"
#include "plat/ui/ViewRenderer.h"

using cv::BQAlertView;
using cv::BQCustomAlertView;
using cv::BQPromptLabel;
using cv::BQViewLayoutConstraint;
using cvtest::sameRect;
using plat::Rect;
using plat::Size;
using plat::ui::View;

namespace {

// The base class brings the driver, the screen and the bundle. This class fixes the texts, the
// language and the button pictures, so that the expected rects can be worked out by hand for a
// screen 375 points wide and then scaled.
class AlertViewTest : public cvtest::CorvanelUiTest {
protected:
    void SetUp() override
    {
        // Each text shows as its own key, which is why the buttons are later expected to read "no"
        // and "yes" whatever the translations say.
        useKeysAsTexts();
        cv::BQLanguage::setLanguageArea(std::string("en"));
        // Both buttons 120 x 40 points at a scale of 1.
        writeBundleImage("btn-white.png", 240, 80);
        writeBundleImage("btn-orange2.png", 240, 80);
    }

    // The factor is 1 on a screen 375 wide and 320 / 375 = 0.853 on one 320 wide; the height plays
    // no part. It reads the screen anew at each call, so useScreen must run before anything that
    // depends on it.
    static double scale() { return plat::ScreenSettings::getBounds().size.width / 375.0; }

    // A rect given at a scale of 1 from the top left of a box of that
    // height, where it lies on the screen: the box is centred and every
    // length scales.
    static Rect onScreen(const Rect& inBox, double boxHeight)
    {
        // For a box 150 high on a 375 x 667 screen the corner is at 187.5 - 150 = 37.5 and 333.5 -
        // 75 = 258.5, so a part drawn at (20, 90) is expected at (57.5, 348.5). On 320 x 568 the
        // same box starts at (32, 220).
        const double s = scale();
        const Size screen = plat::ScreenSettings::getBounds().size;
        const double left = screen.width / 2 - 150 * s;
        const double top = screen.height / 2 - boxHeight * s / 2;
        return Rect{{left + inBox.origin.x * s, top + inBox.origin.y * s},
                    {inBox.size.width * s, inBox.size.height * s}};
    }
};

// Title, content and buttons stack with 10 points between them, and a text that stands alone has a
// minimum of 60 instead of 20. The parts' frames are compared on the screen, not within the box,
// so a box off centre fails as well.
TEST_F(AlertViewTest, TheAlertBoxMakesRoomForTheTextsItHas)
{
    // Fixed text metrics: a line is 1.2 font sizes high (16 bold title, 14 content).
    const struct {
        const char* name;
        cv::Text title;
        cv::Text content;
        // This is the bottom of the buttons plus 20: 90 + 40 + 20 = 150. Three content lines of 14
        // * 1.2 = 16.8 make 50.4, which pushes the buttons to 50 + 50.4 + 10 = 110.4 and the box
        // to 170.4.
        double boxHeight;
        Rect title_, content_, cancel, confirm;
    } cases[] = {
        // The empty content keeps 40 under the title; the buttons sit on it.
        {"title only",
         std::string("T"),
         std::nullopt,
         150,
         {{20, 20}, {260, 60}},
         {{20, 90}, {260, 40}},
         {{20, 90}, {120, 40}},
         {{160, 90}, {120, 40}}},
        // The empty title keeps 20 under the content's start.
        {"content only",
         std::nullopt,
         std::string("C"),
         150,
         {{20, 20}, {260, 20}},
         {{20, 20}, {260, 60}},
         {{20, 90}, {120, 40}},
         {{160, 90}, {120, 40}}},
        // A content of three lines is taller than its minimum.
        {"both",
         std::string("T"),
         std::string("a\nb\nc"),
         170.4,
         {{20, 20}, {260, 20}},
         {{20, 50}, {260, 50.4}},
         {{20, 110.4}, {120, 40}},
         {{160, 110.4}, {120, 40}}},
    };
    for (Size screen : {Size{375, 667}, Size{320, 568}}) {
        useScreen(screen);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " on a screen " + std::to_string(screen.width) + " wide");
            auto alert = BQCustomAlertView::initWithTitleContentString(c.title, c.content);
            alert->initSubViews();
            BQViewLayoutConstraint::addToSuperViewFullScreen(*alert, nullptr);
            EXPECT_TRUE(sameRect(frameOf(*alert->background()), onScreen({{0, 0}, {300, c.boxHeight}}, c.boxHeight)));
            EXPECT_TRUE(sameRect(frameOf(*alert->titleLabel()), onScreen(c.title_, c.boxHeight)));
            EXPECT_TRUE(sameRect(frameOf(*alert->contentLabel()), onScreen(c.content_, c.boxHeight)));
            EXPECT_TRUE(sameRect(frameOf(*alert->cancelbutton()), onScreen(c.cancel, c.boxHeight)));
            EXPECT_TRUE(sameRect(frameOf(*alert->confirmlbutton()), onScreen(c.confirm, c.boxHeight)));
            // Each box leaves before the next is built, so no earlier one is still in the root
            // view when the screen changes size.
            alert->removeFromSuperview();
        }
    }
}

// The alert is never put on the screen here: initSubViews alone must set colours, fonts and
// pictures. The font sizes are the plain 16 and 14 because the default screen is 375 wide and the
// scale is 1.
TEST_F(AlertViewTest, TheAlertBoxLooksAsDrawn)
{
    auto alert = BQCustomAlertView::initWithTitleContentString(std::string("Delete?"), std::string("For good."));
    alert->initSubViews();
    EXPECT_EQ(alert->backgroundColor(), plat::ui::Color::rgb255(10, 10, 10, 50));
    EXPECT_EQ(alert->cornerRadius(), 11);
    EXPECT_EQ(alert->background()->backgroundColor(), plat::ui::Color::white());
    EXPECT_EQ(alert->background()->cornerRadius(), 4); // not scaled
    EXPECT_EQ(alert->titleLabel()->font(), plat::ui::Font::boldSystem(16));
    EXPECT_EQ(alert->titleLabel()->textColor(), plat::ui::Color::black());
    EXPECT_EQ(alert->titleLabel()->numberOfLines(), 0);
    EXPECT_EQ(alert->contentLabel()->font(), plat::ui::Font::system(14));
    EXPECT_EQ(alert->contentLabel()->textColor(), plat::ui::Color::rgb255(158, 154, 153));
    EXPECT_EQ(alert->cancelbutton()->currentTitle(), "no");
    EXPECT_EQ(alert->cancelbutton()->currentTitleColor(), plat::ui::Color::rgb255(255, 161, 42));
    EXPECT_EQ(alert->cancelbutton()->currentBackgroundImage()->name(), "btn-white.png");
    EXPECT_EQ(alert->confirmlbutton()->currentTitle(), "yes");
    EXPECT_EQ(alert->confirmlbutton()->currentTitleColor(), plat::ui::Color::white());
    EXPECT_EQ(alert->confirmlbutton()->currentBackgroundImage()->name(), "btn-orange2.png");
}

// Cancel answers 0 and confirm answers 1. The alert has already left its superview when the block
// runs, the reverse of the message box, which is still shown while it answers.
TEST_F(AlertViewTest, AButtonTakesTheAlertAwayAndThenAnswers)
{
    const struct {
        // The row holds a way to find the button, not the button itself, because a new alert with
        // its own buttons is built for each row.
        std::function<plat::ui::Button*(BQCustomAlertView&)> button;
        int answer;
    } cases[] = {
        {[](BQCustomAlertView& a) { return a.cancelbutton().get(); }, 0},
        {[](BQCustomAlertView& a) { return a.confirmlbutton().get(); }, 1},
    };
    for (const auto& c : cases) {
        auto alert = BQCustomAlertView::initWithTitle(std::string("Sure?"));
        std::vector<int> answers;
        std::vector<bool> goneWhenAnswered;
        // The block reads the alert through a plain pointer. The alert keeps the block, so a block
        // holding an owning pointer back to it would make a cycle and neither would be freed.
        BQCustomAlertView* raw = alert.get();
        alert->setAlertblock([&](int answer) {
            answers.push_back(answer);
            goneWhenAnswered.push_back(raw->superview() == nullptr);
        });
        alert->initSubViews();
        BQViewLayoutConstraint::addToSuperViewFullScreen(*alert, nullptr);
        ASSERT_TRUE(driver.tap(c.button(*alert))) << driver.lastRefusal();
        // Comparing whole lists also proves the count: a block called twice would leave two
        // entries and fail.
        EXPECT_EQ(answers, std::vector<int>{c.answer});
        EXPECT_EQ(goneWhenAnswered, std::vector<bool>{true});
    }

    // Without a block it only closes; a tap on the box outside the buttons
    // neither closes nor reaches what lies under it.
    auto under = plat::ui::Button::buttonWithType(plat::ui::ButtonType::Custom);
    int underTaps = 0;
    under->addTarget(
        this, [&underTaps]() { ++underTaps; }, plat::ui::ControlEvent::TouchUpInside);
    // The button fills the whole screen and is added before the alert, so it lies beneath it, and
    // a tap the alert let through would raise underTaps wherever it landed.
    under->setFrame(Rect{{0, 0}, {375, 667}});
    driver.rootView().addSubview(under);
    auto alert = BQCustomAlertView::initWithTitle(std::string("Sure?"));
    alert->initSubViews();
    BQViewLayoutConstraint::addToSuperViewFullScreen(*alert, nullptr);
    const Rect box = frameOf(*alert->background());
    // Five points in from the corner hits the box but none of its parts, which start 20 in. The
    // tap must be delivered and still change nothing.
    EXPECT_TRUE(driver.tapAt(plat::Point{box.origin.x + 5, box.origin.y + 5}));
    EXPECT_EQ(alert->superview(), &driver.rootView());
    EXPECT_EQ(underTaps, 0);
    ASSERT_TRUE(driver.tap(alert->cancelbutton().get()));
    EXPECT_EQ(alert->superview(), nullptr);
}

// The message box climbs from the view it is given to the root view. Laid out in the cell instead,
// it would be 44 high, start at the table's 100 and scroll with the rows.
TEST_F(AlertViewTest, TheMessageBoxCoversTheRootViewWhateverViewItIsShownIn)
{
    // A caller passes the cell it sits in.
    auto table = std::make_shared<plat::ui::TableView>();
    table->setFrame(Rect{{0, 100}, {375, 200}});
    driver.rootView().addSubview(table);
    auto cell = std::make_shared<plat::ui::TableViewCell>();
    cell->setFrame(Rect{{0, 0}, {375, 44}});
    table->addSubview(cell);

    auto alert = BQAlertView::initWithTitle(std::string("Copied"));
    alert->showInView(cell.get());
    EXPECT_EQ(alert->superview(), &driver.rootView());
    // The last subview is drawn on top, so the box must come after the table that was added before
    // it.
    EXPECT_EQ(driver.rootView().subviews().back().get(), alert.get());
    EXPECT_TRUE(sameRect(frameOf(*alert), Rect{{0, 0}, {375, 667}}));
    // The alpha already holds its final value while the fade is still in flight, so reading 1 here
    // does not mean that the fade is over. The animation list is what shows it running.
    EXPECT_EQ(alert->alpha(), 1);
    ASSERT_EQ(plat::ui::Animation::inFlight().size(), 1u);
    EXPECT_DOUBLE_EQ(plat::ui::Animation::inFlight()[0].duration, 0.25);
    EXPECT_EQ(driver.alerts(), std::vector<std::string>{"Copied"});

    // One line of 16: the box holds it 10 above and 60 below, the confirm
    // button centred 10 under it; no cancel button, an empty content.
    EXPECT_EQ(alert->titleLabel()->font(), plat::ui::Font::system(16));
    EXPECT_EQ(alert->titleLabel()->textColor(), plat::ui::Color::rgb255(158, 154, 153));
    // The box is 10 + 19.2 + 60 = 89.2 high and centred on 333.5, so it starts at 333.5 - 44.6 =
    // 288.9. The title follows at 298.9 and the button at 298.9 + 19.2 + 10 = 328.1.
    EXPECT_TRUE(sameRect(frameOf(*alert->titleLabel()), Rect{{47.5, 298.9}, {280, 19.2}}));
    EXPECT_TRUE(sameRect(frameOf(*alert->background()), Rect{{37.5, 288.9}, {300, 89.2}}));
    EXPECT_TRUE(sameRect(frameOf(*alert->confirmlbutton()), Rect{{127.5, 328.1}, {120, 40}}));
    EXPECT_EQ(alert->cancelbutton(), nullptr);
    EXPECT_EQ(alert->contentLabel()->text(), "");
}

// Confirm answers first and only then fades the box away, so the block runs while the box still
// has a superview. The same fade must run when no block is set.
TEST_F(AlertViewTest, TheMessageBoxFadesOutAfterConfirmWithOrWithoutABlock)
{
    for (bool withBlock : {false, true}) {
        SCOPED_TRACE(withBlock ? "with a block" : "without a block");
        auto alert = BQAlertView::initWithTitle(std::string("Done"));
        std::vector<int> answers;
        std::vector<bool> shownWhenAnswered;
        if (withBlock) {
            BQAlertView* raw = alert.get();
            // The pointer is copied into the block because `raw` ends with this branch, while the
            // block runs later, at the tap. The two lists outlive the block and can be taken by
            // reference.
            alert->setAlertblock([&answers, &shownWhenAnswered, raw](int answer) {
                answers.push_back(answer);
                shownWhenAnswered.push_back(raw->superview() != nullptr);
            });
        }
        alert->showInView(nullptr);
        // The fade-in is played to its end before the tap.
        driver.advance(0.25);
        ASSERT_TRUE(driver.tap(alert->confirmlbutton().get())) << driver.lastRefusal();
        EXPECT_EQ(answers, withBlock ? std::vector<int>{1} : std::vector<int>{});
        EXPECT_EQ(shownWhenAnswered, withBlock ? std::vector<bool>{true} : std::vector<bool>{});
        // The fade-out ends at 0.1, not 0, and that value is set as soon as the fade starts.
        // Removal therefore has to be tested through the superview, not through the alpha.
        EXPECT_EQ(alert->alpha(), 0.1);
        EXPECT_NE(alert->superview(), nullptr);
        // The fade-out lasts 0.25 seconds: after 0.2 the box is still there, and the further 0.05
        // completes the time and removes it.
        driver.advance(0.2);
        EXPECT_NE(alert->superview(), nullptr);
        driver.advance(0.05);
        EXPECT_EQ(alert->superview(), nullptr);
    }
}

TEST_F(AlertViewTest, TheMessageBoxIsAsHighAsItsTitleTextInTheTitlesFont)
{
    // Lines 1.5 apart, wrapped at 260 (scaled), as many as fit in 260.
    const std::string word(13, 'x'); // 104 points in 16-point text
    std::string twelveLines, twentyLines;
    // The first twelve lines go to one string and the last eight, each with its leading line
    // break, to the other, so that joining them afterwards gives twenty lines without a gap.
    for (int i = 0; i < 20; ++i) {
        (i < 12 ? twelveLines : twentyLines) += (i ? "\n" : "") + std::string("x");
    }
    twentyLines = twelveLines + twentyLines;
    // Two words take 208 points and a space, which fits in 260, while the third brings the words
    // alone to 312 and wraps, giving 2 lines. Of twenty lines twelve show: 12 * 19.2 + 11 * 1.5 =
    // 246.9 fits in 260, and a thirteenth would need 267.6.
    const struct {
        double screenWidth;
        std::string title;
        int lines;
    } cases[] = {
        {375, "Hello", 1}, {375, word + " " + word + " " + word, 2}, {375, twentyLines, 12},
        {320, "Hello", 1}, {320, word + " " + word + " " + word, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.lines) + " lines on a screen " + std::to_string(c.screenWidth) + " wide");
        useScreen(Size{c.screenWidth, 568});
        const double s = c.screenWidth / 375;
        auto alert = BQAlertView::initWithTitle(c.title);
        alert->showInView(nullptr);
        // The font scales but the 1.5 between lines does not. Two lines are 38.4 + 1.5 = 39.9 high
        // at a scale of 1, and 32.768 + 1.5 = 34.268 on the screen 320 wide.
        const double expected = c.lines * 16 * s * 1.2 + (c.lines - 1) * 1.5;
        const Rect title = frameOf(*alert->titleScrollView());
        EXPECT_NEAR(title.size.height, expected, 1e-9);
        // The 70 is the 10 above the text and the 60 below it, and unlike the line spacing it
        // scales.
        EXPECT_NEAR(frameOf(*alert->background()).size.height, expected + 70 * s, 1e-9);
        alert->removeFromSuperview();
    }
}

// The title is given after construction and before showing, and the box must still be measured
// from it. Without a button, the box is exactly as high as the text.
TEST_F(AlertViewTest, APromptIsItsTextOnAWhiteBoxUntilItsCallerClosesIt)
{
    useScreen(Size{320, 568});
    const double s = 320 / 375.0;
    auto prompt = BQPromptLabel::initWithTitle(std::nullopt);
    prompt->setTitleString(std::string("Sent"));
    prompt->showInView(nullptr);

    EXPECT_EQ(prompt->confirmlbutton(), nullptr);
    EXPECT_EQ(driver.find<plat::ui::Button>([](const plat::ui::Button& b) { return b.currentTitle() == "Confirm"; }),
              nullptr);
    EXPECT_EQ(prompt->titleLabel()->font(), plat::ui::Font::system(16 * s));
    const Rect title = frameOf(*prompt->titleLabel());
    const Rect box = frameOf(*prompt->background());
    EXPECT_NEAR(title.size.height, 16 * s * 1.2, 1e-9);
    // At this scale the box is 256 wide and starts at 160 - 128 = 32. It shares its top and height
    // with the title, about 16.4 points, and both are centred on 568 / 2 = 284.
    EXPECT_TRUE(sameRect(box, Rect{{160 - 150 * s, title.origin.y}, {300 * s, title.size.height}}));
    EXPECT_NEAR(title.origin.y + title.size.height / 2, 284, 1e-9);
    EXPECT_EQ(driver.alerts(), std::vector<std::string>{"Sent"});

    driver.advance(1.5);
    // The caller does the closing, and the prompt must be gone at once: no time is advanced before
    // the next check.
    BQViewLayoutConstraint::close(*prompt);
    EXPECT_TRUE(driver.alerts().empty());
}

TEST_F(AlertViewTest, ASpaceLabelDrawsItsTextFivePointsInFromEitherSide)
{
    for (Size screen : {Size{375, 667}, Size{320, 568}}) {
        useScreen(screen); // the inset does not scale
        auto label = std::make_shared<cv::BQSpaceLabel>();
        label->setText("abc");
        label->setFrame(Rect{{20, 30}, {100, 40}});
        EXPECT_TRUE(sameRect(label->drawnTextRect(), Rect{{5, 0}, {90, 40}}));
    }
    // Two insets of 5 need 10 points and the label has 6, so the width stops at 0 instead of
    // becoming -4.
    auto narrow = std::make_shared<cv::BQSpaceLabel>();
    narrow->setFrame(Rect{{0, 0}, {6, 10}});
    EXPECT_TRUE(sameRect(narrow->drawnTextRect(), Rect{{5, 0}, {0, 10}}));
}

// A server's message of any length (here a megabyte, and 60 KB of a
// character of no width) is drawn inside the message box's title area and
// nowhere else: not over the box's edges, its button or the screen.
TEST_F(AlertViewTest, ALongMessageIsDrawnOnlyInsideTheTitle)
{
    std::string megabyte;
    while (megabyte.size() < (1u << 20)) {
        megabyte += "the server says no ";
    }
    std::string zeroWidth;
    // Each character adds three bytes, so the loop stops at exactly 61440 bytes, or 20480
    // characters.
    while (zeroWidth.size() < 60u * 1024) {
        zeroWidth += "\xef\xb8\x8f";
    }
    for (const std::string* message : {&megabyte, &zeroWidth}) {
        SCOPED_TRACE(std::to_string(message->size()) + " bytes");
        auto alert = BQAlertView::initWithTitle(*message);
        alert->showInView(nullptr);
        // Red is given to the text alone so that its pixels can be told from the white box, the
        // button and the backdrop.
        alert->titleLabel()->setTextColor(plat::ui::Color::rgb255(255, 0, 0));
        const Rect title = frameOf(*alert->titleScrollView());
        EXPECT_LE(title.size.height, 260 * scale() + 1e-9);
        plat::ui::ViewRenderer renderer;
        // At a scale of 1 a pixel is a point, so pixel positions can be compared with the title's
        // frame directly.
        ASSERT_EQ(renderer.update(&driver.window(), 1.0), plat::ui::ViewRenderer::Outcome::Drawn);
        int red = 0;
        int outside = 0;
        for (int y = 0; y < renderer.pixelHeight(); ++y) {
            for (int x = 0; x < renderer.pixelWidth(); ++x) {
                const uint8_t* p =
                    &renderer.premultipliedPixels()[(static_cast<size_t>(y) * renderer.pixelWidth() + x) * 4];
                // A pixel counts as text when red exceeds both green and blue by at least 60.
                // White and grey have equal channels and drop out, while a softened edge such as
                // (255, 155, 155) still counts.
                if (p[0] < p[1] + 60 || p[0] < p[2] + 60) {
                    continue;
                }
                ++red;
                // The edge pixels the title's frame crosses count as inside.
                const bool inTitle = x >= title.origin.x - 1 && y >= title.origin.y - 1 &&
                                     x < title.origin.x + title.size.width + 1 &&
                                     y < title.origin.y + title.size.height + 1;
                outside += inTitle ? 0 : 1;
            }
        }
        // Without this check a picture with no text at all would pass, since nothing would then
        // lie outside.
        EXPECT_GT(red, 0);
        EXPECT_EQ(outside, 0);
        alert->removeFromSuperview();
    }
}

// A message taller than the box's room shows from its first line, and a
// drag on it goes through to its last line and no further: with 150
// numbered lines, lines of one digit show first and one of three last. A
// message that fits does not move.
TEST_F(AlertViewTest, ALongMessageShowsFromItsFirstLineAndScrollsToItsLast)
{
    std::string numbered;
    for (int i = 1; i <= 150; ++i) {
        numbered += (i > 1 ? "\n" : "") + std::to_string(i);
    }
    auto alert = BQAlertView::initWithTitle(numbered);
    alert->showInView(nullptr);
    // The fade-in is finished before any picture is taken, because half-faded text might not be
    // dark enough to count as ink.
    driver.advance(BQAlertView::kFadeDuration);
    // The title's own grey, 158 in red, would not pass the `< 128` test below, so the text is made
    // black.
    alert->titleLabel()->setTextColor(plat::ui::Color::black());
    plat::ui::ScrollView& area = *alert->titleScrollView();
    const Rect shown = frameOf(area);
    EXPECT_LE(shown.size.height, 260 * scale() + 1e-9);
    // The label holds the whole text, from the area's top.
    plat::ui::Label& title = *alert->titleLabel();
    EXPECT_GE(frameOf(title).size.height, title.textSize(shown.size.width).height - 1e-9);
    EXPECT_NEAR(frameOf(title).origin.y, shown.origin.y, 1e-9);

    constexpr double kScale = 2.0;
    plat::ui::ViewRenderer renderer;
    // Each call draws the window again and returns the rows of ink inside the area as it first
    // stood, so the same lambda serves before and after scrolling. The bands are in pixels, two to
    // a point.
    const auto shownLines = [&] {
        renderer.update(&driver.window(), kScale);
        return fwtest::inkBands(renderer, kScale, shown, [](const uint8_t* p) { return p[0] < 128; });
    };
    auto lines = shownLines();
    // The checks below index up to lines[9], so fewer than ten bands must stop the test here.
    ASSERT_GE(lines.size(), 10u);
    // "1" to "9", then "10".
    int digit = 0;
    // The widest of the nine digits is the measure, because digits may differ in width and a
    // narrow "1" would make the later ratios too easy to pass.
    for (size_t i = 0; i < 9; ++i) {
        digit = std::max(digit, lines[i].width());
    }
    EXPECT_GT(lines[9].width(), digit * 1.4);

    // The text is about 150 * 19.2 + 149 * 1.5 = 3103.5 points high, so this drag goes far past
    // its end and the area has to stop it.
    ASSERT_TRUE(driver.drag(&area, plat::Point{0, -100000})) << driver.lastRefusal();
    const Rect end = frameOf(title);
    EXPECT_NEAR(end.origin.y + end.size.height, shown.origin.y + shown.size.height, 1e-6);
    lines = shownLines();
    ASSERT_FALSE(lines.empty());
    // "150" at the bottom.
    EXPECT_GT(lines.back().width(), digit * 2.2);
    // The last band must end within one font size of the area's bottom; otherwise the scroll
    // stopped with empty space below "150".
    EXPECT_GT(lines.back().bottom, (shown.origin.y + shown.size.height - 16 * scale()) * kScale);
    ASSERT_TRUE(driver.drag(&area, plat::Point{0, -500}));
    EXPECT_TRUE(sameRect(frameOf(title), end));
    ASSERT_TRUE(driver.drag(&area, plat::Point{0, 100000}));
    EXPECT_NEAR(frameOf(title).origin.y, shown.origin.y, 1e-9);
    alert->removeFromSuperview();

    // For a short message the label and the area share one frame, which leaves nothing to scroll.
    // The drag is accepted, but the label stays where it is.
    auto brief = BQAlertView::initWithTitle(std::string("Saved"));
    brief->showInView(nullptr);
    const Rect fits = frameOf(*brief->titleScrollView());
    EXPECT_TRUE(sameRect(frameOf(*brief->titleLabel()), fits));
    ASSERT_TRUE(driver.drag(brief->titleScrollView().get(), plat::Point{0, -100}));
    EXPECT_TRUE(sameRect(frameOf(*brief->titleLabel()), fits));
    brief->removeFromSuperview();
}

} // namespace
