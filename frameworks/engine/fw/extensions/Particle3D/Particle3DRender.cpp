/*
 * Holds one counted reference to a GL state block. The setters write through to it, and copying
 * passes on the block itself, so renders that share it draw with the same state.
 */
#include "extensions/Particle3D/Particle3DRender.h"

namespace fw {

Particle3DRender::Particle3DRender() : _renderState(RenderState::StateBlock::create())
{
    _renderState->retain();
    _renderState->setCullFace(false);
    _renderState->setCullFaceSide(GL_BACK);
    _renderState->setDepthTest(false);
    _renderState->setDepthWrite(false);
    _renderState->setBlend(true);
}

Particle3DRender::~Particle3DRender()
{
    if (_renderState) {
        _renderState->release();
    }
}

void Particle3DRender::setDepthTestEnabled(bool enabled)
{
    _depthTestEnabled = enabled;
    _renderState->setDepthTest(enabled);
}

void Particle3DRender::setDepthWriteEnabled(bool enabled)
{
    _depthWriteEnabled = enabled;
    _renderState->setDepthWrite(enabled);
}

void Particle3DRender::setBlendFunc(const BlendFunc& blendFunc)
{
    _renderState->setBlendFunc(blendFunc);
}

void Particle3DRender::copyAttributesTo(Particle3DRender* other)
{
    if (!other || other == this) {
        return;
    }
    // Retained before the other's block is released: if only these two renders share one block,
    // its count goes from 2 to 3 and back to 2, where releasing first would drop it to 1.
    _renderState->retain();
    if (other->_renderState) {
        other->_renderState->release();
    }
    other->_renderState = _renderState;
    other->_visible = _visible;
    other->_scale = _scale;
    other->_depthTestEnabled = _depthTestEnabled;
    other->_depthWriteEnabled = _depthWriteEnabled;
}

} // namespace fw
