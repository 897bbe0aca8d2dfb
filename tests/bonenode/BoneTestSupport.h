// Shared by the bone and skeleton tests: a director on a headless GL view of
// 64 x 64 points, fresh per test.
#pragma once

#include <gtest/gtest.h>

#include "2d/core/Director.h"
#include "DirectorFixture.h"
#include "HeadlessGL.h"
#include "HeadlessGLView.h"
#include "base/AutoreleasePool.h"
#include "renderer/Renderer.h"

namespace fw::test {

class GLBoneTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!gl.open(64, 64, fw::test::HeadlessGL::Color::Texture)) {
            GTEST_SKIP() << "No OpenGL ES 2.0 context from EGL on this machine (" << gl.why << ")";
        }
        director = fw::Director::getInstance();
        auto* view = new fw::test::HeadlessGLView();
        view->setFrameSize(64, 64);
        director->setOpenGLView(view);
        view->release();
        renderer = director->getRenderer();
    }
    void TearDown() override
    {
        fw::PoolManager::getInstance()->getCurrentPool()->clear();
        if (director) {
            fw::test::purgeDirector();
        }
    }

    fw::test::HeadlessGL gl;
    fw::Director* director = nullptr;
    fw::Renderer* renderer = nullptr;
};

} // namespace fw::test
