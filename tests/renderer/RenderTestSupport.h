// The render tests' director stand-in (its renderer), a camera pass, and a
// fixture that installs the stand-in with the default state block.
#pragma once

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "GLTestContext.h"
#include "base/Configuration.h"
#include "base/fwLog.h"
#include "renderer/RenderPassView.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"

namespace fw::test {

class RenderDirector : public FakeDirector {
public:
    Renderer* renderer = nullptr;

    Renderer* getRenderer() const override { return renderer; }
};

// A camera pass as a scene describes it: a camera at the origin looking down
// -z, whose view-projection maps x and y of a 100 x 100 window onto
// themselves, culling when `culls`.
inline RenderPassView cameraPass(bool culls)
{
    RenderPassView view;
    view.winSize = Size(100.0f, 100.0f);
    view.visibleRect = Rect(0.0f, 0.0f, 100.0f, 100.0f);
    Mat4::createOrthographicOffCenter(0.0f, 100.0f, 0.0f, 100.0f, -1000.0f, 1000.0f, &view.viewProjection);
    view.culls = culls;
    return view;
}

// Installs the stand-in and a fresh default block; the configuration starts
// without gathered GPU facts (no vertex-array objects, no buffer mapping)
// unless a test gathers them.
class RenderTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        DirectorBridge::set(&renderDirector);
        Configuration::destroyInstance();
        RenderState::initialize();
        logLines().clear();
        setLogSink([](const char* line, size_t length) { logLines().emplace_back(line, length); });
    }

    void TearDown() override
    {
        setLogSink(nullptr);
        if (_gl) {
            renderer.reset();
            renderDirector.renderer = nullptr;
            RenderState::finalize();
            GL::bindVAO(0);
            GL::enableVertexAttribs(0);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
            while (glGetError() != GL_NO_ERROR) {
            }
            Configuration::destroyInstance();
        }
        GLTest::TearDown();
    }

    // The configuration as the real context describes itself.
    void gatherGPUInfo() { Configuration::getInstance()->gatherGPUInfo(); }

    // A renderer with its GL buffers, reachable through the director stand-in.
    Renderer* makeRenderer()
    {
        renderer = std::make_unique<Renderer>();
        renderer->initGLView();
        renderDirector.renderer = renderer.get();
        return renderer.get();
    }

    RenderDirector renderDirector;
    std::unique_ptr<Renderer> renderer;

    // What the engine logged during the test.
    static std::vector<std::string>& logLines()
    {
        static std::vector<std::string> lines;
        return lines;
    }
};

// Names the cases of tests run with and without vertex-array objects.
inline std::string vaoCaseName(const ::testing::TestParamInfo<bool>& info)
{
    return info.param ? "WithVAO" : "WithoutVAO";
}

} // namespace fw::test
