/*
 * Checks how GLProgram builds shaders, links them, looks up attributes and uniforms, and uploads
 * values, judged mostly by the GL calls it makes. GLCallRecorder keeps a list of those calls
 * shared by the whole process, so a test clears it just before the step it wants to count and then
 * reads names, integer arguments, floats or text back. A few checks ask GL itself instead, through
 * glIsProgram, glGetUniformiv or glGetError. The built-in uniform tests first put frame counts and
 * matrices into director, then call setUniformsForBuiltins and compare the upload made at each
 * built-in's location.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <unistd.h>

#include "GLTestContext.h"
#include "math/Vec3.h"
#include "platform/FileUtils.h"
#include "renderer/GLProgram.h"

namespace fw::test {
namespace {

// FW_MVPMatrix is used without a declaration, so this compiles only with the prelude in front of
// it. It is the one built-in matrix here, which lets a later test expect exactly one upload from
// setUniformsForBuiltins.
const char* const kVertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main()
{
    v_texCoord = a_texCoord;
    gl_Position = FW_MVPMatrix * a_position;
}
)";

// There is no precision statement, and GLSL ES gives fragment floats no default, so the varying
// depends on the header lines that are put before the source.
const char* const kFragment = R"(
varying vec2 v_texCoord;
void main()
{
    gl_FragColor = texture2D(FW_Texture0, v_texCoord);
}
)";

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa".
size_t occurrences(const std::string& text, const std::string& word)
{
    size_t n = 0;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        ++n;
    }
    return n;
}

using GLProgramTest = GLTest;

TEST_F(GLProgramTest, EveryShaderGetsHeaderPreludeDefinesThenItsSource)
{
    // With three arguments the last one is the defines text. The empty piece between the two
    // semicolons must produce no line of its own.
    GLProgram* program = GLProgram::createWithByteArrays(kVertex, kFragment, "USE_FOG;;MAX 4");
    ASSERT_NE(program, nullptr);
    ASSERT_NE(program->getProgram(), 0u);

    const auto sources = GLCallRecorder::callsNamed("glShaderSource");
    ASSERT_EQ(sources.size(), 2u);
    const std::string defines = "\n#define USE_FOG\n#define MAX 4\n";
    // The whole text is compared, so order, spacing and the stray space before the second
    // precision line all count. The vertex header asks for highp and the fragment header for
    // mediump.
    EXPECT_EQ(sources[0].text, std::string("precision highp float;\n precision highp int;\n") +
                                   GLProgram::BUILTIN_UNIFORM_PRELUDE + defines + kVertex);
    EXPECT_EQ(sources[1].text, std::string("precision mediump float;\n precision mediump int;\n") +
                                   GLProgram::BUILTIN_UNIFORM_PRELUDE + defines + kFragment);
    // Both defines come from the caller's text, so a total of two also shows that the prelude
    // brings none.
    EXPECT_EQ(occurrences(sources[0].text, "#define"), 2u);
    EXPECT_NE(std::string(GLProgram::BUILTIN_UNIFORM_PRELUDE).find("//FW INCLUDES END\n\n"), std::string::npos);
}

TEST_F(GLProgramTest, DefinesTextBecomesOneLinePerNonEmptyPiece)
{
    struct Case {
        const char* defines;
        const char* converted;
    };
    // Empty text adds nothing, but any non-empty text starts with a newline even when no piece
    // survives, so ";" yields a lone "\n". A trailing semicolon adds no line: "USE_FOG;;MAX 4;"
    // gives the same result as it does without the last one.
    const Case cases[] = {
        {"", ""},
        {"A 1;B", "\n#define A 1\n#define B\n"},
        {"USE_FOG;;MAX 4", "\n#define USE_FOG\n#define MAX 4\n"},
        {"USE_FOG;;MAX 4;", "\n#define USE_FOG\n#define MAX 4\n"},
        {";", "\n"},
    };
    for (const Case& c : cases) {
        // Without this the second case would see four sources, and index 0 would still belong to
        // the first case.
        GLCallRecorder::clear();
        ASSERT_NE(GLProgram::createWithByteArrays(kVertex, kFragment, c.defines), nullptr) << c.defines;
        const auto sources = GLCallRecorder::callsNamed("glShaderSource");
        ASSERT_EQ(sources.size(), 2u);
        EXPECT_EQ(sources[0].text, std::string("precision highp float;\n precision highp int;\n") +
                                       GLProgram::BUILTIN_UNIFORM_PRELUDE + c.converted + kVertex)
            << "defines \"" << c.defines << "\"";
    }
}

TEST_F(GLProgramTest, CallerHeadersReplaceThePrecisionLines)
{
    // In the four-argument form the third argument is the header text and the defines move to
    // fourth place.
    ASSERT_NE(GLProgram::createWithByteArrays(kVertex, kFragment, "precision lowp float;\n", ""), nullptr);
    const auto sources = GLCallRecorder::callsNamed("glShaderSource");
    ASSERT_EQ(sources.size(), 2u);
    for (const GLCall& source : sources) {
        // rfind with position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(source.text.rfind("precision lowp float;\n", 0), 0u);
        // The default fragment header contains mediump, so its absence shows that the caller's
        // header is used instead of the default and not in addition to it.
        EXPECT_EQ(source.text.find("mediump"), std::string::npos);
    }
}

TEST_F(GLProgramTest, SevenAttributesAreBoundToTheirNumbersBeforeLinking)
{
    GLProgram* program = GLProgram::createWithByteArrays(kVertex, kFragment);
    ASSERT_NE(program, nullptr);

    // The position in this list is the expected attribute number: a_position is 0, a_texCoord is 2
    // and a_normal is 6.
    const char* const names[] = {"a_position",  "a_color",     "a_texCoord", "a_texCoord1",
                                 "a_texCoord2", "a_texCoord3", "a_normal"};
    // Holds how many bindings had been seen when the link call was reached. A link after only
    // three bindings would leave 3 here. The order matters because GL applies glBindAttribLocation
    // at the next link and not to a program that is already linked.
    size_t linkAt = 0;
    std::vector<std::pair<long long, std::string>> bound;
    const auto& calls = GLCallRecorder::calls();
    for (size_t i = 0; i < calls.size(); ++i) {
        if (calls[i].name == "glBindAttribLocation") {
            // The arguments of glBindAttribLocation are program, index and name, so ints[1] is the
            // attribute number and text is the name.
            bound.emplace_back(calls[i].ints[1], calls[i].text);
        } else if (calls[i].name == "glLinkProgram") {
            linkAt = bound.size();
        }
    }
    ASSERT_EQ(bound.size(), 7u);
    EXPECT_EQ(linkAt, 7u) << "all seven come before the link";
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(bound[i], std::make_pair(static_cast<long long>(i), std::string(names[i])));
    }
    // The shader declares a_texCoord second, so 2 can come from the explicit binding but not from
    // declaration order.
    EXPECT_EQ(program->getAttribLocation("a_texCoord"), 2);
    const VertexAttrib* position = program->getVertexAttrib("a_position");
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->index, 0u);
    EXPECT_EQ(position->type, static_cast<GLenum>(GL_FLOAT_VEC4));
}

TEST_F(GLProgramTest, IntrospectionNamesArraysWithoutTheirIndexAndSkipsBuiltins)
{
    // Elements 0 and 2 of u_c are both read, which keeps the array active up to its last index and
    // so gives it a reported size of 3.
    const char* vertex = R"(
attribute vec4 a_position;
uniform vec4 u_c[3];
uniform float u_scale;
void main()
{
    gl_Position = FW_MVPMatrix * a_position * u_scale + u_c[0] + u_c[2];
}
)";
    const char* fragment = "void main() { gl_FragColor = vec4(1.0); }";
    GLProgram* program = GLProgram::createWithByteArrays(vertex, fragment);
    ASSERT_NE(program, nullptr);

    // GL reports an array uniform as "u_c[0]". The program stores it under the bare name, so the
    // lookup with the index further down must find nothing.
    const Uniform* array = program->getUniform("u_c");
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(array->size, 3);
    EXPECT_EQ(array->type, static_cast<GLenum>(GL_FLOAT_VEC4));
    EXPECT_EQ(array->location, program->getUniformLocation("u_c"));
    EXPECT_EQ(program->getUniform("u_c[0]"), nullptr);
    EXPECT_NE(program->getUniform("u_scale"), nullptr);
    EXPECT_EQ(program->getUniform("FW_MVPMatrix"), nullptr) << "built-ins stay out of the user uniforms";
    // The two entries are u_c, counted once for all its elements, and u_scale.
    EXPECT_EQ(program->getUniforms().size(), 2u);
    EXPECT_NE(program->getBuiltinUniformLocation(GLProgram::UNIFORM_MVP_MATRIX), -1);
    // A built-in that the prelude declares but the shader never uses is not active after linking,
    // so its location is -1.
    EXPECT_EQ(program->getBuiltinUniformLocation(GLProgram::UNIFORM_TIME), -1);
}

// Every uniform type the setters cover, each kept alive by being used.
const char* const kAllTypesVertex = R"(
attribute vec4 a_position;
uniform int u_i;
uniform ivec2 u_i2[2];
uniform ivec3 u_i3[2];
uniform ivec4 u_i4[2];
uniform float u_f;
uniform vec2 u_f2;
uniform vec3 u_f3;
uniform vec4 u_f4;
uniform float u_fa[2];
uniform vec2 u_v2a[2];
uniform vec3 u_v3a[2];
uniform vec4 u_v4a[2];
uniform mat2 u_m2;
uniform mat3 u_m3;
uniform mat4 u_m4;
void main()
{
    float s = float(u_i) + float(u_i2[1].y) + float(u_i3[1].z) + float(u_i4[1].w) + u_f + u_f2.y + u_f3.z
            + u_f4.w + u_fa[1] + u_v2a[1].y + u_v3a[1].z + u_v4a[1].w + u_m2[1].y + u_m3[2].z;
    gl_Position = u_m4 * a_position * s;
}
)";

TEST_F(GLProgramTest, EverySetterSendsOnlyWhenTheBytesChange)
{
    GLProgram* program = GLProgram::createWithByteArrays(kAllTypesVertex, "void main() { gl_FragColor = vec4(1.0); }");
    ASSERT_NE(program, nullptr);
    program->use();

    // Each integer pair differs only in its last element, so a comparison that stopped short of
    // the full count would miss the change. For ivec2 with count 2 that is the fourth integer, 4
    // against 5.
    const GLint i2a[] = {1, 2, 3, 4};
    const GLint i2b[] = {1, 2, 3, 5};
    const GLint i3a[] = {1, 2, 3, 4, 5, 6};
    const GLint i3b[] = {1, 2, 3, 4, 5, 7};
    const GLint i4a[] = {1, 2, 3, 4, 5, 6, 7, 8};
    const GLint i4b[] = {1, 2, 3, 4, 5, 6, 7, 9};
    const GLfloat fa[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    GLfloat fb[16];
    std::copy(std::begin(fa), std::end(fa), std::begin(fb));
    // Element 1 lies inside even the smallest float upload, the two floats for u_fa, so this
    // single change is visible to every float array and matrix case.
    fb[1] = -2.0f;

    // Pairs a uniform with the one GL entry point its setter must use. The setter receives the
    // location as an argument so that the loop can also pass -1.
    struct Case {
        const char* uniform;
        const char* glCall;
        std::function<void(GLint, bool)> set; // second value when the flag is set
    };
    GLProgram* p = program;
    const Case cases[] = {
        {"u_i", "glUniform1i", [p](GLint l, bool b) { p->setUniformLocationWith1i(l, b ? 6 : 5); }},
        {"u_i2", "glUniform2iv", [&, p](GLint l, bool b) { p->setUniformLocationWith2iv(l, b ? i2b : i2a, 2); }},
        {"u_i3", "glUniform3iv", [&, p](GLint l, bool b) { p->setUniformLocationWith3iv(l, b ? i3b : i3a, 2); }},
        {"u_i4", "glUniform4iv", [&, p](GLint l, bool b) { p->setUniformLocationWith4iv(l, b ? i4b : i4a, 2); }},
        {"u_f", "glUniform1f", [p](GLint l, bool b) { p->setUniformLocationF32(l, b ? 2.0f : 1.0f); }},
        {"u_f2", "glUniform2f", [p](GLint l, bool b) { p->setUniformLocationF32(l, 1.0f, b ? 3.0f : 2.0f); }},
        {"u_f3", "glUniform3f", [p](GLint l, bool b) { p->setUniformLocationF32(l, 1, 2, b ? 4.0f : 3.0f); }},
        {"u_f4", "glUniform4f", [p](GLint l, bool b) { p->setUniformLocationF32(l, 1, 2, 3, b ? 5.0f : 4.0f); }},
        {"u_fa", "glUniform1fv", [&, p](GLint l, bool b) { p->setUniformLocationWith1fv(l, b ? fb : fa, 2); }},
        {"u_v2a", "glUniform2fv", [&, p](GLint l, bool b) { p->setUniformLocationWith2fv(l, b ? fb : fa, 2); }},
        {"u_v3a", "glUniform3fv", [&, p](GLint l, bool b) { p->setUniformLocationWith3fv(l, b ? fb : fa, 2); }},
        {"u_v4a", "glUniform4fv", [&, p](GLint l, bool b) { p->setUniformLocationWith4fv(l, b ? fb : fa, 2); }},
        {"u_m2", "glUniformMatrix2fv",
         [&, p](GLint l, bool b) { p->setUniformLocationWithMatrix2fv(l, b ? fb : fa, 1); }},
        {"u_m3", "glUniformMatrix3fv",
         [&, p](GLint l, bool b) { p->setUniformLocationWithMatrix3fv(l, b ? fb : fa, 1); }},
        {"u_m4", "glUniformMatrix4fv",
         [&, p](GLint l, bool b) { p->setUniformLocationWithMatrix4fv(l, b ? fb : fa, 1); }},
    };
    for (const Case& c : cases) {
        const Uniform* uniform = program->getUniform(c.uniform);
        ASSERT_NE(uniform, nullptr) << c.uniform;
        GLCallRecorder::clear();
        // Two identical calls must produce one upload: the first fills the cached copy and the
        // second matches it.
        c.set(uniform->location, false);
        c.set(uniform->location, false);
        EXPECT_EQ(GLCallRecorder::count(c.glCall), 1u) << c.uniform << ": the same bytes twice go once";
        c.set(uniform->location, true);
        EXPECT_EQ(GLCallRecorder::count(c.glCall), 2u) << c.uniform << ": a changed value goes again";
        // The latest recorded call is the changed value just sent, and the first argument of a
        // glUniform call is the location.
        EXPECT_EQ(GLCallRecorder::calls().back().ints[0], uniform->location);
        // GL ignores location -1 silently, so only the call count can show that the setter
        // returned before reaching GL.
        c.set(-1, true);
        EXPECT_EQ(GLCallRecorder::count(c.glCall), 2u) << "location -1 is never sent";
    }
    // Uploading with an entry point that does not fit the uniform's type raises
    // GL_INVALID_OPERATION, so a clean error state confirms that every pairing in the table fits.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Follows the cached bytes of one location as values of different lengths arrive. The counts
// concern the calls made, not whether GL accepts them.
TEST_F(GLProgramTest, ALongerValueGrowsTheCachedBlockAndIsSent)
{
    GLProgram* program = GLProgram::createWithByteArrays(kAllTypesVertex, "void main() { gl_FragColor = vec4(1.0); }");
    ASSERT_NE(program, nullptr);
    const GLint location = program->getUniform("u_f4")->location;

    // The first 1.0 stores four bytes and is sent, and its repeat is skipped. The pair (1, 2)
    // needs eight bytes, so the block grows and the pair is sent even though its first float is
    // unchanged; its repeat is skipped as well.
    program->setUniformLocationF32(location, 1.0f);
    program->setUniformLocationF32(location, 1.0f);
    program->setUniformLocationF32(location, 1.0f, 2.0f);
    program->setUniformLocationF32(location, 1.0f, 2.0f);
    EXPECT_EQ(GLCallRecorder::count("glUniform1f"), 1u);
    EXPECT_EQ(GLCallRecorder::count("glUniform2f"), 1u);
    // A shorter value compares against the front of the longer block.
    program->setUniformLocationF32(location, 1.0f);
    EXPECT_EQ(GLCallRecorder::count("glUniform1f"), 1u);
    // One or two floats do not fit a vec4, so the uploads above raise GL errors. GL keeps an error
    // until it is read and may hold several, hence the loop.
    while (glGetError() != GL_NO_ERROR) {
    }
}

TEST_F(GLProgramTest, AfterResetAndRelinkTheFirstSetterAlwaysReachesTheGL)
{
    // Takes the steps one at a time: init compiles, link follows, and updateUniforms must run
    // before getUniform can find anything. The object comes from new, so the test gives it up with
    // release at the end.
    auto* program = new GLProgram();
    ASSERT_TRUE(program->initWithByteArrays(kAllTypesVertex, "void main() { gl_FragColor = vec4(1.0); }"));
    ASSERT_TRUE(program->link());
    program->updateUniforms();
    program->use();
    program->setUniformLocationF32(program->getUniform("u_f")->location, 3.0f);
    // The name has to be saved now, because reset sets the program's own copy to 0.
    const GLuint firstName = program->getProgram();

    program->reset();
    EXPECT_EQ(program->getProgram(), 0u);
    // Reset forgets without deleting: the old GL program is still there.
    EXPECT_TRUE(glIsProgram(firstName));
    // After reset the object no longer knows this name, so the test must delete the GL program
    // itself.
    glDeleteProgram(firstName);

    GLCallRecorder::clear();
    ASSERT_TRUE(program->initWithByteArrays(kAllTypesVertex, "void main() { gl_FragColor = vec4(1.0); }"));
    ASSERT_TRUE(program->link());
    program->updateUniforms();
    program->use();
    // The value is again 3.0 on purpose. If the cached bytes had survived reset, the setter would
    // see no change and the count below would be 0, leaving the new GL program at its initial 0.0.
    program->setUniformLocationF32(program->getUniform("u_f")->location, 3.0f);
    EXPECT_EQ(GLCallRecorder::count("glUniform1f"), 1u);
    program->release();
}

TEST_F(GLProgramTest, AShaderThatDoesNotCompileGivesNoProgram)
{
    // The first call fails in the vertex shader and the second in the fragment shader, where an
    // int is assigned to a vec4. Both paths must return null.
    EXPECT_EQ(GLProgram::createWithByteArrays("void main() { nonsense; }", kFragment), nullptr);
    EXPECT_EQ(GLProgram::createWithByteArrays(kVertex, "void main() { gl_FragColor = 1; }"), nullptr);
    // The failed objects were deleted, GL program included.
    EXPECT_EQ(GLCallRecorder::count("glDeleteProgram"), 2u);

    // The factory returns null on a compile error, so the log can be read only from an object that
    // the test creates and holds itself.
    auto* program = new GLProgram();
    EXPECT_FALSE(program->initWithByteArrays("void main() { nonsense; }", kFragment));
    EXPECT_FALSE(program->getVertexShaderLog().empty());
    program->release();
}

TEST_F(GLProgramTest, ALinkFailureLeavesAProgramWithNothingInIt)
{
    // Each shader compiles alone, but the fragment shader reads a varying that the vertex shader
    // never declares, which is an error only at link time. Unlike a compile error, this still
    // returns an object, with GL program 0, so callers must check getProgram as well as the
    // pointer.
    const char* fragment = "varying vec4 v_missing; void main() { gl_FragColor = v_missing; }";
    const char* vertex = "attribute vec4 a_position; void main() { gl_Position = FW_MVPMatrix * a_position; }";
    GLProgram* program = GLProgram::createWithByteArrays(vertex, fragment);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->getProgram(), 0u);
    EXPECT_TRUE(program->getUniforms().empty());
    EXPECT_TRUE(program->getVertexAttribs().empty());

    GLCallRecorder::clear();
    // The vertex shader does use FW_MVPMatrix, but with no linked program no built-in was found,
    // so nothing may be uploaded.
    program->setUniformsForBuiltins(Mat4::IDENTITY);
    EXPECT_EQ(GLCallRecorder::uniformUploads(), 0u) << "every built-in flag is clear";
    while (glGetError() != GL_NO_ERROR) {
    }
}

TEST_F(GLProgramTest, LinkedProgramsKeepNoShadersOrLogs)
{
    GLProgram* program = GLProgram::createWithByteArrays(kVertex, kFragment);
    ASSERT_NE(program, nullptr);
    EXPECT_EQ(program->getVertexShaderLog(), "");
    EXPECT_EQ(program->getFragmentShaderLog(), "");

    // The address is printed in upper-case hex, padded to at least eight digits. An object at
    // 0x1234 with GL program 3 reads "<GLProgram = 00001234 | Program = 3, VertexShader = 0,
    // FragmentShader = 0>". The zeros show that the shader names are dropped after linking.
    char expected[128];
    std::snprintf(expected, sizeof(expected),
                  "<GLProgram = %08zX | Program = %i, VertexShader = 0, FragmentShader = 0>",
                  reinterpret_cast<size_t>(program), static_cast<int>(program->getProgram()));
    EXPECT_EQ(program->getDescription(), expected);
}

TEST_F(GLProgramTest, FilesAreReadThroughTheSearchPaths)
{
    // mkdtemp overwrites the six X characters with the chosen suffix, so this must be a writable
    // array and not a pointer to a literal.
    char folder[] = "/tmp/fw-shaders-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string dir = folder;
    // A failed ASSERT returns from the function it stands in, which here is the lambda, so the
    // lambda must return void and the test itself carries on.
    auto write = [&](const std::string& name, const char* text) {
        FILE* file = std::fopen((dir + "/" + name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fputs(text, file);
        std::fclose(file);
    };
    write("plain.vert", kVertex);
    write("plain.frag", kFragment);
    FileUtils::getInstance()->addSearchPath(dir + "/", true);

    GLProgram* program = GLProgram::createWithFilenames("plain.vert", "plain.frag", "TINTED");
    ASSERT_NE(program, nullptr);
    EXPECT_NE(program->getProgram(), 0u);
    const auto sources = GLCallRecorder::callsNamed("glShaderSource");
    ASSERT_EQ(sources.size(), 2u);
    // The define line directly followed by the full vertex text shows that the file's contents
    // arrive unchanged and in the right place.
    EXPECT_NE(sources[0].text.find(std::string("\n#define TINTED\n") + kVertex), std::string::npos);

    // A file that cannot be read is an empty source: it compiles, but a
    // program without a vertex main does not link.
    GLCallRecorder::clear();
    GLProgram* missing = GLProgram::createWithFilenames("absent.vert", "plain.frag");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getProgram(), 0u);
    // With no file text and no defines, the source is exactly the header plus the prelude.
    EXPECT_EQ(GLCallRecorder::callsNamed("glShaderSource")[0].text,
              std::string("precision highp float;\n precision highp int;\n") + GLProgram::BUILTIN_UNIFORM_PRELUDE);

    FileUtils::destroyInstance();
    // rmdir removes only an empty directory, so both files have to go first.
    std::remove((dir + "/plain.vert").c_str());
    std::remove((dir + "/plain.frag").c_str());
    rmdir(folder);
}

// ---- built-in uniforms

const char* const kBuiltinsVertex = R"(
attribute vec4 a_position;
void main()
{
    vec4 p = FW_PMatrix * FW_MVMatrix * a_position + FW_MVPMatrix * a_position;
    p += FW_MultiViewPMatrix[1] * a_position + FW_MultiViewMVPMatrix[3] * a_position;
    p.xyz += FW_NormalMatrix * p.xyz;
    gl_Position = p + FW_Time + FW_SinTime + FW_CosTime + FW_Random01;
}
)";

// Returns the floats of the first recorded call aimed at the built-in's location, so callers clear
// the recorder before the upload they want to see. With no match the result is empty, which fails
// any comparison with real values.
std::vector<float> uploaded(const GLProgram* program, int builtin, const char* call)
{
    const GLint location = program->getBuiltinUniformLocation(builtin);
    for (const GLCall& c : GLCallRecorder::callsNamed(call)) {
        if (c.ints[0] == location) {
            return c.floats;
        }
    }
    return {};
}

// Copies the sixteen floats in storage order, the same order in which the matrix uploads are
// compared.
std::vector<float> floatsOf(const Mat4& m)
{
    return std::vector<float>(std::begin(m.m), std::end(m.m));
}

TEST_F(GLProgramTest, TimeIsFramesTimesTheAnimationInterval)
{
    GLProgram* program = GLProgram::createWithByteArrays(kBuiltinsVertex, "void main() { gl_FragColor = vec4(1.0); }");
    ASSERT_NE(program, nullptr);
    // 120 frames of 0.5 seconds make a time of 60 seconds.
    director.totalFrames = 120;
    director.animationInterval = 0.5;
    program->use();
    GLCallRecorder::clear();
    program->setUniformsForBuiltins(Mat4::IDENTITY);

    const float t = 60.0f;
    // For t = 60 this is (6, 60, 120, 240). The sine and cosine vectors begin with 7.5, 15 and 30,
    // which are plain fractions of the time; only their last component is a sine or cosine, taken
    // of 60 radians.
    EXPECT_EQ(uploaded(program, GLProgram::UNIFORM_TIME, "glUniform4f"), (std::vector<float>{t / 10, t, 2 * t, 4 * t}));
    EXPECT_EQ(uploaded(program, GLProgram::UNIFORM_SIN_TIME, "glUniform4f"),
              (std::vector<float>{t / 8, t / 4, t / 2, std::sin(t)}));
    EXPECT_EQ(uploaded(program, GLProgram::UNIFORM_COS_TIME, "glUniform4f"),
              (std::vector<float>{t / 8, t / 4, t / 2, std::cos(t)}));
    const std::vector<float> random = uploaded(program, GLProgram::UNIFORM_RANDOM01, "glUniform4f");
    ASSERT_EQ(random.size(), 4u);
    // The values cannot be predicted, so only the range is checked: 0 is allowed and 1 is not.
    for (float r : random) {
        EXPECT_GE(r, 0.0f);
        EXPECT_LT(r, 1.0f);
    }
}

TEST_F(GLProgramTest, MatricesComeFromTheDirectorWithProjectionOnTheLeft)
{
    GLProgram* program = GLProgram::createWithByteArrays(kBuiltinsVertex, "void main() { gl_FragColor = vec4(1.0); }");
    ASSERT_NE(program, nullptr);
    Mat4 projection;
    Mat4::createOrthographicOffCenter(0, 320, 0, 240, -1, 1, &projection);
    Mat4 eye1;
    Mat4::createPerspective(60, 1.5f, 1, 100, &eye1);
    Mat4 modelView;
    Mat4::createTranslation(Vec3(10, 20, 0), &modelView);
    director.projection = projection;
    director.modelView = modelView;
    // Only two eyes are given for the four matrices of the multi-view arrays, so the other two
    // slots must be filled with the identity.
    director.eyeProjections = {projection, eye1};

    program->use();
    GLCallRecorder::clear();
    program->setUniformsForBuiltins(); // the director's model-view

    EXPECT_EQ(uploaded(program, GLProgram::UNIFORM_P_MATRIX, "glUniformMatrix4fv"), floatsOf(projection));
    EXPECT_EQ(uploaded(program, GLProgram::UNIFORM_MV_MATRIX, "glUniformMatrix4fv"), floatsOf(modelView));
    EXPECT_EQ(uploaded(program, GLProgram::UNIFORM_MVP_MATRIX, "glUniformMatrix4fv"), floatsOf(projection * modelView));
    // Makes sure these two matrices do not commute. If they did, the check above would pass with
    // the factors in either order.
    EXPECT_NE(projection * modelView, modelView * projection);

    // The four matrices go up in one call as 64 consecutive floats, so the expected value is their
    // contents joined in eye order.
    std::vector<float> views;
    for (const Mat4& m : {projection, eye1, Mat4::IDENTITY, Mat4::IDENTITY}) {
        const auto f = floatsOf(m);
        views.insert(views.end(), f.begin(), f.end());
    }
    EXPECT_EQ(uploaded(program, GLProgram::UNIFORM_MULTIVIEW_P_MATRIX, "glUniformMatrix4fv"), views);
    views.clear();
    // Each eye's projection is multiplied by the model-view, but the unused slots stay the plain
    // identity and do not become the model-view.
    for (const Mat4& m : {projection * modelView, eye1 * modelView, Mat4::IDENTITY, Mat4::IDENTITY}) {
        const auto f = floatsOf(m);
        views.insert(views.end(), f.begin(), f.end());
    }
    EXPECT_EQ(uploaded(program, GLProgram::UNIFORM_MULTIVIEW_MVP_MATRIX, "glUniformMatrix4fv"), views);

    // The same values again cost no upload but the random one.
    GLCallRecorder::clear();
    program->setUniformsForBuiltins();
    EXPECT_EQ(GLCallRecorder::count("glUniformMatrix4fv"), 0u);
}

TEST_F(GLProgramTest, NormalMatrixIsTheInverseTransposeOfTheModelViewWithoutTranslation)
{
    GLProgram* program = GLProgram::createWithByteArrays(kBuiltinsVertex, "void main() { gl_FragColor = vec4(1.0); }");
    ASSERT_NE(program, nullptr);
    Mat4 rotation;
    Mat4::createRotationZ(0.5f, &rotation);
    Mat4 scale;
    Mat4::createScale(2, 3, 4, &scale);
    Mat4 translation;
    Mat4::createTranslation(Vec3(5, 6, 7), &translation);
    // The uneven scale matters: a pure rotation equals its own inverse-transpose, so it could not
    // tell the normal matrix from a plain copy of the upper 3x3. The translation is there to show
    // that it has no effect.
    const Mat4 modelView = translation * rotation * scale;

    program->use();
    GLCallRecorder::clear();
    program->setUniformsForBuiltins(modelView);
    const std::vector<float> normal = uploaded(program, GLProgram::UNIFORM_NORMAL_MATRIX, "glUniformMatrix3fv");
    ASSERT_EQ(normal.size(), 9u);

    // The inverse-transpose of the upper 3x3 A is cof(A) / det(A).
    auto a = [&](int row, int col) { return modelView.m[col * 4 + row]; };
    // Taking the next two rows and columns cyclically builds the cofactor's sign in, so no
    // separate factor is needed. cof(0, 1) uses rows 1, 2 and columns 2, 0, giving a12 * a20 - a10
    // * a22, which is already the negated minor.
    auto cof = [&](int row, int col) {
        const int r0 = (row + 1) % 3, r1 = (row + 2) % 3, c0 = (col + 1) % 3, c1 = (col + 2) % 3;
        return a(r0, c0) * a(r1, c1) - a(r0, c1) * a(r1, c0);
    };
    // Expands along row 0. Rotation leaves the determinant at 1, so the result is about 2 * 3 * 4
    // = 24.
    const float det = a(0, 0) * cof(0, 0) + a(0, 1) * cof(0, 1) + a(0, 2) * cof(0, 2);
    for (int col = 0; col < 3; ++col) {
        for (int row = 0; row < 3; ++row) {
            // The uploaded matrix is column by column with three floats each, so row 2 of column 1
            // is element 5. The tolerance absorbs rounding, since the two sides are computed in
            // different ways.
            EXPECT_NEAR(normal[col * 3 + row], cof(row, col) / det, 1e-5f) << "row " << row << " col " << col;
        }
    }
}

TEST_F(GLProgramTest, NothingIsSentForBuiltinsTheProgramDoesNotDeclare)
{
    GLProgram* onlyMvp = GLProgram::createWithByteArrays(kVertex, kFragment);
    GLProgram* none =
        GLProgram::createWithByteArrays("attribute vec4 a_position; void main() { gl_Position = a_position; }",
                                        "void main() { gl_FragColor = vec4(1.0); }");
    ASSERT_NE(onlyMvp, nullptr);
    ASSERT_NE(none, nullptr);
    director.totalFrames = 7;

    onlyMvp->use();
    GLCallRecorder::clear();
    onlyMvp->setUniformsForBuiltins(Mat4::IDENTITY);
    // The fragment shader also uses the built-in FW_Texture0, yet only the matrix is sent here;
    // the sampler is not part of this call.
    ASSERT_EQ(GLCallRecorder::uniformUploads(), 1u);
    EXPECT_EQ(GLCallRecorder::calls().back().ints[0],
              onlyMvp->getBuiltinUniformLocation(GLProgram::UNIFORM_MVP_MATRIX));

    none->use();
    GLCallRecorder::clear();
    none->setUniformsForBuiltins(Mat4::IDENTITY);
    EXPECT_EQ(GLCallRecorder::uniformUploads(), 0u);
}

TEST_F(GLProgramTest, BuiltinSamplersReadUnitsZeroToThree)
{
    // Uses samplers 0 and 3 and skips the two between, so the unit must follow the sampler's
    // number and not its place among the active ones.
    const char* fragment = R"(
varying vec2 v_texCoord;
void main()
{
    gl_FragColor = texture2D(FW_Texture0, v_texCoord) + texture2D(FW_Texture3, v_texCoord);
}
)";
    GLProgram* program = GLProgram::createWithByteArrays(kVertex, fragment);
    ASSERT_NE(program, nullptr);
    GLint unit = -1;
    // Reads the value back from GL right after creation, with no call to setUniformsForBuiltins. A
    // sampler starts at unit 0 after linking, so the 3 proves that creation assigned it.
    glGetUniformiv(program->getProgram(), program->getBuiltinUniformLocation(GLProgram::UNIFORM_SAMPLER3), &unit);
    EXPECT_EQ(unit, 3);
    glGetUniformiv(program->getProgram(), program->getBuiltinUniformLocation(GLProgram::UNIFORM_SAMPLER0), &unit);
    EXPECT_EQ(unit, 0);
}

} // namespace
} // namespace fw::test
