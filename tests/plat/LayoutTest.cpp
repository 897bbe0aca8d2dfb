#include <stdexcept>
#include <string>

#include "UiTest.h"
#include "plat/Log.h"
#include "plat/ui/Button.h"
#include "plat/ui/Label.h"
#include "plat/ui/LayoutEngine.h"
#include "plat/ui/TextMetrics.h"

using namespace uitest;
using plat::ui::Button;
using plat::ui::Font;
using plat::ui::Label;
using plat::ui::LayoutEngine;
using plat::ui::LayoutError;

namespace {

class LayoutTest : public UiTest {};

TEST_F(LayoutTest, EdgesCentresAndSizesPlaceViews)
{
    auto box = add(root());
    rule(root(), *box, Attribute::CenterX, &root(), Attribute::CenterX);
    rule(root(), *box, Attribute::CenterY, &root(), Attribute::CenterY, -20);
    size(*box, *box, Attribute::Width, 300);
    rule(root(), *box, Attribute::Height, &root(), Attribute::Height, 0, 0.5);

    auto inner = add(*box); // pinned 10 in from the box's edges
    pin(*inner, *box, 10);
    auto corner = add(*box); // right and bottom, a quarter of the box's width wide
    rule(*box, *corner, Attribute::Trailing, box.get(), Attribute::Right);
    rule(*box, *corner, Attribute::Bottom, box.get(), Attribute::Bottom);
    rule(*box, *corner, Attribute::Width, box.get(), Attribute::Width, 0, 0.25);
    size(*corner, *corner, Attribute::Height, 75);
    auto framed = add(*box, Rect{{5, 6}, {7, 8}}); // no rules: its frame stands

    const struct {
        View* view;
        Rect expected;
    } cases[] = {
        {box.get(), {{37.5, 146.75}, {300, 333.5}}},
        {inner.get(), {{47.5, 156.75}, {280, 313.5}}},
        {corner.get(), {{262.5, 405.25}, {75, 75}}},
        {framed.get(), {{42.5, 152.75}, {7, 8}}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(sameRect(frameOf(*c.view), c.expected)) << c.view->describe();
    }
    // Frames are in the superview's space.
    EXPECT_TRUE(sameRect(inner->frame(), Rect{{10, 10}, {280, 313.5}}));
}

TEST_F(LayoutTest, ChangedConstantsAndPrioritiesMoveViews)
{
    auto v = add(root());
    rule(root(), *v, Attribute::Left, &root(), Attribute::Left);
    rule(root(), *v, Attribute::Top, &root(), Attribute::Top);
    size(*v, *v, Attribute::Width, 10);
    auto tall = size(*v, *v, Attribute::Height, 100);
    auto shortRule = size(*v, *v, Attribute::Height, 40);
    tall->setPriority(750);
    shortRule->setPriority(250);
    EXPECT_EQ(frameOf(*v).size.height, 100);

    // As a row switches between collapsed and expanded.
    tall->setPriority(250);
    shortRule->setPriority(750);
    EXPECT_EQ(frameOf(*v).size.height, 40);

    auto centre = rule(root(), *v, Attribute::CenterX, &root(), Attribute::CenterX);
    centre->setPriority(500); // weaker than the left edge: it gives way
    EXPECT_EQ(frameOf(*v).origin.x, 0);
    centre->setConstant(50);
    EXPECT_EQ(frameOf(*v).origin.x, 0);
    root().removeConstraint(root().constraints().front().get()); // the left edge goes
    EXPECT_EQ(frameOf(*v).origin.x, 232.5);
}

TEST_F(LayoutTest, MultipliedEdgesAndCentresCountFromTheViewHoldingBoth)
{
    // Two buttons at a quarter and three quarters of a box that does not
    // start at the window's edge; a box inside it half as far down as the
    // box's middle.
    auto box = add(root(), Rect{{40, 100}, {300, 200}});
    const struct {
        Attribute attribute;
        double multiplier;
        Rect expected; // in the window
    } cases[] = {
        {Attribute::CenterX, 0.5, {{105, 100}, {20, 10}}},
        {Attribute::CenterX, 1.5, {{255, 100}, {20, 10}}},
        {Attribute::CenterY, 0.5, {{40, 145}, {20, 10}}},
        {Attribute::Left, 2.0, {{40, 100}, {20, 10}}}, // the box's own left is 0 in its space
        {Attribute::Right, 0.5, {{170, 100}, {20, 10}}},
    };
    for (const auto& c : cases) {
        auto child = add(*box);
        size(*child, *child, Attribute::Width, 20);
        size(*child, *child, Attribute::Height, 10);
        rule(*box, *child, c.attribute, box.get(), c.attribute, 0, c.multiplier);
        const bool horizontal =
            c.attribute == Attribute::CenterX || c.attribute == Attribute::Left || c.attribute == Attribute::Right;
        rule(*box, *child, horizontal ? Attribute::Top : Attribute::Left, box.get(),
             horizontal ? Attribute::Top : Attribute::Left);
        EXPECT_TRUE(sameRect(frameOf(*child), c.expected))
            << plat::ui::attributeName(c.attribute) << " x " << c.multiplier;
        child->removeFromSuperview();
    }

    // Between siblings, both count from their superview.
    auto a = add(*box);
    auto b = add(*box);
    for (View* v : {a.get(), b.get()}) {
        size(*v, *v, Attribute::Width, 20);
        size(*v, *v, Attribute::Height, 10);
        rule(*box, *v, Attribute::Top, box.get(), Attribute::Top);
    }
    rule(*box, *a, Attribute::Left, box.get(), Attribute::Left, 30);
    rule(*box, *b, Attribute::Left, a.get(), Attribute::Left, 0, 2.0);
    EXPECT_TRUE(sameRect(frameOf(*b), Rect{{100, 100}, {20, 10}}));
}

TEST_F(LayoutTest, MinimumsHoldAgainstWhatContentAsks)
{
    // Fixed metrics: a character is half the font size wide, a line 1.2 sizes.
    auto label = add<Label>(root());
    label->setText("Hi");
    label->setFont(Font::system(10));
    rule(root(), *label, Attribute::Left, &root(), Attribute::Left, 20);
    rule(root(), *label, Attribute::Top, &root(), Attribute::Top, 20);
    auto minimum = size(root(), *label, Attribute::Height, 60, Relation::GreaterThanOrEqual);
    EXPECT_TRUE(sameRect(frameOf(*label), Rect{{20, 20}, {10, 60}}));

    minimum->setConstant(5); // the text is higher than the minimum now
    EXPECT_TRUE(sameRect(frameOf(*label), Rect{{20, 20}, {10, 12}}));

    // A required width squeezes the text; a weaker one gives way to it.
    auto narrow = size(*label, *label, Attribute::Width, 4);
    EXPECT_EQ(frameOf(*label).size.width, 4);
    narrow->setPriority(700);
    EXPECT_EQ(frameOf(*label).size.width, 10);
}

TEST_F(LayoutTest, WrappedLabelsAreAsHighAsTheirLinesAtTheWidthTheyGet)
{
    auto label = add<Label>(root());
    label->setNumberOfLines(0);
    label->setFont(Font::system(10));
    label->setLineSpacing(1.5);
    label->setText("aaaa bbbb cccc dddd"); // 95 points on one line
    rule(root(), *label, Attribute::Left, &root(), Attribute::Left, 100);
    rule(root(), *label, Attribute::Right, &root(), Attribute::Left, 150);
    rule(root(), *label, Attribute::Top, &root(), Attribute::Top);
    // Two words (45 points) a line: two lines of 12 with 1.5 between.
    EXPECT_TRUE(sameRect(frameOf(*label), Rect{{100, 0}, {50, 25.5}}));

    label->setNumberOfLines(1);
    EXPECT_EQ(frameOf(*label).size.height, 12);
}

TEST_F(LayoutTest, FittingHeightIsTheSmallestTheContentAllows)
{
    auto cell = std::make_shared<View>(Rect{{0, 0}, {200, 10}});
    auto title = add<Label>(*cell);
    title->setFont(Font::system(10));
    title->setNumberOfLines(0);
    title->setText(std::string(30, 'x')); // 150 points: two lines in 100
    rule(*cell, *title, Attribute::Left, cell.get(), Attribute::Left, 10);
    rule(*cell, *title, Attribute::Width, nullptr, Attribute::NotAnAttribute, 100);
    rule(*cell, *title, Attribute::Top, cell.get(), Attribute::Top, 4);
    size(*cell, *title, Attribute::Height, 36, Relation::GreaterThanOrEqual);
    auto bottom = rule(*cell, *cell, Attribute::Bottom, title.get(), Attribute::Bottom, 4);
    EXPECT_DOUBLE_EQ(cell->fittingHeight(200), 44.0); // the minimum of 36 wins over 24
    title->setText(std::string(90, 'x'));             // five lines: 60
    EXPECT_DOUBLE_EQ(cell->fittingHeight(200), 68.0);
    bottom->setPriority(250);
    size(*cell, *cell, Attribute::Height, 90)->setPriority(500);
    EXPECT_DOUBLE_EQ(cell->fittingHeight(200), 90.0);
}

// A row whose text keeps a minimum height one step below required, and whose
// centred button keeps a required gap to the row's bottom: the text's
// minimum sizes the row, and the gap holds by itself (it pinned the row to
// the button's height once the text was short).
TEST_F(LayoutTest, AMinimumSizesTheRowThoughAStrongerGapWasBrokenFirst)
{
    auto row = std::make_shared<View>(Rect{{0, 0}, {300, 10}});
    auto text = add<Label>(*row);
    text->setFont(Font::system(10));
    text->setNumberOfLines(0);
    rule(*row, *text, Attribute::Left, row.get(), Attribute::Left);
    rule(*row, *text, Attribute::Width, nullptr, Attribute::NotAnAttribute, 100);
    rule(*row, *text, Attribute::Top, row.get(), Attribute::Top, 5);
    rule(*row, *text, Attribute::Bottom, row.get(), Attribute::Bottom, -5);
    size(*row, *text, Attribute::Height, 67.5, Relation::GreaterThanOrEqual)->setPriority(999);
    auto button = add(*row);
    rule(*row, *button, Attribute::Right, row.get(), Attribute::Right);
    rule(*row, *button, Attribute::CenterY, row.get(), Attribute::CenterY);
    size(*button, *button, Attribute::Width, 50);
    auto buttonHeight = size(*button, *button, Attribute::Height, 34);
    auto gap = Constraint::create(row.get(), Attribute::Bottom, Relation::GreaterThanOrEqual, button.get(),
                                  Attribute::Bottom, 1.0, 5);
    row->addConstraint(gap);
    const struct {
        std::string text;
        double button;
        double height;
    } cases[] = {
        {"x", 34, 77.5},                 // the minimum, not the button, sizes the row
        {"", 34, 77.5},                  // no text at all
        {"x", 80, 90},                   // a button taller than the minimum
        {std::string(120, 'x'), 34, 82}, // six lines of 12: the text
    };
    for (const auto& c : cases) {
        text->setText(c.text);
        buttonHeight->setConstant(c.button);
        EXPECT_DOUBLE_EQ(row->fittingHeight(300), c.height) << c.text << " " << c.button;
    }
}

TEST_F(LayoutTest, ImpossibleAndOpenLayoutsFailLoudly)
{
    auto v = add(root());
    rule(root(), *v, Attribute::Left, &root(), Attribute::Left);
    rule(root(), *v, Attribute::Top, &root(), Attribute::Top);
    size(*v, *v, Attribute::Height, 10);
    try {
        driver.layout();
        FAIL() << "a view without a width was placed";
    } catch (const LayoutError& e) {
        EXPECT_NE(std::string(e.what()).find("ambiguous layout: nothing places plat::ui::View"), std::string::npos)
            << e.what();
        EXPECT_NE(std::string(e.what()).find("width"), std::string::npos) << e.what();
    }

    size(*v, *v, Attribute::Width, 10)->setIdentifier("narrow");
    size(*v, *v, Attribute::Width, 20);
    try {
        driver.layout();
        FAIL() << "two widths were both met";
    } catch (const LayoutError& e) {
        EXPECT_NE(std::string(e.what()).find("unable to satisfy"), std::string::npos) << e.what();
    }

    // Without the loud mode the stronger rule stands and the rest is logged.
    std::string logged;
    plat::setLogSink([&](const std::string& line) { logged += line + "\n"; });
    LayoutEngine::setFailLoudly(false);
    v->setNeedsLayout();
    driver.layout();
    LayoutEngine::setFailLoudly(true);
    plat::setLogSink(nullptr);
    EXPECT_EQ(v->frame().size.width, 10);
    EXPECT_NE(logged.find("unable to satisfy"), std::string::npos);
}

TEST_F(LayoutTest, ConstraintsGoWithTheViewsTheyPlace)
{
    auto a = add(root());
    auto b = add(root());
    pin(*a, root());
    rule(root(), *b, Attribute::Top, a.get(), Attribute::Top, 5);
    rule(root(), *b, Attribute::Left, a.get(), Attribute::Left);
    size(*b, *b, Attribute::Width, 10);
    size(*b, *b, Attribute::Height, 10);
    EXPECT_EQ(root().constraints().size(), 6u);
    a->removeFromSuperview();
    EXPECT_EQ(root().constraints().size(), 0u); // every rule naming a went
    EXPECT_EQ(b->constraints().size(), 2u);
    EXPECT_THROW(driver.layout(), LayoutError); // b has lost its place
}

TEST_F(LayoutTest, RulesMustBeHeldAboveTheirItemsAndMakeSense)
{
    auto a = add(root());
    auto b = add(root());
    pin(*b, root());
    rule(*b, *a, Attribute::Left, b.get(), Attribute::Left); // b is not above a
    EXPECT_THROW(driver.layout(), LayoutError);

    View other;
    const struct {
        Attribute first;
        View* second;
        Attribute secondAttribute;
    } nonsense[] = {
        {Attribute::Left, b.get(), Attribute::Width},
        {Attribute::Top, b.get(), Attribute::Left},
        {Attribute::Width, b.get(), Attribute::NotAnAttribute},
        {Attribute::Left, nullptr, Attribute::NotAnAttribute},
        {Attribute::NotAnAttribute, b.get(), Attribute::Left},
        {Attribute::Left, &other, Attribute::Left}, // not a shared view
    };
    for (const auto& n : nonsense) {
        EXPECT_THROW(Constraint::create(a.get(), n.first, Relation::Equal, n.second, n.secondAttribute),
                     std::invalid_argument);
    }
}

// The alert box of the SDK: a box centred in the alert, 300 wide, as high as
// its texts and buttons need; the title and content at least 60 and 40 high
// under each other, both buttons 10 under the content, 20 above the box's
// bottom. The buttons are 120 x 40 pictures.
struct AlertParts {
    std::shared_ptr<View> alert;
    std::shared_ptr<View> box;
    std::shared_ptr<Label> title;
    std::shared_ptr<Label> content;
    std::shared_ptr<Button> cancel;
    std::shared_ptr<Button> confirm;
};

TEST_F(LayoutTest, TheAlertBoxComesOutAsDrawn)
{
    const struct {
        bool hasTitle;
        bool hasContent;
        Rect box, title, content, cancel, confirm;
    } cases[] = {
        // Title only: the empty content keeps its 40 under the title and the
        // buttons sit 10 under the title, over it.
        {true,
         false,
         {{37.5, 258.5}, {300, 150}},
         {{57.5, 278.5}, {260, 60}},
         {{57.5, 348.5}, {260, 40}},
         {{57.5, 348.5}, {120, 40}},
         {{197.5, 348.5}, {120, 40}}},
        // Content only: it starts 20 below the top, at least 60 high; the
        // empty title keeps a minimum of 20.
        {false,
         true,
         {{37.5, 258.5}, {300, 150}},
         {{57.5, 278.5}, {260, 20}},
         {{57.5, 278.5}, {260, 60}},
         {{57.5, 348.5}, {120, 40}},
         {{197.5, 348.5}, {120, 40}}},
        // Both: the title at its minimum of 20 beside content, 10, 40 of
        // content, 10, the buttons.
        {true,
         true,
         {{37.5, 253.5}, {300, 160}},
         {{57.5, 273.5}, {260, 20}},
         {{57.5, 303.5}, {260, 40}},
         {{57.5, 353.5}, {120, 40}},
         {{197.5, 353.5}, {120, 40}}},
    };
    for (const auto& c : cases) {
        AlertParts p;
        p.alert = add(root());
        pin(*p.alert, root());
        View& alert = *p.alert;
        p.box = add(alert);
        p.title = add<Label>(alert);
        p.content = add<Label>(alert);
        p.cancel = add<Button>(alert);
        p.confirm = add<Button>(alert);
        p.title->setFont(Font::boldSystem(16));
        p.content->setFont(Font::system(14));
        for (auto* l : {p.title.get(), p.content.get()}) {
            l->setNumberOfLines(0);
        }
        if (c.hasTitle) {
            p.title->setText("Title");
        }
        if (c.hasContent) {
            p.content->setText("Content");
        }
        rule(alert, *p.box, Attribute::CenterX, &alert, Attribute::CenterX);
        rule(alert, *p.box, Attribute::CenterY, &alert, Attribute::CenterY);
        size(alert, *p.box, Attribute::Width, 300);
        rule(alert, *p.box, Attribute::Bottom, p.cancel.get(), Attribute::Bottom, 20);
        for (auto* l : {p.title.get(), p.content.get()}) {
            rule(alert, *l, Attribute::Left, p.box.get(), Attribute::Left, 20);
            rule(alert, *l, Attribute::Right, p.box.get(), Attribute::Right, -20);
        }
        rule(alert, *p.title, Attribute::Top, p.box.get(), Attribute::Top, 20);
        size(alert, *p.title, Attribute::Height, c.hasContent ? 20 : 60, Relation::GreaterThanOrEqual);
        if (c.hasTitle) {
            rule(alert, *p.content, Attribute::Top, p.title.get(), Attribute::Bottom, 10);
        } else {
            rule(alert, *p.content, Attribute::Top, p.box.get(), Attribute::Top, 20);
        }
        size(alert, *p.content, Attribute::Height, c.hasTitle ? 40 : 60, Relation::GreaterThanOrEqual);
        rule(alert, *p.cancel, Attribute::Left, p.box.get(), Attribute::Left, 20);
        rule(alert, *p.cancel, Attribute::Top, c.hasContent ? p.content.get() : p.title.get(), Attribute::Bottom, 10);
        rule(alert, *p.confirm, Attribute::Right, p.box.get(), Attribute::Right, -20);
        rule(alert, *p.confirm, Attribute::Top, p.cancel.get(), Attribute::Top);
        for (auto* b : {p.cancel.get(), p.confirm.get()}) {
            size(alert, *b, Attribute::Width, 120);
            size(alert, *b, Attribute::Height, 40);
        }
        EXPECT_TRUE(sameRect(frameOf(*p.box), c.box));
        EXPECT_TRUE(sameRect(frameOf(*p.title), c.title));
        EXPECT_TRUE(sameRect(frameOf(*p.content), c.content));
        EXPECT_TRUE(sameRect(frameOf(*p.cancel), c.cancel));
        EXPECT_TRUE(sameRect(frameOf(*p.confirm), c.confirm));
        p.alert->removeFromSuperview();
    }
}

// The message box: the box hugs its measured title (10 above, 60 below) and
// the confirm button is centred 10 under it.
TEST_F(LayoutTest, TheMessageBoxHugsItsTitle)
{
    auto alert = add(root());
    pin(*alert, root());
    auto box = add(*alert);
    auto title = add<Label>(*alert);
    auto confirm = add<Button>(*alert);
    const double titleHeight = 43.5;
    rule(*alert, *box, Attribute::CenterX, alert.get(), Attribute::CenterX);
    rule(*alert, *box, Attribute::CenterY, alert.get(), Attribute::CenterY);
    size(*alert, *box, Attribute::Width, 300);
    rule(*alert, *box, Attribute::Top, title.get(), Attribute::Top, -10);
    rule(*alert, *box, Attribute::Bottom, title.get(), Attribute::Bottom, 60);
    rule(*alert, *title, Attribute::Left, box.get(), Attribute::Left, 10);
    rule(*alert, *title, Attribute::Right, box.get(), Attribute::Right, -10);
    size(*alert, *title, Attribute::Height, titleHeight);
    rule(*alert, *confirm, Attribute::CenterX, title.get(), Attribute::CenterX);
    rule(*alert, *confirm, Attribute::Top, title.get(), Attribute::Bottom, 10);
    size(*alert, *confirm, Attribute::Width, 120);
    size(*alert, *confirm, Attribute::Height, 40);
    EXPECT_TRUE(sameRect(frameOf(*box), Rect{{37.5, 276.75}, {300, 113.5}}));
    EXPECT_TRUE(sameRect(frameOf(*title), Rect{{47.5, 286.75}, {280, 43.5}}));
    EXPECT_TRUE(sameRect(frameOf(*confirm), Rect{{127.5, 340.25}, {120, 40}}));
}

// The server picker's grid: buttons two a row, 10 and 132 in from the grid's
// left, rows 42 apart starting 10 down; the grid starts right of a 72.5 wide
// column inside a content view 10 in from the window's sides and 60 down.
TEST_F(LayoutTest, TheServerGridComesOutAsDrawn)
{
    auto window = add(root());
    rule(root(), *window, Attribute::CenterX, &root(), Attribute::CenterX);
    rule(root(), *window, Attribute::CenterY, &root(), Attribute::CenterY);
    size(*window, *window, Attribute::Width, 348.75);
    size(*window, *window, Attribute::Height, 348.75);
    auto content = add(*window);
    rule(*window, *content, Attribute::Left, window.get(), Attribute::Left, 10);
    rule(*window, *content, Attribute::Right, window.get(), Attribute::Right, -10);
    rule(*window, *content, Attribute::Top, window.get(), Attribute::Top, 60);
    size(*content, *content, Attribute::Height, 225);
    auto column = add(*content);
    rule(*content, *column, Attribute::Left, content.get(), Attribute::Left);
    rule(*content, *column, Attribute::Top, content.get(), Attribute::Top);
    rule(*content, *column, Attribute::Bottom, content.get(), Attribute::Bottom);
    size(*column, *column, Attribute::Width, 72.5);
    auto grid = add(*content);
    rule(*content, *grid, Attribute::Left, column.get(), Attribute::Right);
    rule(*content, *grid, Attribute::Right, content.get(), Attribute::Right);
    rule(*content, *grid, Attribute::Top, content.get(), Attribute::Top);
    rule(*content, *grid, Attribute::Bottom, content.get(), Attribute::Bottom);
    std::vector<std::shared_ptr<Button>> buttons;
    for (int d = 0; d < 10; ++d) {
        auto b = add<Button>(*grid);
        rule(*grid, *b, Attribute::Left, grid.get(), Attribute::Left, d % 2 == 0 ? 10 : 132);
        rule(*grid, *b, Attribute::Top, grid.get(), Attribute::Top, 42 * (d / 2) + 10);
        size(*b, *b, Attribute::Width, 112);
        size(*b, *b, Attribute::Height, 32);
        buttons.push_back(b);
    }
    const double left = 13.125 + 10; // the window's left, then the content's
    const double top = 159.125 + 60;
    EXPECT_TRUE(sameRect(frameOf(*grid), Rect{{left + 72.5, top}, {256.25, 225}}));
    const struct {
        int d;
        double x, y;
    } cases[] = {{0, 10, 10}, {1, 132, 10}, {2, 10, 52}, {7, 132, 136}, {9, 132, 178}};
    for (const auto& c : cases) {
        EXPECT_TRUE(
            sameRect(frameOf(*buttons[static_cast<size_t>(c.d)]), Rect{{left + 72.5 + c.x, top + c.y}, {112, 32}}))
            << "position " << c.d;
    }
}

TEST(TextMetrics, WrappingBreaksBetweenWordsThenInsideThem)
{
    const auto& m = plat::ui::TextMetrics::current();
    const Font f = Font::system(10); // 5 points a character
    const struct {
        const char* text;
        double width;
        std::vector<std::string> lines;
    } cases[] = {
        {"aaaa bbbb cccc", 40, {"aaaa", "bbbb", "cccc"}},
        {"aaaa bbbb cccc", 60, {"aaaa bbbb", "cccc"}},
        {"aaaa\nbb cc", 1000, {"aaaa", "bb cc"}},
        {"abcdefghij", 25, {"abcde", "fghij"}},
        {"\xe4\xbd\xa0\xe5\xa5\xbd\xe4\xb8\x96\xe7\x95\x8c",
         10,
         {"\xe4\xbd\xa0\xe5\xa5\xbd", "\xe4\xb8\x96\xe7\x95\x8c"}},
        {"aa  bb", 0, {"aa  bb"}},
        {"", 50, {""}},
        // Inside a word only between the characters a reader sees: a
        // letter keeps its accent, and a family joined by U+200D, wider
        // than the width, has a line of its own.
        {"e\u0301e\u0301e\u0301", 15, {"e\u0301", "e\u0301", "e\u0301"}},
        {"\U0001f468\u200d\U0001f469\u200d\U0001f467\U0001f468\u200d\U0001f469\u200d\U0001f467",
         20,
         {"\U0001f468\u200d\U0001f469\u200d\U0001f467", "\U0001f468\u200d\U0001f469\u200d\U0001f467"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m.wrap(c.text, f, c.width), c.lines) << c.text << " in " << c.width;
    }
    EXPECT_EQ(m.measureWrapped("aaaa bbbb cccc", f, 40, 2, 3).height, 27.0); // two of three lines
}

} // namespace
