/*
 * Asks the GL state cache for textures, blending, programs, attribute arrays and vertex array
 * objects, and checks what comes out at the GL. A typical test requests a state, often twice, and
 * counts the calls that GLCallRecorder logged since its last clear: a repeat should add none,
 * while a change, a deletion or an invalidation should let the next request through. Tests that
 * need a known start make their set-up calls first and clear the record afterwards. Blend changes
 * are also followed through an observer, which the fixture installs for each test and which copies
 * its arguments into one file-wide record.
 */
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <gtest/gtest.h>

#include "GLTestContext.h"
#include "base/Configuration.h"
#include "renderer/GLStateCache.h"

namespace fw::test {
namespace {

// The arguments of the latest blend report and the number of reports since SetUp. It sits at
// namespace scope because the observer lambda captures nothing.
struct BlendRecord {
    int calls = 0;
    bool enabled = false;
    GLenum src = 0;
    GLenum dst = 0;
};
BlendRecord s_blend;

class GLStateCacheTest : public GLTest {
protected:
    void SetUp() override
    {
        // The base class invalidates the cache here, before the observer is set, so the counts
        // below start from the test's own blend calls.
        GLTest::SetUp();
        s_blend = BlendRecord();
        GL::setBlendStateObserver([](bool enabled, GLenum src, GLenum dst) {
            ++s_blend.calls;
            s_blend.enabled = enabled;
            s_blend.src = src;
            s_blend.dst = dst;
        });
    }
    void TearDown() override
    {
        GL::setBlendStateObserver(nullptr);
        // Error flags stay set until read, so the ones a test raised are used up before the base
        // class drops the program caches.
        while (glGetError() != GL_NO_ERROR) {
        }
        GLTest::TearDown();
    }
};

TEST_F(GLStateCacheTest, TextureBindsReachTheGLOnlyWhenTheUnitEntryChanges)
{
    // The active unit survives the fixture's invalidation. If an earlier test had left unit 2
    // active, the first bind below would need no switch and the count would be 0 instead of 1.
    GL::bindTexture2DN(0, 0); // the active unit is now unit 0
    GLCallRecorder::clear();

    // The first call switches from unit 0 to unit 2 and binds 7; the second finds 7 already
    // entered for unit 2 and reaches the GL with nothing.
    GL::bindTexture2DN(2, 7);
    GL::bindTexture2DN(2, 7);
    EXPECT_EQ(GLCallRecorder::count("glActiveTexture"), 1u);
    ASSERT_EQ(GLCallRecorder::count("glBindTexture"), 1u);
    EXPECT_EQ(GLCallRecorder::callsNamed("glBindTexture")[0].ints, (std::vector<long long>{GL_TEXTURE_2D, 7}));

    GL::bindTexture2DN(3, 8);
    EXPECT_EQ(GLCallRecorder::count("glActiveTexture"), 2u);
    // Same unit, other texture: only the bind goes out, which makes three in all (7, 8 and 9)
    // against two unit switches.
    GL::bindTexture2DN(3, 9);
    EXPECT_EQ(GLCallRecorder::count("glActiveTexture"), 2u) << "unit 3 is already active";
    EXPECT_EQ(GLCallRecorder::count("glBindTexture"), 3u);
    EXPECT_EQ(GLCallRecorder::callsNamed("glActiveTexture")[1].ints[0], GL_TEXTURE3);
}

TEST_F(GLStateCacheTest, TheEntryIsPerUnitWhateverTheTarget)
{
    // An entry holds the texture name without its target, so the 2D request for 905 counts as
    // already done and the single recorded bind is the cube map's.
    GL::bindTextureN(0, 905, GL_TEXTURE_CUBE_MAP);
    GL::bindTexture2DN(0, 905);
    ASSERT_EQ(GLCallRecorder::count("glBindTexture"), 1u);
    EXPECT_EQ(GLCallRecorder::calls().back().ints[0], GL_TEXTURE_CUBE_MAP);
}

TEST_F(GLStateCacheTest, DeletingATextureForgetsItOnEveryUnit)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    // The texture is entered on two units, so a deletion that cleared just the active unit's
    // entry, 4, would leave a stale one on unit 1.
    GL::bindTexture2DN(1, texture);
    GL::bindTexture2DN(4, texture);
    GL::deleteTexture(texture);
    EXPECT_EQ(GLCallRecorder::count("glDeleteTextures"), 1u);
    GLCallRecorder::clear();

    // The driver may hand out a deleted name again. A stale entry would swallow the bind of the
    // new texture, so both units must reach the GL here.
    GL::bindTexture2DN(1, texture);
    GL::bindTexture2DN(4, texture);
    EXPECT_EQ(GLCallRecorder::count("glBindTexture"), 2u);
}

TEST_F(GLStateCacheTest, UnitsPastTheTrackedOnesAreBoundEveryTime)
{
    // MAX_TEXTURE_UNITS is the first index without an entry. Both binds go out for that reason,
    // yet the active unit is still remembered and is switched once.
    GL::bindTexture2DN(GL::MAX_TEXTURE_UNITS, 11);
    GL::bindTexture2DN(GL::MAX_TEXTURE_UNITS, 11);
    EXPECT_EQ(GLCallRecorder::count("glBindTexture"), 2u);
    EXPECT_EQ(GLCallRecorder::count("glActiveTexture"), 1u);
}

TEST_F(GLStateCacheTest, OneZeroBlendingDisablesBlendInsteadOfSettingFactors)
{
    // One times the source plus zero times the destination is the plain source, so blending can be
    // off. The second call matches the remembered pair and causes neither a GL call nor a report.
    GL::blendFunc(GL_ONE, GL_ZERO);
    GL::blendFunc(GL_ONE, GL_ZERO);
    EXPECT_EQ(GLCallRecorder::count("glBlendFunc"), 0u);
    ASSERT_EQ(GLCallRecorder::count("glDisable"), 1u);
    EXPECT_EQ(GLCallRecorder::calls()[0].ints[0], GL_BLEND);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(s_blend.calls, 1);
    EXPECT_FALSE(s_blend.enabled);

    // Leaving the disabled state takes two steps, turning blending on and setting the factors; the
    // observer still gets one report for both.
    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(GLCallRecorder::count("glEnable"), 1u);
    ASSERT_EQ(GLCallRecorder::count("glBlendFunc"), 1u);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    GLint src = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &src);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(s_blend.calls, 2);
    EXPECT_TRUE(s_blend.enabled);
    EXPECT_EQ(s_blend.src, static_cast<GLenum>(GL_SRC_ALPHA));
    EXPECT_EQ(s_blend.dst, static_cast<GLenum>(GL_ONE_MINUS_SRC_ALPHA));
}

TEST_F(GLStateCacheTest, InvalidationForgetsStateButKeepsTheActiveUnit)
{
    GLuint program = glCreateProgram();
    GL::useProgram(program);
    GL::bindTexture2DN(5, 12);
    GL::blendFunc(GL_ONE, GL_ONE);
    GLCallRecorder::clear();
    const int resets = director.matrixResets;

    // The requests after this repeat the state from before it, so each count of 1 shows that the
    // entry was dropped. No unit switch is recorded because unit 5 is still known to be active.
    GL::invalidateStateCache();
    EXPECT_EQ(director.matrixResets, resets + 1) << "the director's matrix stacks are reset first";
    GL::useProgram(program);
    GL::bindTexture2DN(5, 12);
    GL::blendFunc(GL_ONE, GL_ONE);

    EXPECT_EQ(GLCallRecorder::count("glUseProgram"), 1u);
    EXPECT_EQ(GLCallRecorder::count("glBindTexture"), 1u);
    EXPECT_EQ(GLCallRecorder::count("glBlendFunc"), 1u);
    EXPECT_EQ(GLCallRecorder::count("glActiveTexture"), 0u);
    // The GL puts off deleting a program that is in use, so it is released first, through the
    // cache, which then doesn't go on naming it.
    GL::useProgram(0);
    glDeleteProgram(program);
}

TEST_F(GLStateCacheTest, ForgettingReissuesEveryKindWithoutTouchingTheDirector)
{
    GLuint program = glCreateProgram();
    GL::useProgram(program);
    GL::bindTexture2DN(1, 12);
    GL::blendFunc(GL_ONE, GL_ONE);
    GL::enableVertexAttribs(0b11);
    GLCallRecorder::clear();
    const int resets = director.matrixResets;

    // This goes further than invalidateStateCache: the active unit is forgotten too, so the bind
    // on unit 1 costs a glActiveTexture again.
    GL::forgetState();
    EXPECT_EQ(director.matrixResets, resets);
    GL::useProgram(program);
    GL::bindTexture2DN(1, 12);
    GL::blendFunc(GL_ONE, GL_ONE);
    // Every array is set, the unchanged ones too: raw GL may have turned any.
    GL::enableVertexAttribs(0b11);
    EXPECT_EQ(GLCallRecorder::count("glUseProgram"), 1u);
    EXPECT_EQ(GLCallRecorder::count("glActiveTexture"), 1u);
    EXPECT_EQ(GLCallRecorder::count("glBindTexture"), 1u);
    EXPECT_EQ(GLCallRecorder::count("glBlendFunc"), 1u);
    // Bits 0 and 1 give the two enables, and each other tracked array is disabled explicitly.
    EXPECT_EQ(GLCallRecorder::count("glEnableVertexAttribArray"), 2u);
    EXPECT_EQ(GLCallRecorder::count("glDisableVertexAttribArray"), GL::MAX_ATTRIBUTES - 2);

    GLCallRecorder::clear();
    GL::enableVertexAttribs(0b11);
    EXPECT_TRUE(GLCallRecorder::calls().empty()) << "known again";
    GL::enableVertexAttribs(0);
    GL::useProgram(0);
    glDeleteProgram(program);
}

TEST_F(GLStateCacheTest, DeletingTheCurrentProgramForgetsIt)
{
    GLuint program = glCreateProgram();
    GL::useProgram(program);
    GL::deleteProgram(program);
    // The program was current when deleted, so the GL only marked it and its name is still valid
    // here. The call must go out although it names the same program as before.
    GL::useProgram(program);
    EXPECT_EQ(GLCallRecorder::count("glUseProgram"), 2u);
    EXPECT_EQ(GLCallRecorder::count("glDeleteProgram"), 1u);
}

TEST_F(GLStateCacheTest, AttributeArraysToggleOnlyWhereTheirBitChanges)
{
    GL::enableVertexAttribs(0b110);
    GLCallRecorder::clear();

    // Going from 0b110 to 0b101 changes bits 0 and 1: array 0 is enabled, array 1 disabled, and
    // array 2 stays on without a call.
    GL::enableVertexAttribs(0b101);
    const auto enabled = GLCallRecorder::callsNamed("glEnableVertexAttribArray");
    const auto disabled = GLCallRecorder::callsNamed("glDisableVertexAttribArray");
    ASSERT_EQ(enabled.size(), 1u);
    ASSERT_EQ(disabled.size(), 1u);
    EXPECT_EQ(enabled[0].ints[0], 0);
    EXPECT_EQ(disabled[0].ints[0], 1);

    GLCallRecorder::clear();
    GL::enableVertexAttribs(0b101 | (1u << 20));
    EXPECT_TRUE(GLCallRecorder::calls().empty()) << "bits past 15 are stored only";
    GL::enableVertexAttribs(0);
}

TEST_F(GLStateCacheTest, VertexArrayObjectsAreBoundOnlyWhenTheConfigurationAllowsThem)
{
    const auto& ext = fw::glExt();
    if (!ext.genVertexArraysOES) {
        GTEST_SKIP() << "no GL_OES_vertex_array_object";
    }
    GLuint vao = 0;
    ext.genVertexArraysOES(1, &vao);
    // A binding query cannot give -1, so a 0 read below comes from the GL and not from this
    // initial value.
    GLint bound = -1;

    // Without the instance, no gathered GL facts remain from earlier tests, and the bind has to be
    // ignored.
    Configuration::destroyInstance();
    GL::bindVAO(vao);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING_OES, &bound);
    EXPECT_EQ(bound, 0) << "shareable VAOs are off until the GL facts are gathered";

    Configuration::getInstance()->gatherGPUInfo();
    ASSERT_TRUE(Configuration::getInstance()->supportsShareableVAO());
    GL::bindVAO(vao);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING_OES, &bound);
    EXPECT_EQ(bound, static_cast<GLint>(vao));

    // Attribute arrays are toggled on object 0, never inside a bound VAO.
    GL::enableVertexAttribs(0);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING_OES, &bound);
    EXPECT_EQ(bound, 0);

    ext.deleteVertexArraysOES(1, &vao);
    // Drops the gathered facts so that later tests start without them.
    Configuration::destroyInstance();
}

} // namespace
} // namespace fw::test
