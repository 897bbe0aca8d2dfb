// Shared by the widget tests that draw or load pictures: a running scene on a
// 64 x 64 view (one pixel a point, 8-bit colour and stencil) with frames on a
// hand-driven clock and pixel read-back, textures made in memory, and picture
// files written into a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "SpecialNodesTestSupport.h"
#include "SpriteTestSupport.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "platform/Image.h"

namespace fw::test {

// A fresh temporary folder, removed with everything in it at the end.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "fwui.XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("mkdtemp failed");
        }
        _path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(_path, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Writes an 8-bit RGBA PNG of the given bytes; returns its full path.
    std::string png(const std::string& name, int width, int height, const std::vector<unsigned char>& rgba) const
    {
        const std::string path = _path + "/" + name;
        auto* image = new Image();
        const bool ok = image->initWithRawData(rgba.data(), static_cast<ssize_t>(rgba.size()), width, height, 8) &&
                        image->saveToFile(path, false);
        image->release();
        if (!ok) {
            throw std::runtime_error("could not write " + path);
        }
        return path;
    }
    // A picture of one opaque colour.
    std::string png(const std::string& name, int width, int height, const Color4B& color) const
    {
        std::vector<unsigned char> rgba(static_cast<size_t>(width) * height * 4);
        for (size_t i = 0; i < rgba.size(); i += 4) {
            rgba[i] = color.r;
            rgba[i + 1] = color.g;
            rgba[i + 2] = color.b;
            rgba[i + 3] = color.a;
        }
        return png(name, width, height, rgba);
    }

    const std::string& path() const { return _path; }

private:
    std::string _path;
};

// The scene is running once the set-up is done.
class UiSceneTest : public SceneFrameTest {
protected:
    void SetUp() override
    {
        SceneFrameTest::SetUp();
        if (!IsSkipped()) {
            frames();
        }
    }

    // What the end of a frame does: every autoreleased object is let go.
    static void drainPool() { PoolManager::getInstance()->getCurrentPool()->clear(); }

    // One phase of a finger's touch at a point of the view (y from the
    // bottom, as the scene sees it).
    void touch(Touch& finger, EventTouch::EventCode code, const Vec2& at)
    {
        finger.setTouchInfo(0, at.x, static_cast<float>(kSize) - at.y);
        EventTouch event;
        event.setEventCode(code);
        event.setTouches({&finger});
        director->getEventDispatcher()->dispatchEvent(&event);
    }
};

// A texture of one opaque colour, autoreleased.
inline Texture2D* solidTexture(int width, int height, const Color4B& color)
{
    return makeTexture(width, height, true, [color](int, int) { return color; });
}

inline ::testing::AssertionResult near(const Size& a, const Size& b, float tolerance = 1e-4f)
{
    if (std::fabs(a.width - b.width) > tolerance || std::fabs(a.height - b.height) > tolerance) {
        return ::testing::AssertionFailure() << "(" << a.width << ", " << a.height << ")";
    }
    return ::testing::AssertionSuccess();
}

// Each channel within one step of the expected value: grey is computed in
// floating point on the GPU.
inline ::testing::AssertionResult about(const Pixel& actual, const Pixel& expected)
{
    for (size_t i = 0; i < actual.size(); ++i) {
        if (std::abs(actual[i] - expected[i]) > 1) {
            return ::testing::AssertionFailure() << str(actual) << " is not " << str(expected);
        }
    }
    return ::testing::AssertionSuccess();
}

} // namespace fw::test
