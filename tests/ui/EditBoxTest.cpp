// The edit box over the device's native text entry, on a headless GL view
// that is also the platform view the native input sits on: making it, the
// settings it keeps and hands on, the labels that show its text while idle,
// the keyboard opened by a tap, the script events of an editing, the native
// input's frame and font in points, and sliding the game for the keyboard.
#include <string>
#include <vector>

#include "2d/SpriteFrame.h"
#include "2d/text/Label.h"
#include "FakeScriptEngine.h"
#include "NativeHostGLView.h"
#include "UiDrawTestSupport.h"
#include "UiTestSupport.h"
#include "base/EventTouch.h"
#include "base/IMEDispatcher.h"
#include "base/Touch.h"
#include "ui/Helper.h"
#include "ui/Scale9Sprite.h"
#include "ui/nativeviews/EditBox.h"
#include "ui/nativeviews/EditBoxImplIOS.h"

namespace fw::test {
namespace {

using ui::EditBox;
using Code = EventTouch::EventCode;

// Runs edit boxes against a fake script engine and a view that notes what the native side was
// asked to do. Taps go through send(), typing goes straight into the native input, and results are
// read from the labels, the native input, the view and the list of script events. The box, its
// implementation, the native view and the text input form a chain, and implOf(), nativeOf() and
// inputOf() each reach one step further along it. SetUp needs a GL context first and skips the
// test without one, so TearDown has to allow for a half-made fixture.
class EditBoxTest : public UiTest {
protected:
    static constexpr float kWidth = 480.0f;
    static constexpr float kHeight = 320.0f;

    void SetUp() override
    {
        if (!gl.open(static_cast<int>(kWidth), static_cast<int>(kHeight))) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << gl.why << ")";
        }
        UiTest::SetUp();
        view = new NativeHostGLView();
        // The same size as the constants used for touches, so positions in the scene and on the
        // view differ by the flipped y alone.
        view->setFrameSize(kWidth, kHeight);
        director->setOpenGLView(view);
        view->release(); // the director holds it now
        director->setProjection(Director::Projection::_2D);
        engine = FakeScriptEngine::install();
        runScene();
    }
    void TearDown() override
    {
        // gtest runs TearDown after a skipped SetUp too. Without a context nothing else was set
        // up, so there is nothing to take down.
        if (gl.context) {
            UiTest::TearDown();
            ScriptEngineManager::getInstance()->removeScriptEngine();
            // Last, because GL objects can be released only while their context exists.
            gl.close();
        }
    }

    static ui::Scale9Sprite* background()
    {
        return ui::Scale9Sprite::createWithSpriteFrame(
            SpriteFrame::createWithTexture(solidTexture(8, 8, Color4B(40, 40, 40, 255)), Rect(0, 0, 8, 8)));
    }
    // A box of the size centred at (240, 160), in the scene.
    EditBox* makeBox(const Size& size = Size(200, 30))
    {
        EditBox* box = EditBox::create(size, background());
        box->setPosition(Vec2(240, 160));
        scene->addChild(box);
        return box;
    }
    // The cast is unchecked, so it suits only boxes that really have this implementation, such as
    // those from makeBox().
    static ui::EditBoxImplIOS* implOf(EditBox* box) { return static_cast<ui::EditBoxImplIOS*>(box->getEditBoxImpl()); }
    static UIEditBoxImplIOS_objc* nativeOf(EditBox* box) { return implOf(box)->getNativeView(); }
    static NativeTextInput* inputOf(EditBox* box) { return nativeOf(box)->textInput(); }

    void send(Touch& finger, Code code, const Vec2& at)
    {
        // Touches count y from the top of the view and the scene from the bottom. A point at 260
        // in the scene is sent as 320 - 260 = 60.
        finger.setTouchInfo(0, at.x, kHeight - at.y);
        EventTouch event;
        event.setEventCode(code);
        event.setTouches({&finger});
        dispatcher->dispatchEvent(&event);
    }
    std::vector<std::string> eventNames() const
    {
        // Picks out the events an edit box sends to its handler, by name and in the order they
        // came. Anything else the engine received is left out.
        std::vector<std::string> names;
        for (const auto& received : engine->events) {
            if (received.kind == kCommonEvent) {
                names.push_back(received.name);
            }
        }
        return names;
    }

    HeadlessGL gl;
    // Not owned here: the director keeps the view alive.
    NativeHostGLView* view = nullptr;
    FakeScriptEngine* engine = nullptr;
};

// Switching to one line while the keyboard is open has to end the editing first and then bring
// text, placeholder, colour and font over to the input used from then on.
TEST_F(EditBoxTest, ANewBoxEditsSeveralLinesUntilSetToOneLine)
{
    EditBox* box = makeBox();
    EXPECT_EQ(implOf(box)->getInputMode(), EditBox::InputMode::ANY);
    EXPECT_TRUE(inputOf(box)->isMultiline());
    EXPECT_TRUE(implOf(box)->getTextLabel()->isWrapEnabled());

    box->registerScriptEditBoxHandler(3);
    box->setText("hello");
    box->setFontColor(Color3B(1, 2, 3));
    box->setPlaceHolder("who");
    box->openKeyboard();
    // An assertion that stops the test, because the events expected further down mean nothing
    // unless editing has begun.
    ASSERT_EQ(view->editing, inputOf(box));
    // Drops what opening the keyboard sent, so that the list below belongs to the change of mode.
    engine->events.clear();

    box->setInputMode(EditBox::InputMode::SINGLE_LINE);
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"ended", "return"}));
    // Fetched again after the change of mode, and not kept from before, so the checks look at the
    // input now in use.
    NativeTextInput* input = inputOf(box);
    EXPECT_FALSE(input->isMultiline());
    EXPECT_EQ(nativeOf(box)->text(), "hello");
    EXPECT_EQ(input->fwui_placeholder(), u"who");
    // The native colour has parts from 0 to 1, so the bytes are divided by 255. A colour without
    // alpha comes out opaque.
    EXPECT_EQ(input->fwui_textColor(), (NativeColor{1 / 255.0f, 2 / 255.0f, 3 / 255.0f, 1.0f}));
    EXPECT_FLOAT_EQ(input->fwui_font()->pointSize, 20.0f);
    EXPECT_EQ(view->editing, nullptr);
    EXPECT_FALSE(implOf(box)->getTextLabel()->isWrapEnabled());
    EXPECT_EQ(implOf(box)->getTextLabel()->getVerticalAlignment(), TextVAlignment::CENTER);
}

// The box covers y from 145 to 175, so a point at 260 is well outside it. Both the start and the
// end of the touch have to be on the box.
TEST_F(EditBoxTest, OnlyATapEndingOnTheBoxOpensTheKeyboard)
{
    struct Case {
        const char* name;
        std::vector<std::pair<Code, Vec2>> steps;
        bool opens;
    };
    const Vec2 inside(240, 160);
    const Vec2 outside(240, 260);
    const Case cases[] = {
        {"tap", {{Code::BEGAN, inside}, {Code::ENDED, inside}}, true},
        {"cancelled", {{Code::BEGAN, inside}, {Code::CANCELLED, inside}}, false},
        {"moved out", {{Code::BEGAN, inside}, {Code::MOVED, outside}, {Code::ENDED, outside}}, false},
        {"outside", {{Code::BEGAN, outside}, {Code::ENDED, outside}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditBox* box = makeBox();
        Touch finger;
        for (const auto& [code, at] : c.steps) {
            send(finger, code, at);
        }
        EXPECT_EQ(view->editing != nullptr, c.opens);
        EXPECT_EQ(nativeOf(box)->isEditState(), c.opens);
        if (c.opens) {
            // During editing the native input is on show and the placeholder label must give way,
            // or the two would be drawn over each other.
            EXPECT_FALSE(inputOf(box)->isHidden());
            EXPECT_FALSE(implOf(box)->getPlaceholderLabel()->isVisible());
        }
        // The cases that must not open the keyboard expect no input being edited, so the box that
        // the tap opened has to go first.
        box->removeFromParent();
    }
}

// Name and size can be set separately, but labels and native input need both. Each setter must
// pass on the half it was given together with the half kept from before.
TEST_F(EditBoxTest, FontHalvesAreKeptAndHandedOnTogether)
{
    EditBox* box = makeBox(Size(200, 30));
    Label* label = implOf(box)->getTextLabel();
    // A box 30 high starts at size 20 in both labels and the native input.
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 20.0f);
    EXPECT_FLOAT_EQ(implOf(box)->getPlaceholderLabel()->getSystemFontSize(), 20.0f);
    EXPECT_FLOAT_EQ(inputOf(box)->fwui_font()->pointSize, 20.0f);
    const std::string defaultName = label->getSystemFontName();

    // An empty name is stored as empty but not given to the label, which keeps its default face.
    box->setFont("", 10);
    box->setFontSize(20);
    EXPECT_EQ(box->getFontName(), "");
    EXPECT_EQ(box->getFontSize(), 20);
    EXPECT_EQ(label->getSystemFontName(), defaultName);
    EXPECT_FLOAT_EQ(label->getSystemFontSize(), 20.0f);
    EXPECT_FLOAT_EQ(inputOf(box)->fwui_font()->pointSize, 20.0f);

    // A name no installed font has: the native input takes the system font.
    box->setFontName("fonts/NoSuchFace-Regular.ttf");
    EXPECT_EQ(label->getSystemFontName(), "fonts/NoSuchFace-Regular.ttf");
    EXPECT_EQ(inputOf(box)->fwui_font()->name, NativeFont::kSystemFontName);
    // The fallback to the system font replaces the face and leaves the size at 20.
    EXPECT_FLOAT_EQ(inputOf(box)->fwui_font()->pointSize, 20.0f);

    // The placeholder has its own font setting, apart from that of the text.
    box->setPlaceholderFontSize(12);
    EXPECT_FLOAT_EQ(implOf(box)->getPlaceholderLabel()->getSystemFontSize(), 12.0f);
}

TEST_F(EditBoxTest, AnOpaqueColourIsKeptForA3ByteColour)
{
    EditBox* box = makeBox();
    box->setFontColor(Color3B(10, 20, 30));
    EXPECT_EQ(box->getFontColor(), Color4B(10, 20, 30, 255));
    EXPECT_EQ(implOf(box)->getTextLabel()->getTextColor(), Color4B(10, 20, 30, 255));
    // A colour with four bytes keeps its alpha, here 4, while the three-byte form above is filled
    // up with 255.
    box->setPlaceholderFontColor(Color4B(1, 2, 3, 4));
    EXPECT_EQ(box->getPlaceholderFontColor(), Color4B(1, 2, 3, 4));
    EXPECT_EQ(implOf(box)->getPlaceholderLabel()->getTextColor(), Color4B(1, 2, 3, 4));
}

// The box owns the handler it has registered and must hand it back to the script engine once: on
// replacement, on request, or when the box is destroyed. A handler not handed back would stay
// registered with the engine.
TEST_F(EditBoxTest, ARegisteredHandlerIsDroppedWhenReplacedOrTheBoxGoes)
{
    EditBox* box = makeBox();
    box->registerScriptEditBoxHandler(7);
    box->registerScriptEditBoxHandler(9);
    EXPECT_EQ(engine->removedHandlers, std::vector<int>{7});
    EXPECT_EQ(box->getScriptEditBoxHandler(), 9);
    box->unregisterScriptEditBoxHandler();
    EXPECT_EQ(engine->removedHandlers, (std::vector<int>{7, 9}));
    // 0 stands for no handler.
    EXPECT_EQ(box->getScriptEditBoxHandler(), 0);

    box->registerScriptEditBoxHandler(11);
    box->removeFromParent();
    // Leaving the scene drops one reference and the pool may hold another. After the drain the box
    // is destroyed and handler 11 is given back.
    drainPool();
    EXPECT_EQ(engine->removedHandlers, (std::vector<int>{7, 9, 11}));
}

// Before a limit is set, the box answers 0 and the implementation -1, so the two defaults must not
// be mixed up. Setting a limit passes it on to the implementation.
TEST_F(EditBoxTest, TheBoxKeepsItsOwnMaximumLengthBesideTheImplementations)
{
    EditBox* box = makeBox();
    EXPECT_EQ(box->getMaxLength(), 0);
    EXPECT_EQ(box->getEditBoxImpl()->getMaxLength(), -1);
    box->setMaxLength(3);
    EXPECT_EQ(box->getEditBoxImpl()->getMaxLength(), 3);
    box->openKeyboard();
    // Four characters against a limit of 3: the whole insertion is refused and not cut to fit. The
    // text therefore stays empty until the three characters below.
    inputOf(box)->insertText("abcd");
    EXPECT_EQ(box->getText(), "");
    inputOf(box)->insertText("abc");
    EXPECT_EQ(box->getText(), "abc");
}

// While idle one label at a time is visible: the placeholder for an empty text, otherwise the
// text.
TEST_F(EditBoxTest, IdleLabelsShowTheTextMaskedForPasswordsOrThePlaceholder)
{
    EditBox* box = makeBox();
    Label* text = implOf(box)->getTextLabel();
    Label* placeholder = implOf(box)->getPlaceholderLabel();
    box->setPlaceHolder("password");
    box->setText("");
    EXPECT_FALSE(text->isVisible());
    EXPECT_TRUE(placeholder->isVisible());
    EXPECT_EQ(placeholder->getString(), "password");

    box->setInputFlag(EditBox::InputFlag::PASSWORD);
    const std::pair<const char*, const char*> cases[] = {
        {"abc", "\xe2\x97\x8f\xe2\x97\x8f\xe2\x97\x8f"},
        {"\xc3\xa9", "\xe2\x97\x8f\xe2\x97\x8f"},
    };
    for (const auto& [typed, shown] : cases) {
        // The mask has one mark for each byte of the UTF-8 text and not for each character. Three
        // letters give three marks, and the single character c3 a9, two bytes long, gives two.
        box->setText(typed);
        EXPECT_EQ(text->getString(), shown);
        EXPECT_TRUE(text->isVisible());
        EXPECT_FALSE(placeholder->isVisible());
    }
    // Null is ignored and does not clear the text, so the last value from the loop remains.
    box->setText(nullptr);
    EXPECT_EQ(box->getText(), "\xc3\xa9");
}

// With DONE a line feed ends the editing, and the script hears ended, return and done in that
// order. With DEFAULT a box of several lines takes it as part of the text and goes on editing. The
// line feed stays in the text either way.
TEST_F(EditBoxTest, TheReturnTypeDecidesWhetherALineFeedFinishesTheEditing)
{
    struct Case {
        EditBox::KeyboardReturnType returnType;
        std::vector<std::string> events;
        bool stillEditing;
    };
    const Case cases[] = {
        {EditBox::KeyboardReturnType::DONE, {"began", "changed", "ended", "return", "done"}, false},
        {EditBox::KeyboardReturnType::DEFAULT, {"began", "changed"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.returnType));
        EditBox* box = makeBox();
        box->registerScriptEditBoxHandler(5);
        box->setReturnType(c.returnType);
        engine->events.clear();
        box->openKeyboard();
        inputOf(box)->insertText("hi\n");
        EXPECT_EQ(eventNames(), c.events);
        // The script side finds the right box by these two values, so they are checked on every
        // event received.
        for (const auto& received : engine->events) {
            EXPECT_EQ(received.object, static_cast<Ref*>(box));
            EXPECT_EQ(received.handler, 5);
        }
        EXPECT_EQ(nativeOf(box)->isEditState(), c.stillEditing);
        EXPECT_EQ(box->getText(), "hi\n");
        if (!c.stillEditing) {
            // Once editing is over, the native input is hidden and the label takes over showing
            // the text.
            EXPECT_TRUE(inputOf(box)->isHidden());
            EXPECT_TRUE(implOf(box)->getTextLabel()->isVisible());
        }
        box->removeFromParent();
    }
}

TEST_F(EditBoxTest, WithoutAHandlerNoEventIsSent)
{
    EditBox* box = makeBox();
    box->setReturnType(EditBox::KeyboardReturnType::DONE);
    box->openKeyboard();
    inputOf(box)->insertText("x\n");
    EXPECT_TRUE(eventNames().empty());
}

// The handler removes the box in the middle of closing, when the scene holds its last reference.
// The box must be kept alive until closing is done, because the delegate and the return event are
// still to come.
TEST_F(EditBoxTest, AHandlerMayRemoveTheBoxWhileItsEditingEnds)
{
    EditBox* box = makeBox();
    struct Watch : ui::EditBoxDelegate {
        int returns = 0;
        void editBoxReturn(EditBox*) override { ++returns; }
    } watch;
    // The delegate is told separately from the script, and its call must arrive once even though
    // the box has left the scene by then.
    box->setDelegate(&watch);
    box->registerScriptEditBoxHandler(4);
    engine->onEvent = [box](const FakeScriptEngine::Received& received) {
        if (received.name == "ended") {
            box->removeFromParent();
        }
    };
    drainPool(); // the scene alone holds the box now
    box->openKeyboard();
    inputOf(box)->insertText("a");
    box->closeKeyboard();
    EXPECT_EQ(eventNames(), (std::vector<std::string>{"began", "changed", "ended", "return"}));
    EXPECT_EQ(watch.returns, 1);
    EXPECT_EQ(view->editing, nullptr);
    // The native input must leave the view along with the box.
    EXPECT_TRUE(view->subviews.empty());
    // The callback holds a bare pointer to the box, so it is taken away before the drain below.
    engine->onEvent = nullptr;
    drainPool();
}

// Two scales lead from box units to native points. The director's content scale of 2 turns 200 x
// 40 into 100 x 20, and the view's content scale of 2 turns a font of 26 into 13.
TEST_F(EditBoxTest, TheNativeFrameIsInPointsOfTheDevice)
{
    view->setScales(1.0f, 1.0f);
    // Set before the box is made, so that its first native frame is already worked out with this
    // scale.
    director->setContentScaleFactor(2.0f);
    EditBox* box = makeBox(Size(200, 40));
    EXPECT_FLOAT_EQ(nativeOf(box)->frameRect().size.width, 100.0f);
    EXPECT_FLOAT_EQ(nativeOf(box)->frameRect().size.height, 20.0f);
    // Put back to 1 so that the font check below sees the effect of the view's scale alone.
    director->setContentScaleFactor(1.0f);

    view->contentScale = 2.0f;
    box->setFontSize(26);
    EXPECT_FLOAT_EQ(inputOf(box)->fwui_font()->pointSize, 13.0f);
}

// The native input is no node of the scene and does not move along by itself. Drawing a frame
// recomputes its place, so it follows the box with the next pass of the main loop.
TEST_F(EditBoxTest, DrawingKeepsTheNativeInputOnTheBox)
{
    view->contentScale = 2.0f;
    EditBox* box = makeBox(Size(200, 30));
    director->mainLoop();
    const Rect screen = ui::Helper::convertBoundingBoxToScreen(box);
    EXPECT_FLOAT_EQ(screen.origin.x, 140.0f);
    // The box is 30 high and centred on 160, half of 320, so its edge is 145 from the top and from
    // the bottom alike.
    EXPECT_FLOAT_EQ(screen.origin.y, 145.0f);
    const Rect& frame = inputOf(box)->getFrame();
    // Screen pixels divided by the view's scale of 2: 140 gives 70 and 145 gives 72.5.
    EXPECT_FLOAT_EQ(frame.origin.x, 70.0f);
    EXPECT_FLOAT_EQ(frame.origin.y, 72.5f);
    EXPECT_FLOAT_EQ(frame.size.width, 100.0f);
    EXPECT_FLOAT_EQ(frame.size.height, 15.0f);

    box->setPosition(Vec2(260, 160));
    director->mainLoop();
    // The box moved by 20, which is 10 points, from 70 to 80.
    EXPECT_FLOAT_EQ(inputOf(box)->getFrame().origin.x, 80.0f);
}

// U+FFFC stands for an embedded object in native text and is left out of what the box returns.
TEST_F(EditBoxTest, TheTextLeavesOutObjectReplacementsAndTheSameTextIsNotSetAgain)
{
    EditBox* box = makeBox();
    inputOf(box)->fwui_setText(u"a\uFFFCb\uFFFC");
    EXPECT_EQ(box->getText(), "ab");

    box->openKeyboard();
    inputOf(box)->fwui_setText(u"");
    inputOf(box)->setMarkedText("ka");
    // Setting the text it already has must not touch the native input, because that would break
    // off the composition the user is in the middle of. A different text does replace it and ends
    // the composition.
    box->setText("ka");
    EXPECT_TRUE(inputOf(box)->hasMarkedText());
    box->setText("kana");
    EXPECT_FALSE(inputOf(box)->hasMarkedText());
    EXPECT_EQ(box->getText(), "kana");
}

// The slide is the distance from the lower edge of the box, less a margin of 4, up to the top of
// the keyboard. For this box the edge counts as 145 - 4 = 141, so a keyboard 100 high leaves it
// free and one 150 high covers 9.
TEST_F(EditBoxTest, TheKeyboardSlidesTheGameOnlyForTheBoxBeingEdited)
{
    EditBox* box = makeBox(); // y from 145 to 175
    IMEDispatcher* ime = IMEDispatcher::sharedDispatcher();
    IMEKeyboardNotificationInfo below;
    below.end = Rect(0, 0, 480, 100);
    below.duration = 0.25f;
    ime->dispatchKeyboardWillShow(below);
    EXPECT_TRUE(view->moves.empty());
    EXPECT_FLOAT_EQ(box->getAdjustHeight(), 0.0f);

    // Covering the box (lowered by 4) while another input is edited: no
    // slide up, but the slide back down is any box's to ask.
    IMEKeyboardNotificationInfo covering;
    covering.end = Rect(0, 0, 480, 150);
    covering.duration = 0.25f;
    ime->dispatchKeyboardWillShow(covering);
    EXPECT_TRUE(view->moves.empty());
    // The height is worked out and kept even though nothing is moved. That is why hiding the
    // keyboard below still asks for a move of -9.
    EXPECT_FLOAT_EQ(box->getAdjustHeight(), 9.0f);
    ime->dispatchKeyboardWillHide(covering);
    ASSERT_EQ(view->moves.size(), 1u);
    EXPECT_FLOAT_EQ(view->moves[0].second, -9.0f);

    box->openKeyboard();
    ime->dispatchKeyboardWillShow(covering);
    ASSERT_EQ(view->moves.size(), 2u);
    // The move takes as long as the keyboard's own animation, so the two run together.
    EXPECT_FLOAT_EQ(view->moves[1].first, 0.25f);
    EXPECT_FLOAT_EQ(view->moves[1].second, 9.0f);
}

// Hiding the box has to reach the native input as well, since it lies outside the scene. Showing
// it again brings back the label for the text but not the input, which stays hidden until editing
// starts.
TEST_F(EditBoxTest, HidingHidesLabelsAndInputButShowingOnlyRefreshesLabels)
{
    EditBox* box = makeBox();
    box->setText("shown");
    box->setVisible(false);
    EXPECT_FALSE(implOf(box)->getTextLabel()->isVisible());
    EXPECT_FALSE(implOf(box)->getPlaceholderLabel()->isVisible());
    EXPECT_TRUE(inputOf(box)->isHidden());
    box->setVisible(true);
    EXPECT_TRUE(implOf(box)->getTextLabel()->isVisible());
    EXPECT_TRUE(inputOf(box)->isHidden());
}

TEST_F(EditBoxTest, NoBackgroundNoBox)
{
    // The cast names the overload, as a bare null pointer could also stand for a file name.
    EXPECT_EQ(EditBox::create(Size(100, 30), static_cast<ui::Scale9Sprite*>(nullptr)), nullptr);
    EXPECT_EQ(EditBox::create(Size(100, 30), "no/such/picture.png"), nullptr);
    EXPECT_EQ(EditBox::create(Size(100, 30), "no such frame", ui::TextureSource::SPRITE_FRAME), nullptr);
    // An empty name counts as no background too, and not as a box without a picture.
    EXPECT_EQ(EditBox::create(Size(100, 30), ""), nullptr);

    ScratchFolder folder;
    EditBox* box = EditBox::create(Size(100, 30), folder.png("field.png", 4, 4, Color4B(9, 9, 9, 255)));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getDescription(), "EditBox");
    // The 4 x 4 picture is stretched to the size of the box.
    EXPECT_EQ(box->getBackgroundSprite()->getContentSize(), Size(100, 30));
    EXPECT_EQ(box->getInactiveLabel(), nullptr);
}

// A box made with init() alone has no native side. Font size and maximum length are held by the
// box itself and can be read back, but the text lives in the implementation, so it reads as empty
// after being set.
TEST_F(EditBoxTest, ABoxWithoutImplementationOnlyStores)
{
    auto* box = new EditBox();
    box->init();
    // Made with new and not with create(), so it has to be given to the pool here or it would
    // leak.
    box->autorelease();
    EXPECT_EQ(box->getInactiveLabel(), nullptr);
    box->setText("kept");
    box->setFontSize(14);
    box->setMaxLength(4);
    // Must do nothing, as there is no native input to open.
    box->openKeyboard();
    EXPECT_EQ(box->getText(), "");
    EXPECT_EQ(box->getFontSize(), 14);
    EXPECT_EQ(box->getMaxLength(), 4);
    // Without a background the box cannot be completed, and the failure is reported by the return
    // value.
    EXPECT_FALSE(box->initWithSizeAndBackgroundSprite(Size(10, 10), static_cast<ui::Scale9Sprite*>(nullptr)));
}

} // namespace
} // namespace fw::test
