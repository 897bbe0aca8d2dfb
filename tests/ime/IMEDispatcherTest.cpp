// Attaching and detaching text-input delegates, and where typed text and
// keyboard notices go.
#include <gtest/gtest.h>

#include <memory>

#include "TextInputDoubles.h"
#include "base/IMEDispatcher.h"

using namespace fw;
using namespace fw::test;

namespace {

// Drives the one shared dispatcher with recording delegates and checks what they were told and in
// which order. The doubles of a test write into one Journal, so an entry's position shows who was
// called first. Typed text and deletions go to the single attached delegate, while keyboard
// notices go to registered delegates whether attached or not. The dispatcher outlives each test,
// so a delegate must drop out of it when destroyed; the journal is declared before the doubles and
// so outlives them.
IMEDispatcher* dispatcher()
{
    return IMEDispatcher::sharedDispatcher();
}

// A delegate with none of the operations overridden.
class PlainDelegate : public IMEDelegate {};

// The takeover has a fixed order: A hears of its detach before B hears of its attach. Attaching
// the delegate that is already attached succeeds without any notice.
TEST(IMEDispatcher, AttachingAnotherDetachesTheFirstThenAttachesIt)
{
    Journal journal;
    TextFieldDouble a("A", journal);
    TextFieldDouble b("B", journal);
    EXPECT_TRUE(a.attachWithIME());
    EXPECT_TRUE(b.attachWithIME());
    EXPECT_EQ(journal, (Journal{"A.didAttach", "A.didDetach", "B.didAttach"}));
    journal.clear();
    EXPECT_TRUE(b.attachWithIME());
    EXPECT_TRUE(journal.empty());
    dispatcher()->dispatchInsertText("x", 1);
    EXPECT_EQ(journal, (Journal{"B.insert x"}));
}

// Both sides must agree before anything changes. In the second attempt A would let go but B
// refuses; detaching A before asking B would leave nobody to receive the text.
TEST(IMEDispatcher, AttachFailsAndChangesNothingWhenEitherSideRefuses)
{
    Journal journal;
    TextFieldDouble a("A", journal);
    TextFieldDouble b("B", journal);
    ASSERT_TRUE(a.attachWithIME());
    journal.clear();

    a.allowDetach = false;
    EXPECT_FALSE(b.attachWithIME());
    a.allowDetach = true;
    b.allowAttach = false;
    EXPECT_FALSE(b.attachWithIME());
    EXPECT_TRUE(journal.empty());
    dispatcher()->dispatchInsertText("still A", 7);
    EXPECT_EQ(journal, (Journal{"A.insert still A"}));
}

// The base class's own answers refuse attachment and give empty content, so a delegate has to
// override them before it can receive text.
TEST(IMEDispatcher, APlainDelegateCanNeverBeAttached)
{
    Journal journal;
    PlainDelegate plain;
    EXPECT_FALSE(plain.attachWithIME());
    EXPECT_FALSE(plain.detachWithIME());
    EXPECT_EQ(plain.getContentText(), "");
    // Nor can it take over from an attached field.
    TextFieldDouble a("A", journal);
    ASSERT_TRUE(a.attachWithIME());
    EXPECT_FALSE(plain.attachWithIME());
    dispatcher()->dispatchDeleteBackward();
    // Only the last entry is compared, because A's attach was recorded before it.
    EXPECT_EQ(journal.back(), "A.deleteBackward");
}

TEST(IMEDispatcher, DetachOnlyTheAttachedDelegateAndOnlyWhenItAgrees)
{
    Journal journal;
    TextFieldDouble a("A", journal);
    TextFieldDouble b("B", journal);
    ASSERT_TRUE(a.attachWithIME());
    journal.clear();
    // B is registered but not attached, so its request fails and leaves A attached.
    EXPECT_FALSE(b.detachWithIME());
    EXPECT_FALSE(dispatcher()->detachDelegateWithIME(nullptr));
    a.allowDetach = false;
    EXPECT_FALSE(a.detachWithIME());
    a.allowDetach = true;
    EXPECT_TRUE(a.detachWithIME());
    EXPECT_EQ(journal, (Journal{"A.didDetach"}));
    // Nothing attached: text and deletions go nowhere.
    dispatcher()->dispatchInsertText("lost", 4);
    dispatcher()->dispatchDeleteBackward();
    // The one entry is A's detach from above; a delivery would have added another.
    EXPECT_EQ(journal.size(), 1u);
}

TEST(IMEDispatcher, DestroyingTheAttachedDelegateLeavesNoneAttached)
{
    Journal journal;
    auto a = std::make_unique<TextFieldDouble>("A", journal);
    ASSERT_TRUE(a->attachWithIME());
    // Destruction ends the attachment without a didDetach entry, and the text sent next must not
    // reach the freed object.
    a.reset();
    dispatcher()->dispatchInsertText("dropped", 7);
    EXPECT_EQ(journal, (Journal{"A.didAttach"}));
    // The next one attaches without anyone being told of a detach.
    TextFieldDouble b("B", journal);
    EXPECT_TRUE(b.attachWithIME());
    EXPECT_EQ(journal, (Journal{"A.didAttach", "B.didAttach"}));
}

TEST(IMEDispatcher, InsertTextDeliversExactlyTheBytesGiven)
{
    Journal journal;
    TextFieldDouble a("A", journal);
    ASSERT_TRUE(a.attachWithIME());
    journal.clear();
    // A zero count or a null pointer delivers nothing, not even an empty insert.
    dispatcher()->dispatchInsertText("abc", 0);
    dispatcher()->dispatchInsertText(nullptr, 3);
    EXPECT_TRUE(journal.empty());
    // Multi-byte UTF-8, cut to the count, embedded NUL kept.
    dispatcher()->dispatchInsertText("\xE4\xB8\xAD\xE6\x96\x87", 3);
    dispatcher()->dispatchInsertText("a\0b", 3);
    // Three bytes of the first text plus a, NUL and b make 6. The explicit length keeps the string
    // from ending at the NUL. The literal is split after \xAD because the letter a is a hex digit
    // and would be read as part of the escape.
    EXPECT_EQ(a.text, std::string("\xE4\xB8\xAD"
                                  "a\0b",
                                  6));
}

TEST(IMEDispatcher, UnregisteredDelegatesAreIgnored)
{
    EXPECT_FALSE(dispatcher()->attachDelegateWithIME(nullptr));
    Journal journal;
    TextFieldDouble a("A", journal);
    // The double is registered from its construction, so it has to be removed to become unknown to
    // the dispatcher.
    dispatcher()->removeDelegate(&a);
    EXPECT_FALSE(a.attachWithIME());
    IMEKeyboardNotificationInfo info;
    dispatcher()->dispatchKeyboardWillShow(info);
    EXPECT_TRUE(journal.empty());
    // Registering twice does not double its notices.
    dispatcher()->addDelegate(&a);
    dispatcher()->addDelegate(&a);
    dispatcher()->addDelegate(nullptr);
    // Registering again is enough to make attaching work after the removal.
    EXPECT_TRUE(a.attachWithIME());
}

// Registration order is first, field, last, and each notice runs backwards through it. The
// attached field adds no entries of its own and does not keep the notices from the edit boxes.
TEST(IMEDispatcher, KeyboardNoticesReachEveryDelegateNewestFirst)
{
    Journal journal;
    EditBoxDouble first("first", journal);
    TextFieldDouble field("field", journal);
    EditBoxDouble last("last", journal);
    ASSERT_TRUE(field.attachWithIME());
    journal.clear();

    IMEKeyboardNotificationInfo info;
    info.begin = Rect(0, -200, 320, 200);
    info.end = Rect(0, 0, 320, 200);
    info.duration = 0.25f;
    dispatcher()->dispatchKeyboardWillShow(info);
    dispatcher()->dispatchKeyboardDidShow(info);
    dispatcher()->dispatchKeyboardWillHide(info);
    dispatcher()->dispatchKeyboardDidHide(info);
    EXPECT_EQ(journal, (Journal{"last.willShow", "first.willShow", "last.didShow", "first.didShow", "last.willHide",
                                "first.willHide", "last.didHide", "first.didHide"}));
    // The very record the view filled, not a copy.
    EXPECT_EQ(first.lastInfo, &info);
}

TEST(IMEDispatcher, ADelegateDestroyedDuringANoticeIsSkipped)
{
    Journal journal;
    // The victim registers before the destroyer, so newest-first order reaches the destroyer while
    // the victim is still waiting for its turn. Created the other way round, the victim would be
    // notified before it was destroyed.
    auto victim = std::make_unique<EditBoxDouble>("victim", journal);
    struct Destroyer : EditBoxDouble {
        using EditBoxDouble::EditBoxDouble;
        // Points at the test's own unique_ptr, so the reset empties that owner and the victim is
        // not deleted a second time at the end of the test.
        std::unique_ptr<EditBoxDouble>* target = nullptr;
        void keyboardWillShow(IMEKeyboardNotificationInfo& info) override
        {
            EditBoxDouble::keyboardWillShow(info);
            // This runs inside the dispatcher's walk over its delegates and takes away one still
            // to come.
            target->reset();
        }
    } destroyer("destroyer", journal);
    destroyer.target = &victim;
    IMEKeyboardNotificationInfo info;
    dispatcher()->dispatchKeyboardWillShow(info);
    EXPECT_EQ(journal, (Journal{"destroyer.willShow"}));
}

TEST(IMEDispatcher, TheTextFieldOpensAndClosesTheKeyboardOnlyWhenItsAttachChanges)
{
    Journal journal;
    // Declared before the field that is given its address, so the view is destroyed after it.
    FakeGLView view;
    TextFieldDouble field("field", journal, &view);
    field.allowAttach = false;
    EXPECT_FALSE(field.attachWithIME());
    field.allowAttach = true;
    EXPECT_TRUE(field.attachWithIME());
    field.allowDetach = false;
    EXPECT_FALSE(field.detachWithIME());
    field.allowDetach = true;
    EXPECT_TRUE(field.detachWithIME());
    // Four calls leave two entries: true for the attach that succeeded, false for the detach that
    // succeeded. The refused attempts must not touch the keyboard.
    EXPECT_EQ(view.keyboardStates, (std::vector<bool>{true, false}));
}

} // namespace
