// Shared by the drawing tests: a director on a headless GL view of 960 x 640
// points (one pixel each), optionally without vertex-array objects, and pixel
// reads of the frame it draws.
#pragma once

#include <gtest/gtest.h>

#include "../director/DirectorTestSupport.h"
#include "GLQueries.h"
#include "app/HostGLExtensions.h"
#include "base/Configuration.h"
#include "math/Color.h"

namespace fw::test {

class DrawingTest : public GLDirectorTest {
protected:
    // Runs the GL with or without vertex-array objects; false (the test is
    // skipped) when it should have them and the context has none.
    bool useVertexArrayObjects(bool use)
    {
        Configuration::getInstance()->gatherGPUInfo(glQueriesWithVAO(use));
        return !use || Configuration::getInstance()->supportsShareableVAO();
    }
    void SetUp() override
    {
        GLDirectorTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        // The application's surface loads these; a bare test context does not.
        fw::loadHostGLExtensions();
        view->setDesignResolutionSize(960, 640, ResolutionPolicy::SHOW_ALL);
    }
    Color4B pixelAt(int x, int y)
    {
        unsigned char rgba[4] = {};
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
        return Color4B(rgba[0], rgba[1], rgba[2], rgba[3]);
    }
    // RGBA4 colour buffer: a channel is "on" above the middle.
    static bool isColour(const Color4B& c, bool r, bool g, bool b)
    {
        return (c.r > 128) == r && (c.g > 128) == g && (c.b > 128) == b;
    }
};

} // namespace fw::test
