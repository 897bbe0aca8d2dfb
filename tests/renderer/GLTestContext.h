// The renderer tests' headless GL context with its frame buffer, a director
// stand-in, and the fixture that installs both and cleans up after each test.
#pragma once

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "GLCallRecorder.h"
#include "HeadlessGL.h"
#include "app/HostGLExtensions.h"
#include "base/AutoreleasePool.h"
#include "base/EventCustom.h"
#include "base/EventListener.h"
#include "platform/linux-host/GLContext.h"
#include "renderer/DirectorBridge.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"

namespace fw::test {

// The context and its frame buffer live until the process ends: the GL state
// cache is process-wide and must keep describing one context.
class GLTestContext {
public:
    static constexpr int kSize = 16;

    // Null, with the reason, when EGL gives no ES 2.0 context here.
    static GLTestContext* get(std::string* why)
    {
        static std::string reason;
        static std::unique_ptr<GLTestContext> shared = create(&reason);
        *why = reason;
        return shared.get();
    }

    void makeCurrent() { _gl.makeCurrent(); }

    // RGBA bytes of the frame buffer's pixel (x, y), y from the bottom.
    static std::array<int, 4> pixel(int x, int y) { return HeadlessGL::pixel(x, y); }

private:
    static std::unique_ptr<GLTestContext> create(std::string* why)
    {
        std::unique_ptr<GLTestContext> test(new GLTestContext());
        if (!test->_gl.open(kSize, kSize, HeadlessGL::Color::Texture)) {
            *why = test->_gl.why;
            return nullptr;
        }
        fw::loadHostGLExtensions();
        return test;
    }

    GLTestContext() = default;

    HeadlessGL _gl;
};

// Stands in for the director: its matrices and clock are plain fields, and it
// delivers custom events to the listeners registered with it.
class FakeDirector : public DirectorBridge {
public:
    Mat4 modelView = Mat4::IDENTITY;
    Mat4 projection = Mat4::IDENTITY;
    std::vector<Mat4> eyeProjections{Mat4::IDENTITY};
    unsigned int totalFrames = 0;
    double animationInterval = 1.0 / 60.0;
    int matrixResets = 0;
    std::vector<EventListener*> listeners;

    ~FakeDirector() override
    {
        for (EventListener* listener : listeners) {
            listener->release();
        }
    }

    void resetMatrixStack() override { ++matrixResets; }
    Mat4 getMatrix(int selector) const override { return selector == MATRIX_STACK_PROJECTION ? projection : modelView; }
    size_t getProjectionMatrixStackSize() const override { return eyeProjections.size(); }
    Mat4 getProjectionMatrix(size_t eye) const override { return eyeProjections.at(eye); }
    unsigned int getTotalFrames() const override { return totalFrames; }
    double getAnimationInterval() const override { return animationInterval; }

    void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) override
    {
        listener->retain();
        listener->setFixedPriority(fixedPriority);
        listener->setRegistered(true);
        listeners.push_back(listener);
    }
    void removeEventListener(EventListener* listener) override
    {
        const auto it = std::find(listeners.begin(), listeners.end(), listener);
        if (it != listeners.end()) {
            listeners.erase(it);
            listener->setRegistered(false);
            listener->release();
        }
    }

    void dispatchCustomEvent(const std::string& name)
    {
        EventCustom event(name);
        const std::vector<EventListener*> current = listeners;
        for (EventListener* listener : current) {
            if (listener->getListenerID() == name && listener->isEnabled()) {
                listener->getOnEvent()(&event);
            }
        }
    }
};

// Installs the context and the director stand-in, starts each test from a
// forgotten GL state cache, no pending GL error and an empty call record,
// and drops the caches and the autoreleased objects a test leaves behind.
class GLTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        _gl = GLTestContext::get(&why);
        if (!_gl) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << why << ")";
        }
        _gl->makeCurrent();
        DirectorBridge::set(&director);
        GL::invalidateStateCache();
        // A GL error flag stays set until read: an earlier test's must not
        // show up in this one's checks.
        while (glGetError() != GL_NO_ERROR) {
        }
        GLCallRecorder::clear();
    }

    void TearDown() override
    {
        GLProgramStateCache::destroyInstance();
        GLProgramCache::destroyInstance();
        PoolManager::getInstance()->getCurrentPool()->clear();
        DirectorBridge::set(nullptr);
    }

    FakeDirector director;
    GLTestContext* _gl = nullptr;
};

} // namespace fw::test
