#include "2d/actions/Grabber.h"

#include "renderer/GLFrameState.h"
#include "renderer/Texture2D.h"

namespace fw {

Grabber::Grabber()
{
    _target.createFrameBuffer();
}

Grabber::~Grabber() = default;

void Grabber::attachTexture(Texture2D* texture)
{
    if (_target.getFrameBuffer() == 0 || texture == nullptr) {
        return;
    }
    // An incomplete frame buffer only draws nothing; there is no one to tell.
    _target.attachColor(texture->getName());
}

void Grabber::beginCapture(Texture2D* /*texture*/)
{
    if (_target.getFrameBuffer() == 0 || _capturing) {
        return;
    }
    _oldFBO = _target.bind();
    // The transparent clear colour stays until the capture ends.
    _oldClearColor = GLFrameState::getClearColor();
    GLFrameState::setClearColor(Color4F(0.0f, 0.0f, 0.0f, 0.0f));
    GLFrameState::clearBuffers(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    _capturing = true;
}

void Grabber::endCapture(Texture2D* /*texture*/)
{
    if (!_capturing) {
        return;
    }
    _capturing = false;
    GLFrameState::bindFrameBuffer(_oldFBO);
    GLFrameState::setClearColor(_oldClearColor);
}

} // namespace fw
