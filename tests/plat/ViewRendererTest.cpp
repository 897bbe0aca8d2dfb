// The views drawn into pixels (Cairo and Pango) and the player's touches and
// keys handed to them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "InkBands.h"
#include "UiTest.h"
#include "plat/ui/AlertView.h"
#include "plat/ui/Button.h"
#include "plat/ui/ImageView.h"
#include "plat/ui/Label.h"
#include "plat/ui/PangoFonts.h"
#include "plat/ui/PangoTextMetrics.h"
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

// A picture scaled to fit keeps its shape, centred in its view; one scaled
// to fill covers the view.
TEST(ViewRendererTest, APictureScaledToFitKeepsItsShapeCentred)
{
    Image picture(40, 20);
    for (size_t i = 0; i < picture.mutablePixels().size(); i += 4) {
        picture.mutablePixels()[i] = 255;
        picture.mutablePixels()[i + 3] = 255;
    }
    using plat::ui::ContentMode;
    const struct {
        ContentMode mode;
        plat::Size view;
        Rect drawn;
    } cases[] = {
        {ContentMode::ScaleAspectFit, {100, 100}, Rect{{0, 25}, {100, 50}}},
        {ContentMode::ScaleAspectFit, {100, 20}, Rect{{30, 0}, {40, 20}}},
        {ContentMode::ScaleToFill, {100, 100}, Rect{{0, 0}, {100, 100}}},
    };
    for (const auto& c : cases) {
        auto view = std::make_shared<plat::ui::ImageView>(picture);
        view->setFrame(Rect{{0, 0}, c.view});
        view->setContentMode(c.mode);
        const Rect r = view->displayedImageRect();
        EXPECT_DOUBLE_EQ(r.origin.x, c.drawn.origin.x);
        EXPECT_DOUBLE_EQ(r.origin.y, c.drawn.origin.y);
        EXPECT_DOUBLE_EQ(r.size.width, c.drawn.size.width);
        EXPECT_DOUBLE_EQ(r.size.height, c.drawn.size.height);
        const auto image = ViewRenderer::renderView(*view, 1.0);
        ASSERT_TRUE(image);
        const int x0 = static_cast<int>(c.drawn.origin.x);
        const int y0 = static_cast<int>(c.drawn.origin.y);
        const int x1 = x0 + static_cast<int>(c.drawn.size.width);
        const int y1 = y0 + static_cast<int>(c.drawn.size.height);
        const auto opaqueRed = [](uint32_t p) { return red(p) == 255 && alpha(p) == 255; };
        EXPECT_EQ(count(*image, x0, y0, x1, y1, opaqueRed), (x1 - x0) * (y1 - y0));
        const int w = image->pixelWidth();
        const int h = image->pixelHeight();
        EXPECT_EQ(count(*image, 0, 0, w, h, [](uint32_t p) { return alpha(p) != 0; }), (x1 - x0) * (y1 - y0));
    }
}

// A picture of side*scale pixels whose nine parts, cut by caps of `cap`
// points, each have their own blue (10 + 30 x part, rows first); red and
// green vary with the pixel, so a corner that was scaled or moved shows.
Image ninePartPicture(int side, double cap, double scale)
{
    const int pixels = static_cast<int>(side * scale);
    const int capPixels = static_cast<int>(cap * scale);
    Image picture(pixels, pixels, scale);
    auto part = [&](int v) { return v < capPixels ? 0 : v < pixels - capPixels ? 1 : 2; };
    for (int y = 0; y < pixels; ++y) {
        for (int x = 0; x < pixels; ++x) {
            uint8_t* p = &picture.mutablePixels()[(static_cast<size_t>(y) * pixels + x) * 4];
            p[0] = static_cast<uint8_t>(x * 37 % 256);
            p[1] = static_cast<uint8_t>(y * 53 % 256);
            p[2] = static_cast<uint8_t>(10 + 30 * (part(y) * 3 + part(x)));
            p[3] = 255;
        }
    }
    return picture.resizableImageWithCapInsets({cap, cap, cap, cap});
}

// Drawn at any size, a stretchable picture keeps its corners pixel for
// pixel, stretches its edges along them and its centre both ways, each part
// from its own pixels only; drawn smaller than its caps, the corners share
// the room.
TEST(ViewRendererTest, AStretchablePictureKeepsItsCornersAtEverySize)
{
    constexpr int kSide = 20;
    constexpr double kCap = 6;
    for (const double scale : {1.0, 2.0}) {
        SCOPED_TRACE(scale);
        const Image picture = ninePartPicture(kSide, kCap, scale);
        const int cap = static_cast<int>(kCap * scale);
        const int side = picture.pixelWidth();
        for (const plat::Size size : {plat::Size{40, 30}, plat::Size{90, 30}}) {
            auto view = std::make_shared<plat::ui::ImageView>(picture);
            view->setFrame(Rect{{0, 0}, size});
            auto image = ViewRenderer::renderView(*view, scale);
            ASSERT_TRUE(image);
            const int w = image->pixelWidth();
            const int h = image->pixelHeight();
            // Each corner is the picture's own corner.
            for (int y = 0; y < cap; ++y) {
                for (int x = 0; x < cap; ++x) {
                    ASSERT_EQ(image->pixelAt(x, y), picture.pixelAt(x, y)) << x << "," << y;
                    ASSERT_EQ(image->pixelAt(w - cap + x, y), picture.pixelAt(side - cap + x, y));
                    ASSERT_EQ(image->pixelAt(x, h - cap + y), picture.pixelAt(x, side - cap + y));
                    ASSERT_EQ(image->pixelAt(w - cap + x, h - cap + y),
                              picture.pixelAt(side - cap + x, side - cap + y));
                }
            }
            // Every pixel shows the part its place belongs to.
            auto part = [cap](int v, int length) { return v < cap ? 0 : v < length - cap ? 1 : 2; };
            for (int y = 0; y < h; ++y) {
                for (int x = 0; x < w; ++x) {
                    ASSERT_EQ(blue(image->pixelAt(x, y)), 10 + 30 * (part(y, h) * 3 + part(x, w))) << x << "," << y;
                    ASSERT_EQ(alpha(image->pixelAt(x, y)), 255);
                }
            }
        }
    }

    // Smaller than both caps together: each corner takes half of each side.
    auto small = std::make_shared<plat::ui::ImageView>(ninePartPicture(kSide, kCap, 1.0));
    small->setFrame(Rect{{0, 0}, {8, 10}});
    auto image = ViewRenderer::renderView(*small, 1.0);
    ASSERT_TRUE(image);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 8; ++x) {
            const int corner = (y < 5 ? 0 : 6) + (x < 4 ? 0 : 2);
            ASSERT_EQ(blue(image->pixelAt(x, y)), 10 + 30 * corner) << x << "," << y;
        }
    }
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

TEST_F(WindowRendererTest, MakingAPictureStretchableRedrawsIt)
{
    ViewRenderer renderer;
    const Image picture = ninePartPicture(20, 0, 1.0);
    auto view = add<plat::ui::ImageView>(root());
    view->setImage(picture);
    view->setFrame(Rect{{10, 10}, {60, 20}});
    EXPECT_EQ(renderer.update(&driver.window(), 1.0), ViewRenderer::Outcome::Drawn);
    view->setImage(picture.resizableImageWithCapInsets({6, 6, 6, 6}));
    EXPECT_EQ(renderer.update(&driver.window(), 1.0), ViewRenderer::Outcome::Drawn);
    EXPECT_EQ(renderer.update(&driver.window(), 1.0), ViewRenderer::Outcome::Unchanged);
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

// A message taller than its place in the box shows from its first line,
// and a drag on it goes through to its last line and no further: with 150
// numbered lines, lines of one digit show first and one of three last.
TEST_F(WindowRendererTest, AnAlertsLongMessageShowsFromItsFirstLineAndScrollsToItsLast)
{
    std::string numbered;
    for (int i = 1; i <= 150; ++i) {
        numbered += (i > 1 ? "\n" : "") + std::to_string(i);
    }
    auto alert = std::make_shared<plat::ui::AlertView>("Notice", numbered, std::weak_ptr<plat::ui::AlertViewDelegate>(),
                                                       std::nullopt, std::vector<std::string>{"OK"});
    alert->show();
    const auto geometry = [&] { return plat::ui::alertGeometry(*alert, plat::Size{375, 667}); };
    const plat::ui::AlertGeometry g = geometry();
    ASSERT_GT(g.messageHeight, g.message.size.height);
    constexpr double kScale = 2.0;
    ViewRenderer renderer;
    const auto shownLines = [&] {
        renderer.update(&driver.window(), kScale);
        // The message is black on the box's light grey.
        return fwtest::inkBands(renderer, kScale, g.message, [](const uint8_t* p) { return p[0] < 160; });
    };

    auto lines = shownLines();
    ASSERT_GE(lines.size(), 10u);
    // "1" to "9", then "10": the first line is at the place's top.
    int digit = 0;
    for (size_t i = 0; i < 9; ++i) {
        digit = std::max(digit, lines[i].width());
    }
    EXPECT_GT(lines[9].width(), digit * 1.4);
    EXPECT_LT(lines[0].top, (g.message.origin.y + 13.0) * kScale);

    const Point onMessage{g.message.origin.x + g.message.size.width / 2, g.message.origin.y + 20};
    ASSERT_TRUE(driver.dragAt(onMessage, Point{0, -100000})) << driver.lastRefusal();
    EXPECT_DOUBLE_EQ(geometry().messageOffset, g.messageHeight - g.message.size.height);
    lines = shownLines();
    ASSERT_FALSE(lines.empty());
    // "150" at the bottom.
    EXPECT_GT(lines.back().width(), digit * 2.2);
    EXPECT_GT(lines.back().bottom, (g.message.origin.y + g.message.size.height - 13.0) * kScale);
    // No further, and back to the first line.
    ASSERT_TRUE(driver.dragAt(onMessage, Point{0, -500}));
    EXPECT_DOUBLE_EQ(geometry().messageOffset, g.messageHeight - g.message.size.height);
    ASSERT_TRUE(driver.dragAt(onMessage, Point{0, 100000}));
    EXPECT_DOUBLE_EQ(geometry().messageOffset, 0.0);
    plat::ui::AlertView::dismissAll();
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

// A text measures its glyphs' own advances, unrounded, in a face of the
// system face's widths: as wide as it draws at any scale, and in proportion
// to its size. An Orders row's date and number at 12 points (in boxes of
// 130 and 146.8) measured 132 and 166 with rounded positions in the wider
// face.
TEST(PangoTextMetricsTest, ATextMeasuresItsOwnAdvancesInTheSystemFacesWidths)
{
    const auto& metrics = plat::ui::PangoTextMetrics::shared();
    const struct {
        const char* text;
        double width; // at 12 points
    } cases[] = {{"2023-11-14 22:13:20", 110.54}, {"Order number: CV1000001", 144.75}};
    for (const auto& c : cases) {
        const double width = metrics.measure(c.text, Font::system(12)).width;
        EXPECT_NEAR(width, c.width, 0.01) << c.text;
        for (double size : {5.0, 12.5, 21.0, 30.25}) {
            EXPECT_NEAR(metrics.measure(c.text, Font::system(size)).width, width * size / 12, 0.01)
                << c.text << " at " << size;
        }
    }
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

// A text broken into lines keeps whole the words that fit a line, breaks a
// word wider than its line between characters, filling each line up to the
// width, and gives each line the width it is drawn with (its own text
// measured), in any script and either direction.
TEST(PangoTextMetricsTest, LinesHoldWholeWordsWithinTheWidthAsWideAsDrawn)
{
    const auto& metrics = plat::ui::PangoTextMetrics::shared();
    const struct {
        const char* name;
        std::string text;
        double width;
        Font font;
    } cases[] = {
        {"words", "Please check your network and try again.", 80, Font::system(12)},
        {"a long word among words", "Name: " + std::string(300, 'w') + " (guest)", 56, Font::system(12)},
        {"an address", "alice.johnson@example.com", 60, Font::system(12)},
        {"a kerned pair cut apart", "later.", 24, Font::boldSystem(12)}, // 28 wide
        {"Chinese",
         "\xe5\xbd\x93\xe5\x89\x8d\xe7\x99\xbb\xe5\xbd\x95\xe9\x82\xae\xe7\xae\xb1\xe5\xbd\x93\xe5\x89\x8d\xe7\x99\xbb"
         "\xe5\xbd\x95\xe9\x82\xae\xe7\xae\xb1",
         56, Font::system(12)},
        {"Thai",
         "\xe0\xb9\x80\xe0\xb8\x8b\xe0\xb8\xb4\xe0\xb8\xa3\xe0\xb9\x8c\xe0\xb8\x9f\xe0\xb9\x80\xe0\xb8\xa7\xe0\xb8\xad"
         "\xe0\xb8\xa3\xe0\xb9\x8c\xe0\xb9\x84\xe0\xb8\xa1\xe0\xb9\x88\xe0\xb8\xaa\xe0\xb8\xb2\xe0\xb8\xa1\xe0\xb8\xb2"
         "\xe0\xb8\xa3\xe0\xb8\x96",
         30, Font::system(12)},
        {"right to left",
         "\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xd8\xa8\xd8\xa7\xd9\x84\xd8\xb9\xd8\xa7\xd9\x84\xd9\x85 "
         "\xd9\x87\xd8\xb0\xd9\x87 \xd8\xac\xd9\x85\xd9\x84\xd8\xa9 \xd8\xb9\xd8\xb1\xd8\xa8\xd9\x8a\xd8\xa9",
         80, Font::system(13)},
    };
    for (const auto& c : cases) {
        const auto layout = metrics.layOut(c.text, c.font, c.width);
        EXPECT_GT(layout->lines.size(), 1u) << c.name;
        std::vector<std::string> shown;
        size_t at = 0;
        for (const plat::ui::TextLine& line : layout->lines) {
            shown.push_back(c.text.substr(line.start, line.length));
            // In order, with nothing but the spaces broken at between lines.
            ASSERT_GE(line.start, at) << c.name;
            EXPECT_EQ(c.text.substr(at, line.start - at), std::string(line.start - at, ' ')) << c.name;
            at = line.start + line.length;
            EXPECT_LE(line.width, c.width) << c.name << ": " << shown.back();
            EXPECT_NEAR(line.width, metrics.measure(shown.back(), c.font).width, 0.01)
                << c.name << ": " << shown.back();
        }
        EXPECT_EQ(at, c.text.size()) << c.name;
        if (c.text.find(' ') != std::string::npos && std::string(c.name) != "a long word among words") {
            // Words fit: every line is whole words.
            for (size_t i = 1; i < layout->lines.size(); ++i) {
                EXPECT_EQ(c.text[layout->lines[i].start - 1], ' ') << c.name << ": " << shown[i];
            }
        }
    }
    // The long word starts a line of its own, and the words around it stay whole.
    const auto around = metrics.layOut(cases[1].text, cases[1].font, cases[1].width);
    EXPECT_EQ(cases[1].text.substr(around->lines.front().start, around->lines.front().length), "Name:");
    EXPECT_EQ(cases[1].text.substr(around->lines.back().start, around->lines.back().length), "(guest)");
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
// named for it, whatever other fonts the machine has: Latin text in the
// face of the system face's widths.
TEST(PangoTextMetricsTest, EachScriptIsDrawnInItsNamedFace)
{
    const auto& metrics = plat::ui::PangoTextMetrics::shared();
    const struct {
        const char* text;
        std::vector<std::string> families;
    } cases[] = {
        {"Sign in", {"Liberation Sans"}},
        {"Order number: CV1000001", {"Liberation Sans"}},
        {"\xe7\x99\xbb\xe5\xbd\x95", {"WenQuanYi Micro Hei"}},                       // Chinese
        {"\xeb\xa1\x9c\xea\xb7\xb8\xec\x9d\xb8", {"NanumGothic"}},                   // Korean
        {"\xe0\xb9\x80\xe0\xb8\x82\xe0\xb9\x89\xe0\xb8\xb2", {"Loma"}},              // Thai
        {"OK \xe7\xa1\xae\xe5\xae\x9a", {"Liberation Sans", "WenQuanYi Micro Hei"}}, // mixed
        {"\xed\x99\x95\xec\x9d\xb8 OK", {"NanumGothic", "Liberation Sans"}},         // Korean first
    };
    for (const auto& c : cases) {
        for (const Font& font : {Font::system(14.0), Font::boldSystem(14.0)}) {
            EXPECT_EQ(metrics.familiesDrawing(c.text, font), c.families) << c.text << (font.bold ? " bold" : "");
        }
    }
}

// What the Latin face lacks (Arabic, a check mark) is still drawn: in some
// other face, every glyph found.
TEST(PangoTextMetricsTest, AScriptTheLatinFaceLacksStillDraws)
{
    const auto& metrics = plat::ui::PangoTextMetrics::shared();
    for (const std::string text :
         {"\xd9\x85\xd8\xb1\xd8\xad\xd8\xa8\xd8\xa7 \xd8\xa8\xd8\xa7\xd9\x84\xd8\xb9\xd8\xa7\xd9\x84\xd9\x85",
          "\xe2\x9c\x93"}) {
        for (const Font& font : {Font::system(14.0), Font::boldSystem(14.0)}) {
            const std::string what = text + (font.bold ? " bold" : "");
            const std::vector<std::string> families = metrics.familiesDrawing(text, font);
            EXPECT_FALSE(families.empty()) << what;
            EXPECT_EQ(std::find(families.begin(), families.end(), "Liberation Sans"), families.end()) << what;
            // Laid out as the renderer lays it out: no glyph is missing.
            PangoContext* context = pango_font_map_create_context(plat::ui::detail::fontMap());
            plat::ui::detail::unhinted(context);
            PangoLayout* layout = pango_layout_new(context);
            plat::ui::detail::setLayoutFont(layout, font, text.data(), text.size());
            pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
            int glyphs = 0;
            int missing = 0;
            PangoLayoutIter* iter = pango_layout_get_iter(layout);
            do {
                if (PangoLayoutRun* run = pango_layout_iter_get_run_readonly(iter)) {
                    for (int i = 0; i < run->glyphs->num_glyphs; ++i) {
                        ++glyphs;
                        missing += (run->glyphs->glyphs[i].glyph & PANGO_GLYPH_UNKNOWN_FLAG) != 0 ? 1 : 0;
                    }
                }
            } while (pango_layout_iter_next_run(iter));
            pango_layout_iter_free(iter);
            g_object_unref(layout);
            g_object_unref(context);
            EXPECT_GT(glyphs, 0) << what;
            EXPECT_EQ(missing, 0) << what;
        }
    }
}

// ---- Labels that cut their text at its end -----------------------------------

const std::string kTailEllipsis = "\xe2\x80\xa6";

// With the fixed metric (font 10: each character 5 wide, each line 12
// high), what a label shows in its frame; a label told nothing cuts its tail.
TEST(LabelTailTest, ALabelShowsTheLinesThatFitAndCutsTheLastAtItsEnd)
{
    using plat::ui::LineBreakMode;
    const std::string thai = "\xe0\xb8\x81\xe0\xb8\xb5\xe0\xb9\x88"; // a letter with two marks
    const std::string stray = "ab\x80";                              // a continuation byte alone
    const auto tail = std::optional<LineBreakMode>(LineBreakMode::TruncatingTail);
    const auto clip = std::optional<LineBreakMode>(LineBreakMode::Clip);
    const struct {
        const char* name;
        std::optional<LineBreakMode> mode; // none: left as a new label has it
        int lines;
        plat::Size size;
        std::string text;
        std::vector<std::string> shown;
    } cases[] = {
        {"fits", tail, 1, {100, 12}, "hello", {"hello"}},
        {"empty", tail, 1, {100, 12}, "", {}},
        {"exactly as wide", tail, 1, {50, 12}, "abcdefghij", {"abcdefghij"}},
        {"one character too wide", tail, 1, {50, 12}, "abcdefghijk", {"abcdefghi…"}},
        {"far too wide", tail, 1, {50, 12}, std::string(5000, 'x'), {"xxxxxxxxx…"}},
        {"spaces before the cut go", tail, 1, {50, 12}, "abcdefgh   ijkl", {"abcdefgh…"}},
        {"a second line is text left over", tail, 1, {100, 12}, "first\nsecond", {"first…"}},
        {"a closing line feed is none", tail, 1, {200, 12}, "Hello world\n", {"Hello world"}},
        {"nor are empty lines", tail, 1, {200, 12}, "Hello world\n\n\n", {"Hello world"}},
        {"but text after them is", tail, 1, {200, 12}, "Hello world\n\n\nagain", {"Hello world…"}},
        {"wrapped, then a closing line feed", tail, 0, {50, 12}, "abcd efgh\n", {"abcd efgh"}},
        {"no room for the ellipsis after a letter", tail, 1, {7, 12}, "abc", {"…"}},
        {"wrapped, all fit", tail, 0, {50, 24}, "abcd efgh ij", {"abcd efgh", "ij"}},
        {"wrapped, more lines than room", tail, 0, {50, 24}, "aaaa bbbb cccc dddd eeee", {"aaaa bbbb", "cccc dddd…"}},
        {"wrapped, the last line full", tail, 0, {50, 24}, "aaaa bbbb cccccccccc dd", {"aaaa bbbb", "ccccccccc…"}},
        {"line limit", tail, 2, {50, 100}, "aaaa bbbb cccc dddd eeee", {"aaaa bbbb", "cccc dddd…"}},
        {"lower than a line", tail, 0, {50, 5}, "aaaa bbbb cccc", {"aaaa bbbb…"}},
        {"marks stay with their letter", tail, 1, {45, 12}, thai + thai + thai + thai, {thai + thai + kTailEllipsis}},
        {"a byte that is no UTF-8 is a U+FFFD", tail, 1, {25, 12}, stray + "cdefgh", {"ab\uFFFDc…"}},
        // Told nothing: cut as the tail mode cuts.
        {"no mode set, one line", std::nullopt, 1, {50, 12}, "abcdefghijk", {"abcdefghi…"}},
        {"no mode set, wrapped", std::nullopt, 0, {50, 24}, "aaaa bbbb cccc dddd eeee", {"aaaa bbbb", "cccc dddd…"}},
        // Clipped: the lines centred on the middle, those reaching into the
        // frame shown, none cut.
        {"clipped", clip, 0, {50, 24}, "aa\nbb\ncc\ndd\nee", {"bb", "cc", "dd"}},
        {"clipped on one line", clip, 1, {50, 12}, "abcdefghijk", {"abcdefghijk"}},
    };
    for (const auto& c : cases) {
        Label label;
        label.setFont(Font::system(10));
        label.setNumberOfLines(c.lines);
        if (c.mode) {
            label.setLineBreakMode(*c.mode);
        }
        label.setText(c.text);
        label.setFrame(Rect{{0, 0}, c.size});
        EXPECT_EQ(label.shownLines(), c.shown) << c.name;
    }
}

// Texts of characters made of several code points: a letter with a vowel
// sign or a virama, a flag, a family joined by zero-width joiners, a
// letter with combining accents, Thai letters with marks above and below.
// Each text is listed as the characters a reader sees; a sentence of them
// is told by spaces.
struct ClusterText {
    const char* name;
    std::vector<std::string> clusters;
};

const ClusterText kClusterTexts[] = {
    {"Devanagari",
     {"\xe0\xa4\xa8", "\xe0\xa4\xae", "\xe0\xa4\xb8\xe0\xa5\x8d", "\xe0\xa4\xa4\xe0\xa5\x87", // na ma sa+virama ta+e
      "\xe0\xa4\x95\xe0\xa4\xbf"}},                                                           // ka+i
    {"flags",
     {"\xf0\x9f\x87\xaf\xf0\x9f\x87\xb5", "\xf0\x9f\x87\xb0\xf0\x9f\x87\xb7", "\xf0\x9f\x87\xb9\xf0\x9f\x87\xad"}},
    {"a joined family",
     {"\xf0\x9f\x91\xa8\xe2\x80\x8d\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x91\xa7\xe2\x80\x8d\xf0\x9f\x91\xa6", "a"}},
    {"combining accents", {"e\xcc\x81", "a\xcc\x88\xcc\xa3", "o"}},
    {"Thai marks", {"\xe0\xb8\x81\xe0\xb8\xb5\xe0\xb9\x88", "\xe0\xb8\x9b\xe0\xb8\xb9\xe0\xb9\x88", "\xe0\xb8\x97"}},
};

// The byte offsets in the text that fall between two of the characters (or
// spaces) it is made of, its ends included; empty when it is not made of
// them.
std::vector<size_t> clusterBounds(const std::string& text, const std::vector<std::string>& clusters)
{
    std::vector<size_t> bounds{0};
    for (size_t at = 0; at < text.size();) {
        size_t longest = text[at] == ' ' ? 1 : 0;
        for (const std::string& cluster : clusters) {
            if (cluster.size() > longest && text.compare(at, cluster.size(), cluster) == 0) {
                longest = cluster.size();
            }
        }
        if (longest == 0) {
            return {};
        }
        at += longest;
        bounds.push_back(at);
    }
    return bounds;
}

// At every width, on one line and over two, with the fixed metric and with
// the fonts, a cut line keeps whole characters before its ellipsis: the
// places it may cut come from the text's own analysis, whatever measures it
// (the fonts may hold no glyph for some of it).
TEST(LabelTailTest, CutsFallBetweenWholeCharactersAtEveryWidth)
{
    for (const plat::ui::TextMetrics* metrics :
         {static_cast<const plat::ui::TextMetrics*>(nullptr),
          static_cast<const plat::ui::TextMetrics*>(&plat::ui::PangoTextMetrics::shared())}) {
        plat::ui::TextMetrics::install(metrics);
        const std::string which = metrics == nullptr ? "fixed metric, " : "fonts, ";
        for (const ClusterText& c : kClusterTexts) {
            std::string word;
            for (const std::string& cluster : c.clusters) {
                word += cluster;
            }
            const std::string line = word + word + word;
            const std::string sentence = word + " " + word + " " + word + " " + word + " " + word;
            const Font font = Font::system(12);
            const double wordWidth = plat::ui::TextMetrics::current().measure(word, font).width;
            const double lineWidth = plat::ui::TextMetrics::current().measure(line, font).width;
            int cut = 0;   // widths at which some of the text shows before an ellipsis
            int whole = 0; // widths at which all of it shows
            const struct {
                const char* name;
                const std::string& text;
                int lines;
                double height;
                double from;
                double to;
            } layouts[] = {
                {"one line", line, 1, 200, 0.0, lineWidth + 2},
                {"two lines", sentence, 2, 200, std::ceil(wordWidth + 1), 3 * wordWidth},
                // Only the first of the lines fits: it is cut where it was
                // broken, or before.
                {"the first line", sentence, 0, 1, std::ceil(wordWidth + 1), 3 * wordWidth},
            };
            for (const auto& l : layouts) {
                const std::vector<size_t> bounds = clusterBounds(l.text, c.clusters);
                ASSERT_FALSE(bounds.empty()) << c.name;
                for (double width = l.from; width <= l.to; width += 1.0) {
                    Label label;
                    label.setFont(font);
                    label.setNumberOfLines(l.lines);
                    label.setLineBreakMode(plat::ui::LineBreakMode::TruncatingTail);
                    label.setText(l.text);
                    const plat::ui::ShownText shown = label.shownText(plat::Size{width, l.height});
                    ASSERT_FALSE(shown.lines.empty()) << c.name;
                    size_t end = 0;
                    for (const plat::ui::ShownLine& shownLine : shown.lines) {
                        end = shownLine.start + shownLine.length;
                        if (shownLine.ellipsis) {
                            EXPECT_TRUE(std::binary_search(bounds.begin(), bounds.end(), end))
                                << which << c.name << ", " << l.name << ", " << width << " wide: \""
                                << shown.textOf(shownLine) << "\"";
                            cut += shownLine.length > 0 ? 1 : 0;
                        }
                    }
                    whole += end == l.text.size() && !shown.lines.back().ellipsis ? 1 : 0;
                }
            }
            // The sweeps reached both ends.
            EXPECT_GT(cut, 0) << which << c.name;
            EXPECT_GT(whole, 0) << which << c.name;
        }
    }
    plat::ui::TextMetrics::install(nullptr);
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

// A text too long for its one line ends in an ellipsis after a start of it:
// a field's placeholder, a field's text while nobody types into it, and a
// button's title. Each is drawn as the same view holding that start and the
// ellipsis, which fit.
TEST(LabelTailTest, FieldsAndButtonsEndATextTooLongInAnEllipsis)
{
    plat::ui::TextMetrics::install(&plat::ui::PangoTextMetrics::shared());
    const std::string text = "Enter the verification code";
    const Font font = Font::system(14);
    enum class Kind { Placeholder, FieldText, Title };
    const struct {
        const char* name;
        Kind kind;
        double room; // the text's width in the view
    } cases[] = {
        {"placeholder", Kind::Placeholder, 112},
        {"field's text", Kind::FieldText, 112},
        {"button's title", Kind::Title, 120},
    };
    for (const auto& c : cases) {
        auto draw = [&c, &font](const std::string& shown) {
            std::shared_ptr<View> view;
            if (c.kind == Kind::Title) {
                auto button = std::make_shared<Button>();
                button->setTitle(shown, plat::ui::ControlState::Normal);
                button->setTitleColor(Color::black(), plat::ui::ControlState::Normal);
                button->titleLabel().setFont(font);
                view = button;
            } else {
                auto field = std::make_shared<TextField>();
                field->setFont(font);
                if (c.kind == Kind::Placeholder) {
                    field->setPlaceholder(shown);
                } else {
                    field->setText(shown);
                }
                view = field;
            }
            view->setFrame(Rect{{0, 0}, {120, 30}});
            view->setBackgroundColor(Color::white());
            return ViewRenderer::renderView(*view, 2.0).value_or(Image());
        };
        const Image cut = draw(text);
        ASSERT_FALSE(cut.empty()) << c.name;
        int matches = 0;
        for (size_t n = 1; n < text.size(); ++n) {
            const std::string start = text.substr(0, n) + kTailEllipsis;
            if (text[n - 1] != ' ' && plat::ui::TextMetrics::current().measure(start, font).width <= c.room + 0.5 &&
                draw(start).pixels() == cut.pixels()) {
                ++matches;
            }
        }
        EXPECT_EQ(matches, 1) << c.name << " is not drawn as a start of its text and an ellipsis";
    }
    plat::ui::TextMetrics::install(nullptr);
}

} // namespace
