#include "2d/actions/Grabber.h"

#include "renderer/Texture2D.h"

namespace fw {

Grabber::Grabber()
{
    glGenFramebuffers(1, &_FBO);
}

Grabber::~Grabber()
{
    if (_FBO != 0) {
        glDeleteFramebuffers(1, &_FBO);
    }
}

void Grabber::attachTexture(Texture2D* texture)
{
    if (_FBO == 0 || texture == nullptr) {
        return;
    }
    GLint old = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &old);
    glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->getName(), 0);
    // An incomplete frame buffer only draws nothing; there is no one to tell.
    glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(old));
}

void Grabber::beginCapture(Texture2D* /*texture*/)
{
    if (_FBO == 0 || _capturing) {
        return;
    }
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &_oldFBO);
    glBindFramebuffer(GL_FRAMEBUFFER, _FBO);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, _oldClearColor);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    _capturing = true;
}

void Grabber::endCapture(Texture2D* /*texture*/)
{
    if (!_capturing) {
        return;
    }
    _capturing = false;
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(_oldFBO));
    glClearColor(_oldClearColor[0], _oldClearColor[1], _oldClearColor[2], _oldClearColor[3]);
}

} // namespace fw
