// The hand-written drawing and shader functions as scripts see them: a draw
// node's shapes from arrays of points, the two-number blend functions, shader
// programs made from files with their uniforms set from Lua arrays and read
// back from GL, a vertex attribute at an offset into the bound buffer, a
// texture's sampling and a batch node's sprites.
#include <GLES2/gl2.h>

#include <functional>
#include <new>
#include <string>
#include <vector>

#include "2d/AtlasNode.h"
#include "2d/DrawNode.h"
#include "2d/Sprite.h"
#include "2d/SpriteBatchNode.h"
#include "2d/menus/LayerColor.h"
#include "2d/nodes/MotionStreak.h"
#include "GLBindingTestSupport.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"

namespace fw::test {
namespace {

// Shows how many vertices each of the node's three buffers holds.
class DrawNodeProbe : public DrawNode {
public:
    // Hides DrawNode::create so that the object made is a probe, whose counts() can read the
    // vertex buffers. The node comes back autoreleased, so the caller holds a borrowed pointer and
    // must not delete it.
    static DrawNodeProbe* create()
    {
        auto* node = new (std::nothrow) DrawNodeProbe();
        node->init();
        node->autorelease();
        return node;
    }
    // The order, triangles, lines, points, is the one the tables of expected counts are written
    // in. These are vertices and not shapes: one line segment adds 2 to the second number.
    std::vector<size_t> counts() const { return {_triangles.count, _lines.count, _points.count}; }
};

// Gives each test a picture file to build textures from and a way to share one C++ object with a
// script. A test can then call a function from Lua and check the effect on the same object from
// C++.
class DrawingBindingsTest : public GLBindingTest {
protected:
    void SetUp() override
    {
        // A skip in the base SetUp returns from that function alone, so this one has to ask
        // IsSkipped() itself before it goes on to use what the base sets up.
        GLBindingTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        // The sprite, atlas and batch nodes below load this file by name, so it has to exist
        // before a test body runs.
        writePicture("img.png", 8, 8);
    }

    // Makes a C++ object a Lua global and hands the pointer back for use in C++. The script type
    // comes from luaType and not from T, which is how a DrawNodeProbe can be seen by scripts as a
    // plain fw.DrawNode.
    template <class T>
    T* global(const char* name, T* object, const char* luaType)
    {
        stack()->pushObject(object, luaType);
        // Takes the value just pushed off the stack, so the helper leaves the Lua stack as deep as
        // it found it.
        lua_setglobal(L(), name);
        return object;
    }
};

TEST_F(DrawingBindingsTest, ShapesComeFromArraysOfPoints)
{
    // One node serves all the rows and is never cleared, so its buffers keep growing. That is why
    // each row is judged by the difference between two counts and not by a total.
    DrawNodeProbe* node = global("dn", DrawNodeProbe::create(), "fw.DrawNode");
    run("tri = {{x = 0, y = 0}, {x = 10, y = 0}, {x = 10, y = 10}}\n"
        "red = {r = 1, g = 0, b = 0, a = 1}");
    // {triangles, lines, points} each call adds.
    const struct {
        const char* call;
        // Worked from the three points of tri: closing the outline gives 3 edges of 2 vertices, so
        // 6, while 2 points left open give 1 edge, so 2. A Catmull-Rom curve of 8 segments gives 8
        // * 2 = 16, a cardinal spline of 4 gives 8, and the filled triangle is 3 vertices.
        std::vector<size_t> added;
    } cases[] = {
        {"dn:drawPoly(tri, 3, true, red)", {0, 6, 0}},
        {"dn:drawPoly(tri, 2, false, red)", {0, 2, 0}},
        {"dn:drawSolidPoly(tri, 3, red)", {3, 0, 0}},
        {"dn:drawPoints(tri, 3, red)", {0, 0, 3}},
        {"dn:drawPoints(tri, 2, 4, red)", {0, 0, 2}},
        {"dn:drawCatmullRom(tri, 8, red)", {0, 16, 0}},
        {"dn:drawCardinalSpline(tri, 0.5, 4, red)", {0, 8, 0}},
        // A count past the array, a point or colour that does not convert:
        // nothing is drawn and nothing raised.
        {"dn:drawPoly(tri, 4, true, red)", {0, 0, 0}},
        {"dn:drawSolidPoly({tri[1], 5, tri[3]}, 3, red)", {0, 0, 0}},
        {"dn:drawPoints(tri, 3, 'red')", {0, 0, 0}},
        {"dn:drawPolygon(tri, 3, 'red', 1, red)", {0, 0, 0}},
        {"dn:drawPoly(5, 1, true, red)", {0, 0, 0}},
        {"dn:drawCatmullRom({5}, 8, red)", {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const std::vector<size_t> before = node->counts();
        // This line also makes the call, so it must stay between the two counts. select('#', ...)
        // tells no result from a nil result: a function that returned nil would give 1 here.
        EXPECT_EQ(number(std::string("return select('#', ") + c.call + ")"), 0) << "no result";
        const std::vector<size_t> after = node->counts();
        EXPECT_EQ((std::vector<size_t>{after[0] - before[0], after[1] - before[1], after[2] - before[2]}), c.added);
    }
    const std::vector<size_t> before = node->counts();
    run("dn:drawPolygon(tri, 3, red, 1, {r = 0, g = 0, b = 1, a = 1})");
    // Just growth is checked, as the number of triangles the border takes is left open.
    EXPECT_GT(node->counts()[0], before[0]) << "a filled polygon with its border";
}

TEST_F(DrawingBindingsTest, ShapeCallsRaiseTheirTexts)
{
    global("dn", DrawNodeProbe::create(), "fw.DrawNode");
    run("tri = {{x = 0, y = 0}, {x = 10, y = 0}, {x = 10, y = 10}}\n"
        "red = {r = 1, g = 0, b = 0, a = 1}");
    const struct {
        const char* call;
        // The end of the raised text. In wrongCountText the first number is what the call passed,
        // without self, and the second what the function asks for: dn:drawPoints(tri, 3) reports 2
        // and 3. In the last row the dot call puts nil where self belongs.
        std::string error;
    } cases[] = {
        // A count of none is a wrong count whatever the number of arguments.
        {"dn:drawSolidPoly(tri, 0, red)", wrongCountText("fw.DrawNode:drawSolidPoly", 3, 3, " \n")},
        {"dn:drawPoly(tri, 'three', true, red)", wrongCountText("fw.DrawNode:drawPoly", 4, 4, " \n")},
        {"dn:drawPolygon(tri, -1, red, 1, red)", wrongCountText("fw.DrawNode:drawPolygon", 5, 5, "\n")},
        {"dn:drawPolygon(tri)", wrongCountText("fw.DrawNode:drawPolygon", 1, 5, "\n")},
        {"dn:drawPoints(tri, 3)", wrongCountText("fw.DrawNode:drawPoints", 2, 3, " \n")},
        {"dn:drawPoints(tri, 3, 1, red, 1)", wrongCountText("fw.DrawNode:drawPoints", 5, 3, " \n")},
        {"dn:drawCatmullRom(tri)", wrongCountText("fw.DrawNode:drawCatmullRom", 1, 3, " \n")},
        {"dn:drawCardinalSpline()", wrongCountText("fw.DrawNode:drawCardinalSpline", 0, 4, " \n")},
        {"dn.drawPoly(nil, tri, 3, true, red)", "invalid 'self' in function 'lua_fw_DrawNode_drawPoly'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        const std::string error = errorOf(c.call);
        // Matching the end leaves out whatever Lua or the binding puts in front of the text. The
        // whole message is printed when a row fails.
        EXPECT_TRUE(endsWith(error, c.error)) << error;
    }
}

TEST_F(DrawingBindingsTest, TwoNumbersSetABlendAndATableGoesToTheGeneratedForm)
{
    Texture2D* texture = Sprite::create("img.png")->getTexture();
    // Each row reads the blend function back through the node's concrete class, so the getter is
    // stored as a callable, while the common Node pointer is enough to push the object to Lua.
    struct Case {
        const char* luaType;
        Node* node;
        std::function<BlendFunc()> blend;
    };
    auto* drawNode = DrawNode::create();
    auto* layer = LayerColor::create();
    auto* streak = MotionStreak::create(1, 1, 4, Color3B::WHITE, texture);
    auto* atlas = AtlasNode::create("img.png", 2, 2, 4);
    auto* batch = SpriteBatchNode::create("img.png");
    // Stops the test here if one of the nodes built from the picture could not be made, since the
    // getters below dereference these pointers.
    ASSERT_TRUE(streak && atlas && batch);
    const Case cases[] = {
        {"fw.DrawNode", drawNode, [=] { return drawNode->getBlendFunc(); }},
        {"fw.LayerColor", layer, [=] { return layer->getBlendFunc(); }},
        {"fw.MotionStreak", streak, [=] { return streak->getBlendFunc(); }},
        {"fw.AtlasNode", atlas, [=] { return atlas->getBlendFunc(); }},
        {"fw.SpriteBatchNode", batch, [=] { return batch->getBlendFunc(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.luaType);
        // Every turn rebinds the same global. After the loop it still names the last row's node,
        // the sprite batch, and the check below the loop counts on that.
        global("node", c.node, c.luaType);
        EXPECT_EQ(number("return select('#', node:setBlendFunc(1, 771))"), 0);
        EXPECT_EQ(c.blend().src, 1u);
        EXPECT_EQ(c.blend().dst, 771u);
        // The table form returns the node for chaining, where the two-number form returns nothing.
        // It sets other values than the call before, so the old blend cannot pass for the new one.
        EXPECT_TRUE(boolean("return node:setBlendFunc({src = 770, dst = 1}) == node"));
        EXPECT_EQ(c.blend().src, 770u);
        EXPECT_EQ(c.blend().dst, 1u);
        // Drops the three characters of "fw.": "fw.DrawNode" becomes "DrawNode", and the expected
        // text names lua_fw_DrawNode_setBlendFunc.
        const std::string type = std::string(c.luaType).substr(3);
        EXPECT_TRUE(endsWith(errorOf("node:setBlendFunc(1, 'x')"),
                             "invalid arguments in function 'lua_fw_" + type + "_setBlendFunc'"));
        // With no argument the text asks for 1, the table, and not for the 2 numbers.
        EXPECT_TRUE(endsWith(errorOf("node:setBlendFunc()"),
                             wrongCountText(c.luaType + std::string(":setBlendFunc"), 0, 1, " \n")));
        EXPECT_TRUE(endsWith(errorOf("node.setBlendFunc(nil, 1, 2)"),
                             "invalid 'self' in function 'lua_fw_" + type + "_setBlendFunc'"));
    }
    // A single argument goes to the generated form whatever its type, so a string fails there as a
    // blend table that does not convert.
    EXPECT_TRUE(endsWith(errorOf("node:setBlendFunc('x')"),
                         "invalid arguments in function 'lua_fw_SpriteBatchNode_setBlendFunc'"));
}

// A program with the uniform kinds the array setters feed.
const char* const kVertexShader =
    "attribute vec4 a_position;\n"
    "uniform mat4 u_m4[2];\n"
    "uniform mat2 u_m2;\n"
    "void main() { gl_Position = u_m4[0] * u_m4[1] * a_position + vec4(u_m2[0], 0, 0); }\n";
// Every uniform feeds the output colour, because a GLSL linker may drop one that has no effect,
// and its location would then be -1. Both elements of u_i2 are used for the same reason.
const char* const kFragmentShader = "uniform ivec2 u_i2[2];\n"
                                    "uniform vec4 u_color;\n"
                                    "uniform float u_f;\n"
                                    "void main() { gl_FragColor = u_color * u_f + vec4(u_i2[0], u_i2[1]); }\n";

// Builds one linked program from shader files through the script functions and keeps it in use.
// Tests set uniforms from Lua and read them back from GL with floats() and ints(), so what is
// checked is the value GL holds and not what the binding reports.
class ShaderBindingsTest : public DrawingBindingsTest {
protected:
    void SetUp() override
    {
        DrawingBindingsTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        // Both files must be written before create, which is given them by name.
        writeFile("test.vsh", kVertexShader);
        writeFile("test.fsh", kFragmentShader);
        let("p", "fw.GLProgram:create('test.vsh', 'test.fsh')");
        // Linking comes first, since GL assigns uniform locations at link time and updateUniforms
        // has nothing to look up before it. A fatal failure in SetUp keeps the test body from
        // running, so tests can use program without a null check.
        ASSERT_TRUE(boolean("return p:link()"));
        run("p:updateUniforms() p:use()");
        program = object<GLProgram>("p");
        ASSERT_NE(program, nullptr);
    }

    // Reads one uniform, or one array element named like "u_m4[1]", as count floats. GL is not
    // told the size of the buffer, so it always has room for 16, the largest case, a mat4, and is
    // cut down afterwards. The -1 fill shows up when GL wrote nothing, as with an unknown name.
    std::vector<float> floats(const char* uniform, int count)
    {
        std::vector<float> values(16, -1.0f);
        glGetUniformfv(program->getProgram(), program->getUniformLocation(uniform), values.data());
        values.resize(static_cast<size_t>(count));
        return values;
    }

    // Has room for two integers, so it fits an ivec2 or smaller; GL would write past the array for
    // a larger uniform. An array element is asked for by its indexed name.
    std::vector<int> ints(const char* uniform)
    {
        GLint values[2] = {-1, -1};
        glGetUniformiv(program->getProgram(), program->getUniformLocation(uniform), values);
        return {values[0], values[1]};
    }

    // The same object as the script's p, borrowed from it. Stays null when the test is skipped.
    GLProgram* program = nullptr;
};

TEST_F(ShaderBindingsTest, AProgramFromFilesReportsItsUniformsAndAttributes)
{
    EXPECT_EQ(number("return p:getProgram()"), program->getProgram());
    EXPECT_NE(program->getProgram(), 0u);
    // The script joins name, type, size and a location check into one string, so a single
    // comparison covers all four. A uniform that is not an array has size 1.
    EXPECT_EQ(text("local u = p:getUniform('u_color') return u.name .. ' ' .. u.type .. ' ' .. u.size .. ' ' .. "
                   "tostring(u.location == " +
                   std::to_string(program->getUniformLocation("u_color")) + ")"),
              "u_color " + std::to_string(GL_FLOAT_VEC4) + " 1 true");
    // For an array, size counts elements and not bytes or floats, and the name is looked up
    // without "[0]".
    EXPECT_EQ(number("return p:getUniform('u_m4').size"), 2);
    EXPECT_TRUE(isNil("return p:getUniform('u_none')"));
    EXPECT_EQ(text("local a = p:getVertexAttrib('a_position') return a.name .. ' ' .. a.type"),
              "a_position " + std::to_string(GL_FLOAT_VEC4));
    EXPECT_TRUE(isNil("return p:getVertexAttrib('a_none')"));
}

TEST_F(ShaderBindingsTest, ArraySettersReadEveryElementTheyNeed)
{
    // Gives the location as text, ready to be pasted into a Lua call. Locations are chosen by the
    // linker, so they are looked up and not written down.
    auto locationOf = [&](const char* name) { return std::to_string(program->getUniformLocation(name)); };
    // Two 4 x 4 matrices from 16 numbers: the second reads zeros.
    ASSERT_TRUE(boolean("local t = {} for i = 1, 16 do t[i] = i end\n"
                        "return p:setUniformLocationWithMatrix4fv(" +
                        locationOf("u_m4") + ", t, 2) == p"));
    // The first matrix should hold 1 to 16 in the order of the Lua table. Two matrices need 32
    // numbers, so elements 17 to 32 are nil in the script and arrive as 0.
    std::vector<float> first(16);
    for (int i = 0; i < 16; ++i) {
        first[static_cast<size_t>(i)] = static_cast<float>(i + 1);
    }
    EXPECT_EQ(floats("u_m4[0]", 16), first);
    EXPECT_EQ(floats("u_m4[1]", 16), std::vector<float>(16, 0.0f));
    run("p:setUniformLocationWithMatrix2fv(" + locationOf("u_m2") + ", {1, 2, 3, 4}, 1)");
    EXPECT_EQ(floats("u_m2", 4), (std::vector<float>{1, 2, 3, 4}));
    // Integers are truncated.
    run("p:setUniformLocationWith2iv(" + locationOf("u_i2") + ", {1, 2, 3.7, -4.2}, 2)");
    EXPECT_EQ(ints("u_i2[0]"), (std::vector<int>{1, 2}));
    // -4.2 becomes -4, so the cut is towards zero; rounding down would give -5.
    EXPECT_EQ(ints("u_i2[1]"), (std::vector<int>{3, -4}));
    // The number of values after the location picks the kind of uniform: one sets a float, and the
    // four below set a vec4. All the values are exact in binary, so they can be compared for
    // equality.
    run("p:setUniformLocationF32(" + locationOf("u_f") + ", 0.5)");
    EXPECT_EQ(floats("u_f", 1), std::vector<float>{0.5f});
    run("p:setUniformLocationF32(" + locationOf("u_color") + ", 1, 0.5, 0.25, 0.125)");
    EXPECT_EQ(floats("u_color", 4), (std::vector<float>{1, 0.5f, 0.25f, 0.125f}));

    const struct {
        const char* call;
        // The wording differs from function to function, so each row spells out its own. The huge
        // counts end in an allocation text although their tables are empty, and
        // setUniformLocationI32 reports under the name setUniformLocationWith1i.
        std::string error;
    } refused[] = {
        {"p:setUniformLocationF32(1)", " fw.GLProgram:setUniformLocationF32 has wrong number of arguments: 1, was "
                                       "expecting 2\n"},
        {"p:setUniformLocationWithMatrix4fv('x', {}, 1)",
         "Parse params error in the lua_fw_GLProgram_setUniformLocationWithMatrix4fv"},
        {"p:setUniformLocationWith3iv(1, {}, 'many')",
         "Parse params error in the lua_fw_GLProgram_setUniformLocationWith3iv"},
        {"p:setUniformLocationWithMatrix3fv(1, {}, 4000000000)",
         "Allocate matrixArry in the lua_fw_GLProgram_setUniformLocationWithMatrix3fv failed!"},
        {"p:setUniformLocationWith4iv(1, {}, 4000000000)",
         "Allocate intArray in the lua_fw_GLProgram_setUniformLocationWith4iv failed!"},
        {"p:setUniformLocationWith2iv(1, 5, 1)", "(table expected, got number)"},
        {"p:setUniformLocationWith2iv(1, {})", wrongCountText("fw.GLProgram:setUniformLocationWith2iv", 2, 3, " \n")},
        {"fw.GLProgram:create('test.vsh')", "fw.GLProgram:create wrong number of arguments: 1, was expecting 2\n"},
        {"p:getProgram(1)", "fw.GLProgram:getProgram has wrong number of arguments: 1, was expecting 0\n"},
        {"p:getUniform()", wrongCountText("fw.GLProgram:getUniform:getUniform", 0, 1, " \n")},
        {"p:getVertexAttrib()", wrongCountText("fw.GLProgram:getVertexAttrib", 0, 1, " \n")},
        // The generated rows of the class.
        {"fw.GLProgram:createWithByteArrays('void main() {}')",
         wrongCountText("fw.GLProgram:createWithByteArrays", 1, 4, "")},
        {"p:setUniformLocationI32('x', 1)",
         "invalid arguments in function 'lua_fw_GLProgram_setUniformLocationWith1i'"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.call);
        const std::string error = errorOf(c.call);
        EXPECT_TRUE(endsWith(error, c.error)) << error;
    }
}

TEST_F(ShaderBindingsTest, ABrokenShaderLeavesItsLog)
{
    // The vertex shader is valid and the fragment shader uses an undeclared name, so the failure
    // belongs to the fragment stage. The script keeps the object in a global, so its log can still
    // be asked for after the failed init.
    EXPECT_FALSE(boolean("broken = fw.GLProgram:new()\n"
                         "return broken:initWithByteArrays('void main() { gl_Position = vec4(0.0); }', "
                         "'void main() { gl_FragColor = nothing; }')"));
    EXPECT_FALSE(text("return broken:getFragmentShaderLog()").empty());
    // The string '3' converts to a number as Lua strings do. The result shows that the call got
    // through and returned p, and says nothing of whether GL took the value.
    EXPECT_TRUE(boolean("return p:setUniformLocationI32('3', 1) == p"));
    // Location 3 holds no int here: GL's complaint is not left for later tests.
    while (glGetError() != GL_NO_ERROR) {
    }
}

TEST_F(ShaderBindingsTest, AVertexAttributeIsAnOffsetIntoTheBoundBuffer)
{
    let("state", "fw.GLProgramState:create(p)");
    // Without a bound array buffer GL would take the 16 as a client memory address and not as an
    // offset, so the binding has to refuse this call.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    EXPECT_TRUE(endsWith(errorOf("state:setVertexAttribPointer('a_position', 2, 5126, false, 8, 16)"),
                         "fw.GLProgramState:setVertexAttribPointer takes an offset into the bound array buffer, and "
                         "none is bound"));
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    EXPECT_TRUE(boolean("return state:setVertexAttribPointer('a_position', 2, 5126, false, 8, 16) == state"));
    // Makes the state hand its attributes to GL; the queries below read GL's own record of them.
    object<GLProgramState>("state")->applyAttributes();
    const GLuint index = program->getVertexAttrib("a_position")->index;
    GLvoid* pointer = nullptr;
    glGetVertexAttribPointerv(index, GL_VERTEX_ATTRIB_ARRAY_POINTER, &pointer);
    // GL passes a buffer offset in a pointer parameter, so the offset 16 comes back as a pointer
    // with the value 16.
    EXPECT_EQ(reinterpret_cast<intptr_t>(pointer), 16);
    GLint bound = 0;
    // GL records the buffer bound at the moment the attribute pointer is set, so the right buffer
    // must be bound by then.
    glGetVertexAttribiv(index, GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), buffer);
    // A size that does not convert gives no result and no error, unlike the successful call, which
    // returns state.
    EXPECT_EQ(number("return select('#', state:setVertexAttribPointer('a_position', 'two', 5126, false, 8, 16))"), 0);
    EXPECT_TRUE(endsWith(errorOf("state:setVertexAttribPointer('a_position', 2, 5126, false, 8)"),
                         wrongCountText("fw.GLProgramState:setVertexAttribPointer", 5, 6, " \n")));
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(1, &buffer);
}

TEST_F(DrawingBindingsTest, TextureParametersAndBatchSprites)
{
    SpriteBatchNode* batch = global("batch", SpriteBatchNode::create("img.png"), "fw.SpriteBatchNode");
    Texture2D* texture = batch->getTexture();
    global("tex", texture, "fw.Texture2D");
    EXPECT_EQ(number("return select('#', tex:setTexParameters(9728, 9728, 33071, 33071))"), 0);
    // glGetTexParameteriv reads from the texture bound to the target, so this one must be bound
    // before the filter and wrap mode are read.
    glBindTexture(GL_TEXTURE_2D, texture->getName());
    GLint minFilter = 0;
    GLint wrapT = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    EXPECT_EQ(minFilter, GL_NEAREST);
    EXPECT_EQ(wrapT, GL_CLAMP_TO_EDGE);
    EXPECT_TRUE(endsWith(errorOf("tex:setTexParameters(9728, 9728, 33071)"),
                         "'setTexParameters' function of Texture2D wrong number of arguments: 3, was expecting 4\n"));

    // An empty batch gives an empty table and not nil, whose length would raise.
    EXPECT_EQ(number("return #batch:getDescendants()"), 0);
    Sprite* first = Sprite::createWithTexture(texture);
    Sprite* second = Sprite::createWithTexture(texture);
    batch->addChild(first);
    batch->addChild(second);
    // Taken after addChild, so the reference the batch holds is already part of the number.
    const unsigned int references = first->getReferenceCount();
    EXPECT_TRUE(boolean("local list = batch:getDescendants()\n"
                        "return #list == 2 and tolua.type(list[1]) == 'fw.Sprite' and list[1] ~= list[2]"));
    EXPECT_EQ(first->getReferenceCount(), references) << "the list takes no reference of its own";
    EXPECT_TRUE(
        endsWith(errorOf("batch:getDescendants(1)"), wrongCountText("fw.SpriteBatchNode:getDescendants", 1, 0, " \n")));
}

} // namespace
} // namespace fw::test
