// The edit box driven from Lua: the creator's forms, the colour setters'
// fallback, the keyboard notifications that scripts cannot feed, and the
// texts of wrong counts and values.
#include <string>

#include <vector>

#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "2d/core/Director.h"
#include "HeadlessGL.h"
#include "NativeHostGLView.h"
#include "UiScriptTest.h"
#include "platform/Image.h"
#include "renderer/Texture2D.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "ui/Scale9Sprite.h"
#include "ui/nativeviews/EditBox.h"
#include "ui/nativeviews/EditBoxImplIOS.h"

namespace fw::test {
namespace {

// These boxes are made with no GL context opened and no view set here, so the tests reach argument
// checks, stored settings and creators that give nothing. What needs a real background is tested
// on the fixture further down.
class EditBoxBindingsTest : public UiScriptTest {};

TEST_F(EditBoxBindingsTest, WrongCountsAndWrongValuesRaiseTheirTexts)
{
    // Both names are globals, because each case below runs as a chunk of its own and would not see
    // a local of this one.
    run("e = fwui.EditBox:new()\nsize = {width = 100, height = 30}");
    struct Case {
        const char* code;
        std::string expected;
    };
    // The texts take the count given, then the count expected, then the tail. The two counts may
    // be equal: create(size, {}) has a fitting count but a value that matches no form, so it ends
    // in the count text with 2 and 2. Functions with a single form, such as setMaxLength, raise
    // the invalid-arguments text instead. The tails differ between hand-kept "" and " \n" and are
    // compared exactly.
    const Case cases[] = {
        {"fwui.EditBox:create(size)", wrongCount("fwui.EditBox:create", 1, 2, "")},
        {"fwui.EditBox:create(size, nil, nil, nil, nil)", wrongCount("fwui.EditBox:create", 5, 2, "")},
        {"fwui.EditBox:create(size, {})", wrongCount("fwui.EditBox:create", 2, 2, "")},
        {"fwui.EditBox:new(1)", wrongCount("fwui.EditBox:EditBox", 1, 0, " \n")},
        {"e:initWithSizeAndBackgroundSprite(size)",
         wrongCount("fwui.EditBox:initWithSizeAndBackgroundSprite", 1, 2, " \n")},
        {"e:setFontColor(5)", wrongCount("fwui.EditBox:setFontColor", 1, 1, " \n")},
        {"e:setPlaceholderFontColor('red')", wrongCount("fwui.EditBox:setPlaceholderFontColor", 1, 1, " \n")},
        {"e:setMaxLength('x')", invalidArguments("lua_fw_ui_EditBox_setMaxLength")},
        {"e:touchDownAction('x', 2)", invalidArguments("lua_fw_ui_EditBox_touchDownAction")},
        {"e:setFont('Arial')", wrongCount("fwui.EditBox:setFont", 1, 2, " \n")},
        {"e:keyboardWillShow()", wrongCount("fwui.EditBox:keyboardWillShow", 0, 1, " \n")},
    };
    // Only the end of the error is compared, so a position or other text that Lua puts before it
    // does not matter.
    for (const Case& c : cases) {
        const std::string error = errorOf(std::string("local r = ") + c.code);
        EXPECT_TRUE(endsWith(error, c.expected)) << c.code << "\n  raised: " << error;
    }
    // No script can make the record a keyboard notification carries.
    for (const char* name : {"keyboardWillShow", "keyboardDidShow", "keyboardWillHide", "keyboardDidHide"}) {
        // Four functions with four arguments each make sixteen cases. The count is right in each,
        // so the value check is what raises; even e, a real object, is refused because it is of
        // another type.
        for (const char* argument : {"nil", "1", "{}", "e"}) {
            const std::string code = std::string("e:") + name + "(" + argument + ")";
            EXPECT_TRUE(endsWith(errorOf(code), invalidArguments(std::string("lua_fw_ui_EditBox_") + name))) << code;
        }
        // With no argument the count is checked before the value, so the text changes from invalid
        // arguments to a count of 0 where 1 is expected.
        EXPECT_TRUE(endsWith(errorOf(std::string("e:") + name + "()"),
                             wrongCount(std::string("fwui.EditBox:") + name, 0, 1, " \n")))
            << name;
    }
}

TEST_F(EditBoxBindingsTest, ABoxKeepsWhatAScriptSets)
{
    // The chains work only because each setter answers the box itself, so a setter that returned
    // nothing would fail this chunk. The font colour leaves out its alpha on purpose, while the
    // placeholder colour gives one.
    run("e = fwui.EditBox:new()\n"
        "e:setFontColor({r = 255, g = 0, b = 0}):setPlaceholderFontColor({r = 1, g = 2, b = 3, a = 4})\n"
        "e:setFont('Mono', 12):setPlaceHolder('name'):setMaxLength(8)");
    // The same object is read from C++, so the settings are checked in the box itself and not
    // through the Lua getters. The pop leaves the stack as it was found.
    lua_getglobal(L(), "e");
    ui::EditBox* box = nullptr;
    luaval_to_object<ui::EditBox>(L(), -1, "fwui.EditBox", &box);
    lua_pop(L(), 1);
    ASSERT_NE(box, nullptr);
    // A colour table without a becomes opaque: {255, 0, 0} is read as alpha 255. The next line
    // shows that a given alpha, 4, is kept as it is.
    EXPECT_EQ(box->getFontColor(), Color4B(255, 0, 0, 255));
    EXPECT_EQ(box->getPlaceholderFontColor(), Color4B(1, 2, 3, 4));
    EXPECT_EQ(box->getFontName(), "Mono");
    EXPECT_EQ(box->getFontSize(), 12);
    // Results are compared as text, so nil, true and 0 are written as strings here. A handler of 0
    // means that none is registered, and the label is nil because this box was never given a
    // background or size.
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"tolua.type(e)", "fwui.EditBox"},
        {"e:getPlaceHolder() .. ' ' .. e:getMaxLength()", "name 8"},
        {"e:getScriptEditBoxHandler()", "0"},
        {"e:getInactiveLabel()", "nil"},
        {"e:touchDownAction(e, 0) == e", "true"},
        // Without a background that loads, no box is made and no error raised.
        {"fwui.EditBox:create({width = 100, height = 30}, 'no/such/picture.png')", "nil"},
        {"fwui.EditBox:create({width = 100, height = 30}, 'no such frame', 1)", "nil"},
        {"fwui.EditBox:create({width = 100, height = 30}, nil)", "nil"},
        {"fwui.EditBox:new():initWithSizeAndBackgroundSprite({width = 100, height = 30}, nil)", "false"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value(c.expression), c.expected) << c.expression;
    }
}

// Boxes that are really made: on a GL context under a view that hosts the
// native text fields, with a grey picture as the sprite frame "field".
class MadeEditBoxBindingsTest : public UiScriptTest {
protected:
    // The order matters: the context is opened first, then the script fixture is set up, then the
    // view is given to the director, and only then are the texture and the sprites made, since a
    // texture needs a current context.
    void SetUp() override
    {
        // After a skip GoogleTest still calls TearDown, which therefore looks at gl.context before
        // it undoes anything.
        if (!gl.open(64, 64)) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << gl.why << ")";
        }
        UiScriptTest::SetUp();
        // A fatal assertion in the base SetUp only returns from that function, so it must be asked
        // for here or the steps below would run on a half-made fixture.
        if (HasFatalFailure()) {
            return;
        }
        auto* view = new NativeHostGLView();
        view->setFrameSize(64, 64);
        Director::getInstance()->setOpenGLView(view);
        // The director keeps its own reference, so the one from new is given up here and the view
        // lives as long as the director holds it.
        view->release();

        // Eight by eight pixels of four bytes make 256 bytes, all 160, so the alpha of each pixel
        // is 160 like its colours.
        std::vector<unsigned char> grey(8 * 8 * 4, 160);
        auto* image = new Image();
        image->initWithRawData(grey.data(), static_cast<ssize_t>(grey.size()), 8, 8, 8, true);
        auto* texture = new Texture2D();
        ASSERT_TRUE(texture->initWithImage(image, PixelFormat::RGBA8888));
        image->release();
        // Autorelease and not release: the texture has to live until the sprite frame made on the
        // next line has taken hold of it.
        texture->autorelease();
        SpriteFrameCache::getInstance()->addSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 8, 8)),
                                                        "field");
        // One sprite a box: a box's background is its child.
        for (const char* name : {"sprite", "second", "third"}) {
            // Each sprite becomes a Lua global under its own name. A node can have only one
            // parent, so a sprite that is already one box's background cannot serve as another's.
            setGlobal(name, ui::Scale9Sprite::createWithSpriteFrameName("field"), "fwui.Scale9Sprite");
        }
    }
    void TearDown() override
    {
        // Without a context the base SetUp never ran, so its TearDown must not run either.
        // Otherwise the frame leaves the shared cache by name, so that no later test finds
        // "field", and the context closes last because GL objects are still being freed before
        // that.
        if (gl.context) {
            SpriteFrameCache::getInstance()->removeSpriteFrameByName("field");
            UiScriptTest::TearDown();
            gl.close();
        }
    }

    // Its context also serves as the mark that SetUp got past the skip.
    HeadlessGL gl;
};

TEST_F(MadeEditBoxBindingsTest, TheCreatorTakesAFrameOrASpriteAndTheBoxKeepsItsText)
{
    // Three forms of the creator: a frame name with the number that picks the frame cache, one
    // sprite, and several sprites. The third box gets second as its background because sprite
    // already belongs to sprited. The trailing nil counts as an argument, which makes four; five
    // are refused.
    run("size = {width = 100, height = 30}\n"
        "framed = fwui.EditBox:create(size, 'field', 1)\n"
        "sprited = fwui.EditBox:create(size, sprite)\n"
        "three = fwui.EditBox:create(size, second, sprite, nil)");
    // The cases run in order on the same globals. The sprite named third is kept for the init
    // call, which needs a background without a parent. For the loading bar, 'field', 1, 50 must be
    // read as name, source and percent, giving "50 1"; if the 1 were taken as the percent, the
    // text would differ.
    struct Case {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"tolua.type(sprite)", "fwui.Scale9Sprite"},
        {"tolua.type(framed) .. ' ' .. tolua.type(sprited) .. ' ' .. tolua.type(three)",
         "fwui.EditBox fwui.EditBox fwui.EditBox"},
        {"framed:getInactiveLabel()", "nil"},
        {"framed:setText('Ada'):getText()", "Ada"},
        {"fwui.EditBox:new():initWithSizeAndBackgroundSprite(size, third)", "true"},
        {"fwui.EditBox:new():initWithSizeAndBackgroundSprite(size, 'field', 1)", "true"},
        // A source before a percent: the bar's picture is the frame.
        {"(function() local b = fwui.LoadingBar:create('field', 1, 50); return b:getPercent() .. ' ' .. "
         "b:getRenderFile().type end)()",
         "50 1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(value(c.expression), c.expected) << c.expression;
    }
}

TEST_F(MadeEditBoxBindingsTest, TheScriptHandlerHearsTheEditingAndTheReturnTypeDecidesDone)
{
    // Both rounds insert the same text with a closing newline. With return type 1 the newline ends
    // the editing, so ended, return and done follow; with 0 nothing comes after changed. The whole
    // insertion is heard as one change, not one for each letter.
    struct Case {
        int returnType;
        const char* heard;
    } cases[] = {
        {1, "began changed ended return done"},
        {0, "began changed"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.returnType);
        // The count is taken before the handler is registered. Registering must add exactly one
        // reference to a Lua function, and unregistering must take it away, or the closure would
        // stay alive in the registry.
        const int before = functionReferences();
        // The handler writes the event's name only if the sender is the very same userdata as box,
        // and '?' otherwise, so the expected text proves the sender as well as the order of
        // events.
        run("log = {}\n"
            "box = fwui.EditBox:create({width = 100, height = 30}, 'field', 1)\n"
            "box:setReturnType(" +
            std::to_string(c.returnType) +
            ")\n"
            "box:registerScriptEditBoxHandler(function(name, sender)\n"
            "  log[#log + 1] = tolua.type(sender) == 'fwui.EditBox' and rawequal(sender, box) and name or '?'\n"
            "end)");
        EXPECT_EQ(functionReferences(), before + 1);
        lua_getglobal(L(), "box");
        auto* box = static_cast<ui::EditBox*>(tolua_tousertype(L(), -1, nullptr));
        lua_pop(L(), 1);
        ASSERT_NE(box, nullptr);
        // Opening the keyboard starts the editing, which is where "began" comes from; it has to
        // happen before any text is inserted.
        box->openKeyboard();
        // The text goes in through the native field, as typing would, and not through setText. The
        // cast relies on the box having the iOS implementation, which the hosting view set in
        // SetUp serves.
        static_cast<ui::EditBoxImplIOS*>(box->getEditBoxImpl())->getNativeView()->textInput()->insertText("abc\n");
        EXPECT_EQ(value("table.concat(log, ' ')"), c.heard);
        // Unregistering lets the function go.
        run("box:unregisterScriptEditBoxHandler()");
        // The count is back at its start, so the second round begins level with the first.
        EXPECT_EQ(functionReferences(), before);
    }
}

} // namespace
} // namespace fw::test
