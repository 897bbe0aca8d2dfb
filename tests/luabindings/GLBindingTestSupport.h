// Binding tests of classes that draw or load textures: a director with a
// 64 x 64 view over a headless context, opaque white pictures written under
// the search path, and the engine objects that Lua globals hold.
#pragma once

#include <string>
#include <vector>

#include "2d/core/Director.h"
#include "BindingTestSupport.h"
#include "DirectorFixture.h"
#include "HeadlessGL.h"
#include "HeadlessGLView.h"
#include "base/AutoreleasePool.h"
#include "platform/Image.h"
#include "scripting/lua-bindings/manual/tolua_fix.h"

namespace fw::test {

class GLBindingTest : public BindingTest {
protected:
    void SetUp() override
    {
        if (!gl.open(64, 64)) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << gl.why << ")";
        }
        BindingTest::SetUp();
        auto* view = new HeadlessGLView();
        view->setFrameSize(64, 64);
        Director::getInstance()->setOpenGLView(view);
        view->release();
    }

    void TearDown() override
    {
        if (!gl.context) {
            return;
        }
        BindingTest::TearDown();
        gl.close();
    }

    // An opaque white picture of width x height, found through the search path.
    void writePicture(const std::string& name, int width, int height)
    {
        std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4, 255);
        auto* image = new Image();
        ASSERT_TRUE(image->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), width, height, 8, false));
        ASSERT_TRUE(image->saveToFile(_dir + "/" + name, false));
        image->release();
    }

    HeadlessGL gl;
};

} // namespace fw::test
