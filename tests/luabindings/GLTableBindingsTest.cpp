// The gl table driven from scripts on a real headless GL: its functions, the
// texts its checks raise, how numbers narrow to GL's parameter types, arrays
// handed to GL and read back, and the counts and bindings it refuses rather
// than let GL run past what it was given.
#include <GLES2/gl2.h>

#include <set>
#include <string>
#include <vector>

#include "GLBindingTestSupport.h"
#include "GLScripts.h"
#include "scripting/lua-bindings/manual/fw/lua_fw_gl_manual.hpp"

namespace fw::test {
namespace {

// Uniforms of several types, all of them used.
const char* const kProbeProgram = R"(
probe = program([[
attribute vec2 a_position;
void main() { gl_Position = vec4(a_position, 0.0, 1.0); }
]], [[
precision mediump float;
uniform vec4 u_color;
uniform vec3 u_tint;
uniform mat2 u_pair[2];
uniform int u_count;
uniform sampler2D u_texture;
uniform mat4 u_model;
void main() {
    gl_FragColor = u_color + vec4(u_tint, 1.0) + texture2D(u_texture, vec2(0.5))
        + vec4(u_pair[0][0], u_pair[1][1]) + vec4(float(u_count)) + u_model[3];
}
]])
)";

// Fixture for the tests that need a live GL. Each test finds the prelude's globals loaded, so its
// scripts can use GL, shader(), program() and pixel() at once. A script runs through attempt(),
// which gives "" when nothing was raised, or through errorOf(), whose text the refusal tests
// search.
class GLTableBindingsTest : public GLBindingTest {
protected:
    void SetUp() override
    {
        // The base runs first because both steps below lean on it: attempt() needs somewhere to
        // run scripts and glViewport needs a current context.
        GLBindingTest::SetUp();
        // A skip in the base's SetUp returns from that function alone. Without this check the
        // script and the GL call below would still run in a test already marked as skipped.
        if (IsSkipped()) {
            return;
        }
        // A fatal failure in SetUp keeps googletest from running the test body, so a broken
        // prelude is reported once here and not as a string of nil errors in the tests.
        ASSERT_EQ(attempt(kGLPrelude), "");
        // Clip space -1..1 now spans pixels 0..64. The centre of pixel 8 lies at 8.5 / 32 - 1 =
        // -0.73 and that of pixel 56 at 0.77, which is how the tests pick points inside and
        // outside their triangles.
        glViewport(0, 0, 64, 64);
    }

    // Asks GL directly and not through the gl table, so a fault in the bindings cannot hide itself
    // by also bending the answer.
    static GLint integer(GLenum name)
    {
        // glGetIntegerv leaves the value alone when it fails. An odd starting value keeps a failed
        // query from passing for an expected 0 or GL_FALSE.
        GLint value = -12345;
        glGetIntegerv(name, &value);
        return value;
    }

    // Draws with the flat program in red: the script `draw` runs with the
    // program in use and a cleared black frame.
    std::string drawRed(const std::string& draw)
    {
        // The pieces are joined into one script, so an error in any of them comes back as the
        // returned text. The program is in use before uniform4f, which writes to the current
        // program. The clear comes before `draw`, so red left by an earlier call in the same test
        // cannot pass for a new draw. Each call builds a new program and replaces the global
        // `flat`.
        return attempt(std::string(kFlatProgram) + R"(
            gl._useProgram(flat)
            gl.uniform4f(gl._getUniformLocation(flat, 'u_color'), 1, 0, 0, 1)
            gl.clearColor(0, 0, 0, 1)
            gl.clear(GL.COLOR_BUFFER_BIT)
        )" + draw);
    }
};

// Compares the C++ list by position, then the Lua table by count and by name, because a Lua table
// keeps no order of its own.
TEST_F(GLTableBindingsTest, TheTableHoldsExactlyTheFunctionsInTheirOrder)
{
    // Apart from the first and last entries, the order is that of the GL functions behind the
    // names, not of the names themselves. _createBuffer follows frontFace because it calls for
    // glGenBuffers, and _getUniform follows _getUniformLocation because it stands for
    // glGetUniformfv, capitals sorting before small letters. A new function has to be added at the
    // same place here and in the list it is checked against.
    const std::vector<std::string> expected = {"getSupportedExtensions",
                                               "activeTexture",
                                               "_attachShader",
                                               "_bindAttribLocation",
                                               "_bindBuffer",
                                               "_bindFramebuffer",
                                               "_bindRenderbuffer",
                                               "_bindTexture",
                                               "blendColor",
                                               "blendEquation",
                                               "blendEquationSeparate",
                                               "blendFunc",
                                               "blendFuncSeparate",
                                               "bufferData",
                                               "bufferSubData",
                                               "checkFramebufferStatus",
                                               "clear",
                                               "clearColor",
                                               "clearDepthf",
                                               "clearStencil",
                                               "colorMask",
                                               "_compileShader",
                                               "compressedTexImage2D",
                                               "compressedTexSubImage2D",
                                               "copyTexImage2D",
                                               "copyTexSubImage2D",
                                               "_createProgram",
                                               "_createShader",
                                               "cullFace",
                                               "_deleteBuffer",
                                               "_deleteFramebuffer",
                                               "_deleteProgram",
                                               "_deleteRenderbuffer",
                                               "_deleteShader",
                                               "_deleteTexture",
                                               "depthFunc",
                                               "depthMask",
                                               "depthRangef",
                                               "detachShader",
                                               "disable",
                                               "disableVertexAttribArray",
                                               "drawArrays",
                                               "drawElements",
                                               "enable",
                                               "enableVertexAttribArray",
                                               "finish",
                                               "flush",
                                               "framebufferRenderbuffer",
                                               "framebufferTexture2D",
                                               "frontFace",
                                               "_createBuffer",
                                               "_createFramebuffer",
                                               "_createRenderbuffer",
                                               "_createTexture",
                                               "generateMipmap",
                                               "_getActiveAttrib",
                                               "_getActiveUniform",
                                               "_getAttachedShaders",
                                               "_getAttribLocation",
                                               "getError",
                                               "_getProgramInfoLog",
                                               "_getProgramParameter",
                                               "_getShaderInfoLog",
                                               "_getShaderSource",
                                               "_getShaderParameter",
                                               "getTexParameter",
                                               "_getUniformLocation",
                                               "_getUniform",
                                               "hint",
                                               "isBuffer",
                                               "isEnabled",
                                               "isFramebuffer",
                                               "isProgram",
                                               "isRenderbuffer",
                                               "isShader",
                                               "isTexture",
                                               "lineWidth",
                                               "_linkProgram",
                                               "pixelStorei",
                                               "polygonOffset",
                                               "readPixels",
                                               "releaseShaderCompiler",
                                               "renderbufferStorage",
                                               "sampleCoverage",
                                               "scissor",
                                               "_shaderSource",
                                               "stencilFunc",
                                               "stencilFuncSeparate",
                                               "stencilMask",
                                               "stencilMaskSeparate",
                                               "stencilOp",
                                               "stencilOpSeparate",
                                               "_texImage2D",
                                               "texParameterf",
                                               "texParameteri",
                                               "_texSubImage2D",
                                               "uniform1f",
                                               "uniform1fv",
                                               "uniform1i",
                                               "uniform1iv",
                                               "uniform2f",
                                               "uniform2fv",
                                               "uniform2i",
                                               "uniform2iv",
                                               "uniform3f",
                                               "uniform3fv",
                                               "uniform3i",
                                               "uniform3iv",
                                               "uniform4f",
                                               "uniform4fv",
                                               "uniform4i",
                                               "uniform4iv",
                                               "uniformMatrix2fv",
                                               "uniformMatrix3fv",
                                               "uniformMatrix4fv",
                                               "_useProgram",
                                               "_validateProgram",
                                               "vertexAttrib1f",
                                               "vertexAttrib1fv",
                                               "vertexAttrib2f",
                                               "vertexAttrib2fv",
                                               "vertexAttrib3f",
                                               "vertexAttrib3fv",
                                               "vertexAttrib4f",
                                               "vertexAttrib4fv",
                                               "vertexAttribPointer",
                                               "viewport",
                                               "glEnableVertexAttribs"};
    // Pins the list above as well, so that dropping a name from both sides at once still fails.
    ASSERT_EQ(expected.size(), 128u);
    // This has to be an ASSERT: the loop below indexes functions() up to expected.size() and would
    // run past its end if it were shorter.
    ASSERT_EQ(luagl::functionCount(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        // One entry inserted or lost shifts all that follow, so the first position reported is the
        // one to look at.
        EXPECT_EQ(luagl::functions()[i].name, expected[i]) << "position " << i;
    }
    // The global table holds those and nothing else.
    EXPECT_EQ(number("local n = 0 for k, v in pairs(gl) do assert(type(v) == 'function', k) n = n + 1 end return n"),
              128.0);
    // The count of 128 would still hold if one name were swapped for another. Together with this
    // lookup of each expected name it leaves no room for a stray entry.
    for (const std::string& name : expected) {
        EXPECT_TRUE(boolean("return type(gl." + name + ") == 'function'")) << name;
    }
}

// Runs calls with a wrong number or type of arguments and checks that the error names the GL
// function, which may differ from the Lua name: gl._createBuffer reports glGenBuffers.
TEST_F(GLTableBindingsTest, AFailedCheckRaisesTheTextOfTheGLFunction)
{
    // The flag arguments differ between functions that look alike. uniformMatrix4fv wants a
    // boolean as argument 2 and refuses 0, while uniformMatrix2fv wants a number there and refuses
    // false. vertexAttribPointer wants a boolean as argument 4. Scripts elsewhere in these tests
    // follow the same split.
    const struct {
        // A whole Lua statement, run as it stands.
        const char* call;
        // The name expected between the quotes of the error text.
        const char* function;
    } cases[] = {
        // The frame and render buffer makers take one unused number, the others none.
        {"gl._createFramebuffer()", "glGenFramebuffers"},
        {"gl._createRenderbuffer()", "glGenRenderbuffers"},
        {"gl._createBuffer(1)", "glGenBuffers"},
        {"gl._createTexture(1)", "glGenTextures"},
        {"gl.blendFunc(1)", "glBlendFunc"},
        {"gl.blendFunc(1, 2, 3)", "glBlendFunc"},
        {"gl.clearColor(1, 'red', 0, 1)", "glClearColor"},
        {"gl.getSupportedExtensions(1)", "glGetSupportedExtensions"},
        {"gl._bindAttribLocation(1, 0, {})", "glBindAttribLocation"},
        {"gl.bufferData(GL.ARRAY_BUFFER, 2, 'values', GL.STATIC_DRAW)", "glBufferData"},
        {"gl.drawElements(GL.TRIANGLES, 3, GL.UNSIGNED_SHORT, 3, 'indices')", "glDrawElements"},
        {"gl.uniformMatrix4fv(0, 0, 16, {})", "glUniformMatrix4fv"},
        {"gl.uniformMatrix2fv(0, false, 4, {})", "glUniformMatrix2fv"},
        {"gl.vertexAttribPointer(0, 2, GL.FLOAT, 0, 0, 0)", "glVertexAttribPointer"},
        {"gl._getUniform(1)", "glGetUniformfv"},
        {"gl._getProgramParameter(1)", "glGetProgramiv"},
        {"gl.getTexParameter(GL.TEXTURE_2D)", "glGetTexParameterfv"},
        {"gl.glEnableVertexAttribs()", "glEnableVertexAttribs"},
    };
    for (const auto& c : cases) {
        const std::string error = errorOf(c.call);
        // The match stops right after "argument #", so which argument is blamed and how the
        // complaint is worded stay open. The line break and the five spaces are part of the
        // expected text.
        EXPECT_NE(error.find(std::string("error in function '") + c.function + "'.\n     argument #"),
                  std::string::npos)
            << c.call << ": " << error;
    }
    // The accepted forms of two makers refused above: no argument for a buffer, one number for a
    // framebuffer. GL never generates the name 0, so a positive result means that an object name
    // was made.
    EXPECT_GT(number("return gl._createBuffer()"), 0.0);
    EXPECT_GT(number("return gl._createFramebuffer(0)"), 0.0);
}

// Passes numbers that do not fit the GL parameter and reads the resulting state back from GL.
// Where the expected value is also GL's initial one, another value is set first, so that a call
// without effect would fail.
TEST_F(GLTableBindingsTest, NumbersNarrowToTheirParameterTypes)
{
    // An enumeration is truncated: 0x0203 + 0.7 is GL_LEQUAL.
    ASSERT_EQ(attempt("gl.depthFunc(GL.LEQUAL + 0.7)"), "");
    EXPECT_EQ(integer(GL_DEPTH_FUNC), GL_LEQUAL);
    // 0x84C0 is texture unit 0, so 0x84C0 + 1.9 cut to an integer is 0x84C1, unit 1. Rounding
    // would give unit 2 and fail the check.
    ASSERT_EQ(attempt("gl.activeTexture(0x84C0 + 1.9)"), "");
    EXPECT_EQ(integer(GL_ACTIVE_TEXTURE), GL_TEXTURE1);
    // Texture bindings belong to the active unit, so the rest of the test goes back to the default
    // one.
    glActiveTexture(GL_TEXTURE0);

    // -1 for an unsigned name is 0, not 4294967295.
    ASSERT_EQ(attempt("local t = gl._createTexture() gl._bindTexture(GL.TEXTURE_2D, t) "
                      "gl._bindTexture(GL.TEXTURE_2D, -1)"),
              "");
    // The real texture was bound first, since 0 is also the binding of a fresh context and would
    // prove nothing alone.
    EXPECT_EQ(integer(GL_TEXTURE_BINDING_2D), 0);

    // A GLboolean is the number's low byte.
    ASSERT_EQ(attempt("gl.depthMask(256)"), "");
    // 256 is 0x100, whose low byte is 0. The mask starts as GL_TRUE, so the change is visible. A
    // plain "not zero" test would have left it on.
    EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_FALSE);
    ASSERT_EQ(attempt("gl.depthMask(257)"), "");
    // 257 is 0x101, whose low byte is 1.
    EXPECT_EQ(integer(GL_DEPTH_WRITEMASK), GL_TRUE);

    // clearStencil and drawArrays' first and count are unsigned: -1 is 0, so
    // GL sees a valid empty draw rather than a negative count.
    ASSERT_EQ(attempt("gl.clearStencil(5) gl.clearStencil(-1)"), "");
    // The 5 set just before makes the 0 meaningful, since 0 is the initial clear value.
    EXPECT_EQ(integer(GL_STENCIL_CLEAR_VALUE), 0);
    ASSERT_EQ(attempt("gl.drawArrays(GL.POINTS, -4, -3)"), "");
    // A count of -3 handed on as it is would raise GL_INVALID_VALUE. The error flag stays set
    // until it is read, so this also covers the GL calls made earlier in the test.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

    // Floats stay floats; numeric strings are numbers.
    ASSERT_EQ(attempt("gl.lineWidth('1.5')"), "");
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    // 1.5 is exact in binary, and a conversion through an integer would give 1.
    EXPECT_FLOAT_EQ(width, 1.5f);

    // Results: numbers and booleans.
    EXPECT_TRUE(boolean("gl.disable(GL.BLEND) return gl.isEnabled(GL.BLEND) == false"));
    // In Lua 1 == true is false, so comparing with true shows that the result is a boolean and not
    // GL's number.
    EXPECT_TRUE(boolean("gl.enable(GL.BLEND) return gl.isEnabled(GL.BLEND) == true"));
    // A name is a texture once it has been bound.
    EXPECT_TRUE(boolean("local t = gl._createTexture() local before = gl.isTexture(t) "
                        "gl._bindTexture(GL.TEXTURE_2D, t) return before == false and gl.isTexture(t) == true"));
    EXPECT_EQ(number("return gl.getError()"), 0.0);
}

// Writes part of a buffer and judges by the pixels drawn where the data landed.
TEST_F(GLTableBindingsTest, BufferOffsetsCountFloats)
{
    // Three vertices at one corner, then vertices 1 and 2 replaced from float 2
    // on (byte 8): the lower-left half of the frame is drawn.
    ASSERT_EQ(drawRed(R"(
        local b = gl._createBuffer()
        gl._bindBuffer(GL.ARRAY_BUFFER, b)
        gl.bufferData(GL.ARRAY_BUFFER, 6, {-1, -1, -1, -1, -1, -1}, GL.STATIC_DRAW)
        gl.bufferSubData(GL.ARRAY_BUFFER, 2, 4, {1, -1, -1, 1})
        gl.enableVertexAttribArray(0)
        gl.vertexAttribPointer(0, 2, GL.FLOAT, false, 0, 0)
        gl.drawArrays(GL.TRIANGLES, 0, 3)
    )"),
              "");
    // The offset 2 skips the two floats of vertex 0, which leaves (-1,-1), (1,-1), (-1,1). Pixel
    // 8, 8 is at about (-0.73, -0.73), inside that triangle. Had the second write not landed, all
    // three vertices would coincide and nothing would be drawn.
    EXPECT_EQ(text("return pixel(8, 8)"), "255 0 0 255");
    // At about (0.77, 0.77) this pixel is beyond the diagonal and keeps the clear colour.
    EXPECT_EQ(text("return pixel(56, 56)"), "0 0 0 255");
}

// The fourth argument of drawElements picks the source: with 0 the fifth is left out and the bound
// element buffer is read, otherwise the indices come from the table. All the draws that succeed
// cover the same lower-left half.
TEST_F(GLTableBindingsTest, ElementsComeFromTheBoundBufferOrTheTable)
{
    // Run again in front of each draw, so each one gets an array buffer of its own and attribute 0
    // points into it.
    const std::string vertices = R"(
        gl._bindBuffer(GL.ARRAY_BUFFER, gl._createBuffer())
        gl.bufferData(GL.ARRAY_BUFFER, 6, {-1, -1, 1, -1, -1, 1}, GL.STATIC_DRAW)
        gl.enableVertexAttribArray(0)
        gl.vertexAttribPointer(0, 2, GL.FLOAT, false, 0, 0)
    )";
    // Size 0: the indices 0, 1, 2 of the element buffer. bufferData writes
    // floats; these three have the bit patterns of the integers 0, 1 and 2.
    ASSERT_EQ(drawRed(vertices + R"(
        gl._bindBuffer(GL.ELEMENT_ARRAY_BUFFER, gl._createBuffer())
        gl.bufferData(GL.ELEMENT_ARRAY_BUFFER, 3, {0, 1.401298464324817e-45, 2.802596928649634e-45}, GL.STATIC_DRAW)
        gl.drawElements(GL.TRIANGLES, 3, GL.UNSIGNED_INT, 0)
    )"),
              "");
    // 1.4e-45 is 2^-149, the smallest positive float, with the bits 0x00000001, and 2.8e-45 has
    // 0x00000002. If they were flushed to zero on the way, the three indices would all be 0 and
    // the triangle would have no area.
    EXPECT_EQ(text("return pixel(8, 8)"), "255 0 0 255");

    // From the table, which is shorter than the size: the missing index is 0.
    // The element buffer still bound is set aside for the call.
    ASSERT_EQ(drawRed(vertices + "gl.drawElements(GL.TRIANGLES, 3, GL.UNSIGNED_SHORT, 3, {1, 2})"), "");
    // {1, 2} with size 3 becomes 1, 2, 0, the same triangle begun at another vertex.
    EXPECT_EQ(text("return pixel(8, 8)"), "255 0 0 255");
    // The element buffer bound by the first draw has to be back after the call, or a later draw
    // with size 0 would find none.
    EXPECT_NE(integer(GL_ELEMENT_ARRAY_BUFFER_BINDING), 0);
    // Indices keep their low byte here: 258 is 0x102 and gives 2, and -0x100 gives 0. The order 2,
    // 1, 0 winds the other way round, which does not matter while face culling is off, as it is by
    // default.
    ASSERT_EQ(drawRed(vertices + "gl.drawElements(GL.TRIANGLES, 3, GL.UNSIGNED_BYTE, 3, {258, 1, -0x100})"), "");
    EXPECT_EQ(text("return pixel(8, 8)"), "255 0 0 255");

    // An index type GL does not know: no draw and no error.
    ASSERT_EQ(drawRed(vertices + "gl.drawElements(GL.TRIANGLES, 3, GL.FLOAT, 3, {0, 1, 2})"), "");
    // Black comes from the clear in drawRed, so this shows that the call drew nothing.
    EXPECT_EQ(text("return pixel(8, 8)"), "0 0 0 255");
    // GL itself would answer such an index type with GL_INVALID_ENUM, so a clean flag means that
    // the call was dropped before reaching GL.
    EXPECT_EQ(number("return gl.getError()"), 0.0);
}

// Each case gives a size smaller than what GL would read or write for the other arguments, or
// arguments for which no size can be allowed. The size argument is judged, not the table:
// uniform3fv with count 2 needs 2 * 3 = 6 values and is refused at 5 although its table holds six.
TEST_F(GLTableBindingsTest, CountsShortOfWhatGLReadsOrWritesAreRefused)
{
    // Gives the uniform cases real locations. The program is put in use by the first case itself.
    ASSERT_EQ(attempt(kProbeProgram), "");
    // Kept under global names so that the scripts in the table below can use them.
    let("tint", "gl._getUniformLocation(probe, 'u_tint')");
    let("pair", "gl._getUniformLocation(probe, 'u_pair')");
    // The cases share one context and run in order, so state set by one lasts. After the case with
    // PACK_ALIGNMENT 8, a read of 1 x 2 RGBA pixels counts 16 bytes and not 8, because each row of
    // 4 is padded to 8. A new readPixels case placed after it has to reckon with that. Sizes below
    // zero count as 0, as the case with -1 shows.
    const struct {
        const char* call;
        // The error text from the quoted function name on. The numbers in it are part of the
        // check.
        const char* refusal;
    } cases[] = {
        {"gl._useProgram(probe) gl.uniform3fv(tint, 2, 5, {1, 2, 3, 4, 5, 6})",
         "'glUniform3fv'.\n     argument #3 gives 5 values; GL uses 6"},
        {"gl.uniform2iv(0, 1, 1, {1})", "'glUniform2iv'.\n     argument #3 gives 1 values; GL uses 2"},
        {"gl.uniformMatrix3fv(pair, 0, 8, {})", "'glUniformMatrix3fv'.\n     argument #3 gives 8 values; GL uses 9"},
        {"gl.uniformMatrix4fv(pair, false, -1, {})",
         "'glUniformMatrix4fv'.\n     argument #3 gives 0 values; GL uses 16"},
        {"gl.vertexAttrib4fv(0, 3, {1, 2, 3})", "'glVertexAttrib4fv'.\n     argument #2 gives 3 values; GL uses 4"},
        {"gl.readPixels(0, 0, 2, 2, GL.RGBA, GL.UNSIGNED_BYTE, 15)",
         "'glReadPixels'.\n     argument #7 gives 15 values; GL uses 16"},
        // Rows padded to the pack alignment: 3 RGB pixels take 9 bytes, 16 with padding.
        {"gl.pixelStorei(GL.PACK_ALIGNMENT, 8) gl.readPixels(0, 0, 3, 2, GL.RGB, GL.UNSIGNED_BYTE, 24)",
         "'glReadPixels'.\n     argument #7 gives 24 values; GL uses 32"},
        {"gl.readPixels(0, 0, 1, 1, 0x1234, GL.UNSIGNED_BYTE, 64)",
         "'glReadPixels'.\n     format 0x1234 with type 0x1401"},
        {"gl._texImage2D(GL.TEXTURE_2D, 0, GL.RGBA, 2, 2, 0, GL.RGBA, GL.UNSIGNED_BYTE, 15, {})",
         "'glTexImage2D'.\n     argument #9 gives 15 values; GL uses 16"},
        {"gl._texSubImage2D(GL.TEXTURE_2D, 0, 0, 0, 2, 1, GL.RGBA, GL.UNSIGNED_BYTE, 0, {})",
         "'glTexSubImage2D'.\n     argument #9 gives 0 values; GL uses 8"},
        {"gl.compressedTexImage2D(GL.TEXTURE_2D, 0, GL.COMPRESSED_ETC1, 4, 4, 0, 8, 4, {})",
         "'glCompressedTexImage2D'.\n     argument #8 gives 4 values; GL uses 8"},
        {"gl.compressedTexSubImage2D(GL.TEXTURE_2D, 0, 0, 0, 4, 4, GL.COMPRESSED_ETC1, 8, 7, {})",
         "'glCompressedTexSubImage2D'.\n     argument #9 gives 7 values; GL uses 8"},
        {"gl.drawElements(GL.TRIANGLES, 3, GL.UNSIGNED_SHORT, 2, {0, 1})",
         "'glDrawElements'.\n     argument #4 gives 2 values; GL uses 3"},
        {"gl.bufferData(GL.ARRAY_BUFFER, 0x7FFFFFFF, {}, GL.STATIC_DRAW)",
         "'glBufferData'.\n     argument #2 asks for 2147483647 values"},
        // Names that would make GL read rows of another length than the table's.
        {"gl.pixelStorei(GL.UNPACK_ROW_LENGTH, 1000)", "'glPixelStorei'.\n     argument #1 is 0xcf2"},
    };
    for (const auto& c : cases) {
        // The text is searched and not compared whole, so whatever stands before "error in
        // function" does not matter.
        const std::string error = errorOf(c.call);
        EXPECT_NE(error.find(std::string("error in function ") + c.refusal), std::string::npos)
            << c.call << ": " << error;
    }
    // Some refused calls would have set the flag, such as readPixels with the format 0x1234.
    EXPECT_EQ(number("return gl.getError()"), 0.0) << "no refused call reached GL";
}

// Covers draws and pointers whose data would come from a buffer that is not bound or is too small.
// With buffer 0 bound, GL ES 2 takes an offset for an address in the program's own memory.
TEST_F(GLTableBindingsTest, DrawsThatWouldReadThroughNoBufferAreRefused)
{
    // Which arrays a draw reads depends on the program in use. program() ties a_position to
    // attribute 0, so array 0 is the one that counts here.
    ASSERT_EQ(attempt(std::string(kFlatProgram) + "gl._useProgram(flat)"), "");
    // The last case writes one float, 4 bytes, while 3 unsigned shorts take 3 * 2 = 6, hence the
    // numbers in its text.
    const struct {
        const char* script;
        // Several texts are cut short on purpose. The match needs just the part that tells one
        // refusal from another.
        const char* refusal;
    } cases[] = {
        // With no array buffer bound the offset would be taken as an address.
        {"gl._bindBuffer(GL.ARRAY_BUFFER, 0) gl.vertexAttribPointer(0, 2, GL.FLOAT, false, 0, 0)",
         "'glVertexAttribPointer'.\n     no buffer object is bound to GL_ARRAY_BUFFER"},
        // The program reads array 0, which no buffer backs.
        {"gl.enableVertexAttribArray(0) gl.drawArrays(GL.TRIANGLES, 0, 3)",
         "'glDrawArrays'.\n     vertex attribute array 0 is enabled with no buffer object bound to it"},
        {"gl.enableVertexAttribArray(0) gl.drawElements(GL.TRIANGLES, 3, GL.UNSIGNED_BYTE, 3, {0, 1, 2})",
         "'glDrawElements'.\n     vertex attribute array 0 is enabled"},
        {"gl._bindBuffer(GL.ELEMENT_ARRAY_BUFFER, 0) gl.drawElements(GL.TRIANGLES, 3, GL.UNSIGNED_BYTE, 0)",
         "'glDrawElements'.\n     no buffer object is bound to GL_ELEMENT_ARRAY_BUFFER"},
        {"gl._bindBuffer(GL.ELEMENT_ARRAY_BUFFER, gl._createBuffer()) "
         "gl.bufferData(GL.ELEMENT_ARRAY_BUFFER, 1, {0}, GL.STATIC_DRAW) "
         "gl.drawElements(GL.TRIANGLES, 3, GL.UNSIGNED_SHORT, 0)",
         "'glDrawElements'.\n     the element array buffer holds 4 bytes; 3 indices need 6"},
    };
    for (const auto& c : cases) {
        const std::string error = errorOf(c.script);
        EXPECT_NE(error.find(std::string("error in function ") + c.refusal), std::string::npos)
            << c.script << ": " << error;
        // Two cases enable array 0 with no buffer behind it. With it off again, the element buffer
        // cases that follow can be refused for their own reason alone. It is an ASSERT because a
        // leftover array would blur all later cases.
        ASSERT_EQ(attempt("gl.disableVertexAttribArray(0)"), "");
    }
    // An array the program does not read may stay enabled over nothing.
    EXPECT_EQ(errorOf(R"(
        gl._bindBuffer(GL.ARRAY_BUFFER, gl._createBuffer())
        gl.bufferData(GL.ARRAY_BUFFER, 6, {-1, -1, 1, -1, -1, 1}, GL.STATIC_DRAW)
        gl.vertexAttribPointer(0, 2, GL.FLOAT, false, 0, 0)
        gl.enableVertexAttribArray(0)
        gl.enableVertexAttribArray(3)
        gl.drawArrays(GL.TRIANGLES, 0, 3)
    )"),
              "");
}

// The first upload is black and the second replaces it with red and green, so the colours read
// back show that _texSubImage2D worked. The shader maps positions -1..1 to texture coordinates
// 0..1 and two triangles fill the frame.
TEST_F(GLTableBindingsTest, PixelsGoToTexturesAndComeBackAsBytes)
{
    // A 2 x 1 texture of red and green (byte values past 255 keep their low
    // byte), drawn over the frame with nearest filtering.
    ASSERT_EQ(attempt(R"(
        textured = program([[
attribute vec2 a_position;
varying vec2 v_uv;
void main() { v_uv = a_position * 0.5 + 0.5; gl_Position = vec4(a_position, 0.0, 1.0); }
]], [[
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_uv;
void main() { gl_FragColor = texture2D(u_texture, v_uv); }
]])
        local t = gl._createTexture()
        gl._bindTexture(GL.TEXTURE_2D, t)
        gl.texParameteri(GL.TEXTURE_2D, 0x2801, GL.NEAREST)
        gl.texParameteri(GL.TEXTURE_2D, GL.TEXTURE_MAG_FILTER, GL.NEAREST)
        gl._texImage2D(GL.TEXTURE_2D, 0, GL.RGBA, 2, 1, 0, GL.RGBA, GL.UNSIGNED_BYTE, 8, {0, 0, 0, 255, 0, 0, 0, 0})
        gl._texSubImage2D(GL.TEXTURE_2D, 0, 0, 0, 2, 1, GL.RGBA, GL.UNSIGNED_BYTE, 8,
                          {511, 0, 0, 255, 0, 255, 0, -1})
        gl._useProgram(textured)
        gl._bindBuffer(GL.ARRAY_BUFFER, gl._createBuffer())
        gl.bufferData(GL.ARRAY_BUFFER, 12, {-1, -1, 1, -1, -1, 1, -1, 1, 1, -1, 1, 1}, GL.STATIC_DRAW)
        gl.enableVertexAttribArray(0)
        gl.vertexAttribPointer(0, 2, GL.FLOAT, false, 0, 0)
        gl.drawArrays(GL.TRIANGLES, 0, 6)
    )"),
              "");
    // The centre of pixel 8 has u = 8.5 / 64 = 0.13, in the left texel. Its red was given as 511,
    // which is 0x1FF and keeps 0xFF.
    EXPECT_EQ(text("return pixel(8, 32)"), "255 0 0 255");
    // Here u = 56.5 / 64 = 0.88, in the right texel. Its alpha was given as -1, whose low byte is
    // 255.
    EXPECT_EQ(text("return pixel(56, 32)"), "0 255 0 255");
    // More room than GL writes: the rest are zeros.
    EXPECT_EQ(text("return table.concat(gl.readPixels(56, 32, 1, 1, GL.RGBA, GL.UNSIGNED_BYTE, 6), ' ')"),
              "0 255 0 255 0 0");
    // A size of 0 gives the texture room and no pixels.
    EXPECT_EQ(attempt("gl._texImage2D(GL.TEXTURE_2D, 0, GL.RGBA, 16, 16, 0, GL.RGBA, GL.UNSIGNED_BYTE, 0, {})"), "");
    // 16 x 16 RGBA pixels would take 1024 bytes, yet size 0 is accepted because glTexImage2D may
    // allocate without data. _texSubImage2D has no such form, and the test of short counts expects
    // its 0 to be refused.
    EXPECT_EQ(number("return gl.getError()"), 0.0);
}

// Writes through the uniform functions and reads back with _getUniform, which has to find the
// uniform's type from its location to know how many values to return.
TEST_F(GLTableBindingsTest, UniformsAreSetAndReadBackByTheirType)
{
    // The locations and read() are globals because each later attempt() and text() is a script of
    // its own and would not see locals.
    ASSERT_EQ(attempt(kProbeProgram + std::string(R"(
        gl._useProgram(probe)
        tint = gl._getUniformLocation(probe, 'u_tint')
        pair0 = gl._getUniformLocation(probe, 'u_pair[0]')
        pair1 = gl._getUniformLocation(probe, 'u_pair[1]')
        count = gl._getUniformLocation(probe, 'u_count')
        color = gl._getUniformLocation(probe, 'u_color')
        sampler = gl._getUniformLocation(probe, 'u_texture')
        model = gl._getUniformLocation(probe, 'u_model')
        function read(location) return table.concat(gl._getUniform(probe, location), ' ') end
    )")),
              "");
    // Values past the count the call names are not used; a missing one is 0.
    ASSERT_EQ(attempt("gl.uniform3fv(tint, 1, 4, {1.5, '2', nil, 9})"), "");
    // The size 4 is more than the 3 values a vec3 takes, so the 9 goes unused. '2' is converted
    // and the nil in the middle becomes 0 without shifting what follows.
    EXPECT_EQ(text("return read(tint)"), "1.5 2 0");
    ASSERT_EQ(attempt("gl.uniform1iv(count, 1, 1, {7.9})"), "");
    // The integer form cuts 7.9 to 7 and does not round it to 8.
    EXPECT_EQ(text("return read(count)"), "7");
    ASSERT_EQ(attempt("gl.uniform4fv(color, 1, 4, {0.25, 0.5, 0.75, 1})"), "");
    // Quarters are exact in a float, so they print without stray digits. Values such as 0.1 would
    // not compare as text.
    EXPECT_EQ(text("return read(color)"), "0.25 0.5 0.75 1");
    // One matrix at a time, whatever the values hold: the second of the
    // array keeps its zeros.
    ASSERT_EQ(attempt("gl.uniformMatrix2fv(pair0, 0, 8, {1, 2, 3, 4, 5, 6, 7, 8})"), "");
    // Eight values would fill both matrices of u_pair, but one 2 x 2 matrix takes just the first
    // four.
    EXPECT_EQ(text("return read(pair0)"), "1 2 3 4");
    // Linking sets uniforms to zero, so zeros here mean that the second matrix was never written.
    EXPECT_EQ(text("return read(pair1)"), "0 0 0 0");
    ASSERT_EQ(attempt("local m = {} for i = 1, 16 do m[i] = i end gl.uniformMatrix4fv(model, false, 16, m)"), "");
    // The order read back is the order given. A transposed matrix would begin 1 5 9 13.
    EXPECT_EQ(text("return read(model)"), "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16");
    // Samplers are not read.
    EXPECT_NE(errorOf("return read(sampler)").find("error in function 'glGetUniformfv'."), std::string::npos);
    // 12345 is expected to match no uniform of probe. The lookup has to raise an error, since
    // without a type there is no telling how many values to read.
    EXPECT_NE(errorOf("return read(12345)").find("no active uniform"), std::string::npos);
}

// Compares what the query functions return with facts the prelude and the scripts fix, including
// the empty and out-of-range answers.
TEST_F(GLTableBindingsTest, QueriesAnswerWhatGLReports)
{
    ASSERT_EQ(attempt(kProbeProgram), "");
    // An active attribute and one past the last: size -1, type 4294967295.
    EXPECT_EQ(text("local s, t, n = gl._getActiveAttrib(probe, 0) return s .. ' ' .. t .. ' ' .. n"),
              "1 35664 a_position");
    // 35664 in the check above is 0x8B50, the prelude's FLOAT_VEC2. The type 4294967295 is -1 seen
    // as an unsigned 32-bit number, and the name is an empty string rather than nil, which could
    // not be joined to text.
    EXPECT_EQ(text("local s, t, n = gl._getActiveAttrib(probe, 7) return s .. ' ' .. t .. ' [' .. n .. ']'"),
              "-1 4294967295 []");
    EXPECT_EQ(text("local s, t, n = gl._getActiveUniform(probe, 99) return s .. ' ' .. t .. ' [' .. n .. ']'"),
              "-1 4294967295 []");
    EXPECT_EQ(number("return gl._getProgramParameter(probe, GL.LINK_STATUS)"), 1.0);
    // A program never linked has no log, and the answer is an empty string.
    EXPECT_EQ(text("return gl._getProgramInfoLog(gl._createProgram())"), "");

    // Shaders: two attached, their source back, a failing one's log.
    EXPECT_EQ(number("return #gl._getAttachedShaders(probe)"), 2.0);
    // With nothing attached the result is an empty table. Taking # of nil would raise an error.
    EXPECT_EQ(number("return #gl._getAttachedShaders(gl._createProgram())"), 0.0);
    // GL counts a closing zero in the length of a shader's source. The text expected here is
    // without it.
    EXPECT_EQ(text("return gl._getShaderSource(shader(GL.VERTEX_SHADER, 'void main() {}'))"), "void main() {}");
    // shader() does not look at the compile status, so a source that fails still yields a shader
    // name to query.
    ASSERT_EQ(attempt("bad = shader(GL.VERTEX_SHADER, 'void main() { oops }')"), "");
    EXPECT_EQ(number("return gl._getShaderParameter(bad, GL.COMPILE_STATUS)"), 0.0);
    // The wording of the log is the driver's own, so the test asks only that there is one.
    EXPECT_NE(text("return gl._getShaderInfoLog(bad)"), "");

    ASSERT_EQ(attempt("gl._bindTexture(GL.TEXTURE_2D, gl._createTexture()) "
                      "gl.texParameterf(GL.TEXTURE_2D, GL.TEXTURE_MAG_FILTER, GL.NEAREST)"),
              "");
    // GL_NEAREST went in as a float, 9728.0, and has to come back as the same number. The filter
    // starts as GL_LINEAR, so a call without effect would show.
    EXPECT_EQ(number("return gl.getTexParameter(GL.TEXTURE_2D, GL.TEXTURE_MAG_FILTER)"), GL_NEAREST);

    // The extensions as GL lists them.
    const std::string listed = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // Drivers differ in whether the list ends with a space. Splitting and joining drops that last
    // one, so both sides are brought to exactly one closing space before they are compared.
    EXPECT_EQ(text("return table.concat(gl.getSupportedExtensions(), ' ')") + " ",
              listed.back() == ' ' ? listed : listed + " ");
}

// A plain TEST without the fixture: splitting works on text alone, so no GL context or script is
// needed and it runs where the others are skipped.
TEST(GLExtensionNames, SplitAtSpacesAndCommasOnce)
{
    // In "A  B" the first space ends A, and the second is taken as the first character of the next
    // name, giving " B". A separator at the very end adds no empty name, while an empty text gives
    // one.
    const struct {
        const char* text;
        // The expected names in the order in which they stand in the text.
        std::vector<std::string> names;
    } cases[] = {
        {"A B ", {"A", "B"}},
        {"A B", {"A", "B"}},
        {"GL_x,GL_y", {"GL_x", "GL_y"}},
        {"", {""}},
        // The character after a separator is never one itself.
        {"A  B", {"A", " B"}},
        {"A, B", {"A", " B"}},
    };
    for (const auto& c : cases) {
        // The quotes in the message make leading and trailing spaces visible when a case fails.
        EXPECT_EQ(luagl::splitExtensionNames(c.text), c.names) << "'" << c.text << "'";
    }
}

} // namespace
} // namespace fw::test
