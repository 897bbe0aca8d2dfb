// The first engine classes as scripts see them: Ref, Console, Texture2D (on a
// headless GL context), Touch, the events and Component.
#include <GLES2/gl2.h>

#include <memory>

#include "2d/Component.h"
#include "2d/Node.h"
#include "2d/core/Director.h"
#include "BindingTestSupport.h"
#include "DirectorFixture.h"
#include "app/HostGLExtensions.h"
#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "base/Console.h"
#include "base/Event.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "platform/linux-host/GLContext.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/Texture2D.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"

namespace fw::test {
namespace {

using CoreBindingsTest = BindingTest;

// Runs Lua chunks against the bound engine classes and checks their results, their error texts and
// the state of the native objects behind them. Objects reach the scripts in two ways: a test
// pushes a native one under a type name and stores it in a global, or the script builds it. The
// component tests first register a bare Node type for owners, and the texture tests share one GL
// context and are skipped where none can be made. Where a test releases a native object itself, it
// first clears the global that scripts reach it by.
TEST_F(CoreBindingsTest, RetainAndReleaseReturnTheObjectAndCount)
{
    // Made natively, outside the autorelease pool: the script's last release
    // is the one that deletes it.
    stack()->pushObject(new Touch(), "fw.Touch");
    lua_setglobal(L(), "touch");
    // The count of 2 checked next is the one from creation plus this retain, so pushing the object
    // to Lua added no reference of its own.
    EXPECT_TRUE(boolean("return touch:retain() == touch"));
    EXPECT_EQ(number("return touch:getReferenceCount()"), 2);
    EXPECT_TRUE(boolean("return touch:release() == touch"));
    EXPECT_EQ(number("return touch:getReferenceCount()"), 1);
    // The last release deletes it; its user data then refuses every call.
    EXPECT_EQ(errorOf("touch:release()"), "");
    // Only the end of the text is compared, since a raised error can carry its place in the chunk
    // in front.
    EXPECT_TRUE(
        endsWith(errorOf("touch:getReferenceCount()"), "invalid 'self' in function 'lua_fw_Ref_getReferenceCount'"));
}

TEST_F(CoreBindingsTest, TypeMapsHoldTheRunTimeAndBareNames)
{
    // The keys of g_luaType are C++ run-time type names in the Itanium mangling, where each part
    // has its length in front: 9 for Texture2D, 3 for Ref. g_typeCast is keyed by the bare class
    // name instead.
    EXPECT_EQ(g_luaType["N2fw9Texture2DE"], "fw.Texture2D");
    EXPECT_EQ(g_luaType["N2fw3RefE"], "fw.Ref");
    EXPECT_EQ(g_typeCast["Texture2D"], "fw.Texture2D");
    // An object pushed through a base class's result comes out as itself.
    EXPECT_EQ(text("return tolua.type(fw.Component:create())"), "fw.Component");
}

TEST_F(CoreBindingsTest, TouchStartsEmptyAndTakesEitherForm)
{
    let("touch", "fw.Touch:new()");
    EXPECT_EQ(number("return touch:getId()"), 0);
    EXPECT_TRUE(boolean("local p = touch:getLocationInView(); return p.x == 0 and p.y == 0"));
    EXPECT_TRUE(boolean("local p = touch:getStartLocationInView(); return p.x == 0 and p.y == 0"));
    EXPECT_EQ(number("return touch:getCurrentForce() + touch:getMaxForce()"), 0);

    // The first position for a touch also becomes its start point. The second call below moves the
    // touch to (30, 40), so the previous point becomes (10, 20) while the start point stays where
    // it was.
    EXPECT_TRUE(boolean("return touch:setTouchInfo(1, 10, 20) == touch"));
    EXPECT_EQ(number("return touch:getId()"), 1);
    // The longer form adds the current and the maximum force to the same three arguments.
    EXPECT_TRUE(boolean("return touch:setTouchInfo(1, 30, 40, 0.5, 1) == touch"));
    EXPECT_EQ(number("return touch:getCurrentForce()"), 0.5);
    EXPECT_TRUE(boolean("local p = touch:getPreviousLocationInView(); return p.x == 10 and p.y == 20"));
    EXPECT_TRUE(boolean("local p = touch:getStartLocationInView(); return p.x == 10 and p.y == 20"));

    EXPECT_TRUE(endsWith(errorOf("touch:setTouchInfo(1, 10)"), wrongCountText("fw.Touch:setTouchInfo", 2, 3, " \n")));
    // Three arguments are the right number, but 'x' is no coordinate. The method then reports a
    // wrong count, so the text reads 3 given and 3 expected.
    EXPECT_TRUE(
        endsWith(errorOf("touch:setTouchInfo(1, 'x', 20)"), wrongCountText("fw.Touch:setTouchInfo", 3, 3, " \n")));
    // The message spells the method getID although scripts call getId, so the expected text must
    // keep that spelling.
    EXPECT_TRUE(endsWith(errorOf("touch:getId(1)"), wrongCountText("fw.Touch:getID", 1, 0, " \n")));
}

TEST_F(CoreBindingsTest, ConsoleLooksCommandsUpByNameOnly)
{
    // The console comes from new and belongs to this test, which releases it at the end.
    auto* console = new Console();
    stack()->pushObject(console, "fw.Console");
    lua_setglobal(L(), "console");

    // Lookups have no push: the script gets back its last argument.
    EXPECT_EQ(text("return console:getCommand('help')"), "help");
    EXPECT_EQ(text("return console:getSubCommand('help', 'nothing')"), "nothing");
    // The count is right but a table does not pass as a command, and this too is reported as a
    // wrong count: 2 given, 2 expected.
    EXPECT_TRUE(endsWith(errorOf("console:addSubCommand('help', {})"),
                         wrongCountText("fw.Console:addSubCommand", 2, 2, " \n")));
    EXPECT_TRUE(
        endsWith(errorOf("console:getSubCommand({}, 'x')"), wrongCountText("fw.Console:getSubCommand", 2, 2, " \n")));

    // The commands are added natively and deleted by the script. The native lookups that then
    // return nullptr show that both sides work on the same console.
    console->addCommand(Console::Command("probe", "a test command"));
    console->addSubCommand("probe", Console::Command("inner", "a sub-command"));
    // The sub-command goes first, because it is looked up under its parent, which the next call
    // deletes.
    EXPECT_TRUE(boolean("return console:delSubCommand('probe', 'inner') == console"));
    EXPECT_EQ(console->getSubCommand("probe", "inner"), nullptr);
    EXPECT_TRUE(boolean("return console:delCommand('probe') == console"));
    EXPECT_EQ(console->getCommand("probe"), nullptr);

    // The address is set before listening starts and keeps the socket on the loopback interface.
    // Port 0 lets the system choose a free port, so parallel runs do not collide.
    EXPECT_TRUE(boolean("console:setBindAddress('127.0.0.1'); return console:listenOnTCP(0)"));
    EXPECT_TRUE(console->isRunning());
    EXPECT_TRUE(boolean("return console:stop() == console"));
    EXPECT_FALSE(console->isRunning());

    // The global is cleared before the release below, so no script variable is left naming the
    // deleted console.
    lua_pushnil(L());
    lua_setglobal(L(), "console");
    console->release();
}

TEST_F(CoreBindingsTest, EventsAreBuiltAndStoppedByScripts)
{
    let("key", "fw.EventKeyboard:new(6, true)");
    EXPECT_EQ(number("return key:getType()"), static_cast<int>(Event::Type::KEYBOARD));
    // An event that was never dispatched has no target, and the null pointer reaches the script as
    // nil.
    EXPECT_TRUE(isNil("return key:getCurrentTarget()"));
    EXPECT_FALSE(boolean("return key:isStopped()"));
    EXPECT_TRUE(boolean("return key:stopPropagation() == key"));
    EXPECT_TRUE(boolean("return key:isStopped()"));
    EXPECT_EQ(text("return tolua.type(key)"), "fw.EventKeyboard");

    EXPECT_TRUE(
        endsWith(errorOf("fw.EventKeyboard:new(6)"), wrongCountText("fw.EventKeyboard:EventKeyboard", 1, 2, " \n")));
    EXPECT_TRUE(endsWith(errorOf("fw.Event:new('x')"), "invalid arguments in function 'lua_fw_Event_constructor'"));
    // A numeric string converts like the number, so '6' gives an event of type 6, which is CUSTOM,
    // whereas 'x' above is refused.
    EXPECT_EQ(number("return fw.Event:new('6'):getType()"), static_cast<int>(Event::Type::CUSTOM));

    // The event layer keeps its current target as a Ref: scripts get the node.
    Node* node = Node::create();
    // The pool takes over the one reference from new, which is why this test has no release for
    // the event.
    auto* touch = new EventTouch();
    touch->autorelease();
    touch->setCurrentTarget(node);
    stack()->pushObject(touch, "fw.EventTouch");
    lua_setglobal(L(), "touch");
    stack()->pushObject(node, "fw.Node");
    lua_setglobal(L(), "node");
    // rawequal compares the user data without metamethods. It holds only if the getter hands out
    // the very user data pushed for the node, not a second one around the same pointer.
    EXPECT_TRUE(boolean("return rawequal(touch:getCurrentTarget(), node)"));

    EXPECT_EQ(number("local e = fw.EventTouch:new(); e:setEventCode(2); return e:getEventCode()"), 2);
    EXPECT_EQ(number("return fw.EventTouch:new():getType()"), static_cast<int>(Event::Type::TOUCH));
    EXPECT_TRUE(endsWith(errorOf("fw.EventTouch:new():setEventCode({})"),
                         "invalid arguments in function 'lua_fw_EventTouch_setEventCode'"));
}

// Counts the hooks the bindings must reach through the virtual table.
class CountingComponent : public Component {
public:
    CountingComponent() = default;
    void update(float delta) override { updated += delta; }
    void onAdd() override { ++added; }
    void onRemove() override { ++removed; }
    // The prefix marks the override: a call that went straight to Component::setName would store
    // "x" and not "counted x".
    void setName(const std::string& name) override { Component::setName("counted " + name); }
    float updated = 0;
    int added = 0;
    int removed = 0;
};

class ComponentBindingsTest : public BindingTest {
protected:
    // The base set-up must run first, as the registration here needs its Lua state and the global
    // table fw.
    void SetUp() override
    {
        BindingTest::SetUp();
        // Node's own bindings come later; the owner only needs its type here.
        lua_getglobal(L(), "fw");
        luabind::registerClass<Node>(L(), "Node", "fw.Node", "fw.Ref", nullptr, nullptr, 0);
        // Drops the fw table and anything the registration left, so each test starts on an empty
        // stack.
        lua_settop(L(), 0);
    }
};

TEST_F(ComponentBindingsTest, CreateAutoreleases)
{
    let("comp", "fw.Component:create()");
    EXPECT_TRUE(boolean("return comp:init() and comp:isEnabled()"));
    // The second component is retained by the script, so it holds two references where the first
    // has one, owned by the pool.
    let("kept", "fw.Component:create()");
    EXPECT_EQ(errorOf("kept:retain()"), "");
    // Clearing the pool takes one reference from each component. The first falls to 0 and is
    // deleted, so its user data is refused as self; the second falls from 2 to 1.
    PoolManager::getInstance()->getCurrentPool()->clear();
    EXPECT_TRUE(endsWith(errorOf("comp:isEnabled()"), "invalid 'self' in function 'lua_fw_Component_isEnabled'"));
    EXPECT_EQ(number("return kept:getReferenceCount()"), 1);
    // This gives back the script's own retain, the last reference, and so deletes the component.
    EXPECT_EQ(errorOf("kept:release()"), "");
}

TEST_F(ComponentBindingsTest, OwnerIsSetAndCleared)
{
    Node* node = Node::create();
    ASSERT_NE(node, nullptr);
    stack()->pushObject(node, "fw.Node");
    lua_setglobal(L(), "node");
    let("comp", "fw.Component:create()");

    EXPECT_TRUE(isNil("return comp:getOwner()"));
    EXPECT_TRUE(boolean("return comp:setOwner(node) == comp"));
    // The owner comes back as the user data already made for the node, so scripts can compare
    // owners by identity.
    EXPECT_TRUE(boolean("return rawequal(comp:getOwner(), node)"));
    // Nil is a valid owner and clears the pointer. An object of another class, as in the call with
    // comp below, is an error.
    EXPECT_TRUE(boolean("return comp:setOwner(nil) == comp"));
    EXPECT_TRUE(isNil("return comp:getOwner()"));
    EXPECT_TRUE(endsWith(errorOf("comp:setOwner(comp)"), "invalid arguments in function 'lua_fw_Component_setOwner'"));
    // A number passes where a string is wanted and is stored as its text, so 12 reads back as
    // '12'.
    EXPECT_TRUE(boolean("comp:setName(12); comp:setEnabled(false); "
                        "return comp:getName() == '12' and not comp:isEnabled()"));
}

TEST_F(ComponentBindingsTest, HooksReachTheDerivedClass)
{
    auto* counting = new CountingComponent();
    // The object is pushed under its base type's name, so the script calls the bindings written
    // for Component; just the virtual calls inside them can reach the overrides.
    stack()->pushObject(counting, "fw.Component");
    lua_setglobal(L(), "comp");
    EXPECT_EQ(errorOf("comp:update(0.25); comp:update(0.5); comp:onAdd(); comp:onRemove(); comp:setName('x')"), "");
    // 0.25 and 0.5 add up to 0.75 without rounding, and the sum shows that both updates arrived
    // with their own delta.
    EXPECT_FLOAT_EQ(counting->updated, 0.75f);
    EXPECT_EQ(counting->added, 1);
    EXPECT_EQ(counting->removed, 1);
    EXPECT_EQ(counting->getName(), "counted x");
    lua_pushnil(L());
    lua_setglobal(L(), "comp");
    counting->release();
}

// A headless GL context for the texture bindings, made once per process.
class GLContextHolder {
public:
    // Returns the shared context, or null with the reason in *why. A failed attempt is remembered
    // as well: the static is initialised once, so later calls return the same null and the same
    // reason without trying again.
    static fw::host::GLContext* get(std::string* why)
    {
        // The reason must outlive the first call, since later calls skip the lambda that fills it
        // and still have to report it.
        static std::string reason;
        static std::unique_ptr<fw::host::GLContext> context = [] {
            auto made = fw::host::GLContext::createHeadless(&reason);
            if (made) {
                // Extension functions are loaded only once a context exists, as there is nothing
                // to look them up for without one.
                fw::loadHostGLExtensions();
            }
            return made;
        }();
        *why = reason;
        return context.get();
    }
};

class TextureBindingsTest : public BindingTest {
protected:
    void SetUp() override
    {
        std::string why;
        _context = GLContextHolder::get(&why);
        // The skip leaves SetUp before the base class's part has run. GoogleTest still calls
        // TearDown afterwards, which is why that method tests the same pointer.
        if (!_context) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << why << ")";
        }
        // The context must be current before the next call, which asks GL about its limits and
        // extensions.
        _context->makeCurrent();
        Configuration::getInstance()->gatherGPUInfo();
        BindingTest::SetUp();
        let("tex", "fw.Texture2D:new()");
    }

    void TearDown() override
    {
        if (!_context) {
            return;
        }
        BindingTest::TearDown();
        // The default format is static and one of the tests changes it, so it is put back here for
        // the tests that follow.
        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::AUTO);
        // The caches and the configuration are shared by the whole process. Dropping them makes
        // the next test build its own instead of finding programs from this one.
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
        Configuration::destroyInstance();
    }

    // Borrowed from the holder, which keeps the context until the process ends; null means the
    // test was skipped.
    fw::host::GLContext* _context = nullptr;
};

TEST_F(TextureBindingsTest, NewGivesAnEmptyTextureAndStaticsUseTheClassTable)
{
    // GL uses 0 for no texture, so the name shows that new has created no GL object yet.
    EXPECT_EQ(number("return tex:getName()"), 0);
    EXPECT_EQ(number("return tex:getPixelsWide()"), 0);
    EXPECT_TRUE(endsWith(errorOf("tex:getName(1)"), wrongCountText("fw.Texture2D:getName", 1, 0, " \n")));

    // A static method has no object to return, so a setter gives back the class table it was
    // called on, and such calls can still be chained.
    EXPECT_TRUE(boolean("return fw.Texture2D:setDefaultAlphaPixelFormat(2) == fw.Texture2D"));
    EXPECT_EQ(static_cast<int>(Texture2D::getDefaultAlphaPixelFormat()), 2);
    EXPECT_EQ(number("return fw.Texture2D:getDefaultAlphaPixelFormat()"), 2);
    // The dot call leaves out the class table that the count takes for granted: 0 values on the
    // stack less 1 for self gives -1.
    EXPECT_TRUE(endsWith(errorOf("fw.Texture2D.getDefaultAlphaPixelFormat()"),
                         wrongCountText("fw.Texture2D:getDefaultAlphaPixelFormat", -1, 0, "\n ")));
}

TEST_F(TextureBindingsTest, InitWithStringTakesTheNativeDefaults)
{
    ASSERT_TRUE(boolean("return tex:initWithString('Hi', 'DejaVu Sans', 20)"));
    auto* native = new Texture2D();
    // Spells out the defaults that the script's short call relies on. Equal sizes on both sides
    // show that the binding fills in the same ones.
    ASSERT_TRUE(native->initWithString("Hi", "DejaVu Sans", 20, Size(0, 0), TextHAlignment::CENTER, TextVAlignment::TOP,
                                       true, 0));
    EXPECT_EQ(number("return tex:getPixelsWide()"), native->getPixelsWide());
    EXPECT_EQ(number("return tex:getPixelsHigh()"), native->getPixelsHigh());
    // Without this, two textures of size 0 would also compare equal above.
    EXPECT_GT(native->getPixelsWide(), 0);
    EXPECT_NE(number("return tex:getName()"), 0);

    // Every leading part of the optional arguments is taken, up to all five.
    EXPECT_TRUE(boolean("local t = fw.Texture2D:new()\n"
                        "return t:initWithString('Hi', 'DejaVu Sans', 20, {width = 64, height = 32}, 0, 2, false, 0)\n"
                        "   and t:getPixelsWide() == 64 and t:getPixelsHigh() == 32"));
    // The second form takes the font's name and size in one table in place of two arguments.
    EXPECT_TRUE(boolean("local t = fw.Texture2D:new()\n"
                        "return t:initWithString('Hi', {fontName = 'DejaVu Sans', fontSize = 20})"));
    // Three required and five optional arguments make eight, so the ninth is refused. The text
    // names 3, the number of required ones.
    EXPECT_TRUE(
        endsWith(errorOf("tex:initWithString('Hi', 'DejaVu Sans', 20, {width = 64, height = 32}, 0, 2, false, 0, 9)"),
                 wrongCountText("fw.Texture2D:initWithString", 9, 3, " \n")));
    native->release();
}

TEST_F(TextureBindingsTest, BitsPerPixelAnswerForTheOwnOrTheGivenFormat)
{
    ASSERT_TRUE(boolean("return tex:initWithString('Hi', 'DejaVu Sans', 20)"));
    lua_getglobal(L(), "tex");
    // Fetches the native object behind the script's global. The cast gives null for any other
    // class, and the assertion below then stops the test before the pointer is used.
    auto* texture = dynamic_cast<Texture2D*>(luaconv::refAt(L(), -1));
    lua_settop(L(), 0);
    ASSERT_NE(texture, nullptr);
    // Without an argument the binding must answer for the texture's own format, so the expected
    // value is asked of the native object.
    EXPECT_EQ(number("return tex:getBitsPerPixelForFormat()"),
              texture->getBitsPerPixelForFormat(texture->getPixelFormat()));
    // The enum's number is written into the chunk as text. RGB565 takes 5 + 6 + 5 = 16 bits, and
    // RGBA8888 below 4 * 8 = 32.
    EXPECT_EQ(
        number("return tex:getBitsPerPixelForFormat(" + std::to_string(static_cast<int>(PixelFormat::RGB565)) + ")"),
        16);
    EXPECT_EQ(
        number("return tex:getBitsPerPixelForFormat(" + std::to_string(static_cast<int>(PixelFormat::RGBA8888)) + ")"),
        32);
}

TEST_F(TextureBindingsTest, ArgumentsThatDoNotConvertRaiseInvalidArguments)
{
    EXPECT_TRUE(
        endsWith(errorOf("tex:drawAtPoint(5)"), "invalid arguments in function 'lua_fw_Texture2D_drawAtPoint'"));
    EXPECT_TRUE(endsWith(errorOf("tex:setMaxS('wide')"), "invalid arguments in function 'lua_fw_Texture2D_setMaxS'"));
    // Objects of types that nothing registered yet pass only as nil.
    EXPECT_FALSE(boolean("return tex:initWithImage(nil)"));
    // Nil passes the argument check and clears the program, and the getter turns the null pointer
    // back into nil.
    EXPECT_TRUE(boolean("tex:setGLProgram(nil); return tex:getGLProgram() == nil"));
    EXPECT_TRUE(boolean("return tex:setAlphaTexture(nil) == tex"));
}

} // namespace
} // namespace fw::test
