// The sky box drawing switches blending off behind the state cache: after a
// draw, asking the cache for the blending in force before must switch it on
// again.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include "FrameStateTestSupport.h"
#include "renderer/SkyBoxDrawing.h"

namespace fw::test {
namespace {

using SkyBoxDrawingTest = FrameStateTest;

TEST_F(SkyBoxDrawingTest, AfterADrawTheCacheSwitchesBlendingBackOn)
{
    static const Vec3 kCorners[4] = {Vec3(-1, -1, 1), Vec3(1, -1, 1), Vec3(1, 1, 1), Vec3(-1, 1, 1)};
    static const unsigned char kIndices[6] = {0, 1, 2, 0, 2, 3};
    SkyBoxDrawing drawing;
    ASSERT_TRUE(drawing.init());
    drawing.build(kCorners, 4, kIndices, 6);

    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    ASSERT_EQ(glIsEnabled(GL_BLEND), GL_TRUE);
    drawing.draw(Mat4::IDENTITY, Vec4(1.0f, 1.0f, 1.0f, 1.0f), Mat4::IDENTITY, GL_ALWAYS, false);
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_FALSE) << "the sky box is drawn unblended";
    EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_TRUE);

    GL::blendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_EQ(glIsEnabled(GL_BLEND), GL_TRUE);

    GL::blendFunc(GL_ONE, GL_ZERO);
    glDisable(GL_CULL_FACE);
    drawing.deleteBuffers();
}

} // namespace
} // namespace fw::test
