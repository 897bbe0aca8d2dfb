// Shared by the texture tests: a headless GL context with a small frame
// buffer, a director stand-in with a real scheduler and renderer, a fresh
// folder of image files made by the test, and log capture.
#pragma once

#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "GLCallRecorder.h"
#include "HeadlessGL.h"
#include "ImageFixtures.h"
#include "app/HostGLExtensions.h"
#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "base/Scheduler.h"
#include "base/fwLog.h"
#include "platform/FileUtils.h"
#include "platform/linux-host/GLContext.h"
#include "renderer/DirectorBridge.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace fw::test {

// The context lives until the process ends: the GL state cache is
// process-wide and must keep describing one context.
class TextureGLContext {
public:
    static constexpr int kSize = 16;

    static TextureGLContext* get(std::string* why)
    {
        static std::string reason;
        static std::unique_ptr<TextureGLContext> shared = create(&reason);
        *why = reason;
        return shared.get();
    }

    void makeCurrent() { _gl.makeCurrent(); }

    // RGBA bytes of the frame buffer's pixel (x, y), y from the bottom.
    static std::array<int, 4> pixel(int x, int y) { return HeadlessGL::pixel(x, y); }

    // The RGBA pixels of a texture image (2D level 0, or a cube face),
    // read through a scratch frame buffer; rows in upload order.
    std::vector<unsigned char> readTexture(GLenum target, GLuint name, int width, int height)
    {
        GLuint scratch = 0;
        glGenFramebuffers(1, &scratch);
        glBindFramebuffer(GL_FRAMEBUFFER, scratch);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, name, 0);
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
            glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        } else {
            pixels.clear();
        }
        glBindFramebuffer(GL_FRAMEBUFFER, _gl.frameBuffer);
        glDeleteFramebuffers(1, &scratch);
        return pixels;
    }

private:
    static std::unique_ptr<TextureGLContext> create(std::string* why)
    {
        std::unique_ptr<TextureGLContext> test(new TextureGLContext());
        if (!test->_gl.open(kSize, kSize, HeadlessGL::Color::Texture)) {
            *why = test->_gl.why;
            return nullptr;
        }
        fw::loadHostGLExtensions();
        return test;
    }

    TextureGLContext() = default;

    HeadlessGL _gl;
};

// Stands in for the director: identity matrices, a real scheduler the test
// ticks by hand, a renderer for the draw statistics and a settable content
// scale factor.
class TextureDirector : public DirectorBridge {
public:
    TextureDirector() : scheduler(new Scheduler()) {}
    ~TextureDirector() override { scheduler->release(); }

    void resetMatrixStack() override {}
    Mat4 getMatrix(int) const override { return Mat4::IDENTITY; }
    size_t getProjectionMatrixStackSize() const override { return 1; }
    Mat4 getProjectionMatrix(size_t) const override { return Mat4::IDENTITY; }
    unsigned int getTotalFrames() const override { return 0; }
    double getAnimationInterval() const override { return 1.0 / 60.0; }
    void addEventListenerWithFixedPriority(EventListener*, int) override {}
    void removeEventListener(EventListener*) override {}
    Scheduler* getScheduler() const override { return scheduler; }
    Renderer* getRenderer() const override { return renderer.get(); }
    float getContentScaleFactor() const override { return contentScaleFactor; }

    Scheduler* scheduler;
    // On the heap: its vertex arrays are large.
    std::unique_ptr<Renderer> renderer = std::make_unique<Renderer>();
    float contentScaleFactor = 1.0f;
};

// Collects log lines while alive.
class LogLines {
public:
    LogLines()
    {
        lines().clear();
        setLogSink([](const char* line, size_t length) { lines().emplace_back(line, length); });
    }
    ~LogLines() { setLogSink(nullptr); }
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> captured;
        return captured;
    }
};

inline void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Every pixel the same RGBA colour.
inline Bytes solidRgba(int width, int height, std::array<uint8_t, 4> rgba)
{
    Bytes pixels;
    for (int i = 0; i < width * height; ++i) {
        pixels.insert(pixels.end(), rgba.begin(), rgba.end());
    }
    return pixels;
}

// Installs the context, the director stand-in, the GL facts of this context
// and a fresh folder that FileUtils searches first; undoes all of it after
// each test.
class TextureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        _gl = TextureGLContext::get(&why);
        if (!_gl) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << why << ")";
        }
        _gl->makeCurrent();
        DirectorBridge::set(&director);
        Configuration::getInstance()->gatherGPUInfo();
        GL::invalidateStateCache();
        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::AUTO);
        while (glGetError() != GL_NO_ERROR) {
        }

        std::string pattern = (std::filesystem::temp_directory_path() / "fwtextures.XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        FileUtils::getInstance()->addSearchPath(dir, true);
        GLCallRecorder::clear();
    }

    void TearDown() override
    {
        if (!_gl) {
            return;
        }
        PoolManager::getInstance()->getCurrentPool()->clear();
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
        FileUtils::destroyInstance();
        Configuration::destroyInstance();
        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::AUTO);
        DirectorBridge::set(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    // Writes the file in the test folder and returns its full path.
    std::string file(const std::string& name, const Bytes& bytes)
    {
        const std::string path = dir + "/" + name;
        writeFile(path, bytes);
        return path;
    }
    std::string png(const std::string& name, int width, int height, std::array<uint8_t, 4> rgba)
    {
        return file(name, encodePng(width, height, PNG_COLOR_TYPE_RGBA, 8, solidRgba(width, height, rgba)));
    }

    TextureDirector director;
    TextureGLContext* _gl = nullptr;
    std::string dir;
};

} // namespace fw::test
