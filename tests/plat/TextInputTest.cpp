// The multi-line text view (typing offered to its delegate, the return key,
// its fitting height) and the label that finds web addresses and reports a
// tapped one.
#include <string>
#include <vector>

#include "UiTest.h"
#include "plat/ui/Keyboard.h"
#include "plat/ui/LinkLabel.h"
#include "plat/ui/TapGestureRecognizer.h"
#include "plat/ui/TextMetrics.h"
#include "plat/ui/TextView.h"

using plat::ui::LinkLabel;
using plat::ui::TextView;

namespace {

// Each call is written down as a short line of text in the order it came, so a test compares the
// whole conversation with one vector. The answers are steered by allowBegin and refuse, which a
// test may change between steps.
struct TextEditRecorder : plat::ui::TextViewDelegate {
    bool allowBegin = true;
    std::string refuse; // a replacement refused
    std::vector<std::string> events;

    bool textViewShouldBeginEditing(TextView&) override
    {
        events.push_back("should begin");
        return allowBegin;
    }
    void textViewDidBeginEditing(TextView&) override { events.push_back("began"); }
    void textViewDidEndEditing(TextView&) override { events.push_back("ended"); }
    bool textViewShouldChangeTextInRange(TextView& view, size_t location, size_t length,
                                         const std::string& replacement) override
    {
        events.push_back("change " + std::to_string(location) + "+" + std::to_string(length) + " '" + replacement +
                         "'");
        // The question comes before the text changes, so view.text() is still the old text here.
        // These tests only append, which makes the location equal to its size; a test that typed
        // in the middle would fail on this line.
        EXPECT_EQ(location, view.text().size());
        return replacement != refuse;
    }
    void textViewDidChange(TextView& view) override { events.push_back("changed to '" + view.text() + "'"); }
};

} // namespace

class TextInputTest : public uitest::UiTest {};

TEST_F(TextInputTest, TypingIsOfferedToTheDelegateAndReturnTypesALineBreak)
{
    auto view = add<TextView>(root());
    view->setFrame(plat::Rect{{10, 10}, {200, 80}});
    auto recorder = std::make_shared<TextEditRecorder>();
    recorder->refuse = "!";
    view->setDelegate(recorder);
    // The tap starts editing, which accounts for "should begin" and "began" at the head of the
    // expected list, before any typing.
    ASSERT_TRUE(driver.tap(view.get())) << driver.lastRefusal();
    EXPECT_TRUE(view->isEditing());
    EXPECT_TRUE(plat::ui::Keyboard::isVisible());
    ASSERT_TRUE(view->insertText("ab"));
    // insertText() still answers true when the delegate turns the replacement down. The refusal
    // shows only in the events: "change 2+0 '!'" has no "changed to" after it, and the line break
    // that follows is again offered at 2.
    ASSERT_TRUE(view->insertText("!"));
    ASSERT_TRUE(view->pressReturn());
    // Text set from code is not put to the delegate: the expected list goes from the line break
    // straight to "ended", although the text is "set" by then.
    view->setText("set");
    view->resignFirstResponder();
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"should begin", "began", "change 0+0 'ab'", "changed to 'ab'", "change 2+0 '!'",
                                        "change 2+0 '\n'", "changed to 'ab\n'", "ended"}));
    EXPECT_EQ(view->text(), "set");
}

TEST_F(TextInputTest, ANonEditableOrRefusingViewTakesNoText)
{
    auto view = add<TextView>(root());
    view->setFrame(plat::Rect{{10, 10}, {200, 80}});
    auto recorder = std::make_shared<TextEditRecorder>();
    view->setDelegate(recorder);
    recorder->allowBegin = false;
    EXPECT_FALSE(view->insertText("x"));
    // Beginning is allowed again, so the refusals below can come only from the view not being
    // editable.
    recorder->allowBegin = true;
    view->setEditable(false);
    EXPECT_FALSE(driver.tap(view.get()));
    EXPECT_FALSE(view->insertText("x"));
    EXPECT_EQ(view->text(), "");
}

TEST_F(TextInputTest, TheFittingHeightCountsLinesAndInsets)
{
    TextView view;
    view.setFont(plat::ui::Font::system(10));
    // The height of one line is measured rather than written down, so the expected heights follow
    // the font's metrics.
    const double line = plat::ui::TextMetrics::current().measure("x", view.font()).height;
    struct Case {
        const char* text;
        double width;
        int lines;
    };
    // The fixed metric: 5 points a character at size 10, 10 of the width
    // going to the insets.
    for (const Case& c : std::vector<Case>{{"", 100, 1},
                                           {"short", 100, 1},
                                           {"two\nlines", 100, 2},
                                           {"ends with a break\n", 200, 2},
                                           {"aaaa bbbb cccc dddd", 40, 4}}) {
        // Width 40 leaves 30 points, or six characters; two words and their space need nine, so
        // "aaaa bbbb cccc dddd" takes four lines. A closing line break opens a line of its own,
        // and an empty text still counts as one. The 16 is the height of the default insets.
        view.setText(c.text);
        EXPECT_NEAR(view.sizeThatFits(plat::Size{c.width, 100}).height, c.lines * line + 16, 1.0) << c.text;
    }
    view.setText("");
    view.setTextContainerInset(plat::EdgeInsets{});
    EXPECT_NEAR(view.sizeThatFits(plat::Size{100, 100}).height, line, 1.0);
}

TEST_F(TextInputTest, AddressesAreFoundAtWordStartsWithoutClosingPunctuation)
{
    struct Case {
        const char* text;
        std::vector<std::string> urls;
    };
    for (const Case& c : std::vector<Case>{
             {"no address here", {}},
             {"https://a.test/x?y=1&z=2", {"https://a.test/x?y=1&z=2"}},
             {"see http://a.test.", {"http://a.test"}},
             {"(www.a.test/p), HTTPS://B.test!", {"http://www.a.test/p", "HTTPS://B.test"}},
             {"xhttp://a.test and http:// alone", {}},
             {"\xE4\xBD\xA0https://a.test/\xE5\xA5\xBD", {"https://a.test/"}},
             {"https://a.test\nwww.b.test", {"https://a.test", "http://www.b.test"}},
         }) {
        std::vector<std::string> urls;
        for (const auto& link : LinkLabel::detectLinks(c.text)) {
            urls.push_back(link.url);
        }
        EXPECT_EQ(urls, c.urls) << c.text;
    }
}

TEST_F(TextInputTest, ATapReportsTheFirstAddressAndPassesOnWithoutOne)
{
    auto label = add<LinkLabel>(root());
    label->setFrame(plat::Rect{{10, 10}, {300, 40}});
    label->setUserInteractionEnabled(true);
    std::vector<std::string> tapped;
    label->setLinkTapped([&](const std::string& url) { tapped.push_back(url); });
    label->setLinkText("one https://a.test two www.b.test");
    ASSERT_EQ(label->runs().size(), 2u);
    EXPECT_TRUE(label->runs()[0].underline);
    EXPECT_EQ(label->text().substr(label->runs()[1].location, label->runs()[1].length), "www.b.test");
    ASSERT_TRUE(driver.tap(label.get())) << driver.lastRefusal();
    EXPECT_TRUE(label->tapLink(1));
    EXPECT_FALSE(label->tapLink(2));
    EXPECT_EQ(tapped, (std::vector<std::string>{"https://a.test", "http://www.b.test"}));

    // Without an address the tap goes to the view below.
    int below = 0;
    // The recognizer sits on the root view, so below counts only the taps that the label lets
    // through.
    root().addGestureRecognizer(std::make_shared<plat::ui::TapGestureRecognizer>([&](auto&) { ++below; }));
    label->setLinkText("plain words");
    EXPECT_TRUE(label->links().empty());
    ASSERT_TRUE(driver.tap(label.get())) << driver.lastRefusal();
    EXPECT_EQ(below, 1);
    EXPECT_EQ(tapped.size(), 2u);
}
