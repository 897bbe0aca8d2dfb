// The text field's cursor: editing at it with typed text, backspaces and the
// editing keys (by their key numbers), its blink, and placing it from a
// touch point.
#include <functional>

#include "2d/Camera.h"
#include "2d/Sprite.h"
#include "TextFieldTestSupport.h"

namespace fw::test {
namespace {

using Key = EventKeyboard::KeyCode;

class TextFieldCursorTest : public TextFieldTest {
protected:
    // The base set-up returns before making the field when there is no GL context, so this one
    // must stop as well or it would call through a null field.
    void SetUp() override
    {
        TextFieldTest::SetUp();
        if (!context) {
            return;
        }
        field->setCursorEnabled(true);
    }

    // The cursor letter's opacity: it follows the backspace byte.
    int cursorOpacity()
    {
        // The shown text is the input with a backspace byte and a bar put in at the cursor, so the
        // bar sits one past the cursor position. With "ab" and the cursor at 2 the label holds
        // "ab\b|" and the bar is letter 3. A missing letter gives -1, which matches neither
        // expected opacity, 0 or 255.
        Sprite* cursor = field->getLetter(static_cast<int>(field->getCursorPosition()) + 1);
        return cursor ? cursor->getOpacity() : -1;
    }
};

// The steps share one field and each starts from the text and cursor the step before it left, so
// adding, removing or moving a row changes what the later rows must expect.
TEST_F(TextFieldCursorTest, EditsHappenAtTheCursorAndTheKeysMoveIt)
{
    ASSERT_TRUE(field->isCursorEnabled());
    ASSERT_TRUE(field->attachWithIME());
    EXPECT_EQ(shown(), "\b|") << "an empty attached field shows only the cursor";
    struct Step {
        const char* what;
        std::function<void(TextFieldTTF*)> act;
        const char* input;
        size_t cursor;
        const char* shown;
    };
    // Keys go straight to the field, while typed text and backspaces pass through the input
    // dispatcher and so need the field attached.
    auto key = [](int code) { return [code](TextFieldTTF* f) { f->handleControlKey(static_cast<Key>(code)); }; };
    const Step steps[] = {
        {"type ab", [](TextFieldTTF*) { type("ab"); }, "ab", 2, "ab\b|"},
        {"left (26)", key(26), "ab", 1, "a\b|b"},
        {"type X between", [](TextFieldTTF*) { type("X"); }, "aXb", 2, "aX\b|b"},
        {"home (21)", key(21), "aXb", 0, "\b|aXb"},
        {"left at the start", key(26), "aXb", 0, "\b|aXb"},
        {"delete (23)", key(23), "Xb", 0, "\b|Xb"},
        {"end (24)", key(24), "Xb", 2, "Xb\b|"},
        {"right at the end", key(27), "Xb", 2, "Xb\b|"},
        {"keypad home (36)", key(36), "Xb", 0, "\b|Xb"},
        {"right (27)", key(27), "Xb", 1, "X\b|b"},
        {"backspace", [](TextFieldTTF*) { backspace(); }, "b", 0, "\b|b"},
        {"keypad delete (46)", key(46), "", 0, "\b|"},
        {"another key", key(static_cast<int>(Key::KEY_SPACE)), "", 0, "\b|"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act(field);
        EXPECT_EQ(field->getString(), step.input);
        EXPECT_EQ(field->getCursorPosition(), step.cursor);
        EXPECT_EQ(shown(), step.shown);
    }

    // The last steps left the input empty, so detaching brings back the placeholder.
    field->handleControlKey(Key::KEY_BACK);
    EXPECT_FALSE(field->isAttachedWithIME());
    EXPECT_EQ(shown(), "Your name");
}

TEST_F(TextFieldCursorTest, TheCursorBlinksHalfASecondEachWayAndEveryEditShowsItForASecond)
{
    field->attachWithIME();
    type("ab");
    struct Tick {
        float dt;
        int opacity;
    };
    // Shown from 1 s down to 0, hidden to -0.5, then back at 0.5.
    for (const Tick& tick :
         {Tick{0.5f, 255}, Tick{0.6f, 0}, Tick{0.3f, 0}, Tick{0.2f, 255}, Tick{0.4f, 255}, Tick{0.2f, 0}}) {
        // The edit sets the countdown to 1, and the ticks take it to 0.5, -0.1 and -0.4. The next
        // reaches -0.6, past the hidden half second, so it restarts at 0.5; then come 0.1 and
        // -0.1.
        field->update(tick.dt);
        EXPECT_EQ(cursorOpacity(), tick.opacity);
    }
    type("c");
    // Typing sets the countdown to 1 again, so 0.1 is left here and the 0.2 s frame below takes it
    // to -0.1.
    field->update(0.9f);
    EXPECT_EQ(cursorOpacity(), 255);

    // The director runs the blink while the cursor is on.
    frame(0.2f);
    EXPECT_EQ(cursorOpacity(), 0);
    field->setCursorEnabled(false);
    EXPECT_EQ(field->getCursorPosition(), 0u);
}

TEST_F(TextFieldCursorTest, ATouchPutsTheCursorBeforeTheLetterUnderIt)
{
    field->setString("abcd");
    field->getContentSize();
    Camera* camera = scene->getDefaultCamera();
    Sprite* third = field->getLetter(2);
    ASSERT_NE(third, nullptr);
    const Size& size = third->getContentSize();
    const Vec2 onThird = third->convertToWorldSpace(Vec2(size.width / 2, size.height / 2));

    field->setCursorFromPoint(onThird, camera);
    EXPECT_EQ(field->getCursorPosition(), 2u);
    // The cursor is still at 2 from the touch above, so a reset to either end of the text would
    // show.
    field->setCursorFromPoint(Vec2(5, 5), camera);
    EXPECT_EQ(field->getCursorPosition(), 2u) << "a point off the field moves nothing";
}

TEST_F(TextFieldCursorTest, ASystemFontFieldHasNoCursor)
{
    TextFieldTTF* plain = TextFieldTTF::create("Name", "No Such Font File", 20);
    plain->setCursorEnabled(true);
    EXPECT_FALSE(plain->isCursorEnabled());
    plain->attachWithIME();
    type("ab");
    // The qualified call reads what the label shows, here the typed text with no cursor characters
    // in it.
    EXPECT_EQ(plain->Label::getString(), "ab");
    plain->handleControlKey(Key::KEY_HOME);
    EXPECT_EQ(plain->getCursorPosition(), 0u);
    // Position 1 lies within "ab", so it is the missing cursor that keeps it at 0, not the range.
    plain->setCursorPosition(1);
    EXPECT_EQ(plain->getCursorPosition(), 0u);
}

} // namespace
} // namespace fw::test
