/*
 * Gathers the GPU facts into the shared Configuration and compares them with what the live context
 * answers to the same GL queries; without a context the test skips and gives the reason.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <string>

#include "GLTestContext.h"
#include "base/Configuration.h"

namespace fw::test {
namespace {

TEST(ConfigurationGPU, GathersTheRealDriversFacts)
{
    std::string why;
    GLTestContext* gl = GLTestContext::get(&why);
    if (!gl) {
        GTEST_SKIP() << why;
    }
    // The GL queries answer for the context that is current, so this has to come before the
    // gathering.
    gl->makeCurrent();
    Configuration* c = Configuration::getInstance();
    c->gatherGPUInfo();

    EXPECT_EQ(c->getValue("gl.vendor").asString(), reinterpret_cast<const char*>(glGetString(GL_VENDOR)));
    EXPECT_EQ(c->getValue("gl.renderer").asString(), reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
    EXPECT_EQ(c->getValue("gl.version").asString(), reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    EXPECT_GT(maxSize, 0);
    EXPECT_EQ(c->getMaxTextureSize(), maxSize);
    EXPECT_GT(c->getMaxTextureUnits(), 0);
    EXPECT_TRUE(c->supportsNPOT());
    // Both checks are substring searches: "vertex_array_object" matches under whatever prefix the
    // driver lists, while the depth check needs the full OES name.
    const std::string extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    EXPECT_EQ(c->supportsShareableVAO(), extensions.find("vertex_array_object") != std::string::npos);
    EXPECT_EQ(c->supportsOESDepth24(), extensions.find("GL_OES_depth24") != std::string::npos);
    // Whatever the sample-limit query raised was drained.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

} // namespace
} // namespace fw::test
