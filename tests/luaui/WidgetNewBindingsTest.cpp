// Widgets a script makes with "new": objects of their class that are not
// initialised until the script calls init. Once initialised they draw as the
// creators' widgets do; before that they can stand in a running scene, take
// every call a script can make and be touched, drawing nothing and taking no
// touch.
#include <GLES2/gl2.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "2d/Scene.h"
#include "2d/core/EventDispatcher.h"
#include "HeadlessGL.h"
#include "HeadlessGLView.h"
#include "UiScriptTest.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "platform/Image.h"
#include "scripting/lua-bindings/auto/fwui/lua_fw_ui_manifest.hpp"

namespace fw::test {
namespace {

namespace fs = std::filesystem;
using luabind::ManifestClass;
using luabind::ManifestMethod;
using luabind::MethodKind;

constexpr int kViewSize = 64;

// One widget class: how a script initialises an object from "new" and makes
// the same widget with a creator, and what both are then given so that they
// show something.
struct WidgetCase {
    const char* name;
    const char* init;
    const char* create;
    const char* dress;
};

const WidgetCase kCases[] = {
    {"Button", "w:init(pic)", "fwui.Button:create(pic)", ""},
    {"CheckBox", "w:init(pic, pic, dot, pic, dot)", "fwui.CheckBox:create(pic, pic, dot, pic, dot)",
     "w:setSelected(true)"},
    {"RadioButton", "w:init(pic, pic, dot, pic, dot)", "fwui.RadioButton:create(pic, pic, dot, pic, dot)",
     "w:setSelected(true)"},
    {"ImageView", "w:init(pic)", "fwui.ImageView:create(pic)", ""},
    {"Text", "w:init('Hi', 'DejaVu Sans', 20)", "fwui.Text:create('Hi', 'DejaVu Sans', 20)", ""},
    {"TextAtlas", "w:init() w:setProperty('0110', digits, 8, 8, '0')",
     "fwui.TextAtlas:create('0110', digits, 8, 8, '0')", ""},
    {"LoadingBar", "w:init() w:loadTexture(pic) w:setPercent(50)", "fwui.LoadingBar:create(pic, 50)", ""},
    {"ScrollView", "w:init()", "fwui.ScrollView:create()", "paint(w)"},
    {"ListView", "w:init()", "fwui.ListView:create()", "paint(w)"},
    {"Slider", "w:init() w:loadBarTexture(pic) w:loadSlidBallTextureNormal(dot)", "fwui.Slider:create(pic, dot)",
     "w:setPercent(50)"},
    {"TextField", "w:init() w:setFontName('DejaVu Sans') w:setFontSize(20) w:setPlaceHolder('name')",
     "fwui.TextField:create('name', 'DejaVu Sans', 20)", ""},
    {"TextBMFont", "w:init() w:setFntFile(fnt) w:setString('ABBA')", "fwui.TextBMFont:create('ABBA', fnt)", ""},
    {"PageView", "w:init()", "fwui.PageView:create()", "paint(w)"},
};

class WidgetNewBindingsTest : public UiScriptTest {
protected:
    void SetUp() override
    {
        if (!gl.open(kViewSize, kViewSize, HeadlessGL::Color::Texture)) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << gl.why << ")";
        }
        UiScriptTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        scene = runFlatScene(kViewSize, kViewSize);

        char pattern[] = "/tmp/fw-luaui-new-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
        // A picture whose halves differ, a small one, a character map of
        // two cells and a bitmap font of two characters on the picture.
        const std::string pic = picture("pic.png", 16, 16, {200, 40, 40}, {40, 40, 200});
        const std::string dot = picture("dot.png", 8, 8, {40, 200, 40}, {40, 200, 40});
        const std::string digits = picture("digits.png", 16, 8, {250, 250, 0}, {0, 250, 250});
        std::ofstream(folder / "font.fnt") << "info face=\"Two\" size=8\n"
                                              "common lineHeight=8 base=8 scaleW=16 scaleH=16 pages=1\n"
                                              "page id=0 file=\"pic.png\"\n"
                                              "chars count=2\n"
                                              "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 "
                                              "xadvance=8 page=0 chnl=15\n"
                                              "char id=66 x=8 y=8 width=8 height=8 xoffset=0 yoffset=0 "
                                              "xadvance=8 page=0 chnl=15\n";
        run("pic = '" + pic + "' dot = '" + dot + "' digits = '" + digits + "' fnt = '" +
            (folder / "font.fnt").string() +
            "'\n"
            "function paint(w)\n"
            "  w:setContentSize({width = 40, height = 30})\n"
            "  w:setBackGroundColorType(1)\n"
            "  w:setBackGroundColor({r = 250, g = 120, b = 0})\n"
            "end\n"
            "function show(w)\n"
            "  scene:addChild(w)\n"
            "  w:setPosition(32, 32)\n"
            "end");
    }
    void TearDown() override
    {
        if (gl.context) {
            UiScriptTest::TearDown();
            gl.close();
        }
        if (!folder.empty()) {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    }

    // A picture whose left half is one opaque colour and right half another.
    std::string picture(const std::string& name, int width, int height, const std::vector<int>& left,
                        const std::vector<int>& right)
    {
        std::vector<unsigned char> rgba;
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::vector<int>& c = x < width / 2 ? left : right;
                rgba.insert(rgba.end(), {static_cast<unsigned char>(c[0]), static_cast<unsigned char>(c[1]),
                                         static_cast<unsigned char>(c[2]), 255});
            }
        }
        const std::string path = (folder / name).string();
        auto* image = new Image();
        EXPECT_TRUE(image->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), width, height, 8) &&
                    image->saveToFile(path, false));
        image->release();
        return path;
    }

    // Draws a frame of the scene and reads every pixel of the view back.
    std::vector<unsigned char> frame()
    {
        Director::getInstance()->mainLoop();
        glBindFramebuffer(GL_FRAMEBUFFER, gl.frameBuffer);
        std::vector<unsigned char> pixels(static_cast<size_t>(kViewSize) * kViewSize * 4);
        glReadPixels(0, 0, kViewSize, kViewSize, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }

    // The frame with only the widget the code leaves in `w` in the scene.
    std::vector<unsigned char> frameOf(const std::string& code)
    {
        run("scene:removeAllChildren()\n" + code + "\nshow(w)");
        std::vector<unsigned char> pixels = frame();
        run("scene:removeAllChildren() w = nil");
        return pixels;
    }

    // A finger's tap at the view's centre.
    void tapCentre()
    {
        Touch finger;
        for (EventTouch::EventCode code : {EventTouch::EventCode::BEGAN, EventTouch::EventCode::ENDED}) {
            finger.setTouchInfo(0, kViewSize / 2.0f, kViewSize / 2.0f);
            EventTouch event;
            event.setEventCode(code);
            event.setTouches({&finger});
            Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
        }
    }

    HeadlessGL gl;
    Scene* scene = nullptr;
    fs::path folder;
};

TEST_F(WidgetNewBindingsTest, NewGivesTheClassAndInitDrawsAsTheCreatorDoes)
{
    const std::vector<unsigned char> empty = frameOf("w = fw.Node:create()");
    for (const WidgetCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string type = std::string("fwui.") + c.name;
        EXPECT_EQ(typeOf(type + ":new()"), type);
        EXPECT_EQ(value(type + ":new() ~= " + type + ":new()"), "true") << "a new object each time";
        EXPECT_TRUE(endsWith(errorOf(type + ":new(1)"), wrongCount(type + ":" + c.name, 1, 0, " \n")))
            << errorOf(type + ":new(1)");

        const std::vector<unsigned char> created = frameOf(std::string("w = ") + c.create + "\n" + c.dress);
        EXPECT_NE(created, empty) << "the created widget shows something";
        const std::string made = "w = " + type + ":new()\n";
        EXPECT_EQ(frameOf(made + c.init + "\n" + c.dress), created);
        // Never initialised: in the scene through frames, showing nothing.
        EXPECT_EQ(frameOf(made + c.dress), empty);
        EXPECT_EQ(errorOf(made + "show(w)"), "");
        frame();
        frame();
        run("scene:removeAllChildren()");
    }
}

TEST_F(WidgetNewBindingsTest, AWidgetNeverInitialisedLetsTouchesThrough)
{
    // A panel under the whole view records the taps that reach it.
    run("taps = 0\n"
        "panel = fwui.Layout:create()\n"
        "panel:setAnchorPoint({x = 0, y = 0}):setContentSize({width = 64, height = 64})\n"
        "panel:setTouchEnabled(true)\n"
        "panel:addClickEventListener(function() taps = taps + 1 end)\n"
        "scene:addChild(panel)");
    int expected = 0;
    for (const WidgetCase& c : kCases) {
        SCOPED_TRACE(c.name);
        run(std::string("w = fwui.") + c.name +
            ":new()\n"
            "w:setContentSize({width = 64, height = 64}):setAnchorPoint({x = 0.5, y = 0.5}):setTouchEnabled(true)\n"
            "w:addTouchEventListener(function() taps = taps + 100 end)\n"
            "scene:addChild(w, 1)\n"
            "w:setPosition(32, 32)");
        frame();
        tapCentre();
        EXPECT_EQ(value("taps"), std::to_string(++expected));
        run("w:removeFromParent() w = nil");
    }
}

// An object for an argument of the named Lua type, or nil.
std::string objectFor(const std::string& word)
{
    static const char* const made[][2] = {
        {"fwui.Widget", "fwui.Widget:create()"},
        {"fwui.Layout", "fwui.Layout:create()"},
        {"fwui.RadioButton", "fwui.RadioButton:create()"},
        {"fwui.Scale9Sprite", "fwui.Scale9Sprite:create()"},
        {"fwui.LayoutParameter", "fwui.LinearLayoutParameter:create()"},
        {"fw.Sprite", "fw.Sprite:create()"},
        {"fw.Node", "fw.Node:create()"},
        {"fw.Label", "fw.Label:create()"},
    };
    for (const auto& entry : made) {
        if (word == entry[0]) {
            return entry[1];
        }
    }
    return "nil";
}

// An ordinary value for an argument word; objects real or nil.
std::string ordinaryValue(const std::string& word, bool objects)
{
    static const char* const values[][2] = {
        {"int", "1"},
        {"float", "2"},
        {"ssize_t", "0"},
        {"unsigned int", "1"},
        {"unsigned char", "100"},
        {"bool", "true"},
        {"string", "pic"},
        {"Vec2", "{x = 1, y = 2}"},
        {"Size", "{width = 30, height = 20}"},
        {"Rect", "{x = 1, y = 1, width = 4, height = 4}"},
        {"Color3B", "{r = 1, g = 2, b = 3}"},
        {"Color4B", "{r = 1, g = 2, b = 3, a = 4}"},
        {"ValueMap", "{}"},
        {"function", "function() end"},
    };
    for (const auto& entry : values) {
        if (word == entry[0]) {
            return entry[1];
        }
    }
    return objects ? objectFor(word) : "nil";
}

// Each form's argument lists: its required arguments, then all of them.
std::vector<std::string> argumentListsOf(const ManifestMethod& method, bool objects)
{
    std::vector<std::string> lists;
    std::stringstream forms(method.forms ? method.forms : "");
    std::string form;
    while (std::getline(forms, form, '|')) {
        const size_t colon = form.find(':');
        const int required = std::stoi(form.substr(0, colon));
        std::stringstream words(form.substr(colon + 1));
        std::vector<std::string> values;
        std::string word;
        while (std::getline(words, word, ';')) {
            if (!word.empty()) {
                values.push_back(ordinaryValue(word, objects));
            }
        }
        for (size_t count : {static_cast<size_t>(required), values.size()}) {
            std::string list;
            for (size_t i = 0; i < count && i < values.size(); ++i) {
                list += ", " + values[i];
            }
            lists.push_back(list);
        }
    }
    return lists;
}

// Every member of a widget's class and of the widget classes above it, with
// ordinary arguments of every form, on a widget never initialised; then the
// node calls that reach a widget's renderers, frames and a tap.
TEST_F(WidgetNewBindingsTest, EveryCallOnAWidgetNeverInitialisedIsSafe)
{
    const luabind::Manifest& m = luabind::manifest_fw_ui();
    auto classNamed = [&](const std::string& luaType) -> const ManifestClass* {
        for (int i = 0; i < m.classCount; ++i) {
            if (luaType == m.classes[i].luaType) {
                return &m.classes[i];
            }
        }
        return nullptr;
    };
    const char* const nodeCalls[] = {
        "w:setContentSize({width = 40, height = 30})",
        "w:setScale(2)",
        "w:setScaleX(-1)",
        "w:setPosition(10, 10)",
        "w:setAnchorPoint({x = 0, y = 1})",
        "w:setOpacity(100)",
        "w:setColor({r = 1, g = 2, b = 3})",
        "w:setCascadeOpacityEnabled(true)",
        "w:addChild(fwui.Button:create(pic))",
        "w:addChild(fw.Node:create(), 1, 7)",
        "w:removeAllChildren()",
        "w:clone()",
        // Containers and helpers a script hands the widget to.
        "local l = fwui.ListView:create() held:addChild(l) l:pushBackCustomItem(w) l:jumpToBottom() l:doLayout()",
        "local p = fwui.Layout:create() held:addChild(p) p:setLayoutType(1) p:addChild(w) p:forceDoLayout()",
        "local g = fwui.RadioButtonGroup:create() held:addChild(g) g:addRadioButton(w) g:setSelectedButton(0)",
        "fwui.Helper:seekWidgetByTag(w, 1) fwui.Helper:doLayout(w)",
    };
    size_t calls = 0;
    for (const WidgetCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string type = std::string("fwui.") + c.name;
        run("held = fw.Node:create() scene:addChild(held)");
        std::vector<std::string> code;
        for (const ManifestClass* owner = classNamed(type); owner; owner = classNamed(owner->base)) {
            for (int k = 0; k < owner->methodCount; ++k) {
                const ManifestMethod& method = owner->methods[k];
                if (method.kind != MethodKind::Member || !method.function) {
                    continue;
                }
                for (bool objects : {true, false}) {
                    for (const std::string& arguments : argumentListsOf(method, objects)) {
                        code.push_back(std::string(owner->luaType) + "." + method.luaName + "(w" + arguments + ")");
                    }
                }
            }
        }
        for (const char* call : nodeCalls) {
            code.push_back(call);
        }
        for (const std::string& call : code) {
            // Each call on a widget of its own, kept in the scene.
            run("w = " + type + ":new() held:addChild(w) pcall(function() " + call + " end)");
            ++calls;
        }
        frame();
        tapCentre();
        frame();
        run("held:removeFromParent() held = nil w = nil");
        drainPool();
    }
    EXPECT_GT(calls, 0u);
}

} // namespace
} // namespace fw::test
