// The views drawn into pixels (Cairo and Pango) and the player's touches and
// keys handed to them.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "UiTest.h"
#include "plat/ui/AlertView.h"
#include "plat/ui/Button.h"
#include "plat/ui/Label.h"
#include "plat/ui/ScrollView.h"
#include "plat/ui/TextField.h"
#include "plat/ui/ViewRenderer.h"

namespace {

using plat::Point;
using plat::Rect;
using plat::ui::Button;
using plat::ui::Color;
using plat::ui::Font;
using plat::ui::Image;
using plat::ui::Label;
using plat::ui::TextField;
using plat::ui::TouchRouter;
using plat::ui::View;
using plat::ui::ViewRenderer;

uint8_t red(uint32_t p)
{
    return static_cast<uint8_t>(p >> 24);
}
uint8_t green(uint32_t p)
{
    return static_cast<uint8_t>(p >> 16);
}
uint8_t blue(uint32_t p)
{
    return static_cast<uint8_t>(p >> 8);
}
uint8_t alpha(uint32_t p)
{
    return static_cast<uint8_t>(p);
}

// Pixels in the rectangle (image pixels) for which the test holds.
template <class Test>
int count(const Image& image, int x0, int y0, int x1, int y1, Test test)
{
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            n += test(image.pixelAt(x, y)) ? 1 : 0;
        }
    }
    return n;
}

std::shared_ptr<Button> okButton()
{
    auto button = std::make_shared<Button>();
    button->setFrame(Rect{{10, 10}, {80, 40}});
    button->setBackgroundColor(Color::rgb255(200, 0, 0));
    button->setBorderWidth(2.0);
    button->setBorderColor(Color::rgb255(0, 0, 255));
    button->setTitle(std::string("OK"), plat::ui::ControlState::Normal);
    button->setTitleColor(Color::white(), plat::ui::ControlState::Normal);
    button->titleLabel().setFont(Font::boldSystem(20.0));
    return button;
}

TEST(ViewRendererTest, ButtonShowsItsBackgroundBorderAndTitle)
{
    auto root = std::make_shared<plat::ui::View>(Rect{{0, 0}, {100, 60}});
    root->addSubview(okButton());
    const auto image = ViewRenderer::renderView(*root, 2.0);
    ASSERT_TRUE(image);
    ASSERT_EQ(image->pixelWidth(), 200);
    ASSERT_EQ(image->pixelHeight(), 120);
    // Outside the button nothing is drawn.
    EXPECT_EQ(alpha(image->pixelAt(4, 4)), 0);
    // The border's two points are four pixels from the button's edge.
    const uint32_t border = image->pixelAt(21, 60);
    EXPECT_EQ(blue(border), 255);
    EXPECT_EQ(red(border), 0);
    // The background inside it, away from the title.
    const uint32_t fill = image->pixelAt(30, 30);
    EXPECT_EQ(red(fill), 200);
    EXPECT_EQ(blue(fill), 0);
    EXPECT_EQ(alpha(fill), 255);
    // The white title in the middle, drawn with anti-aliased glyphs.
    const int white =
        count(*image, 70, 40, 130, 80, [](uint32_t p) { return red(p) > 230 && green(p) > 230 && blue(p) > 230; });
    const int edge = count(*image, 70, 40, 130, 80, [](uint32_t p) { return green(p) > 20 && green(p) < 200; });
    EXPECT_GT(white, 20);
    EXPECT_GT(edge, 0);
}

TEST(ViewRendererTest, RoundedCornersLeaveTheCornerClear)
{
    auto root = std::make_shared<plat::ui::View>(Rect{{0, 0}, {40, 40}});
    root->setBackgroundColor(Color::rgb255(0, 128, 0));
    root->setCornerRadius(20.0);
    const auto image = ViewRenderer::renderView(*root, 1.0);
    ASSERT_TRUE(image);
    EXPECT_EQ(alpha(image->pixelAt(1, 1)), 0);
    EXPECT_EQ(green(image->pixelAt(20, 20)), 128);
    EXPECT_EQ(alpha(image->pixelAt(20, 20)), 255);
}

TEST(ViewRendererTest, HiddenAndTransparentViewsDrawNothing)
{
    auto root = std::make_shared<plat::ui::View>(Rect{{0, 0}, {20, 20}});
    auto a = std::make_shared<plat::ui::View>(Rect{{0, 0}, {10, 20}});
    a->setBackgroundColor(Color::black());
    a->setHidden(true);
    auto b = std::make_shared<plat::ui::View>(Rect{{10, 0}, {10, 20}});
    b->setBackgroundColor(Color::black());
    b->setAlpha(0.0);
    root->addSubview(a);
    root->addSubview(b);
    const auto image = ViewRenderer::renderView(*root, 1.0);
    ASSERT_TRUE(image);
    EXPECT_EQ(count(*image, 0, 0, 20, 20, [](uint32_t p) { return alpha(p) != 0; }), 0);
}

struct FieldCase {
    const char* name;
    std::string text;
    bool secure;
    // What the field's text area must show.
    bool (*pixel)(uint32_t);
};

TEST(ViewRendererTest, TextFieldShowsPlaceholderTextOrBullets)
{
    const FieldCase cases[] = {
        // The placeholder is a light grey on the white field.
        {"placeholder", "", false,
         [](uint32_t p) { return red(p) == green(p) && green(p) == blue(p) && red(p) > 120 && red(p) < 200; }},
        // Typed text in the field's black.
        {"text", "Account", false, [](uint32_t p) { return red(p) < 40 && alpha(p) == 255; }},
        {"secure", "secret", true, [](uint32_t p) { return red(p) < 40 && alpha(p) == 255; }},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto field = std::make_shared<TextField>();
        field->setFrame(Rect{{0, 0}, {200, 30}});
        field->setBackgroundColor(Color::white());
        field->setPlaceholder("Account");
        field->setText(c.text);
        field->setSecureTextEntry(c.secure);
        const auto image = ViewRenderer::renderView(*field, 1.0);
        ASSERT_TRUE(image);
        EXPECT_GT(count(*image, 0, 0, 100, 30, c.pixel), 10);
        // Nothing of it past the text's end.
        EXPECT_EQ(count(*image, 150, 0, 200, 30, [](uint32_t p) { return red(p) < 250; }), 0);
    }
}

TEST(ViewRendererTest, EditingFieldShowsItsCaret)
{
    uitest::PhoneScreen screen;
    plat::ui::UiDriver driver;
    auto field = std::make_shared<TextField>();
    field->setFrame(Rect{{0, 0}, {200, 30}});
    field->setBackgroundColor(Color::white());
    driver.rootView().addSubview(field);
    ASSERT_TRUE(driver.tap(field.get()));
    ASSERT_TRUE(field->isEditing());
    const auto image = ViewRenderer::renderView(*field, 1.0);
    ASSERT_TRUE(image);
    EXPECT_GT(count(*image, 0, 0, 20, 30, [](uint32_t p) { return blue(p) == 255 && red(p) == 0; }), 5);
}

TEST(ViewRendererTest, TreesTooDeepAndPicturesTooLargeAreRefused)
{
    auto root = std::make_shared<plat::ui::View>(Rect{{0, 0}, {10, 10}});
    plat::ui::View* last = root.get();
    for (int i = 0; i < ViewRenderer::kMaxDepth + 5; ++i) {
        auto child = std::make_shared<plat::ui::View>(Rect{{0, 0}, {10, 10}});
        child->setBackgroundColor(Color::black());
        last->addSubview(child);
        last = child.get();
    }
    std::string error;
    EXPECT_FALSE(ViewRenderer::renderView(*root, 1.0, &error));
    EXPECT_NE(error.find("deeper"), std::string::npos) << error;

    auto huge = std::make_shared<plat::ui::View>(Rect{{0, 0}, {1e6, 1e6}});
    huge->setBackgroundColor(Color::black());
    EXPECT_FALSE(ViewRenderer::renderView(*huge, 1.0, &error));
    EXPECT_NE(error.find("too large"), std::string::npos) << error;
    auto nan = std::make_shared<plat::ui::View>(Rect{{0, 0}, {std::nan(""), 10}});
    EXPECT_FALSE(ViewRenderer::renderView(*nan, 1.0, &error));
}

class WindowRendererTest : public uitest::UiTest {};

TEST_F(WindowRendererTest, DrawsOnlyWhenSomethingShowsAndOnlyWhenItChanged)
{
    ViewRenderer renderer;
    // The window and its plain root show nothing: no picture.
    EXPECT_EQ(renderer.update(&driver.window(), 2.0), ViewRenderer::Outcome::Nothing);
    EXPECT_FALSE(renderer.hasPicture());

    auto label = add<Label>(root());
    label->setFrame(Rect{{20, 20}, {200, 40}});
    label->setText("Sign in");
    EXPECT_EQ(renderer.update(&driver.window(), 2.0), ViewRenderer::Outcome::Drawn);
    ASSERT_TRUE(renderer.hasPicture());
    EXPECT_EQ(renderer.pixelWidth(), 750);
    EXPECT_EQ(renderer.pixelHeight(), 1334);
    const uint64_t pictures = renderer.pictureCount();
    EXPECT_EQ(renderer.update(&driver.window(), 2.0), ViewRenderer::Outcome::Unchanged);
    EXPECT_EQ(renderer.pictureCount(), pictures);

    label->setText("Sign in as a guest");
    EXPECT_EQ(renderer.update(&driver.window(), 2.0), ViewRenderer::Outcome::Drawn);
    label->removeFromSuperview();
    EXPECT_EQ(renderer.update(&driver.window(), 2.0), ViewRenderer::Outcome::Nothing);
    EXPECT_FALSE(renderer.hasPicture());
}

TEST_F(WindowRendererTest, TooDeepWindowIsRefusedOnce)
{
    ViewRenderer renderer;
    plat::ui::View* last = &root();
    for (int i = 0; i < ViewRenderer::kMaxDepth + 1; ++i) {
        auto child = add<plat::ui::View>(*last);
        child->setFrame(Rect{{0, 0}, {10, 10}});
        child->setBackgroundColor(Color::black());
        last = child.get();
    }
    EXPECT_EQ(renderer.update(&driver.window(), 1.0), ViewRenderer::Outcome::Refused);
    EXPECT_EQ(renderer.update(&driver.window(), 1.0), ViewRenderer::Outcome::Refused);
    EXPECT_FALSE(renderer.hasPicture());
}

TEST_F(WindowRendererTest, ATouchOnAButtonReachesItsActionAndOthersPassThrough)
{
    auto button = okButton();
    root().addSubview(button);
    int pressed = 0;
    button->addTarget(
        this, [&pressed] { ++pressed; }, plat::ui::ControlEvent::TouchUpInside);
    TouchRouter router;
    // The window's plain views let a touch through to the game.
    EXPECT_FALSE(router.began(1, Point{200, 300}));
    EXPECT_FALSE(router.owns(1));

    ASSERT_TRUE(router.began(2, Point{50, 30}));
    EXPECT_TRUE(button->isHighlighted());
    EXPECT_TRUE(router.ended(2, Point{52, 31}));
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(pressed, 1);

    // Lifted outside: no press.
    ASSERT_TRUE(router.began(3, Point{50, 30}));
    EXPECT_TRUE(router.ended(3, Point{300, 300}));
    EXPECT_EQ(pressed, 1);
    // Not a touch the views own.
    EXPECT_FALSE(router.ended(4, Point{50, 30}));
}

TEST_F(WindowRendererTest, DraggingScrollsAndDoesNotTap)
{
    auto scroll = add<plat::ui::ScrollView>(root());
    scroll->setFrame(Rect{{0, 0}, {300, 200}});
    scroll->setContentSize(plat::Size{300, 1000});
    auto button = okButton();
    scroll->addSubview(button);
    int pressed = 0;
    button->addTarget(
        this, [&pressed] { ++pressed; }, plat::ui::ControlEvent::TouchUpInside);
    TouchRouter router;
    ASSERT_TRUE(router.began(1, Point{50, 30}));
    EXPECT_TRUE(router.moved(1, Point{50, 10}));
    EXPECT_TRUE(router.moved(1, Point{50, -20}));
    EXPECT_TRUE(router.ended(1, Point{50, -20}));
    EXPECT_DOUBLE_EQ(scroll->contentOffset().y, 50.0);
    EXPECT_EQ(pressed, 0);
}

class PickedButton : public plat::ui::AlertViewDelegate {
public:
    void alertViewClickedButtonAtIndex(plat::ui::AlertView&, int index) override { picked = index; }
    int picked = -1;
};

TEST_F(WindowRendererTest, AnAlertTakesEveryTouchAndItsButtonsArePressed)
{
    auto delegate = std::make_shared<PickedButton>();
    auto alert = std::make_shared<plat::ui::AlertView>("Network", "No connection", delegate, std::string("Cancel"),
                                                       std::vector<std::string>{"Retry"});
    alert->show();
    ViewRenderer renderer;
    EXPECT_EQ(renderer.update(&driver.window(), 1.0), ViewRenderer::Outcome::Drawn);
    const plat::ui::AlertGeometry g = plat::ui::alertGeometry(*alert, plat::Size{375, 667});
    ASSERT_EQ(g.buttons.size(), 2u);
    TouchRouter router;
    // Outside the alert: taken, and nothing happens.
    EXPECT_TRUE(router.began(1, Point{5, 5}));
    EXPECT_TRUE(router.ended(1, Point{5, 5}));
    EXPECT_EQ(delegate->picked, -1);
    const Rect retry = g.buttons[1];
    const Point centre{retry.origin.x + retry.size.width / 2, retry.origin.y + retry.size.height / 2};
    ASSERT_TRUE(router.began(2, centre));
    ASSERT_TRUE(router.ended(2, centre));
    EXPECT_EQ(delegate->picked, 1);
    EXPECT_FALSE(alert->isVisible());
    EXPECT_EQ(renderer.update(&driver.window(), 1.0), ViewRenderer::Outcome::Nothing);
}

TEST_F(WindowRendererTest, KeysGoToTheEditingField)
{
    auto field = add<TextField>(root());
    field->setFrame(Rect{{10, 100}, {200, 30}});
    EXPECT_FALSE(TouchRouter::insertText("a"));
    TouchRouter router;
    ASSERT_TRUE(router.began(1, Point{20, 110}));
    ASSERT_TRUE(router.ended(1, Point{20, 110}));
    ASSERT_TRUE(field->isEditing());
    EXPECT_TRUE(TouchRouter::insertText("ab"));
    EXPECT_TRUE(TouchRouter::insertText("\xc3\xa9"));
    EXPECT_TRUE(TouchRouter::deleteBackward());
    EXPECT_EQ(field->text(), "ab");
    int returned = 0;
    field->addTarget(
        this, [&returned] { ++returned; }, plat::ui::ControlEvent::EditingDidEndOnExit);
    EXPECT_TRUE(TouchRouter::insertText("\r"));
    EXPECT_EQ(returned, 1);
    EXPECT_FALSE(field->isEditing());
    EXPECT_EQ(field->text(), "ab");
    EXPECT_FALSE(TouchRouter::deleteBackward());
}

TEST(PangoTextMetricsTest, MeasuresWhatTheFontsDraw)
{
    const auto& metrics = plat::ui::PangoTextMetrics::shared();
    const Font font = Font::system(20.0);
    const plat::Size wide = metrics.measure("WWWW", font);
    const plat::Size narrow = metrics.measure("iiii", font);
    EXPECT_GT(wide.width, narrow.width * 1.5);
    EXPECT_GT(wide.height, 15.0);
    EXPECT_LT(wide.height, 40.0);
    // Unhinted outlines of one named face: twice the size, twice as wide.
    const plat::Size twice = metrics.measure("WWWW", Font::system(40.0));
    EXPECT_NEAR(twice.width, 2 * wide.width, 0.05);
    EXPECT_GE(metrics.measure("WWWW", Font::boldSystem(20.0)).width, wide.width);
    const plat::Size lines = metrics.measure("W\nW", font);
    EXPECT_GT(lines.height, 1.8 * wide.height);
    EXPECT_EQ(metrics.measure("", font).width, 0.0);
}

// A text laid out in a frame as wide as the text stays on one line, though
// the frame's width comes back from the layout's sums a hair narrower.
TEST(PangoTextMetricsTest, ATextFitsAFrameAsWideAsItself)
{
    const auto& metrics = plat::ui::PangoTextMetrics::shared();
    for (double size : {8.5, 14.51, 17.3}) {
        for (const char* text : {"Privacy policy", "Terms of service"}) {
            const Font font = Font::system(size);
            const double width = metrics.measure(text, font).width;
            // Frames at many places: some sums lose the last bit.
            int broken = 0;
            for (int step = 1; step <= 400; ++step) {
                const double left = step * 1.37;
                const double laid = (left + width) - left;
                broken += metrics.wrap(text, font, laid).size() == 1 ? 0 : 1;
            }
            EXPECT_EQ(broken, 0) << text << " at " << size;
        }
    }
}

// Thai's face is far taller than the Latin one (for its stacked marks), but
// a line of Thai is as high as a line of the font, as other scripts' are:
// screens laid out for the font's lines hold Thai too.
TEST(PangoTextMetricsTest, ALineOfThaiIsAsHighAsALineOfTheFont)
{
    const auto& metrics = plat::ui::PangoTextMetrics::shared();
    const std::string thai = "\xe0\xb8\xad\xe0\xb8\xad\xe0\xb8\x81\xe0\xb8\x88\xe0\xb8\xb2\xe0\xb8\x81"
                             "\xe0\xb8\x97\xe0\xb8\xb5\xe0\xb9\x88"; // the last letter carries two marks
    for (double size : {8.5, 10.0, 15.0, 24.0}) {
        const Font font = Font::system(size);
        const double latin = metrics.measure("Sign out", font).height;
        EXPECT_NEAR(metrics.measure(thai, font).height, latin, 0.2) << size;
        EXPECT_NEAR(metrics.measure(thai + " OK", font).height, latin, 0.2) << size;
        EXPECT_NEAR(metrics.measureWrapped(thai + "\n" + thai, font, 0.0, 0, 0.0).height, 2 * latin, 0.4) << size;
        // Still drawn in its own face.
        EXPECT_EQ(metrics.familiesDrawing(thai, font), std::vector<std::string>{"Loma"});
    }
}

// Each script the SDK's languages use is drawn (and measured) in the face
// named for it, whatever other fonts the machine has.
TEST(PangoTextMetricsTest, EachScriptIsDrawnInItsNamedFace)
{
    const auto& metrics = plat::ui::PangoTextMetrics::shared();
    const struct {
        const char* text;
        std::vector<std::string> families;
    } cases[] = {
        {"Sign in", {"DejaVu Sans"}},
        {"\xe7\x99\xbb\xe5\xbd\x95", {"WenQuanYi Micro Hei"}},                   // Chinese
        {"\xeb\xa1\x9c\xea\xb7\xb8\xec\x9d\xb8", {"NanumGothic"}},               // Korean
        {"\xe0\xb9\x80\xe0\xb8\x82\xe0\xb9\x89\xe0\xb8\xb2", {"Loma"}},          // Thai
        {"OK \xe7\xa1\xae\xe5\xae\x9a", {"DejaVu Sans", "WenQuanYi Micro Hei"}}, // mixed
        {"\xed\x99\x95\xec\x9d\xb8 OK", {"NanumGothic", "DejaVu Sans"}},         // Korean first
    };
    for (const auto& c : cases) {
        for (const Font& font : {Font::system(14.0), Font::boldSystem(14.0)}) {
            EXPECT_EQ(metrics.familiesDrawing(c.text, font), c.families) << c.text << (font.bold ? " bold" : "");
        }
    }
}

// ---- Labels that cut their text at its end -----------------------------------

const std::string kTailEllipsis = "\xe2\x80\xa6";

// With the fixed metric (font 10: each character 5 wide, each line 12
// high), what a label shows in its frame.
TEST(LabelTailTest, ALabelShowsTheLinesThatFitAndCutsTheLastAtItsEnd)
{
    using plat::ui::LineBreakMode;
    const std::string thai = "\xe0\xb8\x81\xe0\xb8\xb5\xe0\xb9\x88"; // a letter with two marks
    const struct {
        const char* name;
        LineBreakMode mode;
        int lines;
        plat::Size size;
        std::string text;
        std::vector<std::string> shown;
    } cases[] = {
        {"fits", LineBreakMode::TruncatingTail, 1, {100, 12}, "hello", {"hello"}},
        {"empty", LineBreakMode::TruncatingTail, 1, {100, 12}, "", {}},
        {"exactly as wide", LineBreakMode::TruncatingTail, 1, {50, 12}, "abcdefghij", {"abcdefghij"}},
        {"one character too wide", LineBreakMode::TruncatingTail, 1, {50, 12}, "abcdefghijk", {"abcdefghi…"}},
        {"far too wide", LineBreakMode::TruncatingTail, 1, {50, 12}, std::string(5000, 'x'), {"xxxxxxxxx…"}},
        {"spaces before the cut go", LineBreakMode::TruncatingTail, 1, {50, 12}, "abcdefgh   ijkl", {"abcdefgh…"}},
        {"a second line is text left over", LineBreakMode::TruncatingTail, 1, {100, 12}, "first\nsecond", {"first…"}},
        {"no room for the ellipsis after a letter", LineBreakMode::TruncatingTail, 1, {7, 12}, "abc", {"…"}},
        {"wrapped, all fit", LineBreakMode::TruncatingTail, 0, {50, 24}, "abcd efgh ij", {"abcd efgh", "ij"}},
        {"wrapped, more lines than room",
         LineBreakMode::TruncatingTail,
         0,
         {50, 24},
         "aaaa bbbb cccc dddd eeee",
         {"aaaa bbbb", "cccc dddd…"}},
        {"wrapped, the last line full",
         LineBreakMode::TruncatingTail,
         0,
         {50, 24},
         "aaaa bbbb cccccccccc dd",
         {"aaaa bbbb", "ccccccccc…"}},
        {"line limit",
         LineBreakMode::TruncatingTail,
         2,
         {50, 100},
         "aaaa bbbb cccc dddd eeee",
         {"aaaa bbbb", "cccc dddd…"}},
        {"lower than a line", LineBreakMode::TruncatingTail, 0, {50, 5}, "aaaa bbbb cccc", {"aaaa bbbb…"}},
        {"marks stay with their letter",
         LineBreakMode::TruncatingTail,
         1,
         {45, 12},
         thai + thai + thai + thai,
         {thai + thai + kTailEllipsis}},
        // Clipped: the lines centred on the middle, those reaching into the
        // frame shown, none cut.
        {"clipped", LineBreakMode::Clip, 0, {50, 24}, "aa\nbb\ncc\ndd\nee", {"bb", "cc", "dd"}},
        {"clipped on one line", LineBreakMode::Clip, 1, {50, 12}, "abcdefghijk", {"abcdefghijk"}},
    };
    for (const auto& c : cases) {
        Label label;
        label.setFont(Font::system(10));
        label.setNumberOfLines(c.lines);
        label.setLineBreakMode(c.mode);
        label.setText(c.text);
        label.setFrame(Rect{{0, 0}, c.size});
        EXPECT_EQ(label.shownLines(), c.shown) << c.name;
    }
}

// Metrics that count the measures asked of them and the bytes measured.
class MeasureCountingMetrics : public plat::ui::FixedTextMetrics {
public:
    mutable int measures = 0;
    mutable size_t bytes = 0;

protected:
    plat::Size measureText(const std::string& text, const Font& font) const override
    {
        ++measures;
        bytes += text.size();
        return FixedTextMetrics::measureText(text, font);
    }
};

// A name of the largest text a label takes, on one line, is cut after a few
// measures of about as much text as fits, not of the whole.
TEST(LabelTailTest, CuttingALongLineMeasuresAFewShortCandidates)
{
    MeasureCountingMetrics metrics;
    plat::ui::TextMetrics::install(&metrics);
    Label label;
    label.setFont(Font::system(10));
    label.setLineBreakMode(plat::ui::LineBreakMode::TruncatingTail);
    label.setText(std::string(plat::ui::TextMetrics::kDefaultMaxTextBytes, 'x'));
    label.setFrame(Rect{{0, 0}, {100, 12}});
    const std::vector<std::string> shown = label.shownLines();
    plat::ui::TextMetrics::install(nullptr);
    EXPECT_EQ(shown, std::vector<std::string>{std::string(19, 'x') + kTailEllipsis});
    EXPECT_LE(metrics.measures, 12);
    EXPECT_LE(metrics.bytes, 400u);
}

// Drawn with the fonts, a cut label is the picture of a label holding the
// lines it shows: its first lines, the last one ending in the ellipsis.
TEST(LabelTailTest, ACutLabelDrawsTheLinesItShows)
{
    plat::ui::TextMetrics::install(&plat::ui::PangoTextMetrics::shared());
    const struct {
        const char* name;
        int lines;
        plat::Size size;
        std::string text;
    } cases[] = {
        {"an address", 1, {90, 20}, "alice.johnson.wellington@example.com"},
        {"a Thai name",
         1,
         {90, 20},
         "\xe0\xb8\xaa\xe0\xb8\xa1\xe0\xb8\x8a\xe0\xb8\xb2\xe0\xb8\xa2\xe0\xb9\x83\xe0\xb8\x88\xe0\xb8\x94\xe0\xb8\xb5"
         "\xe0\xb8\xa1\xe0\xb8\xb5\xe0\xb8\x84\xe0\xb8\xa7\xe0\xb8\xb2\xe0\xb8\xa1\xe0\xb8\xaa\xe0\xb8\xb8\xe0\xb8\x82"
         "\xe0\xb8\xa1\xe0\xb8\xb2\xe0\xb8\x81\xe0\xb8\x97\xe0\xb8\xb5\xe0\xb9\x88\xe0\xb8\xaa\xe0\xb8\xb8\xe0\xb8"
         "\x94"},
        {"an Arabic name",
         1,
         {90, 20},
         "\xd9\x85\xd8\xad\xd9\x85\xd8\xaf \xd8\xb9\xd8\xa8\xd8\xaf \xd8\xa7\xd9\x84\xd9\x84\xd9\x87 "
         "\xd8\xa7\xd9\x84\xd8\xb3\xd8\xb9\xd9\x8a\xd8\xaf \xd8\xa7\xd9\x84\xd9\x82\xd8\xad\xd8\xb7\xd8\xa7\xd9\x86"
         "\xd9\x8a"},
        {"a gift's name over two lines", 0, {60, 34}, "Starter pack with extra gold coins and a rare mount"},
    };
    for (const auto& c : cases) {
        auto draw = [&c](const std::string& text, plat::ui::LineBreakMode mode) {
            auto root = std::make_shared<View>();
            root->setFrame(Rect{{0, 0}, c.size});
            auto label = std::make_shared<Label>();
            label->setFont(Font::system(12));
            label->setNumberOfLines(c.lines);
            label->setLineBreakMode(mode);
            label->setText(text);
            label->setFrame(Rect{{0, 0}, c.size});
            root->addSubview(label);
            std::vector<std::string> shown = label->shownLines();
            return std::make_pair(ViewRenderer::renderView(*root, 2.0).value_or(Image()), shown);
        };
        const auto [cut, lines] = draw(c.text, plat::ui::LineBreakMode::TruncatingTail);
        ASSERT_FALSE(lines.empty()) << c.name;
        EXPECT_NE(lines.back().find(kTailEllipsis), std::string::npos) << c.name;
        std::string joined;
        for (const std::string& line : lines) {
            joined += (joined.empty() ? "" : "\n") + line;
        }
        const Image expected = draw(joined, plat::ui::LineBreakMode::Clip).first;
        const Image whole = draw(c.text, plat::ui::LineBreakMode::Clip).first;
        ASSERT_FALSE(cut.empty()) << c.name;
        EXPECT_EQ(cut.pixels(), expected.pixels()) << c.name << ": \"" << joined << "\"";
        EXPECT_NE(cut.pixels(), whole.pixels()) << c.name;
    }
    plat::ui::TextMetrics::install(nullptr);
}

} // namespace
