// The keyboard of the platform view: opened only by the engine, typed text
// and backspace to the attached delegate, marked text, and the keyboard's
// notices in design units.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "base/IMEDelegate.h"
#include "base/IMEDispatcher.h"
#include "plat/MainQueue.h"
#include "platform/ios/UIEditBoxImplIOS.h"

namespace fw::test {
namespace {

// A text field that takes the keyboard and records what reaches it.
class RecordingField : public IMEDelegate {
public:
    // Text, length and notice lists grow in arrival order, so a test can compare a whole list and
    // catch extra or missing calls, not just the last one.
    std::vector<std::string> inserted;
    std::vector<size_t> insertedLengths;
    int deletes = 0;
    std::vector<std::string> notices;
    std::vector<IMEKeyboardNotificationInfo> infos;

protected:
    // Agreeing to attach is what lets the fixture's attachWithIME() make this field the receiver
    // of keyboard input.
    bool canAttachWithIME() override { return true; }
    bool canDetachWithIME() override { return true; }
    void insertText(const char* text, size_t count) override
    {
        // Built from pointer and count, not from the terminator, so a wrong byte count would show
        // up in the stored string as well as in insertedLengths.
        inserted.emplace_back(text, count);
        insertedLengths.push_back(count);
    }
    void deleteBackward() override { ++deletes; }
    void keyboardWillShow(IMEKeyboardNotificationInfo& info) override { note("willShow", info); }
    void keyboardDidShow(IMEKeyboardNotificationInfo& info) override { note("didShow", info); }
    void keyboardWillHide(IMEKeyboardNotificationInfo& info) override { note("willHide", info); }
    void keyboardDidHide(IMEKeyboardNotificationInfo& info) override { note("didHide", info); }

private:
    // Each call adds one entry to both lists, so notices[i] and infos[i] describe the same notice.
    // The info is copied because the caller passes it by reference only for the length of the
    // call.
    void note(const char* what, const IMEKeyboardNotificationInfo& info)
    {
        notices.push_back(what);
        infos.push_back(info);
    }
};

// Fixture with a 600 x 400 frame and a field already attached to the IME. The keyboard itself
// stays closed until a test opens it.
class KeyboardEntry : public AppTest {
protected:
    // GoogleTest runs the constructor before SetUp(), so the frame size is in place when
    // AppTest::SetUp() runs. The expected keyboard rectangles below depend on these two numbers.
    KeyboardEntry()
    {
        frameWidth = 600.0f;
        frameHeight = 400.0f;
    }
    void SetUp() override
    {
        AppTest::SetUp();
        // A skip or failure in the base SetUp() returns only from that function, so this one has
        // to check for itself that there is an app before attaching.
        if (app) {
            field.attachWithIME();
        }
    }
    // Decodes UTF-8 by hand and delivers one code point at a time, so a test can write plain
    // string literals. The text must be well-formed and zero-terminated: the lead byte alone
    // decides how many bytes are read next.
    void type(const char* text)
    {
        // Each code point as the window's character callback delivers it.
        std::u32string codepoints;
        for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p;) {
            uint32_t cp = *p;
            // The lead byte tells how many continuation bytes follow: from 0xF0 three, from 0xE0
            // two, from 0xC0 one, below that none.
            int extra = cp >= 0xF0 ? 3 : cp >= 0xE0 ? 2 : cp >= 0xC0 ? 1 : 0;
            // Strips the length marker and keeps the payload bits of the lead byte. For "€" (E2 82
            // AC) extra is 2 and cp becomes 0x02.
            cp &= extra == 3 ? 0x07 : extra == 2 ? 0x0F : extra == 1 ? 0x1F : 0x7F;
            ++p;
            // Each continuation byte adds its low six bits. For "€" cp goes from 0x02 to 0x82 and
            // then to 0x20AC, which is the code point U+20AC.
            while (extra-- > 0) {
                cp = (cp << 6) | (*p++ & 0x3F);
            }
            eaglview->surface().deliverCodepoint(cp);
        }
    }

    // As a member of the fixture it outlives TearDown(), so the attached delegate still exists
    // while the app is being taken down.
    RecordingField field;
};

// A full tap must leave the view without focus, keyboard or notices. Only then is the keyboard
// opened through setIMEKeyboardState(), the call the engine uses, and closed again the same way.
TEST_F(KeyboardEntry, OnlyTheEngineOpensTheKeyboardNotATap)
{
    host::TouchPoint tap{42, 100, 100, 0, 0};
    eaglview->surface().deliverTouches(host::TouchPhase::Began, &tap, 1);
    eaglview->surface().deliverTouches(host::TouchPhase::Ended, &tap, 1);
    EXPECT_FALSE(eaglview->isFirstResponder());
    EXPECT_FALSE(eaglview->isKeyboardShown());
    // The view refuses focus while the engine has not asked for the keyboard. The same check at
    // the end shows that the refusal returns after closing.
    EXPECT_FALSE(eaglview->canBecomeFirstResponder());
    EXPECT_TRUE(field.notices.empty());

    glview->setIMEKeyboardState(true);
    EXPECT_TRUE(eaglview->isFirstResponder());
    EXPECT_TRUE(eaglview->isKeyboardShown());
    // Both notices have arrived by the time the call returns; no queue has to be drained and no
    // animation awaited.
    EXPECT_EQ(field.notices, (std::vector<std::string>{"willShow", "didShow"}));
    glview->setIMEKeyboardState(true); // already open: no second notice
    EXPECT_EQ(field.notices.size(), 2u);

    glview->setIMEKeyboardState(false);
    EXPECT_FALSE(eaglview->isFirstResponder());
    EXPECT_FALSE(eaglview->isKeyboardShown());
    // Closing also clears the caret rectangle, so no stale position from the last showing is left
    // behind.
    EXPECT_EQ(eaglview->getCaretRect(), Rect::ZERO);
    EXPECT_EQ(field.notices, (std::vector<std::string>{"willShow", "didShow", "willHide", "didHide"}));
    EXPECT_FALSE(eaglview->canBecomeFirstResponder());
}

// The same input is sent with the keyboard closed and then open. While it is closed, characters
// and backspace are both dropped, not kept for later, since the list after opening starts with
// "h".
TEST_F(KeyboardEntry, TypedTextArrivesAsUtf8WithItsByteLengthOnlyWhileTheKeyboardIsOpen)
{
    type("a");
    eaglview->surface().deliverDeleteBackward();
    EXPECT_TRUE(field.inserted.empty());
    EXPECT_EQ(field.deletes, 0);

    glview->setIMEKeyboardState(true);
    type("hé€😀");
    EXPECT_EQ(field.inserted, (std::vector<std::string>{"h", "é", "€", "😀"}));
    // The four characters take one to four bytes in UTF-8, so the test covers each encoded length.
    // A count of characters would give 1 every time.
    EXPECT_EQ(field.insertedLengths, (std::vector<size_t>{1, 2, 3, 4}));
    eaglview->surface().deliverDeleteBackward();
    EXPECT_EQ(field.deletes, 1);

    // A string handed straight to the view arrives as one insertion, not split by character.
    // "naïve" has five characters but six bytes, because "ï" takes two.
    eaglview->insertText("naïve");
    EXPECT_EQ(field.inserted.back(), "naïve");
    EXPECT_EQ(field.insertedLengths.back(), 6u);
}

// Marked text is the provisional text of an input method. The view holds it back from the delegate
// until unmarkText() commits it.
TEST_F(KeyboardEntry, MarkedTextIsDeliveredOnceWhenUnmarked)
{
    glview->setIMEKeyboardState(true);
    eaglview->setMarkedText("ni");
    // The second call replaces the first marked text instead of adding to it, so "ni" must never
    // reach the field.
    eaglview->setMarkedText("你");
    EXPECT_TRUE(field.inserted.empty());
    eaglview->unmarkText();
    // The first call delivers the text and clears it, so the second finds nothing to commit.
    // Without the clearing, "你" would be inserted twice.
    eaglview->unmarkText();
    EXPECT_EQ(field.inserted, (std::vector<std::string>{"你"}));
    EXPECT_FALSE(eaglview->getMarkedText().has_value());

    // Typing or deleting drops pending marked text instead.
    eaglview->setMarkedText("x");
    eaglview->deleteBackward();
    eaglview->unmarkText();
    // Still only the "你" from before: the marked "x" was gone when unmarkText() ran.
    EXPECT_EQ(field.inserted.size(), 1u);
}

TEST_F(KeyboardEntry, NoticesArriveInDesignUnits)
{
    // Frame 600 x 400 shows design 300 x 200 exactly at scale 2.
    glview->setDesignResolutionSize(300, 200, ResolutionPolicy::SHOW_ALL);
    glview->setIMEKeyboardState(true);
    // Opening gives willShow at index 0 and didShow at index 1. The assert stops the test before
    // an index past the end is read.
    ASSERT_EQ(field.infos.size(), 2u);
    const IMEKeyboardNotificationInfo& shown = field.infos[1];
    // 216 points high at the bottom: y from the bottom is 0 when shown and
    // -216 (below the screen) before.
    EXPECT_EQ(shown.end, Rect(0, 0, 300, 108));
    // The frame's 600 x 216 points divided by the scale of 2 give 300 x 108, and the start
    // position -216 gives -108.
    EXPECT_EQ(shown.begin, Rect(0, -108, 300, 108));
    EXPECT_FLOAT_EQ(shown.duration, FWEAGLView::kKeyboardAnimationDuration);
    // The caret sits above the keyboard, in the view's height.
    EXPECT_FLOAT_EQ(eaglview->getCaretRect().origin.y, 400.0f - (108.0f + 12.0f));
    // The caret rectangle marks only a position, so its height stays zero even while the keyboard
    // is up.
    EXPECT_FLOAT_EQ(eaglview->getCaretRect().size.height, 0.0f);
}

// NO_BORDER takes the larger of 600 / 500 and 400 / 400, so the design is 480 pixels high on a 400
// pixel frame, and 40 pixels are cut off at the top and at the bottom. The notice has to count the
// hidden strip at the bottom.
TEST_F(KeyboardEntry, ANegativeViewPortOriginIsAllowedFor)
{
    // NO_BORDER on 600 x 400 with design 500 x 400: view port (0, -40, 600, 480), scale 1.2.
    glview->setDesignResolutionSize(500, 400, ResolutionPolicy::NO_BORDER);
    glview->setIMEKeyboardState(true);
    ASSERT_EQ(field.infos.size(), 2u);
    // The willShow notice already carries both ends of the movement, so begin and end can be
    // checked on one info.
    const IMEKeyboardNotificationInfo& info = field.infos[0];
    const float s = 1.2f;
    // Hidden, the keyboard lies 216 + 40 = 256 pixels below the design's lower edge, which is
    // about -213.3 design units.
    EXPECT_NEAR(info.begin.origin.y, (-216.0f - 40.0f) / s, 1e-3);
    EXPECT_NEAR(info.begin.size.height, (216.0f + 40.0f) / s, 1e-3);
    // Shown, the rectangle starts at the design's own lower edge, 40 pixels below the screen. Its
    // height therefore has to include those 40 pixels for its top to meet the real top of the
    // keyboard.
    EXPECT_NEAR(info.end.origin.y, 0.0f, 1e-3);
    EXPECT_NEAR(info.end.size.height, (216.0f + 40.0f) / s, 1e-3);
    EXPECT_NEAR(info.end.size.width, 600.0f / s, 1e-3);
}

// The resigner is a callback that closes a platform text field. The same tap is sent with the
// keyboard down and then up, and only the second may call it.
TEST_F(KeyboardEntry, ATapWithTheKeyboardUpFirstClosesAPlatformTextField)
{
    std::vector<std::string> order;
    eaglview->setTextFieldResigner([&]() { order.push_back("resign"); });
    host::TouchPoint tap{9, 10, 10, 0, 0};
    eaglview->surface().deliverTouches(host::TouchPhase::Began, &tap, 1);
    EXPECT_TRUE(order.empty()); // keyboard down: nothing to close
    eaglview->surface().deliverTouches(host::TouchPhase::Ended, &tap, 1);

    glview->setIMEKeyboardState(true);
    eaglview->surface().deliverTouches(host::TouchPhase::Began, &tap, 1);
    eaglview->surface().deliverTouches(host::TouchPhase::Ended, &tap, 1);
    // One entry for the whole tap: Began and Ended together call the resigner once, not once per
    // phase.
    EXPECT_EQ(order, (std::vector<std::string>{"resign"}));
}

// The distance is given in design units and measured from the frame's original position, not from
// where the last call left the view.
TEST_F(KeyboardEntry, AvoidingTheKeyboardMovesTheViewUpFromWhereItWasCreated)
{
    glview->setDesignResolutionSize(300, 200, ResolutionPolicy::SHOW_ALL); // scale 2
    eaglview->doAnimationWhenKeyboardMoveWithDuration(0.25f, 30.0f);
    // 30 design units at scale 2 are 60 points, and a negative y moves the view up.
    EXPECT_FLOAT_EQ(eaglview->getFrame().origin.y, -60.0f);
    eaglview->doAnimationWhenKeyboardMoveWithDuration(0.25f, 10.0f);
    // Measured from the start: 10 x 2 gives -20. Adding to the previous move would have given -80.
    EXPECT_FLOAT_EQ(eaglview->getFrame().origin.y, -20.0f);
    eaglview->doAnimationWhenKeyboardMoveWithDuration(0.25f, -5.0f);
    // A negative distance does not push the view down to +10; it settles at its original position.
    EXPECT_FLOAT_EQ(eaglview->getFrame().origin.y, 0.0f);
    EXPECT_EQ(eaglview->getFrame().size, Size(600, 400));
}

// The view keeps the last show notice so that it can be sent again when editing moves to another
// box while the keyboard stays up.
TEST_F(KeyboardEntry, AnotherEditBoxReplaysTheKeptShowNotice)
{
    // Nothing has been shown yet, so there is no kept notice to replay and the call does nothing.
    eaglview->doAnimationWhenAnotherEditBeClicked();
    EXPECT_TRUE(field.notices.empty());
    glview->setIMEKeyboardState(true);
    ASSERT_TRUE(eaglview->getKeyboardShowNotification().has_value());
    eaglview->doAnimationWhenAnotherEditBeClicked();
    // Only willShow is repeated; a replay does not add a second didShow.
    EXPECT_EQ(field.notices, (std::vector<std::string>{"willShow", "didShow", "willShow"}));
}

// An edit box's side of a native text input: what it hears.
struct EditBoxSide : NativeEditBoxClient {
    // Each entry is the callback's name plus its text, so an empty input gives "ended " with a
    // trailing space. The tests below compare against exactly that.
    std::vector<std::string> events;
    int getMaxLength() override { return -1; }
    void editingDidBegin() override { events.push_back("began"); }
    void editingChanged(const std::string& text) override { events.push_back("changed " + text); }
    void editingDidEnd(const std::string& text, int) override { events.push_back("ended " + text); }
};

// Adds two native text inputs on the same view, each with its own client. The plain field stays
// attached as well, which lets the tests tell keyboard notices, which still reach it, from typed
// text, which must not.
class NativeTextEntry : public KeyboardEntry {
protected:
    void SetUp() override
    {
        KeyboardEntry::SetUp();
        if (app) {
            // Runs whatever setup left in the queue, so that a later drain inside a test runs only
            // what the test itself caused.
            plat::MainQueue::drain();
            first = std::make_unique<UIEditBoxImplIOS_objc>(Rect(0, 0, 100, 30), &firstSide, glview);
            second = std::make_unique<UIEditBoxImplIOS_objc>(Rect(0, 0, 100, 30), &secondSide, glview);
        }
    }
    void TearDown() override
    {
        // The inputs go before the base teardown, while the view they attach to still exists.
        // Resetting an empty pointer does nothing, so this also holds when SetUp() created none or
        // a test already destroyed one.
        first.reset();
        second.reset();
        KeyboardEntry::TearDown();
    }

    // Declared before the inputs that hold pointers to them. Members are destroyed in reverse
    // order, so the clients outlive the inputs.
    EditBoxSide firstSide;
    EditBoxSide secondSide;
    std::unique_ptr<UIEditBoxImplIOS_objc> first;
    std::unique_ptr<UIEditBoxImplIOS_objc> second;
};

// While a native input is being edited it becomes a subview, brings the keyboard up and takes the
// typed text in place of the attached delegate.
TEST_F(NativeTextEntry, AnEditedInputTakesTheKeyboardAndTheTypedText)
{
    ASSERT_EQ(glview->getNativeViewHost(), eaglview);
    first->openKeyboard();
    EXPECT_EQ(eaglview->getEditingTextInput(), first->textInput());
    EXPECT_EQ(eaglview->getSubviews(), std::vector<NativeTextInput*>{first->textInput()});
    EXPECT_TRUE(eaglview->isKeyboardShown());
    EXPECT_EQ(field.notices, (std::vector<std::string>{"willShow", "didShow"}));

    type("hé");
    eaglview->surface().deliverDeleteBackward();
    eaglview->setMarkedText("k");
    eaglview->unmarkText();
    // "h" and "é" are typed, the backspace removes the whole two-byte "é" and the committed "k"
    // follows, which leaves "hk".
    EXPECT_EQ(first->text(), "hk");
    EXPECT_TRUE(field.inserted.empty());
    // The client hears one change per edit. Setting the marked "k" reports nothing; the change
    // comes when it is committed.
    EXPECT_EQ(firstSide.events,
              (std::vector<std::string>{"began", "changed h", "changed hé", "changed h", "changed hk"}));

    first->closeKeyboard();
    EXPECT_EQ(eaglview->getEditingTextInput(), nullptr);
    EXPECT_TRUE(eaglview->getSubviews().empty());
    EXPECT_FALSE(eaglview->isKeyboardShown());
    EXPECT_EQ(field.notices, (std::vector<std::string>{"willShow", "didShow", "willHide", "didHide"}));
    // Once editing has ended, further typing no longer reaches the input, which keeps its text.
    type("x");
    EXPECT_EQ(first->text(), "hk");
}

// Opening the second input ends the first one's editing without closing the keyboard in between,
// so no hide notices are sent.
TEST_F(NativeTextEntry, MovingToAnotherInputKeepsTheKeyboardUpAndReplaysItsNotice)
{
    first->openKeyboard();
    second->openKeyboard();
    EXPECT_EQ(firstSide.events, (std::vector<std::string>{"began", "ended "}));
    EXPECT_EQ(secondSide.events, (std::vector<std::string>{"began"}));
    EXPECT_EQ(eaglview->getEditingTextInput(), second->textInput());
    EXPECT_TRUE(eaglview->isKeyboardShown());
    // The replayed willShow is not sent inside openKeyboard(); it waits on the main queue until
    // the drain below.
    EXPECT_EQ(field.notices, (std::vector<std::string>{"willShow", "didShow"}));
    plat::MainQueue::drain();
    EXPECT_EQ(field.notices, (std::vector<std::string>{"willShow", "didShow", "willShow"}));
}

// A touch that the surface delivers ends the editing, closes the keyboard and clears the input's
// edit state, all without a closeKeyboard() call.
TEST_F(NativeTextEntry, ATapOnTheGameEndsTheEditing)
{
    first->openKeyboard();
    host::TouchPoint tap{5, 10, 10, 0, 0};
    eaglview->surface().deliverTouches(host::TouchPhase::Began, &tap, 1);
    eaglview->surface().deliverTouches(host::TouchPhase::Ended, &tap, 1);
    EXPECT_EQ(firstSide.events, (std::vector<std::string>{"began", "ended "}));
    EXPECT_FALSE(eaglview->isKeyboardShown());
    EXPECT_FALSE(first->isEditState());
}

// Focus and keyboard visibility are separate states here: the view gives up first responder to the
// input, yet the keyboard stays shown.
TEST_F(NativeTextEntry, TheEnginesOwnKeyboardGivesWayToAnInput)
{
    glview->setIMEKeyboardState(true);
    first->openKeyboard();
    EXPECT_FALSE(eaglview->isFirstResponder());
    type("a");
    EXPECT_TRUE(field.inserted.empty());
    EXPECT_EQ(first->text(), "a");
    EXPECT_TRUE(eaglview->isKeyboardShown());
}

// Destroying an input in the middle of editing has to undo what opening did: editing pointer,
// subview entry and keyboard. The view would otherwise keep a pointer to a dead object.
TEST_F(NativeTextEntry, AnInputDestroyedWhileEditingLeavesTheView)
{
    first->openKeyboard();
    first.reset();
    EXPECT_EQ(eaglview->getEditingTextInput(), nullptr);
    EXPECT_TRUE(eaglview->getSubviews().empty());
    EXPECT_FALSE(eaglview->isKeyboardShown());
    // There is no expectation to check; the call only has to find no receiver and return, without
    // touching the destroyed input.
    type("a");
}

} // namespace
} // namespace fw::test
