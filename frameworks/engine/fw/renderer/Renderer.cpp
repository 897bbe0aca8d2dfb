#include "renderer/Renderer.h"

#include <GLES2/gl2.h>

namespace fw {

Renderer::Renderer() = default;

Renderer::~Renderer()
{
    if (_glViewAssigned) {
        glDeleteBuffers(2, _buffersVBO);
    }
}

void Renderer::initGLView()
{
    // A second view reuses the buffers made for the first.
    if (!_glViewAssigned) {
        setupBuffer();
    }
    _glViewAssigned = true;
}

void Renderer::setupBuffer()
{
    glGenBuffers(2, _buffersVBO);
}

void Renderer::clear()
{
    // Without a GL view there is no context to clear; the frame still runs.
    if (!_glViewAssigned) {
        return;
    }
    glDepthMask(GL_TRUE);
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_FALSE);
}

void Renderer::setDepthTest(bool enable)
{
    if (_glViewAssigned) {
        if (enable) {
            glClearDepthf(1.0f);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
    }
    _isDepthTestFor2D = enable;
}

void Renderer::render()
{
    // Nothing can be queued yet: the render commands and their queues come
    // with the scene graph's drawing. The pass still ends the frame.
    clean();
}

void Renderer::clean()
{
}

} // namespace fw
