// Shared by the outline tests: RGBA images drawn by code, log capture and a
// director whose content scale factor the test sets.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "2d/core/Director.h"
#include "DirectorFixture.h"
#include "base/AutoreleasePool.h"
#include "base/fwLog.h"
#include "platform/Image.h"

namespace fw::test {

// An RGBA image whose pixel (x, y) (y down) has the alpha alpha(x, y);
// the caller releases it.
inline Image* makeAlphaImage(int width, int height, const std::function<uint8_t(int, int)>& alpha)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = 200;
            p[1] = 100;
            p[2] = 50;
            p[3] = alpha(x, y);
        }
    }
    auto* image = new Image();
    EXPECT_TRUE(image->initWithRawData(pixels.data(), static_cast<ssize_t>(pixels.size()), width, height, 8));
    return image;
}

// Collects log lines (without their line feed) while alive.
class LogLines {
public:
    LogLines()
    {
        lines().clear();
        setLogSink([](const char* line, size_t length) {
            std::string s(line, length);
            while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) {
                s.pop_back();
            }
            lines().push_back(s);
        });
    }
    ~LogLines() { setLogSink(nullptr); }
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> captured;
        return captured;
    }
    bool has(const std::string& line) const
    {
        for (const auto& l : lines()) {
            if (l == line) {
                return true;
            }
        }
        return false;
    }
};

// A director per test, without a GL view, purged afterwards.
class DirectorFixture : public ::testing::Test {
protected:
    void SetUp() override { Director::getInstance()->setContentScaleFactor(1.0f); }
    void TearDown() override { purgeDirector(); }
};

} // namespace fw::test
