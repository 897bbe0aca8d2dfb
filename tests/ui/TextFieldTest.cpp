// The text field widget: typing through the text-input dispatcher as the
// platform does, the limit in characters and the password mask, the line
// feed that ends the input, the once-a-frame events in their fixed order,
// taps on and off the field, the touch area, and clones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../fonts/FontTestSupport.h"
#include "UiDrawTestSupport.h"
#include "base/IMEDispatcher.h"
#include "base/ObjectFactory.h"
#include "ui/Layout.h"
#include "ui/widgets/TextField.h"

namespace fw::test {
namespace {

using ui::TextField;
using ui::UICCTextField;
using ui::Widget;
using Event = TextField::EventType;

// Checks a text field that takes its input from the one shared dispatcher and holds its events
// back until the next frame. shown() puts a field with listeners in the scene. type() and
// backspace() go to the dispatcher, which hands them to the attached field, so a test attaches
// first. The text changes at once, but the events and their codes arrive with frames(), and
// forget() empties the lists between steps. A field is detached before it goes away, either by
// drop() or by the tear-down.
const std::string kBullet = "\xE2\x80\xA2";

std::string repeated(const std::string& text, int count)
{
    std::string result;
    for (int i = 0; i < count; ++i) {
        result += text;
    }
    return result;
}

class TextFieldWidgetTest : public UiSceneTest {
protected:
    void TearDown() override
    {
        // The dispatcher outlives the test: no field stays attached to it.
        if (field) {
            field->didNotSelectSelf();
        }
        UiSceneTest::TearDown();
    }

    // A field in the scene, entered and listened to.
    TextField* shown()
    {
        field = TextField::create("", dejaVuSans(), 16);
        field->setPosition(32, 48);
        field->addEventListener([this](Ref* sender, Event type) {
            senders.push_back(sender);
            events.push_back(type);
        });
        field->addGenericEventListener([this](Ref*, int code) { codes.push_back(code); });
        scene->addChild(field);
        frames();
        return field;
    }

    // As the platform keyboard sends them.
    static void type(const std::string& text)
    {
        IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.data(), text.size());
    }
    static void backspace() { IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward(); }

    // Detached and out of the scene, which lets it go.
    void drop()
    {
        // The order matters: the field is detached while it still exists, then leaves the scene,
        // and the null pointer keeps the tear-down from touching it again.
        field->didNotSelectSelf();
        field->removeFromParent();
        field = nullptr;
    }

    UICCTextField* renderer() const { return static_cast<UICCTextField*>(field->getVirtualRenderer()); }
    // What the field shows, the mask included.
    std::string displayed() const { return renderer()->Label::getString(); }
    // Clears what has been logged, not what the field still has to report. Call frames() first, or
    // older actions turn up in the next check.
    void forget()
    {
        events.clear();
        codes.clear();
        senders.clear();
    }

    TextField* field = nullptr;
    std::vector<Event> events;
    // The same events as numbers from the generic listener: 0 attach, 1 detach, 2 insert and 3
    // delete.
    std::vector<int> codes;
    std::vector<Ref*> senders;
};

TEST_F(TextFieldWidgetTest, TypingStopsAtTheLimitAndTheMaskNeverShowsMore)
{
    // Each round builds its own field and drops it at the end, so the second one starts unattached
    // and empty.
    for (bool password : {false, true}) {
        SCOPED_TRACE(password ? "password" : "plain");
        shown();
        field->setMaxLengthEnabled(true);
        field->setMaxLength(5);
        field->setPasswordEnabled(password);
        field->attachWithIME();
        type("abc");
        // There is room for two more, so "defg" is cut to "de" and not refused as a whole.
        type("defg");
        EXPECT_EQ(field->getString(), "abcde");
        type("x");
        type("yz");
        EXPECT_EQ(field->getString(), "abcde");
        // The mask shows one bullet for each character, so five bullets of three bytes each stand
        // for "abcde".
        EXPECT_EQ(displayed(), password ? repeated(kBullet, 5) : "abcde");
        backspace();
        EXPECT_EQ(field->getString(), "abcd");
        EXPECT_EQ(displayed(), password ? repeated(kBullet, 4) : "abcd");
        drop();
    }
}

TEST_F(TextFieldWidgetTest, TheLimitCountsCharactersNotBytes)
{
    shown();
    field->setMaxLengthEnabled(true);
    // Two letters of two bytes and then one sign of three make three characters in seven bytes. A
    // limit in bytes would have cut through the second letter.
    field->setMaxLength(3);
    field->attachWithIME();
    type("\xC3\xA4\xC3\xB6");         // äö
    type("\xE2\x82\xAC\xE2\x82\xAC"); // €€
    EXPECT_EQ(field->getString(), "\xC3\xA4\xC3\xB6\xE2\x82\xAC");
}

TEST_F(TextFieldWidgetTest, LoweringTheLimitCutsTheTextAtOnce)
{
    // A limit of -2 works like 0 and leaves nothing.
    struct Case {
        const char* what;
        std::string text;
        int limit;
        std::string kept;
    } cases[] = {
        {"plain", "abcdef", 3, "abc"},
        {"multi-byte", "\xC3\xA4\xC3\xB6\xC3\xBC", 2, "\xC3\xA4\xC3\xB6"},
        {"shorter than the limit", "ab", 4, "ab"},
        {"a negative limit is none", "ab", -2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextField* f = TextField::create();
        // The text goes in before the limit is turned on, so the cut seen below comes from the
        // limit and not from setString().
        f->setString(c.text);
        f->setMaxLengthEnabled(true);
        f->setMaxLength(c.limit);
        EXPECT_EQ(f->getString(), c.kept);
    }
}

TEST_F(TextFieldWidgetTest, ALineFeedIsNotTextAndDetachesOnTheNextFrame)
{
    shown();
    field->attachWithIME();
    type("ab");
    // Lets the field report the attaching and the typing now, so the list checked later holds just
    // the detaching.
    frames();
    forget();
    type("\n");
    EXPECT_EQ(field->getString(), "ab");
    // The field is detached as soon as the line feed arrives; just the event waits for the frame.
    EXPECT_FALSE(renderer()->isAttachedWithIME());
    EXPECT_TRUE(events.empty());
    frames();
    EXPECT_EQ(events, std::vector<Event>{Event::DETACH_WITH_IME});

    // A full field still lets a line feed end the input.
    field->setMaxLengthEnabled(true);
    field->setMaxLength(2);
    field->attachWithIME();
    // "ab" already fills the limit of 2, so "c" is dropped, yet the line feed behind it still
    // counts.
    type("c\n");
    EXPECT_EQ(field->getString(), "ab");
    EXPECT_FALSE(renderer()->isAttachedWithIME());
}

TEST_F(TextFieldWidgetTest, ActionsOfOneFrameAreReportedOnceEachInAFixedOrder)
{
    shown();
    field->attachWithIME();
    frames();
    forget();
    // Five actions within one frame: the two insertions merge into one event, and the detaching
    // comes after the typing but is reported before it.
    type("a");
    type("b");
    backspace();
    field->didNotSelectSelf();
    field->attachWithIME();
    EXPECT_TRUE(events.empty());
    frames();
    const std::vector<Event> order{Event::DETACH_WITH_IME, Event::ATTACH_WITH_IME, Event::DELETE_BACKWARD,
                                   Event::INSERT_TEXT};
    EXPECT_EQ(events, order);
    EXPECT_EQ(codes, (std::vector<int>{1, 0, 3, 2}));
    forget();
    // Reporting clears what was pending, so a frame without new actions raises nothing.
    frames();
    EXPECT_TRUE(events.empty());
}

TEST_F(TextFieldWidgetTest, SettingTheTextInPasswordModeReportsAnInsertion)
{
    // Setting plain text is silent, while in password mode it counts as an insertion. Both cut
    // "secret" to four characters.
    struct Case {
        bool password;
        std::vector<Event> events;
        std::string displayed;
    } cases[] = {
        {false, {}, "secr"},
        {true, {Event::INSERT_TEXT}, repeated(kBullet, 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.password ? "password" : "plain");
        shown();
        field->setMaxLengthEnabled(true);
        field->setMaxLength(4);
        field->setPasswordEnabled(c.password);
        frames();
        forget();
        field->setString("secret");
        frames();
        EXPECT_EQ(events, c.events);
        EXPECT_EQ(field->getString(), "secr");
        EXPECT_EQ(displayed(), c.displayed);
        drop();
    }
}

TEST_F(TextFieldWidgetTest, ATapOnTheFieldAttachesAndATapElsewhereDetachesWithoutClaimingIt)
{
    // Covers the whole scene below the field and records the touches that get through to it. It is
    // added first, so the field lies on top.
    auto* below = ui::Layout::create();
    below->setContentSize(Size(64, 64));
    below->setTouchEnabled(true);
    std::vector<Widget::TouchEventType> belowTouches;
    below->addTouchEventListener([&](Ref*, Widget::TouchEventType type) { belowTouches.push_back(type); });
    scene->addChild(below);
    shown();
    field->ignoreContentAdaptWithSize(false);
    // Centred on (32, 48), the field covers x 17 to 47 and y 40 to 56. The first tap hits its
    // middle and the second, at (5, 5), misses it.
    field->setContentSize(Size(30, 16));
    frames();
    forget();

    Touch finger;
    touch(finger, EventTouch::EventCode::BEGAN, Vec2(32, 48));
    touch(finger, EventTouch::EventCode::ENDED, Vec2(32, 48));
    EXPECT_TRUE(renderer()->isAttachedWithIME());
    EXPECT_TRUE(field->isFocused());
    // The field claims the tap, so nothing reaches the layout below.
    EXPECT_TRUE(belowTouches.empty());
    frames();
    EXPECT_EQ(events, std::vector<Event>{Event::ATTACH_WITH_IME});
    forget();

    Touch other;
    touch(other, EventTouch::EventCode::BEGAN, Vec2(5, 5));
    // The finger going down elsewhere is enough to detach the field. The field does not claim that
    // touch, so the layout still receives it.
    EXPECT_FALSE(renderer()->isAttachedWithIME());
    EXPECT_EQ(belowTouches, std::vector<Widget::TouchEventType>{Widget::TouchEventType::BEGAN});
    touch(other, EventTouch::EventCode::ENDED, Vec2(5, 5));
    frames();
    EXPECT_EQ(events, std::vector<Event>{Event::DETACH_WITH_IME});
}

TEST_F(TextFieldWidgetTest, ATouchAreaLargerThanTheFieldIsHitOutsideItsBounds)
{
    shown();
    field->ignoreContentAdaptWithSize(false);
    field->setContentSize(Size(20, 10));
    field->setPosition(32, 32);
    field->setTouchSize(Size(40, 30));
    EXPECT_TRUE(near(field->getTouchSize(), Size(40, 30)));
    const Camera* camera = scene->getDefaultCamera();
    // Around (32, 32) the bounds reach from x 22 to 42 and y 27 to 37, the touch area from x 12 to
    // 52 and y 17 to 47. A point at x 14 is hit just with the area turned on, and one at x 10 lies
    // outside both.
    struct Case {
        const char* what;
        bool area;
        Vec2 point;
        bool hit;
    } cases[] = {
        {"inside the bounds", false, Vec2(32, 32), true},
        {"left of the bounds", false, Vec2(14, 32), false},
        {"left of the bounds, in the area", true, Vec2(14, 32), true},
        {"below the bounds, in the area", true, Vec2(32, 19), true},
        {"outside the area", true, Vec2(10, 32), false},
    };
    for (const Case& c : cases) {
        field->setTouchAreaEnabled(c.area);
        EXPECT_EQ(field->hitTest(c.point, camera, nullptr), c.hit) << c.what;
    }
}

TEST_F(TextFieldWidgetTest, ACloneCopiesTextFontsLimitsPasswordFlagsAndCallbacks)
{
    shown();
    field->setPlaceHolder("Name");
    field->setMaxLengthEnabled(true);
    field->setMaxLength(4);
    field->setPasswordEnabled(true);
    field->setPasswordStyleText("*");
    field->setString("abcdef");
    field->setFontSize(18);
    // Marks a deletion as pending without one having happened, to see whether the clone takes over
    // what is still to be reported.
    field->setDeleteBackward(true);

    auto* clone = dynamic_cast<TextField*>(field->clone());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->getPlaceHolder(), "Name");
    EXPECT_EQ(clone->getString(), "abcd");
    EXPECT_EQ(clone->getFontName(), dejaVuSans());
    EXPECT_EQ(clone->getFontType(), ui::LabelFontType::TTF);
    EXPECT_EQ(clone->getFontSize(), 18);
    EXPECT_TRUE(clone->isMaxLengthEnabled());
    EXPECT_EQ(clone->getMaxLength(), 4);
    EXPECT_TRUE(clone->isPasswordEnabled());
    EXPECT_EQ(clone->getPasswordStyleText(), "*");
    EXPECT_TRUE(clone->getDeleteBackward());
    // Pending from setString() in password mode above. The attach flag is false because this field
    // was never attached.
    EXPECT_TRUE(clone->getInsertText());
    EXPECT_FALSE(clone->getAttachWithIME());

    forget();
    // Drops the copied insertion, which leaves the deletion as the one thing to report.
    clone->setInsertText(false);
    // The clone is not in the scene, so no frame would update it and the test does it by hand.
    clone->update(0);
    EXPECT_EQ(events, std::vector<Event>{Event::DELETE_BACKWARD});
    EXPECT_EQ(codes, std::vector<int>{3});
    // The listeners were copied from the first field, but the sender they receive is the clone.
    EXPECT_EQ(senders, std::vector<Ref*>{clone});
}

TEST_F(TextFieldWidgetTest, EditorFilesCreateItByNameReadyForTouches)
{
    auto* made = dynamic_cast<TextField*>(ObjectFactory::getInstance()->createObject("TextField"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getDescription(), "TextField");
    EXPECT_TRUE(made->isTouchEnabled());
    // A field from the factory starts with these defaults, as no font, size or placeholder is
    // passed in.
    EXPECT_EQ(made->getFontName(), "Thonburi");
    EXPECT_EQ(made->getFontSize(), 10);
    EXPECT_EQ(made->getPlaceHolder(), "input words here");
}

} // namespace
} // namespace fw::test
