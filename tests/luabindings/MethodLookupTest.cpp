// How a member call finds its method: the generated classes' lookup, written
// in Lua so that the compiler can take it in, must answer as tolua++'s own
// does: the object's own fields first, then the classes up the inheritance,
// whatever scripts add, replace or store later; and the receiver check must
// refuse what it refused before.
#include "BindingTestSupport.h"
#include "base/AutoreleasePool.h"
#include "scripting/lua-bindings/manual/LuaBindingKit.h"

namespace fw::test {
namespace {

class MethodLookupTest : public BindingTest {
protected:
    void SetUp() override
    {
        BindingTest::SetUp();
        ASSERT_EQ(run("sprite = fw.Sprite:create() sprite:retain() sprite:setTag(11)\n"
                      "node = fw.Node:create() node:retain() node:setTag(12)"),
                  0);
    }
    void TearDown() override
    {
        run("sprite:release() node:release() sprite, node = nil, nil");
        BindingTest::TearDown();
    }
};

// Each step runs after the ones above it, in one state; the expression is
// then evaluated.
TEST_F(MethodLookupTest, AnswersAsTolua)
{
    struct Case {
        const char* step;
        const char* expression;
        double expected;
    };
    const Case cases[] = {
        // Inherited (Node's) and own methods.
        {"", "sprite:getTag()", 11},
        {"", "sprite:isFlippedX() and 1 or 0", 0},
        // A method a script adds to a base class later, and one it puts on a
        // class between the object's class and the method's.
        {"function fw.Ref:answer() return 42 end", "sprite:answer()", 42},
        {"function fw.Node:answer() return 43 end", "sprite:answer() + node:answer()", 86},
        {"function fw.Sprite:answer() return 44 end", "sprite:answer() + node:answer()", 87},
        // Replacing a method in the class that holds it, and putting it back.
        {"savedTag = fw.Node.getTag fw.Node.getTag = function() return 7 end", "sprite:getTag()", 7},
        {"fw.Node.getTag = savedTag", "sprite:getTag()", 11},
        // A field stored on the object comes before any method.
        {"sprite.speed = 3", "sprite.speed", 3},
        {"sprite.getTag = function() return 5 end", "sprite:getTag() + node:getTag()", 17},
        {"sprite.getTag = nil", "sprite:getTag()", 11},
        // A peer set by tolua.setpeer, its own index metamethod included,
        // then taken away.
        {"tolua.setpeer(node, setmetatable({}, {__index = {bonus = function() return 9 end}}))", "node:bonus()", 9},
        {"tolua.setpeer(node, nil)", "node.bonus == nil and 1 or 0", 1},
        // Numeric keys, number-like text and unknown names find nothing.
        {"", "(sprite[1] == nil and sprite['2'] == nil and sprite.inf == nil and sprite.nothing == nil) and 1 or 0", 1},
        // Class tables themselves still hold only their own methods.
        {"", "(fw.Sprite.getTag == nil and fw.Node.getTag ~= nil) and 1 or 0", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " / " + c.expression);
        if (*c.step) {
            ASSERT_EQ(errorOf(c.step), "");
        }
        EXPECT_EQ(number(std::string("return ") + c.expression), c.expected);
    }
    run("fw.Ref.answer, fw.Node.answer, fw.Sprite.answer = nil, nil, nil");
}

// A getter added by hand (a C variable of the class) is still reached.
TEST_F(MethodLookupTest, ClassVariablesAreStillRead)
{
    EXPECT_EQ(text("local p = fwexp.AudioProfile:new() p.name = 'music' return p.name"), "music");
}

// An object that was given fields while typed as a base class keeps them
// once it is typed as its own, more derived class, also when they were given
// by C code that set its peer table directly.
TEST_F(MethodLookupTest, FieldsFollowAnObjectRetypedToItsOwnClass)
{
    auto* sprite = new TestSprite();
    // Pushed first as the base type, as a raw user data would be.
    tolua_pushusertype(L(), static_cast<Ref*>(sprite), "fw.Node");
    lua_newtable(L());
    lua_pushliteral(L(), "kept");
    lua_setfield(L(), -2, "mark");
    lua_setfenv(L(), -2);
    lua_setglobal(L(), "early");
    stack()->pushObject(sprite, "fw.Sprite");
    lua_setglobal(L(), "late");
    EXPECT_EQ(text("return late.mark"), "kept");
    EXPECT_EQ(boolean("return rawequal(early, late)"), true);
    run("early, late = nil, nil");
    sprite->release();
}

// The receiver check remembers metatables that passed; it still refuses
// nil, objects of other classes and released objects with the same text.
TEST_F(MethodLookupTest, TheReceiverCheckRefusesAsBefore)
{
    // Passed once as a sprite, so its metatable is remembered by Node's methods.
    ASSERT_EQ(number("return fw.Node.getTag(sprite)"), 11);
    const std::string invalid = "invalid 'self' in function 'lua_fw_Node_getTag'";
    const char* refused[] = {
        "return fw.Node.getTag(nil)",
        "return fw.Node.getTag({})",
        "return fw.Node.getTag(setmetatable({}, getmetatable(sprite)))",
        "return fw.Node.getTag(fw.Texture2D:new())",
    };
    for (const char* code : refused) {
        const std::string error = errorOf(code);
        EXPECT_NE(error.find(invalid), std::string::npos) << code << ": " << error;
    }
    // A released object's user data holds null.
    ASSERT_EQ(errorOf("doomed = fw.Sprite:create() doomed:retain() doomed:release()"), "");
    run("collectgarbage()");
    fw::PoolManager::getInstance()->getCurrentPool()->clear();
    const std::string error = errorOf("return doomed:getTag()");
    EXPECT_NE(error.find(invalid), std::string::npos) << error;
}

} // namespace
} // namespace fw::test
