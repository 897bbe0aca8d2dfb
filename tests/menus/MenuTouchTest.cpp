// A menu follows one touch at a time through the real event dispatcher: it
// selects the item a touch begins on, follows the finger between items and
// activates the item under it when the touch ends.
#include "MenusTestSupport.h"
#include "base/EventListenerTouch.h"

namespace fw::test {
namespace {

using Code = EventTouch::EventCode;

class MenuTouchTest : public MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        // Without a context the base class has not set up what the items need, so the pointers
        // stay null.
        if (!context) {
            return;
        }
        // Centres at (200, 300) and (400, 300) in the window; 80 x 40 each.
        a = LoggingItem::create("A", &got);
        b = LoggingItem::create("B", &got);
        menu = Menu::create(a, b);
        // Items are placed relative to the menu's origin at the window's centre, (480, 320). A at
        // -280 therefore lands on x = 200 and covers 160 to 240 across and 280 to 320 up.
        a->setPosition(200 - 480, 300 - 320);
        b->setPosition(400 - 480, 300 - 320);
        scene->addChild(menu);
    }

    // Records the touches that reach a listener below the menu.
    void listenBelow()
    {
        auto* below = Node::create();
        // The lower order puts this node behind the menu, so its listener receives only the
        // touches the menu does not claim.
        scene->addChild(below, -1);
        auto* listener = EventListenerTouchOneByOne::create();
        listener->onTouchBegan = [this](Touch*, Event*) {
            got.push_back("below began");
            return true;
        };
        director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);
    }

    LoggingItem* a = nullptr;
    LoggingItem* b = nullptr;
    Menu* menu = nullptr;
};

TEST_F(MenuTouchTest, ATouchThatBeginsAndEndsOnAnItemActivatesIt)
{
    EXPECT_EQ(touch(Code::BEGAN, 210, 310), Log{"A selected"});
    EXPECT_EQ(menu->getState(), Menu::State::Tracking);
    EXPECT_EQ(touch(Code::MOVED, 215, 305), Log{}) << "still on the same item";
    // The item is unselected before it is activated, so its callback already finds it at rest.
    EXPECT_EQ(touch(Code::ENDED, 215, 305), (Log{"A unselected", "A activated"}));
    EXPECT_EQ(menu->getState(), Menu::State::Idle);
}

TEST_F(MenuTouchTest, TheSelectionFollowsTheFingerAndTheItemUnderItAtTheEndIsActivated)
{
    touch(Code::BEGAN, 200, 300);
    // The old item is released before the new one is selected, so the two are never selected
    // together.
    EXPECT_EQ(touch(Code::MOVED, 400, 300), (Log{"A unselected", "B selected"}));
    EXPECT_EQ(touch(Code::ENDED, 400, 300), (Log{"B unselected", "B activated"}));
}

TEST_F(MenuTouchTest, ATouchMovedOffEveryItemActivatesNothing)
{
    touch(Code::BEGAN, 200, 300);
    EXPECT_EQ(touch(Code::MOVED, 300, 500), Log{"A unselected"});
    EXPECT_EQ(touch(Code::ENDED, 300, 500), Log{});
    EXPECT_EQ(menu->getState(), Menu::State::Idle);
}

TEST_F(MenuTouchTest, ACancelledTouchUnselectsAndActivatesNothing)
{
    touch(Code::BEGAN, 200, 300);
    EXPECT_EQ(touch(Code::CANCELLED, 200, 300), Log{"A unselected"});
    EXPECT_EQ(menu->getState(), Menu::State::Idle);
}

TEST_F(MenuTouchTest, ASecondTouchWhileOneIsFollowedGoesToTheListenersBelow)
{
    listenBelow();
    touch(Code::BEGAN, 200, 300, 0);
    // The second finger lies on B, but the menu is still following the first one, so B is not
    // selected and the touch passes on.
    EXPECT_EQ(touch(Code::BEGAN, 400, 300, 1), Log{"below began"});
    EXPECT_EQ(touch(Code::ENDED, 200, 300, 0), (Log{"A unselected", "A activated"}));
    EXPECT_EQ(touch(Code::BEGAN, 300, 500, 0), Log{"below began"}) << "a touch on no item is not claimed";
}

TEST_F(MenuTouchTest, DisablingTheMenuRefusesNewTouchesButLetsTheFollowedOneEnd)
{
    touch(Code::BEGAN, 200, 300);
    menu->setEnabled(false);
    // Being enabled is checked when a touch begins. Dropping the touch half way would leave A
    // selected.
    EXPECT_EQ(touch(Code::ENDED, 200, 300), (Log{"A unselected", "A activated"}));
    EXPECT_EQ(touch(Code::BEGAN, 200, 300), Log{});
    menu->setEnabled(true);
    EXPECT_EQ(touch(Code::BEGAN, 200, 300), Log{"A selected"});
}

TEST_F(MenuTouchTest, AMenuUnderAnInvisibleParentRefusesTouches)
{
    auto* holder = Node::create();
    scene->addChild(holder);
    // The parent holds the menu's reference, so without this one the menu would be destroyed
    // between leaving the scene and joining the holder.
    menu->retain();
    menu->removeFromParent();
    holder->addChild(menu);
    menu->release();
    // The menu itself stays visible, so it has to look at its parents as well as its own flag.
    holder->setVisible(false);
    EXPECT_EQ(touch(Code::BEGAN, 200, 300), Log{});
    holder->setVisible(true);
    EXPECT_EQ(touch(Code::BEGAN, 200, 300), Log{"A selected"});
    // The touch has to end first; otherwise the last one would be refused for being a second touch
    // and not because the menu is hidden.
    touch(Code::ENDED, 200, 300);
    menu->setVisible(false);
    EXPECT_EQ(touch(Code::BEGAN, 200, 300), Log{});
}

TEST_F(MenuTouchTest, OfOverlappingItemsTheFirstVisibleEnabledOneInChildOrderIsHit)
{
    b->setPosition(a->getPosition() + Vec2(20, 0)); // overlapping A's right half
    struct Case {
        bool aVisible;
        bool aEnabled;
        const char* selected;
    };
    for (const Case& c :
         {Case{true, true, "A selected"}, Case{false, true, "B selected"}, Case{true, false, "B selected"}}) {
        a->setVisible(c.aVisible);
        a->setEnabled(c.aEnabled);
        // B now covers 180 to 260, so x = 230 lies on both items. A comes first among the children
        // and wins unless it is hidden or disabled.
        EXPECT_EQ(touch(Code::BEGAN, 230, 300), Log{c.selected});
        // Cancelling returns the menu to idle for the next case without activating anything.
        touch(Code::CANCELLED, 230, 300);
    }
}

TEST_F(MenuTouchTest, TheSelectedItemRemovedDuringATouchIsForgottenNotActivated)
{
    touch(Code::BEGAN, 200, 300);
    // The menu must forget its selected item at this point, or the following move would unselect
    // an object that no longer exists.
    a->removeFromParent(); // the menu held the last reference
    a = nullptr;
    EXPECT_EQ(touch(Code::MOVED, 205, 300), Log{});
    EXPECT_EQ(touch(Code::ENDED, 205, 300), Log{});

    touch(Code::BEGAN, 400, 300);
    // Removing all children at once is a separate way to lose the selected item and needs the same
    // care as removing one.
    menu->removeAllChildren();
    EXPECT_EQ(touch(Code::ENDED, 400, 300), Log{});
}

TEST_F(MenuTouchTest, LeavingTheSceneDropsTheFollowedTouch)
{
    touch(Code::BEGAN, 200, 300);
    // Only what the removal itself causes should be left in the log.
    got.clear();
    // The extra reference lets the state be read after the menu has left the scene.
    menu->retain();
    menu->removeFromParent();
    EXPECT_EQ(got, Log{"A unselected"});
    EXPECT_EQ(menu->getState(), Menu::State::Idle);
    menu->release();
}

TEST_F(MenuTouchTest, AnItemWhoseCallbackRemovesTheMenuEndsTheTouchSafely)
{
    int calls = 0;
    a->setCallback([this, &calls](Ref*) {
        ++calls;
        // The scene held the menu, so this can destroy it while it is still handling the end of
        // the touch. Nothing after the activation may rely on the menu or on A being alive.
        menu->removeFromParent();
        menu = nullptr;
    });
    touch(Code::BEGAN, 200, 300);
    touch(Code::ENDED, 200, 300);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(touch(Code::BEGAN, 200, 300), Log{}) << "the menu's listener went with it";
}

TEST_F(MenuTouchTest, TheMenuFillsTheWindowAroundItsCentre)
{
    EXPECT_EQ(menu->getContentSize(), Size(960, 640));
    EXPECT_EQ(menu->getPosition(), Vec2(480, 320));
    EXPECT_TRUE(menu->isIgnoreAnchorPointForPosition());
    // The items get rising orders in the sequence they were passed, which keeps the child order,
    // and with it the choice between overlapping items, predictable.
    EXPECT_EQ(a->getLocalZOrder(), 0);
    EXPECT_EQ(b->getLocalZOrder(), 1);
    menu->setTag(3);
    EXPECT_EQ(menu->getDescription(), "<Menu | Tag = 3>");
}

} // namespace
} // namespace fw::test
