/*
 * Checks GLProgramState, which holds uniform values, textures and vertex attribute pointers for a
 * program and sends them to the GL when applied. Most cases build a small program from the texts
 * below, set values, clear the call recorder, apply, and read what was sent; nothing is drawn. The
 * clear must come after the set-up and before the apply, or earlier calls would be counted too.
 * The later cases cover states shared through the caches, programs for textures with an alpha
 * companion, shader files, and bindings handed to resolvers.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <utility>

#include "GLTestContext.h"
#include "base/fwLog.h"
#include "platform/FileUtils.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/Texture2D.h"

namespace fw::test {
namespace {

// Uses all three attributes, so that none is dropped at the link; the attribute count of 3 checked
// below depends on it. FW_MVPMatrix is not declared here because the program's creation supplies
// it.
const char* const kColorOffsetVertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
attribute vec4 a_color;
varying vec2 v_texCoord;
void main()
{
    v_texCoord = a_texCoord + a_color.xy;
    gl_Position = FW_MVPMatrix * a_position;
}
)";

// Adds both textures together so that both samplers stay active and have a location.
const char* const kTwoSamplers = R"(
uniform sampler2D u_first;
uniform sampler2D u_second;
varying vec2 v_texCoord;
void main()
{
    gl_FragColor = texture2D(u_first, v_texCoord) + texture2D(u_second, v_texCoord);
}
)";

// One uniform for each kind the tests need. Reading element 2 of u_offsets keeps the array at its
// full size of 3, since the GL may cut off unused elements at the end.
const char* const kValues = R"(
uniform mat3 u_m3;
uniform vec2 u_offsets[3];
uniform float u_scale;
uniform sampler2D u_other;
varying vec2 v_texCoord;
void main()
{
    vec3 v = u_m3 * vec3(v_texCoord + u_offsets[0] + u_offsets[2], u_scale);
    gl_FragColor = vec4(v, 1.0) + texture2D(u_other, v_texCoord);
}
)";

// The unit a state gave to a sampler, as sent with glUniform1i.
int unitSentTo(GLint location)
{
    // Stays -1, which is no valid unit, if nothing was sent to the location. With several calls
    // the last one counts, as it does in the GL.
    int unit = -1;
    for (const GLCall& call : GLCallRecorder::callsNamed("glUniform1i")) {
        if (call.ints[0] == location) {
            unit = static_cast<int>(call.ints[1]);
        }
    }
    return unit;
}

class GLProgramStateTest : public GLTest {
protected:
    // Reports a failed build but still returns, because an ASSERT cannot be used in a function
    // with a result. A test that would go on to use a null program has to assert on it itself.
    GLProgram* make(const char* fragment)
    {
        GLProgram* program = GLProgram::createWithByteArrays(kColorOffsetVertex, fragment);
        EXPECT_NE(program, nullptr);
        EXPECT_NE(program ? program->getProgram() : 0u, 0u);
        return program;
    }
};

TEST_F(GLProgramStateTest, SamplersGetUnitsFromFourAndKeepThem)
{
    GLProgram* program = make(kTwoSamplers);
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);
    ASSERT_NE(state, nullptr);
    const GLint first = program->getUniform("u_first")->location;
    const GLint second = program->getUniform("u_second")->location;

    // Sets one sampler by name and the other by location; both ways must draw from the same run of
    // units. The texture numbers are just names to look for in the recorded calls.
    state->setUniformTexture("u_first", 21);
    state->setUniformTexture(second, 22);
    state->apply(Mat4::IDENTITY);
    // Units are handed out in the order in which samplers are first set: 4, then 5.
    EXPECT_EQ(unitSentTo(first), 4);
    EXPECT_EQ(unitSentTo(second), 5);

    GLCallRecorder::clear();
    state->setUniformTexture("u_first", 23);
    state->applyUniforms();
    const auto binds = GLCallRecorder::callsNamed("glBindTexture");
    // One bind is enough: u_second still has texture 22 on unit 5, so only the changed texture
    // needs sending.
    ASSERT_EQ(binds.size(), 1u);
    EXPECT_EQ(binds[0].ints[1], 23);
    const auto units = GLCallRecorder::callsNamed("glActiveTexture");
    ASSERT_EQ(units.size(), 1u);
    EXPECT_EQ(units[0].ints[0], GL_TEXTURE4) << "the sampler keeps unit 4 for its new texture";
}

TEST_F(GLProgramStateTest, AfterAProgramChangeNewSamplersStartAtUnitOne)
{
    GLProgram* first = make(kTwoSamplers);
    GLProgram* second = make(kValues);
    ASSERT_TRUE(first && second);
    GLProgramState* state = GLProgramState::create(first);
    state->setUniformTexture("u_first", 31);
    state->setGLProgram(second);
    EXPECT_EQ(state->getGLProgram(), second);
    // The state's hold on the first program ends with the switch, which leaves the reference from
    // its creation. That reference lets the test switch back to it further down.
    EXPECT_EQ(first->getReferenceCount(), 1u) << "the old program was released";

    state->setUniformTexture("u_other", 32);
    GLCallRecorder::clear();
    state->applyUniforms();
    // After the switch the numbering restarts at 1, not at 4 and not after the unit that u_first
    // took.
    EXPECT_EQ(unitSentTo(second->getUniform("u_other")->location), 1);

    // A sampler seen before keeps its unit when the new program has it too.
    state->setGLProgram(first);
    state->setUniformTexture("u_first", 33);
    GLCallRecorder::clear();
    state->applyUniforms();
    // u_first gets its old unit 4 back, so units are remembered by sampler across program changes.
    EXPECT_EQ(unitSentTo(first->getUniform("u_first")->location), 4);
}

TEST_F(GLProgramStateTest, StaleUniformNamesNeitherCreateNorOverwriteValues)
{
    GLProgram* first = make("uniform float u_a; void main() { gl_FragColor = vec4(u_a); }");
    GLProgram* second = make("uniform float u_b; void main() { gl_FragColor = vec4(u_b); }");
    ASSERT_TRUE(first && second);
    // Both programs have a single uniform of their own, and the test is meaningful only if the two
    // share a location: then a value set under the old name could land in the new uniform's place.
    ASSERT_EQ(first->getUniform("u_a")->location, second->getUniform("u_b")->location)
        << "the case needs both uniforms at the same location";

    GLProgramState* state = GLProgramState::create(first);
    state->setGLProgram(second);
    const size_t values = state->getUniformCount();
    state->setUniformFloat("u_b", 2.0f);
    // u_a belongs to the program that was replaced. If its old location were still used, 5 would
    // overwrite the 2 just set for u_b and be sent in its place.
    state->setUniformFloat("u_a", 5.0f);
    EXPECT_EQ(state->getUniformCount(), values);

    GLCallRecorder::clear();
    state->apply(Mat4::IDENTITY);
    const auto floats = GLCallRecorder::callsNamed("glUniform1f");
    ASSERT_EQ(floats.size(), 1u);
    EXPECT_EQ(floats[0].floats[0], 2.0f);
}

TEST_F(GLProgramStateTest, TextureUnitsStopBelowSixteen)
{
    GLint maxUnits = 0;
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &maxUnits);
    // The fragment shader below reads 13 textures and cannot be used on a GL with fewer units, so
    // the test skips there.
    if (maxUnits < 13) {
        GTEST_SKIP() << "the GL offers only " << maxUnits << " fragment texture units";
    }
    // Builds a shader that declares u_s0 to u_s12 and adds them all up, since a sampler that is
    // not read would be dropped and have no location.
    std::string fragment = "varying vec2 v_texCoord;\n";
    std::string sum = "vec4(0.0)";
    for (int i = 0; i < 13; ++i) {
        fragment += "uniform sampler2D u_s" + std::to_string(i) + ";\n";
        sum += " + texture2D(u_s" + std::to_string(i) + ", v_texCoord)";
    }
    fragment += "void main() { gl_FragColor = " + sum + "; }\n";
    GLProgram* program = make(fragment.c_str());
    ASSERT_NE(program, nullptr);
    GLProgramState* state = GLProgramState::create(program);

    // Static because the sink is a lambda without captures, which can still reach a static
    // variable. It is emptied first, as it would keep its lines if the test ran again in the same
    // process.
    static std::vector<std::string> logged;
    logged.clear();
    fw::setLogSink([](const char* line, size_t length) { logged.emplace_back(line, length); });
    for (int i = 0; i < 13; ++i) {
        state->setUniformTexture("u_s" + std::to_string(i), static_cast<GLuint>(40 + i));
    }
    // The sink is removed before the uniforms are applied, so the one line expected below comes
    // from setting the textures.
    fw::setLogSink(nullptr);

    GLCallRecorder::clear();
    state->applyUniforms();
    // The first twelve samplers take units 4 to 15. The thirteenth would need 16, which is past
    // the limit.
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(unitSentTo(program->getUniform("u_s" + std::to_string(i))->location), 4 + i);
    }
    for (const GLCall& call : GLCallRecorder::callsNamed("glBindTexture")) {
        // Texture 52 is 40 + 12, the one meant for u_s12.
        EXPECT_NE(call.ints[1], 52) << "the thirteenth sampler got no unit and no texture";
    }
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("u_s12"), std::string::npos);
}

TEST_F(GLProgramStateTest, AttributesApplyOnlyOnceAPointerIsSet)
{
    GLProgram* program = make(kTwoSamplers);
    GLProgramState* state = GLProgramState::create(program);
    EXPECT_EQ(state->getVertexAttribCount(), 3u);

    // Leaves array 3 enabled, as earlier drawing might. It is not one this program uses, so it
    // shows whether applying touches the set of enabled arrays.
    GL::enableVertexAttribs(0b1000);
    GLCallRecorder::clear();
    state->applyAttributes();
    EXPECT_TRUE(GLCallRecorder::calls().empty()) << "no enabled attribute: the enabled arrays are left alone";

    static const float vertices[8] = {};
    state->setVertexAttribPointer("a_texCoord", 2, GL_FLOAT, GL_FALSE, 0, const_cast<float*>(vertices));
    // A name that the program lacks must be ignored: the flags below hold the texture coordinate
    // bit alone, 1 shifted by 2.
    state->setVertexAttribPointer("a_missing", 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    EXPECT_EQ(state->getVertexAttribsFlags(), 1u << GLProgram::VERTEX_ATTRIB_TEX_COORD);

    // With false the pointer is sent but the enabled arrays stay as they are, so the caller has to
    // enable them before drawing.
    state->applyAttributes(false);
    EXPECT_EQ(GLCallRecorder::count("glEnableVertexAttribArray"), 0u);
    EXPECT_EQ(GLCallRecorder::count("glDisableVertexAttribArray"), 0u);
    ASSERT_EQ(GLCallRecorder::count("glVertexAttribPointer"), 1u);
    EXPECT_EQ(GLCallRecorder::calls().back().ints[0], GLProgram::VERTEX_ATTRIB_TEX_COORD);

    GLCallRecorder::clear();
    // With true the enabled set becomes exactly the state's flags: from 0b1000 to 0b0100, which is
    // one disable and one enable.
    state->applyAttributes(true);
    EXPECT_EQ(GLCallRecorder::count("glEnableVertexAttribArray"), 1u);
    EXPECT_EQ(GLCallRecorder::count("glDisableVertexAttribArray"), 1u);
    // Turns the arrays off again, so that none stays enabled with a pointer into this test's data.
    GL::enableVertexAttribs(0);
}

TEST_F(GLProgramStateTest, ValuesWithoutAnUploadForTheirTypeAreKeptButNotSent)
{
    GLProgram* program = make(kValues);
    GLProgramState* state = GLProgramState::create(program);
    Mat4 m;
    Mat4::createScale(2, 3, 4, &m);
    // A 4 x 4 value for a mat3 uniform: no matrix call of either size goes out, while u_scale, set
    // beside it, is still sent.
    state->setUniformMat4("u_m3", m);
    state->setUniformFloat("u_scale", 0.5f);
    GLCallRecorder::clear();
    state->applyUniforms();
    EXPECT_EQ(GLCallRecorder::count("glUniformMatrix3fv"), 0u);
    EXPECT_EQ(GLCallRecorder::count("glUniformMatrix4fv"), 0u);
    EXPECT_EQ(GLCallRecorder::count("glUniform1f"), 1u);
}

TEST_F(GLProgramStateTest, ArrayValuesAreReadWhenApplied)
{
    GLProgram* program = make(kValues);
    GLProgramState* state = GLProgramState::create(program);
    Vec2 offsets[3] = {Vec2(1, 2), Vec2(3, 4), Vec2(5, 6)};
    state->setUniformVec2v("u_offsets", 3, offsets);
    // The state keeps the pointer and does not copy the array, so this late change is what gets
    // sent: 7, 8 in place of 5, 6. An array handed over this way must therefore live until the
    // last apply.
    offsets[2] = Vec2(7, 8);

    GLCallRecorder::clear();
    state->applyUniforms();
    const auto sent = GLCallRecorder::callsNamed("glUniform2fv");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].ints[1], 3);
    EXPECT_EQ(sent[0].floats, (std::vector<float>{1, 2, 3, 4, 7, 8}));
}

TEST_F(GLProgramStateTest, SharedStatesComeFromTheCachesAndKeysMapForAlphaCompanions)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgramState* shared = GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor");
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->getGLProgram(), cache->getGLProgram("ShaderPositionTextureColor"));
    // Asking again by name, or by the program itself, must lead to the same state object. A value
    // set on a shared state is thus seen by each of its users.
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("ShaderPositionTextureColor"), shared);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgram(shared->getGLProgram()), shared);
    EXPECT_EQ(GLProgramState::getOrCreateWithGLProgramName("NoSuchShader"), nullptr);

    // Pairs of a key and the key used when the texture has an alpha companion. The last two have
    // no such program and map to themselves.
    const std::pair<const char*, const char*> companions[] = {
        {"ShaderPositionTextureColor", "#ShaderETC1ASPositionTextureColor"},
        {"ShaderPositionTextureColor_noMVP", "#ShaderETC1ASPositionTextureColor_noMVP"},
        {"ShaderUIGrayScale", "#ShaderETC1ASPositionTextureGray_noMVP"},
        {"ShaderPositionColor", "ShaderPositionColor"},
        {"ShaderLabelNormal", "ShaderLabelNormal"},
    };
    for (const auto& entry : companions) {
        EXPECT_EQ(GLProgramState::getAlphaCompanionProgramName(entry.first), entry.second);
        EXPECT_NE(cache->getGLProgram(entry.second), nullptr) << entry.second;
    }
}

TEST_F(GLProgramStateTest, TexturesWithAnAlphaCompanionGetTheCompanionPrograms)
{
    const unsigned char texel[4] = {10, 20, 30, 40};
    auto* color = new Texture2D();
    auto* alpha = new Texture2D();
    ASSERT_TRUE(color->initWithData(texel, 4, PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
    ASSERT_TRUE(alpha->initWithData(texel, 4, PixelFormat::RGBA8888, 1, 1, Size(1, 1)));
    // Without a texture this calls the plain lookup by name, so each expectation can compare the
    // two ways of asking.
    auto shared = [](const char* key, Texture2D* texture = nullptr) {
        return texture ? GLProgramState::getOrCreateWithGLProgramName(key, texture)
                       : GLProgramState::getOrCreateWithGLProgramName(key);
    };

    // A texture without an alpha companion must not change which state is chosen.
    EXPECT_EQ(shared("ShaderPositionTextureColor", color), shared("ShaderPositionTextureColor"));
    color->setAlphaTexture(alpha);
    EXPECT_EQ(shared("ShaderPositionTextureColor", color), shared("#ShaderETC1ASPositionTextureColor"));
    EXPECT_EQ(shared("ShaderUIGrayScale", color), shared("#ShaderETC1ASPositionTextureGray_noMVP"));
    // With the companion set, a key that has no companion program still gives its ordinary state.
    EXPECT_EQ(shared("ShaderPositionColor", color), shared("ShaderPositionColor"));

    // Binding the texture puts its companion on unit 1, where "FW_Texture1" reads.
    GL::bindTexture2DN(0, 0);
    // With 0 on both units beforehand, neither bind below can be left out because its texture is
    // already in place.
    GL::bindTexture2DN(1, 0);
    GLCallRecorder::clear();
    GL::bindTexture2D(color);
    const auto binds = GLCallRecorder::callsNamed("glBindTexture");
    ASSERT_EQ(binds.size(), 2u);
    EXPECT_EQ(binds[0].ints[1], color->getName());
    EXPECT_EQ(binds[1].ints[1], alpha->getName());
    EXPECT_EQ(GLCallRecorder::callsNamed("glActiveTexture").back().ints[0], GL_TEXTURE1);

    color->release();
    alpha->release();
}

TEST_F(GLProgramStateTest, ShaderFilesCompileOnceButGiveDistinctStates)
{
    // A writable array and not a pointer to a literal, because mkdtemp replaces the X characters
    // in place.
    char folder[] = "/tmp/fw-state-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string vertexPath = std::string(folder) + "/a.vert";
    const std::string fragmentPath = std::string(folder) + "/a.frag";
    const std::string brokenPath = std::string(folder) + "/broken.frag";
    // The third file is broken on purpose, to give a fragment shader that cannot compile.
    for (const auto& file : {std::make_pair(vertexPath, kColorOffsetVertex), std::make_pair(fragmentPath, kTwoSamplers),
                             std::make_pair(brokenPath, "void main() { oops }")}) {
        FILE* out = std::fopen(file.first.c_str(), "wb");
        ASSERT_NE(out, nullptr);
        std::fputs(file.second, out);
        std::fclose(out);
    }
    // Builds the built-in programs now, so that their links fall before the clear and the count
    // below sees just the program made from the files.
    GLProgramCache::getInstance();
    GLCallRecorder::clear();

    GLProgramState* a = GLProgramState::getOrCreateWithShaders(vertexPath, fragmentPath, "FOG");
    GLProgramState* b = GLProgramState::getOrCreateWithShaders(vertexPath, fragmentPath, "FOG");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->getGLProgram(), b->getGLProgram());
    EXPECT_EQ(GLCallRecorder::count("glLinkProgram"), 1u);
    // The cache key joins both paths and the defines with "+". With empty defines the key still
    // ends in "+", as the broken shader's lookup below shows.
    EXPECT_EQ(GLProgramCache::getInstance()->getGLProgram(vertexPath + "+" + fragmentPath + "+FOG"), a->getGLProgram());

    // Shaders that do not compile give no state and leave no entry behind.
    EXPECT_EQ(GLProgramState::getOrCreateWithShaders(vertexPath, brokenPath, ""), nullptr);
    EXPECT_EQ(GLProgramCache::getInstance()->getGLProgram(vertexPath + "+" + brokenPath + "+"), nullptr);

    // The files go first, because rmdir removes only an empty folder.
    std::remove(vertexPath.c_str());
    std::remove(fragmentPath.c_str());
    std::remove(brokenPath.c_str());
    rmdir(folder);
}

// Notes each uniform and binding it is offered and answers as told. The test makes no registration
// call: constructing a resolver is enough for it to be asked, in order of construction. Answering
// true ends the search, false passes the binding on to the next resolver.
struct RecordingResolver : AutoBindingResolver {
    std::vector<std::pair<std::string, std::string>> offered;
    bool answer = false;
    bool resolveAutoBinding(GLProgramState*, Ref*, const std::string& uniform, const std::string& binding) override
    {
        offered.emplace_back(uniform, binding);
        return answer;
    }
};

TEST_F(GLProgramStateTest, AutoBindingsGoToTheResolversInOrderWhileANodeIsBound)
{
    RecordingResolver first;
    RecordingResolver second;
    first.answer = true;
    GLProgramState* state = GLProgramState::create(make(kValues));

    state->setParameterAutoBinding("u_scale", "NODE_SCALE");
    EXPECT_TRUE(first.offered.empty()) << "no node is bound yet";

    // The resolvers here do not look at the node, so an empty Ref is enough to stand for one.
    struct BoundNode : Ref {
    } node;
    // Binding the node offers the stored binding at once, without waiting for an apply.
    state->setNodeBinding(&node);
    ASSERT_EQ(first.offered.size(), 1u);
    EXPECT_EQ(first.offered[0], std::make_pair(std::string("u_scale"), std::string("NODE_SCALE")));
    EXPECT_TRUE(second.offered.empty()) << "the first resolver handled it";

    // Now that the first resolver declines, the same kind of request must go on to the second.
    first.answer = false;
    state->applyAutoBinding("u_other", "ANY");
    EXPECT_EQ(second.offered.size(), 1u);

    state->setUniformFloat("u_scale", 3.0f);
    // The clone takes over the program, the values and the bindings by name, but not the node, so
    // it has to be bound to a node of its own before its bindings are resolved.
    GLProgramState* copy = state->clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getNodeBinding(), nullptr);
    EXPECT_EQ(copy->getAutoBindings(), state->getAutoBindings());
    EXPECT_EQ(copy->getGLProgram(), state->getGLProgram());
    GLCallRecorder::clear();
    copy->applyUniforms();
    ASSERT_EQ(GLCallRecorder::count("glUniform1f"), 1u);
    // The 3 was set on the original alone, so sending it from the copy shows that the value came
    // along.
    EXPECT_EQ(GLCallRecorder::callsNamed("glUniform1f")[0].floats[0], 3.0f);
}

} // namespace
} // namespace fw::test
