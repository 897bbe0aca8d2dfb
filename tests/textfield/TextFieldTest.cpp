// The text field as the keyboard drives it: attaching and detaching with the
// keyboard shown and hidden, typed text and line feeds, the delegate's
// refusals, multi-byte characters, password masking and the placeholder.
#include <GLES2/gl2.h>

#include <cstdlib>

#include "LogCapture.h"
#include "TextFieldTestSupport.h"

namespace fw::test {
namespace {

// Both rounds use the same field, so each one empties the text and the keyboard record first and
// ends detached without a delegate.
TEST_F(TextFieldTest, AttachingShowsTheKeyboardAndALineFeedEndsTheInputUnlessRefused)
{
    for (bool refuseLineFeed : {false, true}) {
        SCOPED_TRACE(refuseLineFeed);
        LoggingDelegate delegate;
        delegate.refuseLineFeed = refuseLineFeed;
        field->setDelegate(&delegate);
        field->setString("");
        view->keyboard.clear();

        ASSERT_TRUE(field->attachWithIME());
        EXPECT_TRUE(field->isAttachedWithIME());
        type("ab");
        type("\n");
        EXPECT_EQ(field->getString(), "ab");
        // The delegate is asked about the line feed as an insert of its own, which lets it refuse
        // that and still accept text. In neither round does the line feed enter the string.
        EXPECT_EQ(delegate.log, (Log{"insert ab", "insert \n"}));
        EXPECT_EQ(field->isAttachedWithIME(), refuseLineFeed);
        // The view notes true for showing the keyboard and false for hiding it, so a refused line
        // feed leaves the single true from the attach.
        EXPECT_EQ(view->keyboard, (refuseLineFeed ? std::vector<bool>{true} : std::vector<bool>{true, false}));
        // The delegate lives only for this round while the field goes on, so the pointer must be
        // cleared before the round ends.
        field->setDelegate(nullptr);
        field->detachWithIME();
    }
}

TEST_F(TextFieldTest, TextBeforeALineFeedIsKeptAndWhatFollowsItDropped)
{
    field->attachWithIME();
    // One dispatch carries all three parts: "ok" is inserted, the line feed detaches the field,
    // and "lost" finds the input already ended.
    type("ok\nlost");
    EXPECT_EQ(field->getString(), "ok");
    EXPECT_FALSE(field->isAttachedWithIME());
    type("more");
    EXPECT_EQ(field->getString(), "ok") << "a detached field hears nothing";
}

TEST_F(TextFieldTest, TheDelegateCanRefuseEachChange)
{
    LoggingDelegate delegate;
    field->setDelegate(&delegate);
    delegate.refuseAttach = true;
    view->keyboard.clear();
    EXPECT_FALSE(field->attachWithIME());
    EXPECT_TRUE(view->keyboard.empty()) << "a refused attach leaves the keyboard alone";

    delegate.refuseAttach = false;
    ASSERT_TRUE(field->attachWithIME());
    delegate.refuseText = true;
    // refuseLineFeed is false here, so a line feed that reached the delegate by itself would have
    // detached the field.
    type("x\n");
    EXPECT_EQ(field->getString(), "");
    EXPECT_TRUE(field->isAttachedWithIME()) << "the refused text takes its line feed with it";

    delegate.refuseText = false;
    type("yz");
    delegate.refuseDelete = true;
    backspace();
    EXPECT_EQ(field->getString(), "yz");
    // The delegate is given the character about to go, and is asked before the string changes.
    EXPECT_EQ(delegate.log.back(), "delete z");

    delegate.refuseDetach = true;
    EXPECT_FALSE(field->detachWithIME());
    EXPECT_TRUE(field->isAttachedWithIME());
    delegate.refuseDetach = false;
    // The delegate is a local of this test and the field outlives it until tear-down, so the field
    // must not keep the pointer.
    field->setDelegate(nullptr);
}

TEST_F(TextFieldTest, AnotherFieldAttachingTakesTheKeyboardInput)
{
    TextFieldTTF* other = TextFieldTTF::create("Other", dejaVuSans(), 24);
    scene->addChild(other);
    field->attachWithIME();
    // The first field is never told to detach: attaching the second one does it, so the dispatcher
    // has a single receiver.
    ASSERT_TRUE(other->attachWithIME());
    EXPECT_FALSE(field->isAttachedWithIME());
    type("to the other");
    EXPECT_EQ(other->getString(), "to the other");
    EXPECT_EQ(field->getString(), "");
}

TEST_F(TextFieldTest, AMultiByteCharacterCountsOnceAndOneBackspaceRemovesAllItsBytes)
{
    field->attachWithIME();
    // These take two, three and four bytes, and the trace below prints that length to tell the
    // rounds apart.
    for (const std::string character : {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80"}) {
        SCOPED_TRACE(character.size());
        field->setString("a");
        type(character);
        EXPECT_EQ(field->getCharCount(), 2u);
        EXPECT_EQ(field->getString(), "a" + character);
        backspace();
        EXPECT_EQ(field->getString(), "a");
        EXPECT_EQ(field->getCharCount(), 1u);
    }
    // The loop leaves "a" behind, so this backspace empties the field and the next one meets an
    // empty string.
    backspace();
    backspace(); // nothing left: the delegate is not even asked
    EXPECT_EQ(field->getString(), "");
    EXPECT_EQ(field->getCharCount(), 0u);

    // Stray continuation bytes count as no character and still go at once.
    type("\x80\x80");
    EXPECT_EQ(field->getCharCount(), 0u);
    // The text is two bytes long while its count is 0, so a backspace that took a zero count for
    // an empty field would leave them behind.
    backspace();
    EXPECT_EQ(field->getString(), "");
}

TEST_F(TextFieldTest, PasswordModeShowsOneMaskPerCharacterAndNeverTheText)
{
    field->setPasswordEnabled(true);
    field->attachWithIME();
    // The literal is split because a hex escape takes in every hex digit after it, and "c" is one:
    // joined, it would read as \xA9c.
    type("s\xC3\xA9"
         "c");
    EXPECT_EQ(field->getString(), "s\xC3\xA9"
                                  "c");
    // The input is three characters in four bytes and gives three bullets of three bytes each, so
    // the mask follows characters, not bytes.
    EXPECT_EQ(shown(), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
    EXPECT_EQ(field->getDescription().find("s\xC3\xA9"
                                           "c"),
              std::string::npos)
        << field->getDescription();

    field->setPasswordStyleText("");
    EXPECT_EQ(field->getPasswordStyleText(), "\xE2\x80\xA2") << "an empty mask is ignored";
    field->setPasswordStyleText("*");
    EXPECT_EQ(shown(), "***");
    field->setPasswordEnabled(false);
    // The mask only changes what the label shows; the input kept behind it comes back unchanged.
    EXPECT_EQ(shown(), "s\xC3\xA9"
                       "c");
}

TEST_F(TextFieldTest, ALongMaskIsCutSoTheShownTextStaysLinearInTheInput)
{
    LogCapture logs;
    field->setPasswordEnabled(true);
    field->setString(std::string(1000, 'x'));
    // Five two-byte characters past the limit: the cut keeps whole characters.
    std::string mask = "abcdefg";
    for (int i = 0; i < 5; ++i) {
        mask += "\xC3\xA9";
    }
    field->setPasswordStyleText(mask);
    // The mask had 12 characters in 17 bytes. Eight are kept, seven of one byte and one of two,
    // which makes 9 bytes.
    EXPECT_EQ(field->getPasswordStyleText(), "abcdefg\xC3\xA9");
    EXPECT_EQ(logs.countContaining("password style text"), 1u);
    // A thousand characters at 9 bytes each show 9,000 bytes, where the uncut mask would have
    // given 17,000.
    EXPECT_EQ(shown().size(), 1000u * 9u);
    field->setPasswordStyleText(mask);
    EXPECT_EQ(logs.countContaining("password style text"), 2u) << "the same long mask is cut again";
}

TEST_F(TextFieldTest, ThePlaceholderShowsInItsColourUntilTheFirstCharacter)
{
    const Color4B grey(127, 127, 127, 255);
    const Color4B white(255, 255, 255, 255);
    const Color4B red(255, 0, 0, 255);
    EXPECT_EQ(shown(), "Your name");
    EXPECT_EQ(field->getTextColor(), grey);
    // Set while the field is empty, red is only stored; it appears with the "J" typed below.
    field->setTextColor(red);
    EXPECT_EQ(field->getTextColor(), grey) << "the text colour waits for text";

    field->attachWithIME();
    type("J");
    EXPECT_EQ(shown(), "J");
    EXPECT_EQ(field->getTextColor(), red);
    field->setPlaceHolderColor(Color3B(0, 0, 255));
    EXPECT_EQ(field->getTextColor(), red) << "the placeholder colour waits for an empty field";

    backspace();
    EXPECT_EQ(shown(), "Your name");
    // The blue was set while text was showing and has waited for this backspace. It was given
    // without an alpha and comes back opaque.
    EXPECT_EQ(field->getTextColor(), Color4B(0, 0, 255, 255));
    field->setPlaceHolder("Nickname");
    EXPECT_EQ(shown(), "Nickname");
    field->setTextColor(white);
    field->appendText("K");
    EXPECT_EQ(field->getTextColor(), white);
}

// Drawn: the grey placeholder, then white typed text over a black frame.
TEST_F(TextFieldTest, ThePlaceholderAndTheTypedTextAreDrawnInTheirColours)
{
    // Each call draws a new frame before reading it, so the second count sees the text appended in
    // between.
    auto count = [this](bool (*test)(int r, int g, int b)) {
        director->setClearColor(Color4F(0, 0, 0, 1));
        frame();
        std::vector<unsigned char> rgba(200 * 60 * 4);
        // glReadPixels reads the framebuffer that is bound, so the view's own must be bound after
        // the frame is drawn.
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        // The 200 by 60 rectangle from (380, 290) is centred on (480, 320), where the set-up
        // places the field.
        glReadPixels(380, 290, 200, 60, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        int n = 0;
        for (size_t i = 0; i < rgba.size(); i += 4) {
            n += test(rgba[i], rgba[i + 1], rgba[i + 2]) ? 1 : 0;
        }
        return n;
    };
    // The placeholder's glyphs are 127 grey at their fullest (the view keeps
    // four bits a channel); typed glyphs are white.
    auto fullGrey = [](int r, int g, int b) {
        // With four bits a channel the levels are 17 apart, so 127 is stored as 119 or 136. Those
        // are 8 and 9 away, and a tolerance of 10 takes either.
        return std::abs(r - 127) <= 10 && std::abs(g - 127) <= 10 && std::abs(b - 127) <= 10;
    };
    auto bright = [](int r, int g, int b) { return r > 200 && g > 200 && b > 200; };
    EXPECT_GT(count(fullGrey), 100);
    // No bright pixel may exist before the text is added, or the count after it would prove
    // nothing.
    EXPECT_EQ(count(bright), 0);
    field->appendText("Your name");
    EXPECT_GT(count(bright), 100);
}

} // namespace
} // namespace fw::test
