// Widgets made from a real picture file: a GL context under a headless view,
// and a 16 x 16 grey picture whose path is the global `pic`, in a folder
// removed when the test ends. Also `rect(r)` and `size(s)`, which print those
// records as "x y w h" and "w h".
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "2d/core/Director.h"
#include "HeadlessGL.h"
#include "HeadlessGLView.h"
#include "UiScriptTest.h"
#include "platform/Image.h"

namespace fw::test {

class PictureFileTest : public UiScriptTest {
protected:
    void SetUp() override
    {
        if (!gl.open(32, 32)) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << gl.why << ")";
        }
        UiScriptTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        auto* view = new HeadlessGLView();
        view->setFrameSize(32, 32);
        Director::getInstance()->setOpenGLView(view);
        view->release();
        std::string pattern = (std::filesystem::temp_directory_path() / "scale9.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        std::vector<unsigned char> rgba(16 * 16 * 4, 200);
        auto* image = new Image();
        const std::string path = folder + "/pic.png";
        ASSERT_TRUE(image->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), 16, 16, 8) &&
                    image->saveToFile(path, false));
        image->release();
        run("pic = '" + path +
            "'\n"
            "function rect(r) return string.format('%g %g %g %g', r.x, r.y, r.width, r.height) end\n"
            "function size(s) return string.format('%g %g', s.width, s.height) end");
    }
    void TearDown() override
    {
        if (gl.context) {
            UiScriptTest::TearDown();
            gl.close();
        }
        std::error_code ec;
        if (!folder.empty()) {
            std::filesystem::remove_all(folder, ec);
        }
    }

    HeadlessGL gl;
    std::string folder;
};

} // namespace fw::test
