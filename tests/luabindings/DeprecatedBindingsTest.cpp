// The older script interface: the value classes that make plain tables, the
// older array and string objects, the matrix-stack functions on the
// director's stacks, tolua.cast with the older names, and the older labels.
#include <string>
#include <vector>

#include "2d/Sprite.h"
#include "2d/core/Director.h"
#include "2d/text/Label.h"
#include "2d/text/LabelTTF.h"
#include "GLBindingTestSupport.h"
#include "LuaTestHelpers.h"
#include "scripting/lua-bindings/manual/LuaBasicConversions.h"

namespace fw::test {
namespace {

// The fixture for scripts that still use the older names. Tests drive it with chunks of Lua: an
// empty string from attempt means that the chunk ran, and errorOf hands back the text of the error
// it raised. Values named with let are Lua globals, so later chunks in the same test can refer to
// them.
class DeprecatedBindingsTest : public GLBindingTest {
protected:
    void SetUp() override
    {
        GLBindingTest::SetUp();
        // A skip in the base returns from the base's SetUp alone, so it has to be asked for here
        // before Lua is used.
        if (IsSkipped()) {
            return;
        }
        // show joins the fields with blanks and puts '-' for a missing width or height, so a point
        // reads "1.5 -2 - -" and a rect "1 2 3 4". x and y have no such fallback: a table without
        // them raises on the concatenation.
        ASSERT_EQ(attempt("function show(t) return t.x .. ' ' .. t.y .. ' ' .. (t.width or '-') .. ' ' .. "
                          "(t.height or '-') end"),
                  "");
    }

    // Ask for this anew after each chunk of Lua. It reads the matrix on top of the model-view
    // stack at that moment, and a push or pop changes which one that is.
    static const Mat4& modelView()
    {
        return Director::getInstance()->getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    }

    // A bitmap font of two letters, A and B, on a page of white, under the
    // search path.
    void writeFont()
    {
        // 16 by 8 holds the two 8 by 8 letters side by side, and has to agree with scaleW and
        // scaleH below. The name must match the page line, which is how the font finds its
        // picture.
        writePicture("letters.png", 16, 8);
        // The ids are character codes, 65 for A and 66 for B. A starts at x=0 and B at x=8, so
        // together they fill the 16 pixels of the page.
        const std::string fnt = "info face=\"Letters\" size=8 bold=0 italic=0 padding=0,0,0,0 spacing=0,0\n"
                                "common lineHeight=8 base=6 scaleW=16 scaleH=8 pages=1\n"
                                "page id=0 file=\"letters.png\"\n"
                                "chars count=2\n"
                                "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8 page=0 chnl=15\n"
                                "char id=66 x=8 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=8 page=0 chnl=15\n";
        writeFile("letters.fnt", fnt);
    }
};

TEST_F(DeprecatedBindingsTest, ValueClassesMakePlainTables)
{
    // With no arguments the fields are zero. The call form and new_local build the same table as
    // new, and a string that reads as a number, such as '2', is taken as that number.
    const struct {
        const char* code;
        const char* shown;
    } cases[] = {
        {"FWPoint:new()", "0 0 - -"},           {"FWPoint:new(1.5, -2)", "1.5 -2 - -"}, {"FWPoint(1, '2')", "1 2 - -"},
        {"FWPoint:new_local(3, 4)", "3 4 - -"}, {"FWRect:new(1, 2, 3, 4)", "1 2 3 4"},  {"FWRect()", "0 0 0 0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(std::string("return show(") + c.code + ")"), c.shown) << c.code;
    }
    // A size has no x or y, so show would raise on it and its two fields are read directly.
    EXPECT_EQ(text("local s = FWSize(2, 5) return s.width .. ' ' .. s.height"), "2 5");
    // No metatable means that the result carries no methods and no type name; it is data and
    // nothing more.
    EXPECT_TRUE(boolean("local p = FWPoint:new() return type(p) == 'table' and getmetatable(p) == nil"));
    // The numbers come all together or not at all: one for a point or three for a rect is refused,
    // and so is one too many for a size. A dot in place of the colon leaves out the class itself.
    for (const char* call :
         {"FWPoint:new(3)", "FWPoint:new('a', 1)", "FWRect:new(1, 2, 3)", "FWSize.new()", "FWSize:new(1, 2, 3)"}) {
        const std::string error = errorOf(call);
        // The search stops at "argument #" because the position of the offending argument differs
        // between the calls.
        EXPECT_NE(error.find("error in function 'new'.\n     argument #"), std::string::npos) << call << ": " << error;
    }
}

TEST_F(DeprecatedBindingsTest, AnArrayHoldsAndReleasesEngineObjects)
{
    let("array", "FWArray:create()");
    let("node", "fw.Node:create()");
    // An empty array answers nil here instead of raising.
    EXPECT_TRUE(isNil("return array:lastObject()"));
    EXPECT_TRUE(isNil("return array:randomObject()"));
    ASSERT_EQ(attempt("array:addObject(node)"), "");
    // One reference dates from the node's creation and the other is the array's own.
    EXPECT_EQ(number("return node:getReferenceCount()"), 2.0);
    EXPECT_TRUE(boolean("return array:objectAtIndex(0) == node and array:lastObject() == node"));
    // With one object in the array the random pick can be no other, which makes the result
    // predictable.
    EXPECT_EQ(text("return tolua.type(array:randomObject())"), "fw.Node");
    // Not found is the largest unsigned 32-bit number. Lua sees it as a large positive number, so
    // a script that tests for -1 or for less than zero misses it.
    EXPECT_EQ(number("return array:indexOfObject(fw.Node:create())"), 4294967295.0);
    // The array holds one object, so index 1 equals the count and is the first one out of range.
    EXPECT_TRUE(isNil("return array:objectAtIndex(1)"));
    // Indices past the count change nothing.
    ASSERT_EQ(attempt("array:insertObject(fw.Node:create(), 5) array:removeObjectAtIndex(9) "
                      "array:exchangeObjectAtIndex(0, 7) array:replaceObjectAtIndex(3, fw.Node:create())"),
              "");
    // The insert at 5 and the removal at 9 raised nothing and did nothing, so the count is still
    // the 1 from before.
    EXPECT_EQ(number("return array:count()"), 1.0);

    // Removing releases the object unless asked not to.
    ASSERT_EQ(attempt("array:removeLastObject()"), "");
    EXPECT_EQ(number("return node:getReferenceCount()"), 1.0);
    // Adding brings the count to 2. The false keeps the array from giving its reference back, so
    // the count stays at 2 after the removal and the caller owns that reference; the release below
    // settles it.
    ASSERT_EQ(attempt("array:addObject(node) array:removeLastObject(false)"), "");
    EXPECT_EQ(number("return node:getReferenceCount()"), 2.0);
    ASSERT_EQ(attempt("node:release()"), "");

    // A capacity is room to start with, up to 65536.
    EXPECT_EQ(number("return FWArray:createWithCapacity(3):capacity()"), 3.0);
    // -1 is not taken as a size and ends as 7, while the huge value on the next line is cut down
    // to the limit.
    EXPECT_EQ(number("return FWArray:createWithCapacity(-1):capacity()"), 7.0);
    EXPECT_EQ(number("return FWArray:createWithCapacity(4294967295):capacity()"), 65536.0);
    // A missing file gives an empty array, not nil, so count can be called on the result without a
    // check.
    EXPECT_EQ(number("return FWArray:createWithContentsOfFile('missing.plist'):count()"), 0.0);
    // A copy holds copies of the objects that can be copied.
    EXPECT_EQ(text("local a = FWArray:createWithObject(FWString:create('x')) a:addObject(fw.Node:create()) "
                   "local c = FWArray:createWithArray(a) return c:count() .. ' ' .. c:objectAtIndex(0):getCString() "
                   ".. ' ' .. tostring(c:isEqualToArray(a)) .. ' ' .. tostring(a:isEqualToArray(a))"),
              "1 x false true");
}

TEST_F(DeprecatedBindingsTest, AnArrayAnswersNoFunctionOfAnEngineObject)
{
    let("array", "FWArray:create()");
    // The array does not inherit the engine's reference counting, so a script cannot retain it.
    EXPECT_TRUE(boolean("return array.retain == nil and array.getReferenceCount == nil"));
    *static_cast<void**>(lua_newuserdata(L(), sizeof(void*))) = nullptr;
    luaL_getmetatable(L(), "FWArray");
    lua_setmetatable(L(), -2);
    lua_setglobal(L(), "dead");
    // The object before the colon counts as argument 1, so the first one a script writes is number
    // 2. An engine object of another class in its place is reported as a bad argument 1, whereas
    // nil or a null pointer inside gives the invalid 'self' text.
    const struct {
        const char* call;
        const char* error;
    } cases[] = {
        {"array:addObject(1)", "error in function 'addObject'.\n     argument #2"},
        {"array:count(1)", "error in function 'count'.\n     argument #2"},
        {"array:objectAtIndex('first')", "error in function 'objectAtIndex'.\n     argument #2"},
        {"array:removeLastObject(1)", "error in function 'removeLastObject'.\n     argument #2"},
        {"array:addObjectsFromArray(fw.Node:create())", "error in function 'addObjectsFromArray'.\n     argument #2"},
        {"FWArray.create()", "error in function 'create'.\n     argument #1"},
        {"FWArray.count(fw.Node:create())", "error in function 'count'.\n     argument #1"},
        {"dead:count()", "invalid 'self' in function 'count'"},
        {"FWArray.lastObject(nil)", "invalid 'self' in function 'lastObject'"},
    };
    for (const auto& c : cases) {
        const std::string error = errorOf(c.call);
        EXPECT_NE(error.find(c.error), std::string::npos) << c.call << ": " << error;
    }
}

TEST_F(DeprecatedBindingsTest, AStringReadsItsTextAsNumbersAndTruths)
{
    // The truth value does not follow from the number: "yes" is true although it reads as 0. The
    // number comes from the leading digits, so "42 apples" is 42.
    const struct {
        const char* text;
        const char* boolValue;
        const char* intValue;
    } cases[] = {
        {"", "false", "0"}, {"0", "false", "0"},         {"false", "false", "0"},
        {"1", "true", "1"}, {"42 apples", "true", "42"}, {"yes", "true", "0"},
    };
    for (const auto& c : cases) {
        // The text is pasted between single quotes in the Lua source, so a case must not contain a
        // quote or a backslash.
        EXPECT_EQ(text(std::string("local s = FWString:create('") + c.text +
                       "') return tostring(s:boolValue()) .. ' ' .. s:intValue()"),
                  std::string(c.boolValue) + " " + c.intValue)
            << "'" << c.text << "'";
    }
    // The first bytes asked for, up to a zero byte, and never past the data.
    EXPECT_EQ(text("return FWString:createWithData('ab\\0cd', 5):getCString()"), "ab");
    // 99 is more than the three bytes given, so the length is 3.
    EXPECT_EQ(number("return FWString:createWithData('abc', 99):length()"), 3.0);
    EXPECT_EQ(text("return FWString:createWithData('abcdef', 2):getCString()"), "ab");
    // 2.5 and 7 add up to 9.5, which checks both conversions in one value.
    EXPECT_EQ(number("return FWString:create('2.5'):floatValue() + FWString:create('7'):uintValue()"), 9.5);
    // Just the sign of compare is relied on for unequal texts, not its size.
    EXPECT_TRUE(boolean("return FWString:create('b'):compare('a') > 0 and FWString:create('a'):compare('a') == 0"));
    // Equality goes by content, since these are separate objects, and an object of another class
    // is unequal rather than an error.
    EXPECT_TRUE(boolean("local s = FWString:create('same') return s:isEqual(FWString:create('same')) and "
                        "not s:isEqual(FWString:create('other')) and not s:isEqual(fw.Node:create())"));
    // A string object is an engine object.
    EXPECT_EQ(number("return FWString:create('x'):getReferenceCount()"), 1.0);
    // A file that cannot be read gives a string object with empty text, not nil.
    EXPECT_EQ(text("return FWString:createWithContentsOfFile('missing.txt'):getCString()"), "");
    EXPECT_NE(errorOf("return FWString.length(nil)").find("invalid 'self' in function 'length'"), std::string::npos);
    EXPECT_NE(errorOf("return FWString:create({})").find("error in function 'create'.\n     argument #2"),
              std::string::npos);
}

TEST_F(DeprecatedBindingsTest, MatrixFunctionsActOnTheDirectorsStack)
{
    // The table counts from 1 and the matrix from 0, so entry 1 lands in m[0] and entry 16 in
    // m[15]. The two ends show that the order is kept and nothing is shifted.
    ASSERT_EQ(attempt("local m = {} for i = 1, 16 do m[i] = i end kmGLLoadMatrix(m)"), "");
    EXPECT_EQ(modelView().m[0], 1.0f);
    EXPECT_EQ(modelView().m[15], 16.0f);
    // Fewer numbers keep the identity's rest; an empty table is the identity.
    ASSERT_EQ(attempt("kmGLLoadMatrix({2})"), "");
    EXPECT_EQ(modelView().m[0], 2.0f);
    // m[5] is the second number on the diagonal. It is 1 in the identity and was 6 after the first
    // load, so a 1 shows that the old matrix does not shine through.
    EXPECT_EQ(modelView().m[5], 1.0f);
    ASSERT_EQ(attempt("kmGLLoadMatrix({})"), "");
    EXPECT_EQ(modelView(), Mat4::IDENTITY);
    // More than 16: the rest is not read.
    ASSERT_EQ(attempt("local m = {} for i = 1, 20 do m[i] = 3 end m[17] = 'not read' kmGLLoadMatrix(m)"), "");
    EXPECT_EQ(modelView().m[15], 3.0f);
    // A non-number raises and leaves the stack as it was.
    const std::string error = errorOf("kmGLLoadMatrix({1, 'two'})");
    EXPECT_NE(error.find("error in function 'kmGLLoadMatrix'."), std::string::npos) << error;
    // Had the 1 been loaded before the error, the identity's rest would have put 1 here. The 3
    // from the previous load shows that the table is read in full before the stack is touched.
    EXPECT_EQ(modelView().m[15], 3.0f);

    // Starting from the identity makes the translation appear unchanged: 4, 5 and 6 go to m[12],
    // m[13] and m[14]. The push keeps the identity underneath for the pop to bring back.
    ASSERT_EQ(attempt("kmGLLoadMatrix({}) kmGLPushMatrix() kmGLTranslatef(4, 5, 6)"), "");
    EXPECT_EQ(modelView().m[12], 4.0f);
    EXPECT_EQ(modelView().m[14], 6.0f);
    ASSERT_EQ(attempt("kmGLPopMatrix()"), "");
    EXPECT_EQ(modelView(), Mat4::IDENTITY);
    for (const std::string call :
         {"kmGLTranslatef(1, 2)", "kmGLPushMatrix(1)", "kmGLPopMatrix(1)", "kmGLLoadMatrix(1)"}) {
        // The name up to the bracket is what the error text carries, as in kmGLTranslatef for
        // "kmGLTranslatef(1, 2)".
        const std::string name = call.substr(0, call.find('('));
        EXPECT_NE(errorOf(call).find("error in function '" + name + "'.\n     argument #"), std::string::npos) << call;
    }
}

TEST_F(DeprecatedBindingsTest, CastKnowsTheOlderNamesAndRefusesWhatAnObjectIsNot)
{
    // A sprite that reached Lua typed as a node.
    auto* sprite = new Sprite();
    // The pool owns the sprite from here on, so the test must not delete it.
    sprite->autorelease();
    // The push takes an untyped pointer, so the cast to Ref settles which address Lua stores. The
    // name given is the base class's, which is the mismatch that the casts below must see through.
    tolua_pushusertype(L(), static_cast<Ref*>(sprite), "fw.Node");
    lua_setglobal(L(), "typedAsNode");
    let("node", "fw.Node:create()");
    let("str", "FWString:create('s')");
    // The type is compared as text, so "nil" stands for a cast that gave nothing. A failed cast
    // never raises in these cases, not even for a number or a missing class name.
    const struct {
        const char* code;
        const char* type;
    } cases[] = {
        // A class name is looked up: "Sprite" is fw.Sprite.
        {"tolua.cast(typedAsNode, 'Sprite')", "fw.Sprite"},
        {"tolua.cast(typedAsNode, 'fw.Sprite')", "fw.Sprite"},
        // A base keeps the more derived type.
        {"tolua.cast(tolua.cast(typedAsNode, 'Sprite'), 'fw.Node')", "fw.Sprite"},
        // The older classes keep their prefix; other names lose it.
        {"tolua.cast(str, 'FWString')", "FWString"},
        {"tolua.cast(ScriptHandlerMgr:getInstance(), 'FWScriptHandlerMgr')", "ScriptHandlerMgr"},
        // What the object is not, and names of no type, give nil.
        {"tolua.cast(node, 'fw.Sprite')", "nil"},
        {"tolua.cast(node, 'FWArray')", "nil"},
        {"tolua.cast(str, 'fw.Node')", "nil"},
        {"tolua.cast(node, 'FWNode')", "nil"},
        {"tolua.cast(node, 'NoSuchClass')", "nil"},
        {"tolua.cast(node, 'FW')", "nil"},
        {"tolua.cast(node)", "nil"},
        {"tolua.cast(42, 'fw.Node')", "nil"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(text(std::string("return tostring(tolua.type(") + c.code + "))"),
                  std::string(c.type) == "nil" ? "nil" : c.type)
            << c.code;
    }
    // The short name works for a class the object already has, and the result equals the object
    // passed in.
    EXPECT_TRUE(boolean("return tolua.cast(node, 'Node') == node"));
}

TEST_F(DeprecatedBindingsTest, OlderLabelsKeepTheirAlignmentsAndQuietFailures)
{
    // The font files must be there before the bitmap-font labels at the end of this test ask for
    // them.
    writeFont();
    // The key is the compiler's type name for fw::LabelTTF in the Itanium C++ scheme. The next
    // table goes from a short class name to the Lua one.
    EXPECT_EQ(g_luaType["N2fw8LabelTTFE"], "fw.LabelTTF");
    EXPECT_EQ(g_typeCast["LabelBMFont"], "fw.LabelBMFont");
    // create centres; initWithString on a bare label does not.
    EXPECT_EQ(number("return fw.LabelTTF:create('Hi', 'DejaVu Sans', 12):getHorizontalAlignment()"), 1.0);
    EXPECT_EQ(number("local l = fw.LabelTTF:new() l:initWithString('Hi', 'DejaVu Sans', 12) "
                     "return l:getHorizontalAlignment()"),
              0.0);
    // The two numbers after the size are the horizontal and the vertical alignment. They differ,
    // so the 1 read back cannot come from the 2 before it.
    EXPECT_EQ(number("return fw.LabelTTF:create('Hi', 'DejaVu Sans', 12, {width = 80, height = 20}, 2, 1)"
                     ":getVerticalAlignment()"),
              1.0);

    let("label", "fw.LabelTTF:create('Hi', 'DejaVu Sans', 12)");
    EXPECT_EQ(text("label:setString(5) return label:getString()"), "5");
    // A value that does not convert: nothing happens and nothing is returned.
    EXPECT_EQ(text("local n = select('#', label:setString({})) return n .. ' ' .. label:getString()"), "0 5");
    EXPECT_EQ(number("return select('#', label:setFontSize('big'))"), 0.0);
    EXPECT_EQ(number("return label:getFontSize()"), 12.0);
    // Unlike the two setters above, setBlendFunc raises when its argument does not convert.
    EXPECT_TRUE(
        endsWith(errorOf("label:setBlendFunc(1)"), "invalid arguments in function 'lua_fw_LabelTTF_setBlendFunc'"));
    // Without its flag, disableShadow turns the shadow off as with true.
    auto* native = object<LabelTTF>("label");
    for (const char* call : {"label:disableShadow()", "label:disableShadow(true)"}) {
        // Each round turns the shadow on first, otherwise the second call would find it already
        // off and prove nothing.
        ASSERT_EQ(attempt("label:enableShadow({width = 2, height = -2}, 0.5, 1)"), "");
        EXPECT_TRUE(native->getRenderLabel()->isShadowEnabled());
        EXPECT_EQ(number(std::string("return select('#', ") + call + ")"), 0.0) << call;
        EXPECT_FALSE(native->getRenderLabel()->isShadowEnabled()) << call;
    }
    EXPECT_EQ(text("return tolua.type(fw.LabelTTF:createWithFontDefinition('Hi', {fontName = 'DejaVu Sans', "
                   "fontSize = 10}))"),
              "fw.LabelTTF");

    // The bitmap-font label: a failed conversion in create ends in its count text.
    EXPECT_TRUE(endsWith(errorOf("fw.LabelBMFont:create('AB', 'letters.fnt', 'x')"),
                         "fw.LabelBMFont:create has wrong number of arguments: 3, was expecting 2"));
    // One argument is too few for create, which needs the text, the font name and the size.
    EXPECT_TRUE(endsWith(errorOf("fw.LabelTTF:create('Hi')"),
                         "fw.LabelTTF:create has wrong number of arguments: 1, was expecting 3"));
    let("letters", "fw.LabelBMFont:create('AB', 'letters.fnt')");
    EXPECT_EQ(text("return letters:getString() .. ' ' .. letters:getFntFile()"), "AB letters.fnt");
    // Letters count from 0, so 1 is the B of "AB" and 9 is past the end.
    EXPECT_EQ(text("return tolua.type(letters:getLetter(1))"), "fw.Sprite");
    EXPECT_TRUE(isNil("return letters:getLetter(9)"));
    // A missing font makes create return nil without raising, so scripts have to check the result.
    EXPECT_TRUE(isNil("return fw.LabelBMFont:create('AB', 'missing.fnt')"));
}

} // namespace
} // namespace fw::test
