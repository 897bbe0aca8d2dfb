// The list view: stacking items with their margin, the selection through
// inserts, removals and taps, the nearest item to a place, bringing items to
// a place (magnetic edges included), snapping after a release or a fling, and
// cloning.
#include <cmath>

#include "ScrollViewTestSupport.h"
#include "base/ObjectFactory.h"
#include "ui/scrollviews/ListView.h"

namespace fw::test {
namespace {

using ui::ListView;
using Magnetic = ListView::MagneticType;
using ListEvent = ListView::EventType;

// Opens the protected state of the automatic motion to the tests, so that they can start a fling
// with known numbers and run it without waiting for real frames.
class ProbeListView : public ListView {
public:
    static ProbeListView* create()
    {
        auto* view = new ProbeListView();
        view->init();
        view->autorelease();
        return view;
    }
    using ListView::startAutoScrollWithSpeed;
    bool isAutoScrolling() const { return _autoScrolling; }
    float autoScrollTotalTime() const { return _autoScrollTotalTime; }
    bool isAttenuated() const { return _autoScrollAttenuate; }
    // Steps the list by one frame's time until the motion ends. The limit of 2000 frames keeps a
    // motion that never settles from hanging the test; the position checked afterwards then fails
    // instead.
    void runMotion()
    {
        for (int frame = 0; frame < 2000 && _autoScrolling; ++frame) {
            update(kFrame);
        }
    }
};

Widget* item(float width, float height)
{
    Widget* widget = Widget::create();
    widget->setContentSize(Size(width, height));
    return widget;
}

// A vertical 200 x 100 list at (100, 100) of the window.
class ListViewTest : public UiGLTest {
protected:
    void SetUp() override
    {
        UiGLTest::SetUp();
        // Without a GL context no list is built, and the pointer stays null.
        if (!gl.context) {
            return;
        }
        list = ProbeListView::create();
        list->setContentSize(Size(200, 100));
        list->setPosition(Vec2(100, 100));
        scene->addChild(list);
    }

    // Ten items of 200 x 40 without margin: a container 400 high, item i
    // centred at y = 380 - 40 i.
    void fillTen()
    {
        for (int i = 0; i < 10; ++i) {
            list->pushBackCustomItem(item(200, 40));
        }
        // Shows the top 100 points of the 400 high container, which puts the container at y = 100
        // - 400 = -300. The positions in the tests below start from there.
        list->jumpToTop();
    }

    ProbeListView* list = nullptr;
};

TEST_F(ListViewTest, ANewListIsVerticalStacksItsChildrenAndIsMadeByName)
{
    EXPECT_EQ(list->getDescription(), "ListView");
    EXPECT_EQ(list->getDirection(), ScrollView::Direction::VERTICAL);
    EXPECT_EQ(list->getLayoutType(), ui::Layout::Type::VERTICAL);
    EXPECT_EQ(list->getGravity(), ListView::Gravity::CENTER_VERTICAL);
    EXPECT_EQ(list->getMagneticType(), Magnetic::NONE);
    EXPECT_TRUE(list->getMagneticAllowedOutOfBoundary());
    EXPECT_FLOAT_EQ(list->getScrollDuration(), 1.0f);
    EXPECT_EQ(list->getCurSelectedIndex(), -1);
    EXPECT_TRUE(list->isTouchEnabled());
    // A negative duration is ignored, and the default of one second remains.
    list->setScrollDuration(-2.0f);
    EXPECT_FLOAT_EQ(list->getScrollDuration(), 1.0f);

    list->setDirection(ScrollView::Direction::HORIZONTAL);
    EXPECT_EQ(list->getLayoutType(), ui::Layout::Type::HORIZONTAL);
    // BOTH is accepted as a direction, but items can stack along one axis only, so the layout type
    // keeps its last value.
    list->setDirection(ScrollView::Direction::BOTH);
    EXPECT_EQ(list->getLayoutType(), ui::Layout::Type::HORIZONTAL);
    // An unknown value changes nothing: the direction is still BOTH.
    list->setDirection(static_cast<ScrollView::Direction>(7));
    EXPECT_EQ(list->getDirection(), ScrollView::Direction::BOTH);

    auto* made = dynamic_cast<ListView*>(ObjectFactory::getInstance()->createObject("ListView"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getDescription(), "ListView");
}

TEST_F(ListViewTest, ItemsStackFromTheTopWithTheMarginBetweenThem)
{
    struct Case {
        float viewHeight;
        // The items and two margins need 50 + 60 + 70 + 2 * 5 = 190. That is more than a view of
        // 100, so the container grows; a view of 300 has room to spare, and the container takes
        // the view's height.
        float containerHeight;
    } cases[] = {{100, 190}, {300, 300}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.viewHeight);
        list->removeAllItems();
        list->setContentSize(Size(200, c.viewHeight));
        // A margin belongs between two items. Setting 10 on an empty list shows that none is added
        // or taken off when there is nothing to separate.
        list->setItemsMargin(10);
        list->doLayout();
        EXPECT_EQ(list->getInnerContainerSize(), Size(200, c.viewHeight)) << "an empty list fills the view";

        list->setItemsMargin(5);
        Widget* items[] = {item(80, 50), item(80, 60), item(80, 70)};
        for (Widget* w : items) {
            list->pushBackCustomItem(w);
        }
        // Adding items only asks for a pass. The boundaries read below are right only after it has
        // run.
        list->doLayout();
        EXPECT_EQ(list->getInnerContainerSize(), Size(200, c.containerHeight));
        const float top = c.containerHeight;
        EXPECT_FLOAT_EQ(items[0]->getTopBoundary(), top);
        // In the view of 100 the tops come to 190, 135 and 70, and the last item ends exactly at
        // 0.
        EXPECT_FLOAT_EQ(items[1]->getTopBoundary(), items[0]->getBottomBoundary() - 5);
        EXPECT_FLOAT_EQ(items[2]->getTopBoundary(), items[1]->getBottomBoundary() - 5);
        // Centred across by default (CENTER_VERTICAL leaves a vertical list
        // alone); LEFT puts them on the left edge.
        list->setGravity(ListView::Gravity::LEFT);
        list->doLayout();
        EXPECT_FLOAT_EQ(items[1]->getLeftBoundary(), 0);
        // Put back for the second case, which expects to start from the default again.
        list->setGravity(ListView::Gravity::CENTER_VERTICAL);
    }
}

TEST_F(ListViewTest, AHorizontalListStacksFromTheLeft)
{
    list->setDirection(ScrollView::Direction::HORIZONTAL);
    list->setItemsMargin(4);
    Widget* a = item(150, 20);
    Widget* b = item(100, 30);
    list->pushBackCustomItem(a);
    list->pushBackCustomItem(b);
    list->doLayout();
    // The width is 150 + 4 + 100 = 254. Across the stacking direction the container keeps the
    // view's 100.
    EXPECT_EQ(list->getInnerContainerSize(), Size(254, 100));
    EXPECT_FLOAT_EQ(a->getLeftBoundary(), 0);
    EXPECT_FLOAT_EQ(b->getLeftBoundary(), 154);
}

TEST_F(ListViewTest, TheSelectionFollowsInsertsAndRemovals)
{
    Widget* items[] = {item(200, 20), item(200, 20), item(200, 20)};
    for (Widget* w : items) {
        list->pushBackCustomItem(w);
    }
    std::vector<ListEvent> events;
    list->addEventListener([&events](Ref*, ListEvent event) { events.push_back(event); });
    list->setCurSelectedIndex(2);
    // Selecting by code reports the end of a selection without a beginning, unlike the tap tested
    // further down.
    EXPECT_EQ(events, std::vector<ListEvent>{ListEvent::SELECT_ENDED});
    list->setCurSelectedIndex(3); // no such item
    EXPECT_EQ(list->getCurSelectedIndex(), 2);

    // Inserting in front of the selected item moves the index from 2 to 3, so it still names the
    // same widget.
    list->insertCustomItem(item(200, 20), 0);
    EXPECT_EQ(list->getCurSelectedIndex(), 3);
    EXPECT_EQ(list->getIndex(items[2]), 3);
    list->insertCustomItem(item(200, 20), 9); // outside: ignored
    list->insertCustomItem(item(200, 20), -1);
    EXPECT_EQ(list->getItems().size(), 4);

    // A widget put into the container directly is no item: removing it
    // leaves the selection alone.
    Widget* stranger = item(10, 10);
    // Going through the inner container bypasses the list's own bookkeeping of items.
    list->getInnerContainer()->addChild(stranger);
    list->removeChild(stranger);
    EXPECT_EQ(list->getCurSelectedIndex(), 3);

    // Takes out the first of the original items, which stands before the selected one, so the
    // index drops from 3 to 2.
    list->removeItem(1);
    EXPECT_EQ(list->getCurSelectedIndex(), 2);
    list->removeItem(7); // no such item
    EXPECT_EQ(list->getItems().size(), 3);
    // This is the selected item itself, so there is nothing left to follow and the selection
    // becomes -1.
    list->removeItem(2);
    EXPECT_EQ(list->getCurSelectedIndex(), -1);
    EXPECT_EQ(list->getIndex(items[2]), -1);
    EXPECT_EQ(list->getIndex(nullptr), -1);

    // Selects again first; otherwise the -1 after clearing the list would prove nothing.
    list->setCurSelectedIndex(1);
    list->removeAllItems();
    EXPECT_EQ(list->getCurSelectedIndex(), -1);
    EXPECT_TRUE(list->getItems().empty());
    EXPECT_EQ(list->getItem(0), nullptr);
}

TEST_F(ListViewTest, DefaultItemsAreClonesOfTheModelAndANullModelIsIgnored)
{
    list->pushBackDefaultItem(); // no model: nothing
    EXPECT_TRUE(list->getItems().empty());
    Widget* model = item(200, 30);
    model->setName("row");
    list->setItemModel(model);
    // Null does not clear the model: the one set before stays in use.
    list->setItemModel(nullptr);
    EXPECT_EQ(list->getItemModel(), model);
    list->pushBackDefaultItem();
    list->pushBackDefaultItem();
    list->insertDefaultItem(1);
    list->insertDefaultItem(5); // outside: ignored
    ASSERT_EQ(list->getItems().size(), 3);
    for (Widget* w : list->getItems()) {
        // The model only serves as a pattern and never becomes an item itself.
        EXPECT_NE(w, model);
        EXPECT_EQ(w->getName(), "row");
        EXPECT_EQ(w->getContentSize(), Size(200, 30));
    }
}

TEST_F(ListViewTest, TheClosestItemAnswersOnlyOnItsAxisAndTiesGoToTheLowerIndex)
{
    EXPECT_EQ(list->getCenterItemInCurrentView(), nullptr) << "empty";
    fillTen();
    EXPECT_EQ(list->getLeftmostItemInCurrentView(), nullptr);
    EXPECT_EQ(list->getRightmostItemInCurrentView(), nullptr);
    EXPECT_EQ(list->getTopmostItemInCurrentView(), list->getItem(0));
    // The view shows y 300 to 400 of the container. Its lower edge falls exactly on the centre of
    // item 2, which is 380 - 2 * 40 = 300.
    EXPECT_EQ(list->getBottommostItemInCurrentView(), list->getItem(2)); // y 300 in the container
    struct Case {
        float y;
        ptrdiff_t index;
    } cases[] = {
        {380, 0}, {1000, 0}, {-50, 9}, {20, 9}, {245, 3}, {360, 0}, // 360: between 0 and 1
        {200, 4}, {199, 5},  {100, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.y);
        // Distances are measured to the centres, as the anchor says. At 200, items 4 (220) and 5
        // (180) are both 20 away, and the lower index wins; at 199 item 5 is nearer, 19 against
        // 21. Places beyond the ends give the first or the last item.
        EXPECT_EQ(list->getIndex(list->getClosestItemToPosition(Vec2(100, c.y), Vec2(0.5f, 0.5f))), c.index);
    }
}

// The container goes to the place in the view minus the anchor's place in the container. Item 4
// has its centre at 220, which gives 50 - 220 = -170. Item 0 would need 50 - 380 = -330, past the
// edge at -300, so only a fitting magnetic type lets it through. For TOP with item 9 the sum is
// 100 - 40 = 60.
TEST_F(ListViewTest, JumpingToAnItemPutsItsAnchorOnThePlaceWithinTheMagneticEdges)
{
    fillTen();
    struct Case {
        Magnetic type;
        bool allowedOut;
        ptrdiff_t index;
        Vec2 ratio;
        Vec2 anchor;
        float y;
    } cases[] = {
        {Magnetic::NONE, true, 4, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), -170},
        {Magnetic::NONE, true, 0, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), -300}, // held at the edge
        {Magnetic::NONE, true, 9, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), 0},
        {Magnetic::CENTER, true, 0, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), -330},
        {Magnetic::CENTER, true, 9, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), 30},
        {Magnetic::CENTER, false, 0, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f), -300},
        {Magnetic::TOP, true, 9, Vec2(0.5f, 1), Vec2(0.5f, 1), 60},
        {Magnetic::BOTTOM, true, 0, Vec2(0.5f, 0), Vec2(0.5f, 0), -360},
        {Magnetic::BOTH_ENDS, true, 0, Vec2(0.5f, 0), Vec2(0.5f, 0), -300},
        {Magnetic::NONE, true, 3, Vec2(0, 1), Vec2(0, 1), -180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << static_cast<int>(c.type) << " index " << c.index);
        list->setMagneticType(c.type);
        list->setMagneticAllowedOutOfBoundary(c.allowedOut);
        // Ends any motion first, so that the check below speaks for the jump alone.
        list->stopAutoScroll();
        list->jumpToItem(c.index, c.ratio, c.anchor);
        EXPECT_FALSE(list->isAutoScrolling());
        EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, c.y);
    }
    const Vec2 before = list->getInnerContainerPosition();
    // One past the last item and one before the first: both calls leave the container where it is
    // and start no motion.
    list->jumpToItem(10, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
    list->scrollToItem(-1, Vec2(0.5f, 0.5f), Vec2(0.5f, 0.5f));
    EXPECT_EQ(list->getInnerContainerPosition(), before);
    EXPECT_FALSE(list->isAutoScrolling());
}

TEST_F(ListViewTest, AReleaseWithoutFlingCentresTheNearestItemOverOneEasedSecond)
{
    list->setMagneticType(Magnetic::CENTER);
    fillTen();
    Finger finger(dispatcher, kHeight);
    // Drag the container up 87 points, rest, lift: no inertia.
    Vec2 at(200, 105);
    finger.down(at);
    for (int i = 0; i < 3; ++i) {
        clock.clock.advance(0.01);
        at += Vec2(0, 29);
        finger.move(at);
    }
    // Three moves of 29 take the container from -300 to -213.
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, -213);
    clock.clock.advance(0.6);
    finger.up(at);
    ASSERT_TRUE(list->isAutoScrolling());
    // The length is the list's scroll duration, which is still at its default here.
    EXPECT_FLOAT_EQ(list->autoScrollTotalTime(), 1.0f);
    EXPECT_TRUE(list->isAttenuated());
    list->runMotion();
    // The view's centre sat at 263 in the container: item 3 (centre 260).
    EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, 50 - 260);
    EXPECT_EQ(list->getCenterItemInCurrentView(), list->getItem(3));
}

TEST_F(ListViewTest, AFlingEndsWithAnItemOnTheMagneticPoint)
{
    struct Case {
        Magnetic type;
        float startPercent;
        float deltaY;
        float endY;
    } cases[] = {
        // Upwards from the top: the view's bottom centre (300 + 55 in the
        // container) meets item 3's bottom centre (240).
        {Magnetic::BOTH_ENDS, 0, 55, -240},
        // Downwards from the middle: the view's top (250 - 55) meets item 2's
        // top (320).
        {Magnetic::BOTH_ENDS, 50, -55, -220},
        {Magnetic::CENTER, 0, 55, -250},
        {Magnetic::NONE, 0, 55, -245},
    };
    fillTen();
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << static_cast<int>(c.type) << " delta " << c.deltaY);
        list->setMagneticType(c.type);
        list->stopAutoScroll();
        // Sets the starting point: 0 percent is the top at -300, and 50 percent is halfway, at
        // -150.
        list->jumpToPercentVertical(c.startPercent);
        // The second value is the distance the fling would cover by itself. From -300, 55 leads to
        // -245, where NONE leaves it. There the view's centre is at 295, so CENTER goes on to item
        // 2 at 300 and ends at 50 - 300 = -250. The sideways 7 is there although the list is
        // vertical; the check looks at y.
        list->startAutoScrollWithSpeed(Vec2(7, c.deltaY), Vec2(0, 1000));
        list->runMotion();
        EXPECT_FLOAT_EQ(list->getInnerContainerPosition().y, c.endY);
    }
}

TEST_F(ListViewTest, ATapOnAnItemSelectsItAndADragSelectsNothingAtItsEnd)
{
    fillTen();
    for (Widget* w : list->getItems()) {
        // The items have to take touches themselves, so that the list learns which one was tapped.
        w->setTouchEnabled(true);
    }
    std::vector<ListEvent> events;
    std::vector<int> generic;
    list->addEventListener([&events](Ref*, ListEvent event) { events.push_back(event); });
    list->addGenericEventListener([&generic](Ref*, int code) { generic.push_back(code); });
    Finger finger(dispatcher, kHeight);
    // Item 1 spans y 320..360 of the container, 20..60 of the view: the
    // window's 120..160.
    finger.down(Vec2(200, 140));
    finger.up(Vec2(200, 140));
    EXPECT_EQ(list->getCurSelectedIndex(), 1);
    EXPECT_EQ(events, (std::vector<ListEvent>{ListEvent::SELECT_BEGAN, ListEvent::SELECT_ENDED}));
    // The general listener gets the same two events as plain numbers, so the order of the
    // enumerators is part of what callers see.
    EXPECT_EQ(generic, (std::vector<int>{0, 1}));

    events.clear();
    finger.down(Vec2(200, 170)); // item 0
    // Item 0 covers 160 to 200 in the window, so the finger is still on it after moving 25 points.
    // The missing end of the selection is therefore due to the drag and not to leaving the item.
    finger.move(Vec2(200, 195));
    finger.up(Vec2(200, 195));
    EXPECT_EQ(events, std::vector<ListEvent>{ListEvent::SELECT_BEGAN});
}

TEST_F(ListViewTest, ACloneCopiesTheModelMarginGravityAndItemsButNotTheMagneticSettings)
{
    Widget* model = item(200, 30);
    list->setItemModel(model);
    list->setItemsMargin(6);
    list->setGravity(ListView::Gravity::RIGHT);
    // The magnetic type, the duration and the selection are given values other than the defaults,
    // so that the defaults in the copy show that they are not taken over.
    list->setMagneticType(Magnetic::CENTER);
    list->setScrollDuration(0.25f);
    list->pushBackCustomItem(item(100, 20));
    list->pushBackCustomItem(item(100, 40));
    list->setCurSelectedIndex(1);

    auto* copy = dynamic_cast<ListView*>(list->clone());
    ASSERT_NE(copy, nullptr);
    // The model is shared, not cloned: both lists point to the same widget. The items, in
    // contrast, are copied.
    EXPECT_EQ(copy->getItemModel(), model);
    EXPECT_FLOAT_EQ(copy->getItemsMargin(), 6);
    EXPECT_EQ(copy->getGravity(), ListView::Gravity::RIGHT);
    EXPECT_EQ(copy->getMagneticType(), Magnetic::NONE);
    EXPECT_FLOAT_EQ(copy->getScrollDuration(), 1.0f);
    EXPECT_EQ(copy->getCurSelectedIndex(), -1);
    ASSERT_EQ(copy->getItems().size(), 2);
    EXPECT_EQ(copy->getItem(1)->getContentSize(), Size(100, 40));
    copy->doLayout();
    // The items need 20 + 6 + 40 = 66, less than the view, so the container keeps the view's size.
    EXPECT_EQ(copy->getInnerContainerSize(), Size(200, 100));
    EXPECT_FLOAT_EQ(copy->getItem(1)->getRightBoundary(), 200);
    // The first item takes 20 from the top and the copied margin 6, which puts the second item's
    // top at 74.
    EXPECT_FLOAT_EQ(copy->getItem(1)->getTopBoundary(), 100 - 26);
}

} // namespace
} // namespace fw::test
