// The stencil set-up around one clipping layer: clipping nodes and layouts run
// its three steps from custom commands around their stencil shape and content.
#pragma once

#include <GLES2/gl2.h>

namespace fw {

class StencilStateManager {
public:
    StencilStateManager();

    // Runs before the stencil shape: saves the stencil and depth-write state,
    // clears this layer's bit over the screen and makes the shape write it.
    void onBeforeVisit();
    // Runs between the shape and the content: the content draws only where
    // this layer's bit and those of all enclosing layers are set.
    void onAfterDrawStencil();
    // Runs after the content: puts back what onBeforeVisit saved.
    void onAfterVisit();

    void setAlphaThreshold(float alphaThreshold) { _alphaThreshold = alphaThreshold; }
    float getAlphaThreshold() const { return _alphaThreshold; }
    void setInverted(bool inverted) { _inverted = inverted; }
    bool isInverted() const { return _inverted; }

    // The nesting depth of layers being visited now: -1 outside any.
    static int getCurrentLayer() { return s_layer; }

private:
    void drawFullScreenQuadClearStencil();
    void saveState();

    float _alphaThreshold = 1.0f;
    bool _inverted = false;

    GLboolean _currentStencilEnabled = GL_FALSE;
    GLuint _currentStencilWriteMask = ~0u;
    GLenum _currentStencilFunc = GL_ALWAYS;
    GLint _currentStencilRef = 0;
    GLuint _currentStencilValueMask = ~0u;
    GLenum _currentStencilFail = GL_KEEP;
    GLenum _currentStencilPassDepthFail = GL_KEEP;
    GLenum _currentStencilPassDepthPass = GL_KEEP;
    GLboolean _currentDepthWriteMask = GL_TRUE;

    GLuint _mask_layer_le = 0;
    // Set when this layer lies beyond the stencil buffer's bits: it then
    // clips nothing of its own and leaves the enclosing layers' test in force.
    bool _overflowed = false;

    static int s_layer;
};

} // namespace fw
