// The one program-wide focus: requests and focus events, the search for the
// next widget, and direction-pad navigation on key releases.
#include "UiTestSupport.h"
#include "base/EventKeyboard.h"

namespace fw::test {
namespace {

using Direction = Widget::FocusDirection;
using KeyCode = EventKeyboard::KeyCode;

// Hands navigation to a chosen widget without moving the focus, as a layout
// that answers with itself does.
class Pointing : public Widget {
public:
    static Pointing* create(Widget* target)
    {
        auto* w = make<Pointing>();
        w->target = target;
        return w;
    }
    Widget* findNextFocusedWidget(FocusDirection, Widget*) override { return target; }
    Widget* target = nullptr;
};

class WidgetFocus : public UiTest {
protected:
    Widget* named(const std::string& name)
    {
        Widget* w = Widget::create();
        w->setName(name);
        return w;
    }
    void release(KeyCode key)
    {
        EventKeyboard event(key, false);
        dispatcher->dispatchEvent(&event);
    }
    void press(KeyCode key)
    {
        EventKeyboard event(key, true);
        dispatcher->dispatchEvent(&event);
    }
    // Logs each direction the widget is asked for; answers none.
    void askLogged(Widget* w, Log* log)
    {
        w->onNextFocusedWidget = [log](Direction d) {
            log->push_back(std::to_string(static_cast<int>(d)));
            return nullptr;
        };
    }
};

TEST_F(WidgetFocus, RequestsMoveTheFocusAndTellBothWidgets)
{
    followFocus();
    Widget* a = named("a");
    Widget* b = named("b");
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr);
    a->requestFocus();
    a->requestFocus();
    EXPECT_EQ(focusEvents, (Log{"->a"})) << "the focused widget asking again dispatches nothing";
    EXPECT_TRUE(a->isFocused());

    b->requestFocus();
    EXPECT_EQ(focusEvents, (Log{"->a", "a>b"}));
    EXPECT_FALSE(a->isFocused());
    EXPECT_TRUE(b->isFocused());
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), b);
}

TEST_F(WidgetFocus, ALosingWidgetWithoutTheFocusStandsForTheOneThatHasIt)
{
    followFocus();
    Widget* a = named("a");
    Widget* b = named("b");
    Widget* stale = named("stale");
    a->setFocused(true);
    a->dispatchFocusEvent(stale, b);
    EXPECT_EQ(focusEvents, (Log{"a>b"}));
    EXPECT_FALSE(a->isFocused());
    EXPECT_FALSE(stale->isFocused());

    // Losing and getting the same widget: nothing happens.
    b->dispatchFocusEvent(b, b);
    EXPECT_EQ(focusEvents.size(), 1u);
}

TEST_F(WidgetFocus, TheNextWidgetIsAskedOfTheChooserThenOfTheLayouts)
{
    followFocus();
    Log log;
    RecordingLayout* layout = RecordingLayout::create("layout", &log);
    Widget* inLayout = named("inLayout");
    layout->addChild(inLayout);
    Widget* loose = named("loose");
    Widget* other = named("other");

    // Not focused and asked about a plain widget: the focus stays.
    EXPECT_EQ(loose->findNextFocusedWidget(Direction::LEFT, other), other);
    // Not focused but asked about a layout that is outermost: the layout
    // keeps the focus inside itself.
    EXPECT_EQ(loose->findNextFocusedWidget(Direction::UP, layout), layout);
    EXPECT_EQ(log, (Log{"layout:next 2"}));
    // Focused inside a layout: the layout decides.
    log.clear();
    inLayout->setFocused(true);
    EXPECT_EQ(inLayout->findNextFocusedWidget(Direction::RIGHT, inLayout), inLayout);
    EXPECT_EQ(log, (Log{"layout:next 1"}));
    // Focused without a layout above: the focus stays.
    loose->setFocused(true);
    log.clear();
    EXPECT_EQ(loose->findNextFocusedWidget(Direction::DOWN, loose), loose);
    EXPECT_TRUE(log.empty());

    // A chooser that names a widget wins and moves the focus there.
    focusEvents.clear();
    loose->onNextFocusedWidget = [other](Direction d) { return d == Direction::RIGHT ? other : nullptr; };
    EXPECT_EQ(loose->findNextFocusedWidget(Direction::RIGHT, loose), other);
    EXPECT_EQ(focusEvents, (Log{"loose>other"}));
    EXPECT_EQ(loose->findNextFocusedWidget(Direction::LEFT, loose), loose) << "no answer: the rules above";
}

TEST_F(WidgetFocus, DirectionKeysMoveTheFocusOnReleaseOnly)
{
    Log asked;
    Widget* a = named("a");
    Widget* b = named("b");
    askLogged(a, &asked);
    a->requestFocus();
    Widget::enableDpadNavigation(true);

    struct Case {
        KeyCode key;
        const char* direction; // null: not a direction key
    } cases[] = {
        {KeyCode::KEY_DPAD_LEFT, "0"}, {KeyCode::KEY_DPAD_RIGHT, "1"},      {KeyCode::KEY_DPAD_UP, "2"},
        {KeyCode::KEY_DPAD_DOWN, "3"}, {KeyCode::KEY_DPAD_CENTER, nullptr}, {KeyCode::KEY_ENTER, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        asked.clear();
        press(c.key);
        EXPECT_TRUE(asked.empty()) << "presses are not navigation";
        release(c.key);
        EXPECT_EQ(asked, c.direction ? Log{c.direction} : Log{});
    }
    EXPECT_EQ(static_cast<int>(KeyCode::KEY_DPAD_LEFT), 159);
    EXPECT_EQ(static_cast<int>(KeyCode::KEY_DPAD_DOWN), 162);

    // The widget navigation reached is asked next.
    a->onNextFocusedWidget = [b](Direction) { return b; };
    askLogged(b, &asked);
    release(KeyCode::KEY_DPAD_RIGHT);
    EXPECT_TRUE(b->isFocused());
    asked.clear();
    release(KeyCode::KEY_DPAD_UP);
    EXPECT_EQ(asked, (Log{"2"}));

    Widget::enableDpadNavigation(false);
    asked.clear();
    release(KeyCode::KEY_DPAD_UP);
    EXPECT_TRUE(asked.empty());
}

TEST_F(WidgetFocus, DestroyingTheFocusedWidgetSwitchesNavigationOff)
{
    Log asked;
    Widget* a = named("a");
    a->retain();
    a->requestFocus();
    Widget::enableDpadNavigation(true);
    drainPool();
    a->release();
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), nullptr);

    Widget* c = named("c");
    askLogged(c, &asked);
    c->requestFocus();
    release(KeyCode::KEY_DPAD_LEFT);
    EXPECT_TRUE(asked.empty()) << "navigation is off";
    Widget::enableDpadNavigation(true);
    release(KeyCode::KEY_DPAD_LEFT);
    EXPECT_EQ(asked, (Log{"0"}));
}

TEST_F(WidgetFocus, NavigationSurvivesTheWidgetsAndTheControllerGoingAway)
{
    // Navigation reaches a widget without focusing it, and that widget is
    // then destroyed: the next key finds nothing to ask.
    Widget* b = named("b");
    b->retain();
    Pointing* a = Pointing::create(b);
    a->retain();
    a->requestFocus();
    Widget::enableDpadNavigation(true);
    release(KeyCode::KEY_DPAD_RIGHT);
    drainPool();
    b->release();
    release(KeyCode::KEY_DPAD_RIGHT);
    EXPECT_EQ(Widget::getCurrentFocusedWidget(), a);
    a->release();

    // A focus hook that switches navigation off while a key is handled.
    Widget* c = named("c");
    Widget* d = named("d");
    c->requestFocus();
    Widget::enableDpadNavigation(true);
    c->onNextFocusedWidget = [d](Direction) { return d; };
    d->onFocusChanged = [d](Widget* lost, Widget* got) {
        Widget::enableDpadNavigation(false);
        d->onFocusChange(lost, got);
    };
    release(KeyCode::KEY_DPAD_DOWN);
    EXPECT_TRUE(d->isFocused());
    Widget::enableDpadNavigation(true);
    d->onNextFocusedWidget = [c](Direction) { return c; };
    release(KeyCode::KEY_DPAD_DOWN);
    EXPECT_TRUE(c->isFocused()) << "enabled again, navigation starts from the focused widget";
}

} // namespace
} // namespace fw::test
