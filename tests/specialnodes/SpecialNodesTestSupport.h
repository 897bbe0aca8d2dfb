// Shared by the special-node tests: a running scene on a 64 x 64 view (one
// pixel a point) whose frame buffer has an 8-bit stencil, frames through the
// director, the pixels they leave, and flat rectangles to draw with.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "2d/DrawNode.h"
#include "StencilTestSupport.h"

namespace fw::test {

using Pixel = std::array<int, 4>;

inline std::string str(const Pixel& p)
{
    return "(" + std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]) + ", " +
           std::to_string(p[3]) + ")";
}

const Pixel kBlack{0, 0, 0, 255};
const Pixel kGreen{0, 255, 0, 255};
const Pixel kRed{255, 0, 0, 255};
const Pixel kBlue{0, 0, 255, 255};

// The same colours to draw with.
const Color4F kRedF(1.0f, 0.0f, 0.0f, 1.0f);
const Color4F kGreenF(0.0f, 1.0f, 0.0f, 1.0f);

class SceneFrameTest : public StencilDirectorTest {
protected:
    void SetUp() override
    {
        StencilDirectorTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        director->setClearColor(Color4F(0.0f, 0.0f, 0.0f, 1.0f));
        scene = Scene::create();
        director->runWithScene(scene);
    }

    // Frames of 1/60 s each.
    void frames(int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            frame(1.0 / 60.0);
        }
    }

    // The view's pixel (x, y), y from the bottom.
    Pixel at(int x, int y)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer);
        return pixel(x, y);
    }

    // A node holding one filled rectangle between two corners, in its own space.
    static DrawNode* rect(float x0, float y0, float x1, float y1, const Color4F& color)
    {
        DrawNode* node = DrawNode::create();
        node->drawSolidRect(Vec2(x0, y0), Vec2(x1, y1), color);
        return node;
    }

    Scene* scene = nullptr;
};

} // namespace fw::test
