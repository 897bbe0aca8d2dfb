// The control classes for scripts: registered after the UI module, each
// after its base, with the generated tables' error texts, overload choices
// and values as scripts meet them.
#include <filesystem>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/core/Director.h"
#include "BindingErrorTexts.h"
#include "HeadlessGL.h"
#include "HeadlessGLView.h"
#include "LuaScriptTest.h"
#include "extensions/controls/ControlButton.h"
#include "extensions/controls/ControlSlider.h"
#include "extensions/controls/ControlStepper.h"
#include "platform/Image.h"
#include "scripting/lua-bindings/auto/fw/extension/lua_fw_extension_manifest.hpp"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/extension/lua_fw_extension_manual.hpp"
#include "scripting/lua-bindings/manual/ui/lua_fw_ui_manual.hpp"

namespace fw::test {
namespace {

namespace fs = std::filesystem;

// Each test works on the Lua state that SetUp prepares: both modules registered, eight picture
// files behind globals such as trackFile, and the Lua helpers sprite() and background(). Tests run
// chunks that leave objects in globals, so a later chunk, value() or native() can pick them up by
// name. SetUp goes from the GL context through the script state and modules to the view and the
// pictures, and TearDown ends the script state before it closes the context.
class ControlBindingsTest : public LuaScriptTest {
protected:
    void SetUp() override
    {
        // GoogleTest still calls TearDown after a skip in SetUp. The base class has not been set
        // up at this point, which is why TearDown looks at gl.context first.
        if (!gl.open(64, 64)) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << gl.why << ")";
        }
        LuaScriptTest::SetUp();
        // A fatal assertion inside the base SetUp returns only from that function, so this one has
        // to stop by itself before it touches L().
        if (HasFatalFailure()) {
            return;
        }
        // As the launch does: the UI module first, for fwui.Scale9Sprite.
        ASSERT_EQ(register_ui_module(L()), 1);
        ASSERT_EQ(register_extension_module(L()), 1);
        // Both register calls must leave the Lua stack as they found it; a leftover value would
        // shift the slots for whatever runs next.
        ASSERT_EQ(lua_gettop(L()), 0);
        Director* director = Director::getInstance();
        auto* view = new HeadlessGLView();
        view->setFrameSize(64, 64);
        director->setOpenGLView(view);
        // Gives up the reference that came with new, once the director has been handed the view.
        view->release();
        char pattern[] = "/tmp/fw-luaextension-XXXXXX";
        // mkdtemp writes the chosen name over the X characters, so the pattern has to be a
        // writable array and not a pointer to a literal. The folder member is set only after
        // success and stays empty otherwise.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // Pictures for the sprites, and globals naming their files.
        const char* names[] = {"track", "progress", "thumb", "mask", "on", "off", "minus", "plus"};
        for (const char* name : names) {
            // For "track" this runs trackFile = '<folder>/track.png'. The path goes into the chunk
            // unescaped, which works because neither the folder pattern nor the names contain a
            // quote or a backslash.
            run(std::string(name) + "File = '" + picture(std::string(name) + ".png") + "'");
        }
        // Makes a new sprite on each call, so cases that need several sprites do not share one
        // node.
        run("function sprite(file) return fw.Sprite:create(file) end");
        // A nine-slice sprite, as a button made bare holds one.
        run("function background() return fw.ControlButton:create():getBackgroundSprite() end");
    }
    void TearDown() override
    {
        // Without a context SetUp was skipped and there is no script state to tear down. Otherwise
        // the script state goes first, so that what it frees still finds the context open.
        if (gl.context) {
            LuaScriptTest::TearDown();
            gl.close();
        }
        // An empty path means no folder was made. The error_code overload keeps a failed removal
        // from throwing out of TearDown.
        if (!folder.empty()) {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    }

    // A 16 x 16 opaque grey picture in the scratch folder.
    std::string picture(const std::string& name)
    {
        // Four bytes for each of the 256 pixels, 1024 in all, which matches the 16, 16 and 8 bits
        // per channel passed below.
        std::vector<unsigned char> rgba(16 * 16 * 4, 200);
        const std::string path = (folder / name).string();
        auto* image = new Image();
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. After a failure the path is still returned, and the control that loads it will
        // probably fail too.
        EXPECT_TRUE(image->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), 16, 16, 8) &&
                    image->saveToFile(path, false));
        image->release();
        return path;
    }

    // Pushes the global, converts it against the common base "fw.Ref" and pops it again, so the
    // stack is unchanged. The pointer starts as null, and callers assert on it before use. No
    // reference is taken here, so the object must be kept alive elsewhere.
    template <class T>
    T* native(const char* global)
    {
        lua_getglobal(L(), global);
        T* object = nullptr;
        luaval_to_object<T>(L(), -1, "fw.Ref", &object);
        lua_pop(L(), 1);
        return object;
    }

    HeadlessGL gl;
    fs::path folder;
};

// One cursor, next, moves through the expected rows while the loop walks the whole manifest. Were
// ControlStepper listed before ControlHuePicker, it would be passed over, the cursor would stop at
// 2 and the last check would fail with 2 against 9.
TEST_F(ControlBindingsTest, TheNineClassesAreRegisteredInOrderAfterTheirBases)
{
    const luabind::Manifest& m = luabind::manifest_fw_extension();
    EXPECT_STREQ(m.module, "fw");
    EXPECT_STREQ(m.name, "fw_extension");
    const struct {
        const char* luaType;
        const char* base;
        int entries; // "new" and "create" with the methods
    } expected[] = {
        {"fw.Control", "fw.Layer", 14},
        {"fw.ControlHuePicker", "fw.Control", 12},
        {"fw.ControlStepper", "fw.Control", 22},
        {"fw.ControlColourPicker", "fw.Control", 10},
        {"fw.ControlButton", "fw.Control", 40},
        {"fw.ControlSlider", "fw.Control", 22},
        {"fw.ControlSaturationBrightnessPicker", "fw.Control", 10},
        {"fw.ControlPotentiometer", "fw.Control", 20},
        {"fw.ControlSwitch", "fw.Control", 7},
    };
    // The controls keep their order among the module's other classes.
    size_t next = 0;
    for (int i = 0; i < m.classCount; ++i) {
        const luabind::ManifestClass& c = m.classes[i];
        // The bound is tested first, so expected[next] is not read past its end once the ninth
        // class has been found.
        if (next == std::size(expected) || std::string(c.luaType) != expected[next].luaType) {
            continue;
        }
        EXPECT_STREQ(c.base, expected[next].base) << i;
        EXPECT_EQ(c.methodCount, expected[next].entries) << c.luaType;
        // Advances as soon as the row has been compared, so the checks after it use only c.
        ++next;
        EXPECT_FALSE(c.bare) << c.luaType;
        EXPECT_STREQ(c.methods[0].luaName, "new") << c.luaType;
        EXPECT_STREQ(c.methods[c.methodCount - 1].luaName, "create") << c.luaType;
        // A control class inherits fw.Layer's and fw.Node's entries.
        std::string table = std::string("fw.") + c.name;
        EXPECT_EQ(value("type(" + table + ".create)"), "function") << table;
        EXPECT_EQ(value("type(" + table + ":new().addChild)"), "function") << table;
    }
    EXPECT_EQ(next, std::size(expected));
}

TEST_F(ControlBindingsTest, WrongCountsAndBadArgumentsRaiseTheBindingsTexts)
{
    // The cases below call methods on these three globals, so they must exist before the loop
    // runs.
    run("control = fw.Control:create()\n"
        "slider = fw.ControlSlider:create(trackFile, progressFile, thumbFile)\n"
        "switch = fw.ControlSwitch:create(sprite(maskFile), sprite(onFile), sprite(offFile), sprite(thumbFile))");
    // Counts leave out the receiver: control:setEnabled() is 0 given, 1 expected. The name scene
    // is not set by this test, so it passes nil, which still counts as one argument. For
    // overloaded calls a wrong type ends in the count text as well, even as "3 given, 3 expected".
    const struct {
        const char* code;
        std::string error;
    } cases[] = {
        {"control:setEnabled()", wrongCount("fw.Control:setEnabled", 0, 1, " \n")},
        {"control:setEnabled('x')", invalidArguments("lua_fw_extension_Control_setEnabled")},
        {"control:sendActionsForControlEvents({})",
         invalidArguments("lua_fw_extension_Control_sendActionsForControlEvents")},
        {"fw.Control:new(1)", wrongCount("fw.Control:Control", 1, 0, " \n")},
        // A single-form create ends its count text with a line end, then a blank.
        {"fw.ControlHuePicker:create(scene)", wrongCount("fw.ControlHuePicker:create", 1, 2, "\n ")},
        {"fw.ControlHuePicker:create(nil, 'x')", invalidArguments("lua_fw_extension_ControlHuePicker_create")},
        // Several forms: no bad-argument text, the count text of the last form.
        {"fw.ControlButton:create(1, 2, 3, 4)", wrongCount("fw.ControlButton:create", 4, 3, "")},
        {"fw.ControlButton:create({}, {}, {})", wrongCount("fw.ControlButton:create", 3, 3, "")},
        {"fw.ControlSlider:create(1, 2)", wrongCount("fw.ControlSlider:create", 2, 4, "")},
        {"fw.ControlSwitch:create()", wrongCount("fw.ControlSwitch:create", 0, 6, "")},
        {"switch:setOn('x')", wrongCount("fw.ControlSwitch:setOn", 1, 2, " \n")},
        {"switch:initWithMaskSprite()", wrongCount("fw.ControlSwitch:initWithMaskSprite", 0, 4, " \n")},
        {"slider:initWithSprites(1, 2, 3)", wrongCount("fw.ControlSlider:initWithSprites", 3, 3, " \n")},
    };
    for (const auto& c : cases) {
        // After the script's chunk and line.
        std::string error = errorOf(c.code);
        // Compares the tail only, since Lua puts the chunk name and line in front. The size test
        // comes first so that the subtractions cannot wrap around, and the blank before the tail
        // shows that the match begins at a word.
        EXPECT_TRUE(error.size() > c.error.size() &&
                    error.compare(error.size() - c.error.size(), c.error.size(), c.error) == 0 &&
                    error[error.size() - c.error.size() - 1] == ' ')
            << c.code << ": " << error;
    }
}

TEST_F(ControlBindingsTest, OverloadsTakeTheFormTheArgumentsFit)
{
    const struct {
        const char* expression;
        const char* type;
    } cases[] = {
        // Three file names fail the sprite form and take the file-name form.
        {"fw.ControlSlider:create(trackFile, progressFile, thumbFile)", "fw.ControlSlider"},
        {"fw.ControlSlider:create(sprite(trackFile), sprite(progressFile), sprite(thumbFile))", "fw.ControlSlider"},
        {"fw.ControlSlider:create(trackFile, progressFile, thumbFile, thumbFile)", "fw.ControlSlider"},
        {"fw.ControlSlider:create(sprite(trackFile), sprite(progressFile), sprite(thumbFile), sprite(thumbFile))",
         "fw.ControlSlider"},
        {"fw.ControlButton:create()", "fw.ControlButton"},
        {"fw.ControlButton:create('OK', 'Arial', 12)", "fw.ControlButton"},
        {"fw.ControlButton:create(fw.Label:create(), background(), true)", "fw.ControlButton"},
        {"fw.ControlSwitch:create(sprite(maskFile), sprite(onFile), sprite(offFile), sprite(thumbFile))",
         "fw.ControlSwitch"},
        {"fw.ControlStepper:create(sprite(minusFile), sprite(plusFile))", "fw.ControlStepper"},
        {"fw.ControlPotentiometer:create(trackFile, progressFile, thumbFile)", "fw.ControlPotentiometer"},
        {"fw.ControlColourPicker:new()", "fw.ControlColourPicker"},
    };
    for (const auto& c : cases) {
        // The assignment turns the expression into a statement, so a failure shows up as its error
        // text. The next check evaluates the expression again, which makes a second control.
        EXPECT_EQ(errorOf("local made = " + std::string(c.expression)), "") << c.expression;
        EXPECT_EQ(value("tolua.type(" + std::string(c.expression) + ")"), c.type) << c.expression;
    }

    // The title form labels the button; the label form keeps the label given.
    run("titled = fw.ControlButton:create('OK', 'Arial', 12)\n"
        "label = fw.Label:create()\n"
        "labelled = fw.ControlButton:create(label, background(), false)");
    EXPECT_EQ(value("titled:getCurrentTitle()"), "OK");
    // The label given to create comes back as the same object and is not replaced by a copy.
    EXPECT_EQ(value("labelled:getTitleLabel() == label"), "true");
    EXPECT_EQ(value("labelled:doesAdjustBackgroundImage()"), "false");

    // Both forms of setOn answer the switch.
    run("switch = fw.ControlSwitch:create(sprite(maskFile), sprite(onFile), sprite(offFile), sprite(thumbFile))");
    // rawequal skips any __eq metamethod, so this demands the very same Lua value and not just
    // another wrapper for the same switch.
    EXPECT_EQ(value("rawequal(switch:setOn(false), switch)"), "true");
    EXPECT_EQ(value("switch:isOn()"), "false");
    EXPECT_EQ(value("rawequal(switch:setOn(true, false), switch)"), "true");
    EXPECT_EQ(value("switch:isOn()"), "true");
}

TEST_F(ControlBindingsTest, ValuesReachTheControlsAsTheirOwnTypes)
{
    run("stepper = fw.ControlStepper:create(sprite(minusFile), sprite(plusFile))\n"
        "stepper:setValue(0.1)\n"
        "slider = fw.ControlSlider:create(trackFile, progressFile, thumbFile)\n"
        "slider:setValue(0.1)");
    auto* stepper = native<extension::ControlStepper>("stepper");
    auto* slider = native<extension::ControlSlider>("slider");
    ASSERT_NE(stepper, nullptr);
    ASSERT_NE(slider, nullptr);
    // Lua passes 0.1 as a double. The stepper returns it unchanged, while the slider holds the
    // nearest float, about 0.1000000015, which is no longer equal to 0.1 once it is back in Lua.
    EXPECT_EQ(stepper->getValue(), 0.1);
    EXPECT_EQ(slider->getValue(), 0.1f);
    EXPECT_EQ(value("stepper:getValue() == 0.1"), "true");
    EXPECT_EQ(value("slider:getValue() == 0.1"), "false");

    // Setters answer their receiver, so calls chain.
    run("control = fw.Control:create()\ncontrol:setEnabled(false):setSelected(true)");
    EXPECT_EQ(value("control:isEnabled()"), "false");
    EXPECT_EQ(value("control:isSelected()"), "true");
    // Selecting after disabling does not lift the disabled state, although isSelected answers
    // true.
    EXPECT_EQ(value("control:getState()"), std::to_string(extension::Control::DISABLED));

    // "new" runs no initialiser; create does.
    EXPECT_EQ(value("fw.Control:new():isEnabled()"), "false");
    EXPECT_EQ(value("fw.Control:create():isEnabled()"), "true");
    EXPECT_EQ(value("tolua.type(fw.Control:new())"), "fw.Control");
    // A null native result is nil.
    EXPECT_EQ(value("fw.ControlButton:new():getBackgroundSprite() == nil"), "true");
    EXPECT_EQ(value("fw.ControlSlider:new():getSelectedThumbSprite() == nil"), "true");
    // Records come back as tables.
    run("button = fw.ControlButton:create('OK', 'Arial', 12)\n"
        "button:setTitleColorForState({r = 10, g = 20, b = 30}, 1)\n"
        "button:setPreferredSize({width = 80, height = 30})");
    EXPECT_EQ(value("button:getTitleColorForState(1).g"), "20");
    EXPECT_EQ(value("button:getPreferredSize().width"), "80");
    // The title was given to create without naming a state and is read back here through state 1.
    EXPECT_EQ(value("button:getTitleForState(1)"), "OK");
}

} // namespace
} // namespace fw::test
