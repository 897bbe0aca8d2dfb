// The page view: pages filling the view, the release that snaps or turns one
// page, the turning event, the dot indicator following the pages, and
// cloning.
#include <algorithm>
#include <cmath>
#include <vector>

#include "ScrollViewTestSupport.h"
#include "UiDrawTestSupport.h"
#include "base/ObjectFactory.h"
#include "ui/scrollviews/PageView.h"

namespace fw::test {
namespace {

using ui::PageView;
using ui::PageViewIndicator;

// The tests drive a page view with simulated touches and a clock they advance by hand, then step
// its scroll motion until it rests and compare the container's position with the page expected
// there. The probe subclass exposes the protected scroll state and runs that motion without the
// director's loop. A release only starts a scroll; nothing moves until the motion is stepped, and
// some tests rely on that gap. The fixture holds one view in the scene, and pages are added by
// each test that needs them.
class ProbePageView : public PageView {
public:
    static ProbePageView* create()
    {
        // The new view is autoreleased, so a caller has to give it an owner; the fixture adds it
        // to the scene.
        auto* view = new ProbePageView();
        view->init();
        view->autorelease();
        return view;
    }
    bool isAutoScrolling() const { return _autoScrolling; }
    float autoScrollEndTolerance() const { return getAutoScrollEndTolerance(); }
    float autoScrollTotalTime() const { return _autoScrollTotalTime; }
    void runMotion()
    {
        // The cap of 2000 steps keeps a motion that never settles from hanging the run; the
        // position checks after it would then fail instead.
        for (int frame = 0; frame < 2000 && _autoScrolling; ++frame) {
            update(kFrame);
        }
    }
};

// A 200 x 100 page view at (100, 100) of the window with three pages: page i
// rests at container x = -200 i.
class PageViewTest : public UiGLTest {
protected:
    void SetUp() override
    {
        UiGLTest::SetUp();
        // Without a GL context the base setup has not built a scene, so `view` stays null and
        // nothing more is prepared.
        if (!gl.context) {
            return;
        }
        view = ProbePageView::create();
        view->setContentSize(Size(200, 100));
        view->setPosition(Vec2(100, 100));
        scene->addChild(view);
    }

    void addPages(int count)
    {
        for (int i = 0; i < count; ++i) {
            // The widgets are added without a size of their own, because the view sizes its pages
            // during layout.
            view->addPage(Widget::create());
        }
        // Layout is forced here so that page sizes and positions can be read at once, without
        // waiting for a frame.
        view->doLayout();
    }

    // One stroke of the finger: down at x, one move by `lead` after a pause,
    // five moves by `step` 10 ms apart, then the lift, after `rest` seconds.
    void stroke(float x, float lead, float step, double rest)
    {
        Finger finger(dispatcher, kHeight);
        // A height of 150 is the middle of the view, which spans 100 to 200.
        Vec2 at(x, 150);
        finger.down(at);
        if (lead != 0.0f) {
            clock.clock.advance(0.3);
            at.x += lead;
            finger.move(at);
        }
        // A step of 0 skips the quick moves altogether, leaving a stroke made of the lead alone.
        // Otherwise a step of s points every 10 ms is a speed of 100 * s points per second.
        for (int i = 0; step != 0.0f && i < 5; ++i) {
            clock.clock.advance(0.01);
            at.x += step;
            finger.move(at);
        }
        // The time between the last move and the lift decides whether the release counts as fast:
        // 0 keeps the speed of the moves, while the slow strokes wait 0.6 seconds.
        clock.clock.advance(rest);
        finger.up(at);
    }

    // The positions come in dot order and in the indicator's own coordinates, where 0 is the
    // centre of a horizontal row.
    std::vector<float> dotXs() const
    {
        std::vector<float> xs;
        for (Sprite* dot : view->getIndicator()->getIndexNodes()) {
            xs.push_back(dot->getPosition().x);
        }
        return xs;
    }

    ProbePageView* view = nullptr;
};

TEST_F(PageViewTest, ANewPageViewIsHorizontalSnapsToCentresAndHasNoIndicator)
{
    EXPECT_EQ(view->getDescription(), "PageView");
    EXPECT_EQ(view->getDirection(), ScrollView::Direction::HORIZONTAL);
    EXPECT_EQ(view->getMagneticType(), ui::ListView::MagneticType::CENTER);
    EXPECT_FALSE(view->isScrollBarEnabled());
    EXPECT_EQ(view->getCurrentPageIndex(), -1);
    EXPECT_FLOAT_EQ(view->getAutoScrollStopEpsilon(), 0.001f);
    EXPECT_FLOAT_EQ(view->autoScrollEndTolerance(), 0.001f);
    EXPECT_FALSE(view->getIndicatorEnabled());
    EXPECT_EQ(view->getIndicatorPositionAsAnchorPoint(), Vec2(0.5f, 0.1f));
    // Off: the setters do nothing and the getters give the defaults.
    view->setIndicatorSpaceBetweenIndexNodes(40);
    view->setIndicatorIndexNodesScale(3);
    EXPECT_FLOAT_EQ(view->getIndicatorSpaceBetweenIndexNodes(), 23);
    EXPECT_FLOAT_EQ(view->getIndicatorIndexNodesScale(), 1);
    EXPECT_EQ(view->getIndicatorSelectedIndexColor(), Color3B(100, 100, 255));
    EXPECT_EQ(view->getIndicatorIndexNodesColor(), Color3B::WHITE);
    // The position is the anchor point times the view's size: 0.5 * 200 and 0.1 * 100.
    EXPECT_EQ(view->getIndicatorPosition(), Vec2(100, 10));

    view->setDirection(ScrollView::Direction::VERTICAL);
    EXPECT_EQ(view->getIndicatorPositionAsAnchorPoint(), Vec2(0.1f, 0.5f));
    // Scrolling both ways gets the same indicator place as vertical scrolling, at the left edge.
    view->setDirection(ScrollView::Direction::BOTH);
    EXPECT_EQ(view->getIndicatorPositionAsAnchorPoint(), Vec2(0.1f, 0.5f));

    auto* made = dynamic_cast<PageView*>(ObjectFactory::getInstance()->createObject("PageView"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getDescription(), "PageView");
}

// Three pages of 200 make the container 600 wide, with the last one starting at 2 * 200 = 400.
// After the resize it is 3 * 150 = 450, once layout has run again.
TEST_F(PageViewTest, PagesTakeTheViewsSizeAlsoAfterAResize)
{
    addPages(3);
    EXPECT_EQ(view->getInnerContainerSize(), Size(600, 100));
    EXPECT_EQ(view->getItem(2)->getContentSize(), Size(200, 100));
    EXPECT_FLOAT_EQ(view->getItem(2)->getLeftBoundary(), 400);
    view->setContentSize(Size(150, 80));
    view->doLayout();
    EXPECT_EQ(view->getItem(1)->getContentSize(), Size(150, 80));
    EXPECT_EQ(view->getInnerContainerSize(), Size(450, 80));
}

TEST_F(PageViewTest, JumpsAndScrollsCentreAPageAndTheCurrentPageFollowsTheContent)
{
    addPages(3);
    view->setCurrentPageIndex(2);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, -400);
    EXPECT_EQ(view->getCurrentPageIndex(), 2);
    // Valid indices end at 2, so this call is ignored and the container stays at -400.
    view->setCurrentPageIndex(3); // no such page
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, -400);

    struct Case {
        float time;
        float expected;
    } cases[] = {{0.5f, 0.5f}, {-1.0f, 1.0f}, {std::nanf(""), 1.0f}};
    // A negative or NaN duration falls back to one second, and the scroll still arrives.
    for (const Case& c : cases) {
        view->scrollToPage(0, c.time);
        ASSERT_TRUE(view->isAutoScrolling());
        EXPECT_FLOAT_EQ(view->autoScrollTotalTime(), c.expected);
        view->runMotion();
        EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, 0);
        EXPECT_EQ(view->getCurrentPageIndex(), 0);
        // Going back to page 2 gives the next case a real distance to scroll.
        view->setCurrentPageIndex(2);
    }
}

// The border lies between 499 and 510 points per second. Five moves of 5.1 shift the content by
// only 25.5 points, far less than half a page, so the turn there comes from speed and not from
// distance. In the last case the content is dragged 60 away and comes back 30, so at release it is
// still 30 short of page 1 and heading towards it, which snaps instead of turning to page 0.
TEST_F(PageViewTest, AReleaseSnapsUnlessFastAwayFromThePageThenTurnsExactlyOnePage)
{
    addPages(3);
    struct Case {
        const char* what;
        ptrdiff_t from;
        float lead;
        float step; // points per 10 ms
        ptrdiff_t to;
    } cases[] = {
        {"499 pt/s snaps back", 0, 0, -4.99f, 0},
        {"510 pt/s turns", 0, 0, -5.1f, 1},
        {"600 pt/s turns one page only", 0, 0, -12, 1},
        {"backwards", 1, 0, 6, 0},
        {"not past the last page", 2, 0, -6, 2},
        {"not before the first page", 0, 0, 6, 0},
        {"fast back towards the resting place snaps", 1, -60, 6, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->setCurrentPageIndex(c.from);
        // Strokes that begin leftwards start near the right edge and the others near the left, so
        // the finger stays inside the view, which spans 100 to 300.
        stroke(c.lead < 0 || c.step < 0 ? 280 : 120, c.lead, c.step, 0);
        // A scroll starts even when no page turns, since the content has to return to its resting
        // place.
        ASSERT_TRUE(view->isAutoScrolling());
        view->runMotion();
        EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, -200.0f * static_cast<float>(c.to));
        EXPECT_EQ(view->getCurrentPageIndex(), c.to);
    }
}

TEST_F(PageViewTest, OneTurningEventWhenTheScrollEndsOnAnotherPageThanTheTouchBegan)
{
    addPages(3);
    int turns = 0;
    std::vector<int> generic;
    view->addEventListener([&turns, this](Ref* sender, PageView::EventType event) {
        EXPECT_EQ(sender, view);
        EXPECT_EQ(event, PageView::EventType::TURNING);
        ++turns;
    });
    // This listener collects every code it gets, so the test counts only the zeros, which stand
    // for the turning event.
    view->addGenericEventListener([&generic](Ref*, int code) { generic.push_back(code); });

    // Three slow strokes from page 0 end nearest page 2; each release starts
    // a snap that the next touch freezes.
    stroke(290, -90, 0, 0.6);
    stroke(290, -180, 0, 0.6);
    stroke(290, -90, 0, 0.6);
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, -360);
    // At -360 page 2 is already the nearest, yet the event waits until the scroll has ended.
    EXPECT_EQ(turns, 0);
    view->runMotion();
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, -400);
    EXPECT_EQ(turns, 1);
    EXPECT_EQ(std::count(generic.begin(), generic.end(), 0), 1);

    // There and back again: no turn.
    stroke(110, 90, 0, 0.6);
    stroke(290, -90, 0, 0.6);
    view->runMotion();
    EXPECT_FLOAT_EQ(view->getInnerContainerPosition().x, -400);
    EXPECT_EQ(turns, 1);
}

TEST_F(PageViewTest, TheIndicatorShowsADotPerPageCentredWithTheHighlightOnTheCurrentPage)
{
    view->setIndicatorEnabled(true);
    PageViewIndicator* indicator = view->getIndicator();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->getPosition(), Vec2(100, 10));
    EXPECT_EQ(indicator->getLocalZOrder(), 10000);
    // With no pages there is nothing to highlight.
    EXPECT_FALSE(indicator->getCurrentIndexNode()->isVisible());
    addPages(3);
    ASSERT_EQ(indicator->getNumberOfIndexNodes(), 3);
    // Neighbouring dots are 55 apart, the 32 of a dot plus the default space of 23, and the row is
    // centred on 0.
    EXPECT_EQ(dotXs(), (std::vector<float>{-55, 0, 55}));
    for (Sprite* dot : indicator->getIndexNodes()) {
        EXPECT_EQ(dot->getContentSize(), Size(32, 32));
        EXPECT_FLOAT_EQ(dot->getPosition().y, 16);
        EXPECT_EQ(dot->getOpacity(), 76);
    }
    Sprite* current = indicator->getCurrentIndexNode();
    EXPECT_TRUE(current->isVisible());
    EXPECT_EQ(current->getColor(), Color3B(100, 100, 255));
    EXPECT_EQ(current->getPosition(), Vec2(-55, 16));

    view->setCurrentPageIndex(2);
    EXPECT_EQ(current->getPosition(), Vec2(55, 16));

    // Removing a page drops the first dot; the others re-centre.
    Sprite* second = indicator->getIndexNodes().at(1);
    view->removePageAtIndex(1);
    ASSERT_EQ(indicator->getNumberOfIndexNodes(), 2);
    EXPECT_EQ(indicator->getIndexNodes().at(0), second);
    EXPECT_EQ(dotXs(), (std::vector<float>{-27.5f, 27.5f}));

    // Scale makes the dots larger but does not enter into the spacing, so the row stays put.
    view->setIndicatorIndexNodesScale(2);
    EXPECT_EQ(dotXs(), (std::vector<float>{-27.5f, 27.5f}));
    EXPECT_FLOAT_EQ(indicator->getIndexNodes().at(1)->getScale(), 2);
    // The distance becomes 32 + 8 = 40, which puts two dots at -20 and 20.
    view->setIndicatorSpaceBetweenIndexNodes(8);
    EXPECT_EQ(dotXs(), (std::vector<float>{-20, 20}));
    view->setIndicatorIndexNodesColor(Color3B(1, 2, 3));
    EXPECT_EQ(indicator->getIndexNodes().at(0)->getColor(), Color3B(1, 2, 3));
    EXPECT_EQ(current->getColor(), Color3B(100, 100, 255));

    // The indicator moves to 0.1 * 200 and 0.5 * 100. The dots now stack vertically with the first
    // at the top, so it gets y = 20, while x = 16 is half a dot.
    view->setDirection(ScrollView::Direction::VERTICAL);
    EXPECT_EQ(indicator->getPosition(), Vec2(20, 50));
    EXPECT_EQ(indicator->getIndexNodes().at(0)->getPosition(), Vec2(16, 20));

    view->removeAllPages();
    EXPECT_EQ(indicator->getNumberOfIndexNodes(), 0);
    EXPECT_FALSE(current->isVisible());

    // Disabling drops the indicator, so the pointers taken from it above must not be used from
    // here on.
    view->setIndicatorEnabled(false);
    EXPECT_EQ(view->getIndicator(), nullptr);
    view->setIndicatorEnabled(true);
    EXPECT_FLOAT_EQ(view->getIndicatorSpaceBetweenIndexNodes(), 23) << "a new indicator starts afresh";
}

TEST_F(PageViewTest, AnIndicatorEnabledAfterThePagesWaitsForTheNextChangeAndBadImagesAreRefused)
{
    addPages(2);
    view->setIndicatorEnabled(true);
    PageViewIndicator* indicator = view->getIndicator();
    // Enabling the indicator does not count the pages already present; the next added page brings
    // the count up to all three.
    EXPECT_EQ(indicator->getNumberOfIndexNodes(), 0);
    view->addPage(Widget::create());
    ASSERT_EQ(indicator->getNumberOfIndexNodes(), 3);

    Texture2D* before = indicator->getIndexNodes().at(0)->getTexture();
    ASSERT_NE(before, nullptr);
    view->setIndicatorIndexNodesTexture("no/such/dot.png", PageViewIndicator::TextureType::LOCAL);
    view->setIndicatorIndexNodesTexture("no-such-frame", PageViewIndicator::TextureType::PLIST);
    // The cast makes a texture type outside the ones used above, which must be refused like an
    // image that cannot be found.
    view->setIndicatorIndexNodesTexture("dot.png", static_cast<PageViewIndicator::TextureType>(5));
    EXPECT_EQ(indicator->getIndexNodes().at(0)->getTexture(), before);
    // A dot made after the refused calls still has the default size, so none of the bad names was
    // remembered for later dots.
    view->addPage(Widget::create());
    EXPECT_EQ(indicator->getNumberOfIndexNodes(), 4);
    EXPECT_EQ(indicator->getIndexNodes().at(3)->getContentSize(), Size(32, 32));

    // An image that loads replaces every dot's, and the row re-centres on
    // the new size.
    ScratchFolder folder;
    const std::string small = folder.png("small.png", 16, 16, Color4B(255, 255, 255, 255));
    view->setIndicatorIndexNodesTexture(small, PageViewIndicator::TextureType::LOCAL);
    EXPECT_EQ(indicator->getCurrentIndexNode()->getContentSize(), Size(16, 16));
    // The distance is now 16 + 23 = 39, so four dots start at -1.5 * 39 = -58.5.
    EXPECT_EQ(dotXs(), (std::vector<float>{-58.5f, -19.5f, 19.5f, 58.5f}));
    view->addPage(Widget::create());
    EXPECT_EQ(indicator->getIndexNodes().at(4)->getContentSize(), Size(16, 16));
    EXPECT_FLOAT_EQ(indicator->getIndexNodes().at(4)->getPosition().y, 8);
}

TEST_F(PageViewTest, ACloneKeepsItsSettingsAndTurnsForItself)
{
    addPages(3);
    view->setAutoScrollStopEpsilon(0.01f);
    view->setIndicatorPositionAsAnchorPoint(Vec2(0.3f, 0.7f));
    std::vector<Ref*> senders;
    view->addEventListener([&senders](Ref* sender, PageView::EventType) { senders.push_back(sender); });
    // The jump happens with the listener in place but reports no turn, as the final check finds
    // only the clone's entry.
    view->setCurrentPageIndex(1);

    auto* copy = dynamic_cast<PageView*>(view->clone());
    ASSERT_NE(copy, nullptr);
    scene->addChild(copy);
    EXPECT_FLOAT_EQ(copy->getAutoScrollStopEpsilon(), 0.01f);
    EXPECT_EQ(copy->getIndicatorPositionAsAnchorPoint(), Vec2(0.3f, 0.7f));
    EXPECT_EQ(copy->getCurrentPageIndex(), 1);
    EXPECT_EQ(copy->getItems().size(), 3);
    copy->scrollToPage(2, 0.1f);
    // Thirty steps of 0.01 make 0.3 seconds, well beyond the 0.1 second scroll.
    for (int i = 0; i < 30; ++i) {
        copy->update(0.01f);
    }
    // The listener was copied with the view, and it names the clone as the sender; the model
    // reports nothing.
    EXPECT_EQ(senders, std::vector<Ref*>{copy});
}

} // namespace
} // namespace fw::test
