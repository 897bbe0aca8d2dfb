// The rich text's elements and layout: sizing to content or to a width, the
// cut of runs by word and by character (progress on a row narrower than one
// character included), line breaks, images, custom nodes, alignment,
// opacity, element list misuse, links tapped on their renderers, and a
// frame drawn and read back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "RichTextTestSupport.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "platform/ApplicationProtocol.h"

namespace fw::test {
namespace {

using HAlign = RichText::HorizontalAlignment;
using LinkHandler = ui::LinkHandler;
using VAlign = RichText::VerticalAlignment;

TEST_F(RichTextTest, AnEmptyRichTextThatAdaptsToItsContentHasNoSize)
{
    RichText* richText = RichText::create();
    ASSERT_NE(richText, nullptr);
    // A new rich text sizes itself to its content until a width is set, so an empty one comes out
    // as 0 x 0.
    EXPECT_TRUE(richText->isIgnoreContentAdaptWithSize());
    richText->formatText();
    EXPECT_EQ(richText->getContentSize(), Size(0, 0));
    EXPECT_EQ(richText->getDescription(), "RichText");
}

TEST_F(RichTextTest, ElementsShareOneRowSizedToThemUntilAMaximumWidthWrapsThem)
{
    RichText* richText = RichText::create();
    // Two elements rather than one, so that the row has to join the pieces and take the height of
    // the taller one.
    richText->pushBackElement(mono("one two three "));
    richText->pushBackElement(mono("four five six seven"));
    // Nothing is laid out before the pass.
    EXPECT_EQ(richText->getContentSize(), Size(0, 0));
    scene->addChild(richText);
    // The frame runs the layout pass; no formatText() call is needed for a widget in the scene.
    frames();
    const std::vector<Node*> pieces = renderers(richText);
    ASSERT_EQ(pieces.size(), 2u);
    const float rowHeight = std::max(pieces[0]->getContentSize().height, pieces[1]->getContentSize().height);
    EXPECT_TRUE(near(richText->getContentSize(),
                     Size(pieces[0]->getContentSize().width + pieces[1]->getContentSize().width, rowHeight)));
    // rows() gives one string per row, with "|" between the pieces that share it.
    EXPECT_EQ(rows(richText), std::vector<std::string>({"one two three |four five six seven"}));

    richText->setMaxLineWidth(200);
    // Setting a maximum width also ends sizing to content, which the width check further down
    // depends on.
    EXPECT_FALSE(richText->isIgnoreContentAdaptWithSize());
    frames();
    const std::vector<std::string> wrapped = rows(richText);
    ASSERT_GT(wrapped.size(), 1u);
    float right = 0;
    for (Node* node : renderers(richText)) {
        // The position is a piece's left edge, so adding its width gives the right edge; the
        // largest of them must stay within the row.
        right = std::max(right, node->getPositionX() + node->getContentSize().width);
    }
    EXPECT_LE(right, 200);
    // The widget takes the whole maximum width, not the width of its longest row.
    EXPECT_FLOAT_EQ(richText->getContentSize().width, 200);
    // All rows use the same font and so have the same height. The tolerance allows for rounding in
    // the sum.
    EXPECT_NEAR(richText->getContentSize().height, rowHeight * static_cast<float>(wrapped.size()), 0.01f);
}

// A case with its expected position. The values -1, 1 and -2 are marks for places that depend on
// the size of the run and are worked out in the loop.
struct AlignmentCase {
    HAlign horizontal;
    VAlign vertical;
    float x; // of the run's left edge, in a 100 x 100 widget
    float y; // of the run's middle line
};

TEST_F(RichTextTest, TheBlockIsAlignedInAFixedSizeWidgetAndCentredVerticallyAtFirst)
{
    RichText* first = RichText::create();
    EXPECT_EQ(first->getVerticalAlignment(), VAlign::CENTER);
    EXPECT_EQ(first->getHorizontalAlignment(), HAlign::LEFT);

    const AlignmentCase cases[] = {
        {HAlign::LEFT, VAlign::TOP, 0, -1},
        {HAlign::LEFT, VAlign::CENTER, 0, 50},
        {HAlign::RIGHT, VAlign::BOTTOM, -1, 1},
        {HAlign::CENTER, VAlign::CENTER, -2, 50},
    };
    for (const AlignmentCase& c : cases) {
        RichText* richText = RichText::create();
        // Needed for the fixed size: while the widget adapts to its content, the pass would
        // replace the 100 x 100 with the size of the run.
        richText->ignoreContentAdaptWithSize(false);
        richText->setContentSize(Size(100, 100));
        richText->pushBackElement(mono("ab"));
        richText->setAlignment(c.horizontal, c.vertical);
        richText->formatText();
        Node* run = renderers(richText).at(0);
        const Size size = run->getContentSize();
        // -1 / -2: the far edge or the middle, which depend on the run's size.
        const float x = c.x == -1 ? 100 - size.width : c.x == -2 ? (100 - size.width) / 2 : c.x;
        // -1 is the top and 1 the bottom. For a run 20 high the middle line is at 90 or at 10;
        // centred it is at 50 whatever the height.
        const float y = c.y == -1 ? 100 - size.height / 2 : c.y == 1 ? size.height / 2 : c.y;
        EXPECT_FLOAT_EQ(run->getPositionX(), x) << static_cast<int>(c.horizontal);
        EXPECT_FLOAT_EQ(run->getPositionY(), y) << static_cast<int>(c.vertical);
        // This anchor is why x is compared with the left edge and y with the middle line.
        EXPECT_EQ(run->getAnchorPoint(), Vec2(0, 0.5f));
        EXPECT_EQ(richText->getContentSize(), Size(100, 100));
    }
}

// One formatting case: what is on the row before the run (a run of the
// monospaced font, or a node of a width in characters), the row width in
// characters of the font, the run, and the rows that result.
struct CutCase {
    // Shown by SCOPED_TRACE with a failure, to tell which case of the loop it belongs to.
    const char* name;
    RichText::WrapMode mode;
    std::string before; // a run placed first, when not empty
    float nodeWidth;    // a node placed first, in characters, when above 0
    // Half characters keep the cut clear of rounding: 8.5 holds eight characters for certain. In a
    // CJK case 0 stands for two and a half characters.
    float rowWidth;     // in characters
    std::string run;    // in the monospaced font, or the CJK font when cjk
    bool cjk;
    std::vector<std::string> expected;
};

TEST_F(RichTextTest, RunsAreCutByWordOrByCharacterAndEveryRowMakesProgress)
{
    // All widths are multiples of one character's advance, so the cases do not depend on the exact
    // metrics of the font. An advance of 0 would make every row width 0, hence the check.
    const float advance = monoAdvance();
    ASSERT_GT(advance, 0);
    const std::string cjkFont = wqyMicroHei();
    // "hello world" at 8.5 fits "hello wo", so the cut goes back to the space. After "xx" a row of
    // 6.5 has 4.5 left: "abcdefgh" moves down whole, overflows there and leaves an empty row
    // behind it. By character, five x in 10.5 leave 5.5, which takes "abcde". After a node of 6 on
    // a row of 4.5 nothing is left: by word the run starts a new row, by character all but its
    // last character stay beside the node.
    const CutCase cases[] = {
        {"the space at the cut is dropped", RichText::BY_WORD, "", 0, 8.5f, "hello world", false, {"hello", "world"}},
        {"a word moves whole off a filled row, and overflows a fresh one",
         RichText::BY_WORD,
         "xx",
         0,
         6.5f,
         "abcdefgh",
         false,
         {"xx", "abcdefgh", ""}},
        {"a lone boundary first keeps all but the last character",
         RichText::BY_WORD,
         "",
         0,
         2.5f,
         " abc",
         false,
         {" ab", "c"}},
        {"CJK text breaks between any two characters", RichText::BY_WORD, "", 0, 0, "一二三四", true, {"一二", "三四"}},
        {"by character the cut is the largest count that fits",
         RichText::BY_CHARACTER,
         "xxxxx",
         0,
         10.5f,
         "abcdefghij",
         false,
         {"xxxxx|abcde", "fghij"}},
        {"a character wider than a row still takes one",
         RichText::BY_CHARACTER,
         "",
         0,
         0.5f,
         "abc",
         false,
         {"a", "b", "c"}},
        {"a CJK character wider than a row still takes one", RichText::BY_WORD, "", 0, 0.2f, "一", true, {"一"}},
        {"by word a run after a too-wide node starts a new row",
         RichText::BY_WORD,
         "",
         6,
         4.5f,
         "abc",
         false,
         {"[node]", "abc"}},
        {"by character it leaves its last character to the next row",
         RichText::BY_CHARACTER,
         "",
         6,
         4.5f,
         "abc",
         false,
         {"[node]|ab", "c"}},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        RichText* richText = RichText::create();
        richText->setWrapMode(c.mode);
        // Measures one CJK character at size 20, the size the CJK runs below are made with; the
        // monospaced advance would not fit them.
        Label* cjkProbe = Label::createWithTTF("一", cjkFont, 20);
        const float cjkAdvance = cjkProbe->getContentSize().width;
        // Three ways to a width: 2.5 CJK characters when none is given, which puts two on a row; a
        // given share of one CJK character; or a multiple of the monospaced advance.
        const float rowWidth = c.cjk && c.rowWidth == 0 ? cjkAdvance * 2.5f
                               : c.cjk                  ? cjkAdvance * c.rowWidth
                                                        : advance * c.rowWidth;
        richText->setMaxLineWidth(rowWidth);
        if (!c.before.empty()) {
            richText->pushBackElement(mono(c.before));
        }
        if (c.nodeWidth > 0) {
            Node* node = Node::create();
            // Wider than the row in both cases that use it, 6 characters against 4.5, so the run
            // after it starts with no room left.
            node->setContentSize(Size(advance * c.nodeWidth, 10));
            richText->pushBackElement(RichElementCustomNode::create(0, Color3B::WHITE, 255, node));
        }
        richText->pushBackElement(c.cjk ? RichElementText::create(0, Color3B::WHITE, 255, c.run, cjkFont, 20, 0, "")
                                        : mono(c.run));
        richText->formatText();
        EXPECT_EQ(rows(richText), c.expected);
    }
}

TEST_F(RichTextTest, LineBreaksInARowMakeAnEmptyRowOfNoHeight)
{
    // Builds a new widget for each call, so that the heights compared below differ only by the
    // spacing and the second break.
    auto heightWith = [this](float verticalSpace, bool twoBreaks) {
        RichText* richText = RichText::create();
        richText->setVerticalSpace(verticalSpace);
        richText->pushBackElement(mono("a"));
        richText->pushBackElement(RichElementNewLine::create(0, Color3B::WHITE, 255));
        if (twoBreaks) {
            richText->pushBackElement(RichElementNewLine::create(0, Color3B::WHITE, 255));
        }
        richText->pushBackElement(mono("b"));
        richText->formatText();
        // The rows read the same with one break or two; the empty row shows only in the height. An
        // EXPECT is needed here, as an ASSERT cannot be used in a function that returns a value.
        EXPECT_EQ(rows(richText), std::vector<std::string>({"a", "b"}));
        return richText->getContentSize().height;
    };
    const float oneBreak = heightWith(0, false);
    // Without vertical space the second break adds nothing, because a row with no pieces has no
    // height.
    EXPECT_FLOAT_EQ(heightWith(0, true), oneBreak);
    // Three rows, two gaps.
    EXPECT_FLOAT_EQ(heightWith(5, true), oneBreak + 10);
}

TEST_F(RichTextTest, AnImageTakesItsGivenWidthKeepsItsHeightAndOneThatFailsLeavesNoGap)
{
    ScratchFolder folder;
    const std::string picture = folder.png("red.png", 20, 10, Color4B(255, 0, 0, 255));
    RichText* richText = RichText::create();
    richText->setMaxLineWidth(400);
    RichElementImage* image = RichElementImage::create(0, Color3B::WHITE, 255, picture);
    // -1 means that no size was given, and the picture's own is used.
    EXPECT_EQ(image->getWidth(), -1);
    EXPECT_EQ(image->getHeight(), -1);
    image->setWidth(50);
    richText->pushBackElement(mono("a"));
    // Placed between the text and the good image, so that any room kept for the missing file would
    // push the image to the right.
    richText->pushBackElement(RichElementImage::create(0, Color3B::WHITE, 255, folder.path() + "/missing.png"));
    richText->pushBackElement(image);
    richText->formatText();
    const std::vector<Node*> pieces = renderers(richText);
    // Two renderers for three elements: the missing picture made none.
    ASSERT_EQ(pieces.size(), 2u);
    // 50 wanted over the picture's 20 gives 2.5. The height was not given, so it is not scaled
    // along and stays at 1.
    EXPECT_FLOAT_EQ(pieces[1]->getScaleX(), 2.5f);
    EXPECT_FLOAT_EQ(pieces[1]->getScaleY(), 1.0f);
    // The image starts right where the text ends.
    EXPECT_FLOAT_EQ(pieces[1]->getPositionX(), pieces[0]->getContentSize().width);
    // The image carries a link listener in flowing mode, even without a url.
    EXPECT_NE(pieces[1]->getComponent(ui::ListenerComponent::COMPONENT_NAME), nullptr);
}

TEST_F(RichTextTest, EveryElementTakesTheWidgetsDisplayedOpacityAndKeepsItThroughAPass)
{
    // Run with and without cascading, since the opacity a child displays then does or does not
    // take in that of its parent.
    for (bool cascade : {false, true}) {
        RichText* richText = RichText::create();
        richText->setCascadeOpacityEnabled(cascade);
        RichElementText* run = mono("fade", 0);
        run->setOpacity(128);
        richText->pushBackElement(run);
        Node* node = Node::create();
        node->setContentSize(Size(5, 5));
        richText->pushBackElement(RichElementCustomNode::create(0, Color3B::WHITE, 90, node));
        scene->addChild(richText);
        frames();
        // The first pass gives each renderer the opacity of its own element, here 128 and 90.
        EXPECT_EQ(renderers(richText).at(0)->getOpacity(), 128);
        EXPECT_EQ(node->getOpacity(), 90);

        // A fade step changes the renderers in place, as a new pass would.
        richText->setOpacity(200);
        // The new opacity reaches the renderers without asking for another pass, so a fade does
        // not lay the text out again at each step.
        EXPECT_FALSE(richText->isFormatDirty());
        // The element takes the value as well and loses its own 128. Otherwise the next pass would
        // bring the old opacity back.
        EXPECT_EQ(run->getOpacity(), richText->getDisplayedOpacity());
        // Kept from before the next pass, to compare with what is displayed after it.
        const uint8_t displayed = renderers(richText).at(0)->getDisplayedOpacity();
        EXPECT_EQ(renderers(richText).at(0)->getOpacity(), richText->getDisplayedOpacity());
        EXPECT_EQ(node->getOpacity(), richText->getDisplayedOpacity());
        // The alignment matters little here: changing it brings on a new pass.
        richText->setAlignment(RichText::HorizontalAlignment::LEFT, RichText::VerticalAlignment::TOP);
        frames();
        // The renderers are fetched again, since a pass may have replaced the nodes seen before
        // it.
        EXPECT_EQ(renderers(richText).at(0)->getOpacity(), richText->getDisplayedOpacity());
        // Equal values before and after show that the pass does not apply the opacity a second
        // time.
        EXPECT_EQ(renderers(richText).at(0)->getDisplayedOpacity(), displayed) << cascade;
        // Taken out so that the next round has the scene to itself.
        richText->removeFromParent();
    }
}

TEST_F(RichTextTest, MisusedElementListCallsAreIgnored)
{
    RichText* richText = RichText::create();
    RichElementText* a = mono("a");
    RichElementText* b = mono("b");
    richText->pushBackElement(a);
    richText->pushBackElement(nullptr);
    // With one element the valid places are 0 and 1, so 2 lies past the end. Neither this call nor
    // the one with -1 may add b, clamped to an end or otherwise.
    richText->insertElement(b, 2);
    richText->insertElement(b, -1);
    richText->insertElement(nullptr, 0);
    richText->removeElement(1);
    richText->removeElement(-1);
    // b was never added, so there is nothing to remove, and a has to stay.
    richText->removeElement(b);
    ASSERT_EQ(richText->getElements().size(), 1);
    EXPECT_EQ(richText->getElements().at(0), a);

    // Now in range: b goes in front and a moves to index 1, so removing 1 takes a and leaves b.
    richText->insertElement(b, 0);
    richText->removeElement(1);
    ASSERT_EQ(richText->getElements().size(), 1);
    EXPECT_EQ(richText->getElements().at(0), b);
    richText->clearElement();
    EXPECT_TRUE(richText->getElements().empty());
}

TEST_F(RichTextTest, ElementsMadeBareHaveDefinedFieldsAndFormatSafely)
{
    // Made with new instead of create(), so no pass through an init has set the fields; the values
    // checked below come from construction alone.
    auto* text = new RichElementText();
    auto* image = new RichElementImage();
    auto* custom = new RichElementCustomNode();
    auto* newLine = new RichElementNewLine();
    EXPECT_EQ(text->getTag(), 0);
    EXPECT_EQ(text->getOpacity(), 255);
    EXPECT_EQ(text->getFlags(), 0u);
    EXPECT_EQ(text->getOutlineSize(), -1);
    EXPECT_EQ(text->getShadowBlurRadius(), 0);
    EXPECT_FLOAT_EQ(text->getFontSize(), 12);
    EXPECT_EQ(image->getWidth(), -1);
    EXPECT_EQ(image->getHeight(), -1);
    // A custom node element without a node is allowed, and the passes below have to cope with it.
    EXPECT_EQ(custom->getCustomNode(), nullptr);
    EXPECT_TRUE(newLine->equalType(RichElement::Type::NEW_LINE));
    EXPECT_TRUE(custom->equalType(RichElement::Type::CUSTOM_NODE));

    RichText* richText = RichText::create();
    for (RichElement* element : std::vector<RichElement*>{text, image, custom, newLine}) {
        richText->pushBackElement(element);
        // Gives up the reference held since new and leaves the list as the owner. Before the push
        // it would have been the last reference, and the element would be gone.
        element->release();
    }
    // First on a single row, then wrapped at 50, so both kinds of layout meet an empty text, an
    // image without a path and a missing node.
    richText->formatText();
    richText->setMaxLineWidth(50);
    richText->formatText();
    EXPECT_FALSE(richText->isFormatDirty());
}

// Stands in for the application: records the urls it is asked to open. Made
// once and kept, since an application's end tears the process's pools down.
class RecordingApplication : public ApplicationProtocol {
public:
    static RecordingApplication& get()
    {
        static auto* application = new RecordingApplication();
        return *application;
    }
    // Puts this object in the process-wide application pointer. Each install() needs its
    // uninstall(), or later tests would find this application too.
    void install() { s_sharedApplication = this; }
    static void uninstall() { s_sharedApplication = nullptr; }

    // The overrides from here on give fixed answers; only openURL() does work that a test looks
    // at.
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
    void setAnimationInterval(float) override {}
    LanguageType getCurrentLanguage() override { return LanguageType::ENGLISH; }
    const char* getCurrentLanguageCode() override { return "en"; }
    Platform getTargetPlatform() override { return Platform::OS_IPHONE; }
    std::string getVersion() override { return ""; }
    // Notes the url and reports success, so nothing is opened on the machine running the tests.
    bool openURL(const std::string& url) override
    {
        opened.push_back(url);
        return true;
    }

    // Lives as long as the process, so a test has to clear it before relying on its contents.
    std::vector<std::string> opened;
};

class RichTextLinkTest : public RichTextTest {
protected:
    // A link run at the lower left corner of the view.
    RichText* linkAt(const LinkHandler& handler)
    {
        RichText* richText = RichText::create();
        richText->setAnchorPoint(Vec2::ZERO);
        richText->pushBackElement(mono("link", RichElementText::FLAG_LINK, "http://example.com/a"));
        // An empty handler is not passed on at all, which leaves the widget as it is when nobody
        // has set one.
        if (handler) {
            richText->setLinkHandler(handler);
        }
        scene->addChild(richText);
        // The pieces and their link listeners exist only after a layout pass, so touches are sent
        // after this.
        frames();
        return richText;
    }

    // Ends touches of the given fingers at once.
    void endTouches(const std::vector<Vec2>& points, EventTouch::EventCode code = EventTouch::EventCode::ENDED)
    {
        // Sized up front and never grown: the touch list holds pointers into this vector, which a
        // reallocation would leave dangling.
        std::vector<Touch> fingers(points.size());
        std::vector<Touch*> touches;
        for (size_t i = 0; i < points.size(); ++i) {
            // Touch positions count down from the top while the points are given from the bottom,
            // so y is turned over: a point 10 above the lower edge becomes kSize - 10.
            fingers[i].setTouchInfo(static_cast<int>(i), points[i].x, static_cast<float>(kSize) - points[i].y);
            touches.push_back(&fingers[i]);
        }
        // One event carries all the touches, which is how several fingers lifted together arrive.
        // No BEGAN event goes before it.
        EventTouch event;
        event.setEventCode(code);
        event.setTouches(touches);
        director->getEventDispatcher()->dispatchEvent(&event);
    }
};

TEST_F(RichTextLinkTest, ATouchEndingOnALinkCallsTheHandlerOncePerTouchWhereverItBegan)
{
    std::vector<std::string> urls;
    RichText* richText = linkAt([&](const std::string& url) { urls.push_back(url); });
    const Size size = richText->getContentSize();
    // The point inside is at x = 2, so a narrower link would make the rest of the test
    // meaningless.
    ASSERT_GT(size.width, 4);
    const Vec2 inside(2, size.height / 2);
    const Vec2 outside(size.width + 5, size.height / 2);

    Touch finger;
    // Begins beside the link and ends on it: where the touch started does not count.
    touch(finger, EventTouch::EventCode::BEGAN, outside);
    touch(finger, EventTouch::EventCode::ENDED, inside);
    EXPECT_EQ(urls, std::vector<std::string>({"http://example.com/a"}));

    endTouches({inside, inside});
    // One call from the first tap and two more from the event with two touches.
    EXPECT_EQ(urls.size(), 3u);
    endTouches({outside});
    // A cancelled touch is not a tap, even on the link; the count stays at 3, as it does for the
    // one ending outside.
    endTouches({inside}, EventTouch::EventCode::CANCELLED);
    EXPECT_EQ(urls.size(), 3u);
}

TEST_F(RichTextLinkTest, WithoutAHandlerTheApplicationOpensTheLink)
{
    RecordingApplication& application = RecordingApplication::get();
    // The application is shared by the whole process, so urls from earlier use are dropped first.
    application.opened.clear();
    application.install();
    RichText* richText = linkAt(nullptr);
    endTouches({Vec2(2, richText->getContentSize().height / 2)});
    // Taken out right after the tap, so the application is in place only while the link is being
    // opened.
    RecordingApplication::uninstall();
    EXPECT_EQ(application.opened, std::vector<std::string>({"http://example.com/a"}));
}

TEST_F(RichTextLinkTest, AHandlerThatClearsTheRichTextMidTouchIsSafe)
{
    // Declared before the handler, which captures the variable itself. It is null until linkAt()
    // returns; that is enough, because linkAt() sends no touches.
    RichText* richText = nullptr;
    int calls = 0;
    richText = linkAt([&](const std::string&) {
        ++calls;
        // Removes the very renderer whose listener is being called, and lays out again, while the
        // event still has a second touch to deliver.
        richText->clearElement();
        richText->formatText();
    });
    const Vec2 inside(2, richText->getContentSize().height / 2);
    endTouches({inside, inside});
    // The second touch still counts although the first call has emptied the widget, so the link's
    // listener and url must outlast the removal.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(renderers(richText).empty());
}

TEST_F(RichTextTest, AnImageAndTextAreDrawnWhereTheyAreLaidOut)
{
    ScratchFolder folder;
    const std::string picture = folder.png("green.png", 16, 16, Color4B(0, 255, 0, 255));
    RichText* richText = RichText::create();
    richText->setAnchorPoint(Vec2::ZERO);
    richText->pushBackElement(RichElementImage::create(0, Color3B::WHITE, 255, picture));
    // A white picture shows the tint unchanged, so blue on the screen proves that the element's
    // colour reaches the image.
    RichElementImage* tinted =
        RichElementImage::create(0, Color3B(0, 0, 255), 255, folder.png("w.png", 16, 16, Color4B::WHITE));
    richText->pushBackElement(tinted);
    scene->addChild(richText);
    frames();
    // Two pictures of 16 x 16 side by side, with no gap between them.
    EXPECT_EQ(richText->getContentSize(), Size(32, 16));
    // The points are the middles of the pictures: x = 8 for the one from 0 to 16, x = 24 for the
    // one from 16 to 32. x = 40 is past both and has to show the background.
    EXPECT_TRUE(about(at(8, 8), kGreen));
    EXPECT_TRUE(about(at(24, 8), kBlue));
    EXPECT_TRUE(about(at(40, 8), kBlack));
}

} // namespace
} // namespace fw::test
