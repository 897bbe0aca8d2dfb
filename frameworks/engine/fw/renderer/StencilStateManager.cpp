/*
 * Clips drawing to a shape by giving each nested layer one bit of the stencil buffer. The calls
 * must run as onBeforeVisit(), the shape, onAfterDrawStencil(), the content, onAfterVisit(), with
 * inner layers wholly inside the content step. The static s_layer, raised by the first call and
 * lowered by the last, picks the bit, so a missed call shifts the layers that follow. Each object
 * holds the GL state it found, which for an inner layer is the enclosing layer's test, so it
 * cannot be entered again before its onAfterVisit().
 */
#include "renderer/StencilStateManager.h"

#include <string>

#include "base/fwLog.h"
#include "math/MatrixStackCompat.h"
#include "renderer/DirectorBridge.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"

namespace fw {

// Starting at -1 makes the outermost layer number 0 after the increment, which gives it the lowest
// bit.
int StencilStateManager::s_layer = -1;

namespace {
// Keeps the default state block in step with the direct glDepthMask calls made here.
void recordDepthWrite(bool enabled)
{
    if (RenderState::StateBlock* defaults = RenderState::StateBlock::getDefault()) {
        defaults->setDepthWrite(enabled);
    }
}

// Layers one context can hold: one per stencil bit, and never more than a
// 32-bit mask can name.
int maxStencilLayers()
{
    GLint bits = 0;
    glGetIntegerv(GL_STENCIL_BITS, &bits);
    return bits < 32 ? bits : 32;
}
} // namespace

StencilStateManager::StencilStateManager() = default;

void StencilStateManager::saveState()
{
    GLint value = 0;
    _currentStencilEnabled = glIsEnabled(GL_STENCIL_TEST);
    glGetIntegerv(GL_STENCIL_WRITEMASK, &value);
    _currentStencilWriteMask = static_cast<GLuint>(value);
    glGetIntegerv(GL_STENCIL_FUNC, &value);
    _currentStencilFunc = static_cast<GLenum>(value);
    glGetIntegerv(GL_STENCIL_REF, &_currentStencilRef);
    glGetIntegerv(GL_STENCIL_VALUE_MASK, &value);
    _currentStencilValueMask = static_cast<GLuint>(value);
    glGetIntegerv(GL_STENCIL_FAIL, &value);
    _currentStencilFail = static_cast<GLenum>(value);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_FAIL, &value);
    _currentStencilPassDepthFail = static_cast<GLenum>(value);
    glGetIntegerv(GL_STENCIL_PASS_DEPTH_PASS, &value);
    _currentStencilPassDepthPass = static_cast<GLenum>(value);
}

void StencilStateManager::onBeforeVisit()
{
    ++s_layer;
    // Has to come before any stencil call below, or the layer's own settings would be saved as the
    // enclosing ones.
    saveState();

    const int maxLayers = maxStencilLayers();
    // With 8 stencil bits layers 0 to 7 fit and layer 8 overflows; with no stencil buffer even
    // layer 0 does.
    _overflowed = s_layer >= maxLayers;
    if (_overflowed) {
        // A shifted bit past the buffer would alias an enclosing layer (or be
        // undefined past bit 31); refuse the layer instead.
        log("StencilStateManager: clipping layer %d exceeds the %d stencil bits; it does not clip", s_layer, maxLayers);
        _mask_layer_le = 0;
        GLboolean depthWrite = GL_TRUE;
        glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
        _currentDepthWriteMask = depthWrite;
        glDepthMask(GL_FALSE);
        recordDepthWrite(false);
        // The shape must leave no trace: every fragment fails, nothing is written.
        glEnable(GL_STENCIL_TEST);
        glStencilMask(0);
        glStencilFunc(GL_NEVER, 0, 0);
        glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
        return;
    }

    const GLuint mask = 1u << s_layer;
    // This layer's bit and all lower ones: for layer 2 the mask is 4 and this is 4 | 3 = 7.
    _mask_layer_le = mask | (mask - 1);

    glEnable(GL_STENCIL_TEST);
    // Only this layer's bit is writable, so neither the quad nor the shape can disturb the bits of
    // enclosing layers.
    glStencilMask(mask);

    GLboolean depthWrite = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrite);
    _currentDepthWriteMask = depthWrite;
    glDepthMask(GL_FALSE);
    recordDepthWrite(false);

    glStencilFunc(GL_NEVER, mask, mask);
    // GL_NEVER fails every fragment, so no colour is drawn and the fail operation does the
    // writing. The quad resets the bit everywhere: to 0 normally, to 1 when inverted.
    glStencilOp(!_inverted ? GL_ZERO : GL_REPLACE, GL_KEEP, GL_KEEP);
    drawFullScreenQuadClearStencil();

    glStencilFunc(GL_NEVER, mask, mask);
    // The shape writes the opposite value, so the bit ends up 1 inside the shape, or 1 outside it
    // when inverted. Either way 1 means that content may draw.
    glStencilOp(!_inverted ? GL_REPLACE : GL_ZERO, GL_KEEP, GL_KEEP);
}

void StencilStateManager::onAfterDrawStencil()
{
    glDepthMask(_currentDepthWriteMask);
    recordDepthWrite(_currentDepthWriteMask != GL_FALSE);

    if (_overflowed) {
        // The content keeps the enclosing layers' test, or none.
        glStencilFunc(_currentStencilFunc, _currentStencilRef, _currentStencilValueMask);
        glStencilOp(_currentStencilFail, _currentStencilPassDepthFail, _currentStencilPassDepthPass);
        if (!_currentStencilEnabled) {
            glDisable(GL_STENCIL_TEST);
        }
        return;
    }
    // Passes where all bits up to this layer are set. For layer 2 the mask is 7: a stored 7
    // passes, while 5 fails because layer 1 excludes that pixel.
    glStencilFunc(GL_EQUAL, _mask_layer_le, _mask_layer_le);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void StencilStateManager::onAfterVisit()
{
    glStencilFunc(_currentStencilFunc, _currentStencilRef, _currentStencilValueMask);
    glStencilOp(_currentStencilFail, _currentStencilPassDepthFail, _currentStencilPassDepthPass);
    // The write mask is put back only here, for overflowed layers too, whose mask has been 0 since
    // onBeforeVisit().
    glStencilMask(_currentStencilWriteMask);
    if (!_currentStencilEnabled) {
        glDisable(GL_STENCIL_TEST);
    }
    --s_layer;
}

void StencilStateManager::drawFullScreenQuadClearStencil()
{
    MatrixStackHost* stacks = getMatrixStackHost();
    // With both matrices set to identity, the corners at -1 and 1 are clip coordinates and span
    // the whole viewport.
    if (stacks) {
        stacks->pushMatrixStack(DirectorBridge::MATRIX_STACK_MODELVIEW);
        stacks->loadMatrixStack(DirectorBridge::MATRIX_STACK_MODELVIEW, Mat4::IDENTITY);
        stacks->pushMatrixStack(DirectorBridge::MATRIX_STACK_PROJECTION);
        stacks->loadMatrixStack(DirectorBridge::MATRIX_STACK_PROJECTION, Mat4::IDENTITY);
    }

    static const GLfloat vertices[] = {-1.0f, -1.0f, 1.0f, -1.0f, 1.0f, 1.0f, -1.0f, 1.0f};
    // The key is made once: a frame of clipping layers builds no string.
    static const std::string key = GLProgram::SHADER_NAME_POSITION_U_COLOR;
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(key);
    if (program) {
        const GLint colorLocation = program->getUniformLocation("u_color");
        const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        program->use();
        program->setUniformsForBuiltins();
        program->setUniformLocationWith4fv(colorLocation, white, 1);

        // With no array buffer bound, the pointer below is read as an address in memory; with one
        // bound it would be taken as an offset into that buffer.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION);
        glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, vertices);
        glDrawArrays(GL_TRIANGLE_FAN, 0, 4);

        DirectorBridge* director = DirectorBridge::get();
        if (Renderer* renderer = director ? director->getRenderer() : nullptr) {
            renderer->addDrawnBatches(1);
            renderer->addDrawnVertices(4);
        }
    } else {
        log("StencilStateManager: program %s is missing; the layer's bit is not cleared",
            GLProgram::SHADER_NAME_POSITION_U_COLOR);
    }

    // Runs even when the program was missing, so each push above has its pop.
    if (stacks) {
        stacks->popMatrixStack(DirectorBridge::MATRIX_STACK_PROJECTION);
        stacks->popMatrixStack(DirectorBridge::MATRIX_STACK_MODELVIEW);
    }
}

} // namespace fw
