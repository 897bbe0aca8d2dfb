// The edit box's native text entry as the box drives it: the maximum length
// (before a change and after an input method commits), the way editing ends
// and what the box hears of it, switching between the multi-line view and
// the single-line field, the keyboard settings, and the multi-line view's
// placeholder.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NativeHostGLView.h"
#include "plat/MainQueue.h"
#include "platform/ios/UIEditBoxImplIOS.h"

namespace fw::test {
namespace {

// The edit box's side: its maximum length and a journal of its reports.
struct BoxDouble : NativeEditBoxClient {
    // Any negative value means no limit, while 0 admits no text at all, so a test that sets
    // nothing types freely.
    int maxLength = -1;
    std::vector<std::string> events;
    int getMaxLength() override { return maxLength; }
    void editingDidBegin() override { events.push_back("began"); }
    void editingChanged(const std::string& text) override { events.push_back("changed " + text); }
    void editingDidEnd(const std::string& text, int endAction) override
    {
        // The text stands between two spaces, so an end with empty text is journaled as "ended",
        // two spaces and the action.
        events.push_back("ended " + text + " " + std::to_string(endAction));
    }
};

class EditBoxViews : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runs whatever an earlier test left queued, so that a deferred replay cannot land in this
        // test's counts.
        plat::MainQueue::drain();
        view = new NativeHostGLView();
        control = std::make_unique<UIEditBoxImplIOS_objc>(Rect(0, 0, 200, 30), &box, view);
    }
    void TearDown() override
    {
        // The control was handed the raw view pointer, so it goes before the view is released. A
        // test may have reset it already, in which case this does nothing.
        control.reset();
        view->release();
    }
    // Asked for afresh on each use, because setInputMode can replace the input object and a
    // pointer kept across that call would be stale.
    NativeTextInput* input() const { return control->textInput(); }

    BoxDouble box;
    NativeHostGLView* view = nullptr;
    std::unique_ptr<UIEditBoxImplIOS_objc> control;
};

TEST_F(EditBoxViews, StartsAsAHiddenMultiLineViewInTheSystemFont)
{
    ASSERT_NE(input(), nullptr);
    EXPECT_TRUE(input()->isMultiline());
    EXPECT_TRUE(input()->isHidden());
    EXPECT_EQ(input()->getSuperview(), nullptr);
    EXPECT_EQ(control->getDefaultFontName(), NativeFont::kSystemFontName);
    EXPECT_FLOAT_EQ(input()->fwui_font()->pointSize, 20.0f);
    EXPECT_EQ(control->text(), "");
}

TEST_F(EditBoxViews, TypingKeepsWithinTheMaximumLength)
{
    struct Case {
        int maxLength;
        const char* start;
        const char* typed;
        const char* result;
    };
    // A change that would pass the limit is refused whole, not trimmed: 3 + 3 characters against 5
    // leaves "abc", while 3 + 2 reaches exactly 5 and is taken.
    const Case cases[] = {
        {5, "abc", "def", "abc"},
        {5, "abc", "de", "abcde"},
        {0, "", "a", ""},
        {-1, "abc", "defghijkl", "abcdefghijkl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " + " + c.typed);
        box.maxLength = c.maxLength;
        control->setText(c.start);
        control->openKeyboard();
        // Drops the "began" report of openKeyboard, so that only what the typing caused is
        // compared.
        box.events.clear();
        input()->insertText(c.typed);
        EXPECT_EQ(control->text(), c.result);
        // A refused change must stay silent: the box hears of text only when it really differs.
        const bool changed = std::string(c.start) != c.result;
        EXPECT_EQ(box.events,
                  changed ? std::vector<std::string>{std::string("changed ") + c.result} : std::vector<std::string>{});
        control->closeKeyboard();
    }
}

TEST_F(EditBoxViews, AChangeReachingPastTheEndIsRefused)
{
    box.maxLength = 10;
    control->setText("abc");
    // The range is a start and a length, so {2, 5} ends at 7, past the 3 characters present.
    EXPECT_FALSE(control->shouldChangeText(*input(), {2, 5}, u"x"));
    // SIZE_MAX + 2 wraps round to 1, which would look like a place inside the text if the end were
    // simply added up.
    EXPECT_FALSE(control->shouldChangeText(*input(), {SIZE_MAX, 2}, u"x"));
    // Ends exactly at 3, the end of the text, and leaves 3 - 2 + 3 = 4 characters, within the
    // maximum of 10.
    EXPECT_TRUE(control->shouldChangeText(*input(), {1, 2}, u"xyz"));
    box.maxLength = -1;
    EXPECT_TRUE(control->shouldChangeText(*input(), {2, 5}, u"x"));
}

TEST_F(EditBoxViews, ACompositionIsCutOnlyOnceCommitted)
{
    box.maxLength = 5;
    control->openKeyboard();
    // Marked text is still being composed, so its 7 characters may exceed the maximum of 5, and no
    // change is reported yet.
    input()->setMarkedText("abcdefg");
    EXPECT_EQ(control->text(), "abcdefg");
    EXPECT_EQ(box.events, std::vector<std::string>{"began"});

    // Committing cuts the text to 5 characters and sends one report, which already carries the cut
    // text.
    input()->unmarkText();
    EXPECT_EQ(control->text(), "abcde");
    EXPECT_EQ(box.events, (std::vector<std::string>{"began", "changed abcde"}));
}

TEST_F(EditBoxViews, ANegativeMaximumNeverCuts)
{
    // A value other than -1, so that a comparison with -1 alone would not pass here.
    box.maxLength = -3;
    control->openKeyboard();
    input()->setMarkedText("abcdefg");
    input()->unmarkText();
    EXPECT_EQ(control->text(), "abcdefg");
}

TEST_F(EditBoxViews, ACutNeverSplitsACharacter)
{
    // The last character takes two UTF-16 units, making 4 in all. A cut at 3 would leave half a
    // surrogate pair, so it falls back to 2.
    box.maxLength = 3;
    control->openKeyboard();
    input()->setMarkedText("ab\xF0\x9F\x98\x80"); // "ab" and a character outside the basic plane
    input()->unmarkText();
    EXPECT_EQ(control->text(), "ab");
}

TEST_F(EditBoxViews, TheReturnKeyEndsOneLineWithTheActionOfTheReturnType)
{
    struct Case {
        int returnType;
        int key;
        int endAction;
    };
    // Types 2 and 4 end with action 3, type 5 with 1 and the rest with 0; the key shown is a
    // separate mapping.
    const Case cases[] = {{0, 0, 0}, {1, 9, 0}, {2, 7, 3}, {3, 6, 0}, {4, 1, 3}, {5, 4, 1}};
    // Needed because only the single-line field ends on return; the multi-line view takes the key
    // as text.
    control->setInputMode(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.returnType);
        control->setReturnType(c.returnType);
        EXPECT_EQ(input()->getReturnKeyType(), c.key);
        control->openKeyboard();
        ASSERT_TRUE(control->isEditState());
        box.events.clear();
        // One insertion gives two reports in order: the change made by "x", then the end caused by
        // the line feed.
        input()->insertText("x\n");
        EXPECT_FALSE(control->isEditState());
        EXPECT_FALSE(input()->isFirstResponder());
        EXPECT_TRUE(control->returnPressed());
        ASSERT_EQ(box.events.size(), 2u);
        EXPECT_EQ(box.events[1], "ended x " + std::to_string(c.endAction));
        // Empties the field for the next round, which would otherwise end with "xx".
        control->setText("");
    }
}

TEST_F(EditBoxViews, ClosingTheKeyboardEndsWithNoAction)
{
    control->setInputMode(1);
    // Return type 5 would end with action 1 on the return key, so the 0 expected below shows that
    // closing ignores the type.
    control->setReturnType(5);
    control->openKeyboard();
    input()->pressReturn();
    // Opening again clears the return mark that the key press before it has set.
    control->openKeyboard();
    EXPECT_FALSE(control->returnPressed());
    box.events.clear();
    control->closeKeyboard();
    EXPECT_EQ(box.events, std::vector<std::string>{"ended  0"});
    EXPECT_EQ(input()->getSuperview(), nullptr);
    EXPECT_FALSE(view->keyboardShown);
}

TEST_F(EditBoxViews, TheReturnKeyOfTheMultiLineViewEntersALineFeed)
{
    control->setReturnType(1);
    control->openKeyboard();
    // The return type set above makes no difference here: the key adds text and the editing goes
    // on.
    input()->pressReturn();
    EXPECT_EQ(control->text(), "\n");
    EXPECT_TRUE(control->isEditState());
}

TEST_F(EditBoxViews, SwitchingToOneLineCarriesTheTextAndEndsTheEditingFirst)
{
    const NativeColor red{1.0f, 0.0f, 0.0f, 1.0f};
    control->setText("hi");
    control->setTextColor(red);
    control->setFont(NativeFont::system(12.0f));
    control->setPlaceHolder("name");
    control->setInputFlag(4);
    control->openKeyboard();
    // Kept only to compare addresses; after the switch it is not dereferenced.
    NativeTextInput* old = input();
    ASSERT_EQ(view->editing, old);

    // The switch comes in mid-edit, so the old input must report its end, with its text and action
    // 0, before the new one stands in.
    control->setInputMode(1);
    EXPECT_EQ(box.events, (std::vector<std::string>{"began", "ended hi 0"}));
    ASSERT_NE(input(), old);
    EXPECT_FALSE(input()->isMultiline());
    EXPECT_EQ(control->text(), "hi");
    EXPECT_EQ(input()->fwui_textColor(), red);
    EXPECT_FLOAT_EQ(input()->fwui_font()->pointSize, 12.0f);
    EXPECT_EQ(input()->fwui_placeholder(), u"name");
    EXPECT_EQ(input()->getKeyboardType(), NativeKeyboard::kEmailAddress);
    EXPECT_EQ(input()->getAutocapitalizationType(), NativeKeyboard::kCapitalizeAll);
    EXPECT_TRUE(input()->isHidden());
    // The new field is not put on the view by itself; editing has to be started again.
    EXPECT_TRUE(view->subviews.empty());
    EXPECT_EQ(view->editing, nullptr);

    // Back to several lines; the same kind of input is kept on a repeat.
    NativeTextInput* single = input();
    // Mode 4 is a single-line mode as well, so the same object stays and only its settings change.
    control->setInputMode(4);
    EXPECT_EQ(input(), single);
    control->setInputMode(0);
    EXPECT_TRUE(input()->isMultiline());
    EXPECT_EQ(control->text(), "hi");
}

TEST_F(EditBoxViews, EachInputModeHasItsKeyboard)
{
    // Pairs of input mode and keyboard number. Mode 0 comes last, so the loop also covers the way
    // back from the single-line field to the multi-line view.
    const std::pair<int, int> cases[] = {{1, 7}, {2, 8}, {3, 5}, {4, 3}, {5, 8}, {6, 0}, {0, 0}};
    for (const auto& [mode, keyboard] : cases) {
        control->setInputMode(mode);
        EXPECT_EQ(input()->isMultiline(), mode == 0) << mode;
        EXPECT_EQ(input()->getKeyboardType(), keyboard) << mode;
    }
}

TEST_F(EditBoxViews, SecureEntryStaysOnOnceAPasswordFlagWasGiven)
{
    control->setInputFlag(0);
    // The second flag sets the capitalisation and becomes the stored mode, yet it does not switch
    // secure entry off.
    control->setInputFlag(2);
    EXPECT_TRUE(input()->fwui_secureTextEntry());
    EXPECT_EQ(input()->getAutocapitalizationType(), NativeKeyboard::kCapitalizeWords);
    EXPECT_EQ(control->dataInputMode(), 2);
    control->setInputFlag(1);
    EXPECT_EQ(input()->getAutocorrectionType(), NativeKeyboard::kAutocorrectionNo);
}

TEST_F(EditBoxViews, ThePlaceholderFadesOutWithTheFirstCharacter)
{
    control->setPlaceHolder("say something");
    // The cast holds because a new control starts with the multi-line view.
    auto* multi = static_cast<FWUIMultilineTextField*>(input());
    NativePlaceholderLabel& label = multi->placeHolderLabel();
    EXPECT_FLOAT_EQ(label.alpha, 0.0f);
    // Setting the placeholder alone leaves the label transparent; drawing gives it its height and
    // shows it.
    multi->drawRect();
    EXPECT_FLOAT_EQ(label.alpha, 1.0f);
    EXPECT_GT(label.frame.size.height, 0.0f);

    control->openKeyboard();
    input()->insertText("a");
    EXPECT_FLOAT_EQ(label.alpha, 0.0f);
    EXPECT_FLOAT_EQ(label.alphaAnimationDuration, FWUIMultilineTextField::kPlaceholderFadeDuration);
    // Removing the only character leaves the text empty, which brings the label back.
    input()->deleteBackward();
    EXPECT_FLOAT_EQ(label.alpha, 1.0f);
}

TEST_F(EditBoxViews, EditingWhileTheKeyboardIsUpReplaysItsNoticeAfterwards)
{
    view->keyboardShown = true;
    control->openKeyboard();
    // The replay is queued, not made within openKeyboard, so nothing has happened until the queue
    // is drained.
    EXPECT_EQ(view->replays, 0);
    plat::MainQueue::drain();
    EXPECT_EQ(view->replays, 1);

    // A controller gone before the queue turns asks for nothing.
    control->closeKeyboard();
    view->keyboardShown = true;
    control->openKeyboard();
    // Destroyed with its replay still queued: the queued task must notice this, and the count
    // stays at 1.
    control.reset();
    plat::MainQueue::drain();
    EXPECT_EQ(view->replays, 1);
}

TEST_F(EditBoxViews, MalformedTextIsIgnoredAndDeletingTakesWholeCharacters)
{
    control->setText("ok");
    // 0xC3 opens a two-byte UTF-8 sequence that never gets its second byte, so the call keeps the
    // old text.
    control->setText("\xC3");
    EXPECT_EQ(control->text(), "ok");
    control->openKeyboard();
    EXPECT_FALSE(input()->insertText("\xFF"));
    input()->insertText("\xF0\x9F\x98\x80");
    // Must remove both UTF-16 halves of the character; taking one unit would leave a broken half
    // after "ok".
    input()->deleteBackward();
    EXPECT_EQ(control->text(), "ok");
}

} // namespace
} // namespace fw::test
