// The GL fixture of the scene-level 3D tests (sky box, billboards, terrain):
// the camera tests' director on a headless frame buffer with depth, a scene
// with one perspective camera, frames rendered through the scene, and the
// renderer's queue listed before it draws.
#pragma once

#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "2d/Camera.h"
#include "2d/Scene.h"
#include "CameraTestSupport.h"
#include "renderer/RenderPassView.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"

namespace fw::test {

using Pixel = std::array<int, 4>;

// What the renderer holds for one queued command.
struct QueuedCommand {
    const RenderCommand* command;
    float globalZ;
    bool is3D;
    bool transparent;
    float depth;
};

class Scene3DTest : public CameraGLTest {
protected:
    static constexpr unsigned short kMask = static_cast<unsigned short>(CameraFlag::USER1);

    void SetUp() override
    {
        CameraGLTest::SetUp();
        if (IsSkipped()) {
            return;
        }
        glViewport(0, 0, kWidth, kHeight);
        glDisable(GL_SCISSOR_TEST);
        scene = Scene::create();
        scene->retain();
        camera = Camera::createPerspective(60.0f, static_cast<float>(kWidth) / kHeight, 1.0f, 1000.0f);
        camera->setCameraFlag(CameraFlag::USER1);
        camera->setDepth(1);
        scene->addChild(camera);
        scene->onEnter();
    }

    void TearDown() override
    {
        if (scene) {
            scene->onExit();
            scene->release();
            scene = nullptr;
        }
        Camera::setVisitingCamera(nullptr);
        if (director) {
            director->getRenderer()->setPassView(nullptr);
        }
        CameraGLTest::TearDown();
    }

    // Adds a node the test camera (and only it) draws.
    void add(Node* node)
    {
        node->setCameraMask(kMask);
        scene->addChild(node);
    }

    // Clears colour and depth, then draws one frame of the scene.
    void renderFrame(const Color4F& clear = Color4F(0, 0, 0, 1))
    {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glDepthMask(GL_TRUE);
        glClearColor(clear.r, clear.g, clear.b, clear.a);
        glClearDepthf(1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        scene->render(director->getRenderer(), nullptr, nullptr, 1);
    }

    // Visits the node as the test camera's pass would and lists what it
    // queued, group by group; the queue is then emptied undrawn.
    std::vector<QueuedCommand> queued(Node* node, RenderQueue::QUEUE_GROUP group)
    {
        Renderer* renderer = director->getRenderer();
        Camera::setVisitingCamera(camera);
        RenderPassView view;
        view.view = camera->getViewMatrix();
        view.viewProjection = camera->getViewProjectionMatrix();
        renderer->setPassView(&view);
        node->setCameraMask(kMask);
        node->visit(renderer, Mat4::IDENTITY, 0);
        std::vector<QueuedCommand> list;
        for (const RenderCommand* command : renderer->getRenderQueue(0).getSubQueue(group)) {
            list.push_back(
                {command, command->getGlobalOrder(), command->is3D(), command->isTransparent(), command->getDepth()});
        }
        renderer->clean();
        renderer->setPassView(nullptr);
        Camera::setVisitingCamera(nullptr);
        return list;
    }

    // A white texture of size x size pixels.
    static Texture2D* whiteTexture(int size)
    {
        const std::vector<unsigned char> white(static_cast<size_t>(size * size * 4), 255);
        auto* texture = new Texture2D();
        texture->autorelease();
        EXPECT_TRUE(texture->initWithData(white.data(), static_cast<ssize_t>(white.size()),
                                          Texture2D::PixelFormat::RGBA8888, size, size, Size(size, size)));
        return texture;
    }

    Scene* scene = nullptr;
    Camera* camera = nullptr;
};

} // namespace fw::test
