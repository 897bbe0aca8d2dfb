/*
 * Holds the state of one draw and puts it in force around that draw: callers bind, draw, then
 * unbind. The program state and attribute binding are retained. A pass without its own program
 * state climbs through its technique and material to the target node and asks the resolver, a
 * single function shared by all passes, so that route gives nothing until one is installed.
 * getHash condenses the state into a cached number.
 */
#include "renderer/Pass.h"

#include <new>

#include "base/fwCreate.h"
#include "base/fwMacros.h"
#include "renderer/GLProgramState.h"
#include "renderer/Material.h"
#include "renderer/Technique.h"
#include "renderer/Texture2D.h"
#include "renderer/VertexAttribBinding.h"

namespace fw {

namespace {

Pass::NodeProgramStateResolver s_nodeProgramStateResolver = nullptr;

} // namespace

void Pass::setNodeProgramStateResolver(NodeProgramStateResolver resolver)
{
    s_nodeProgramStateResolver = resolver;
}

Pass* Pass::create(Technique* technique)
{
    return createInitialized<Pass>([&](Pass* object) { return object->init(technique); });
}

Pass* Pass::createWithGLProgramState(Technique* technique, GLProgramState* programState)
{
    return createInitialized<Pass>(
        [&](Pass* object) { return object->initWithGLProgramState(technique, programState); });
}

Pass::~Pass()
{
    FW_SAFE_RELEASE(_glProgramState);
    FW_SAFE_RELEASE(_vertexAttribBinding);
}

bool Pass::init(Technique* technique)
{
    // Without a state block the pass is unusable, so creation fails here and create hands back no
    // pass.
    if (!_state) {
        return false;
    }
    setParent(technique);
    return true;
}

bool Pass::initWithGLProgramState(Technique* technique, GLProgramState* glProgramState)
{
    if (!init(technique)) {
        return false;
    }
    setGLProgramState(glProgramState);
    return true;
}

void Pass::setGLProgramState(GLProgramState* glProgramState)
{
    if (_glProgramState == glProgramState) {
        return;
    }
    // The new state is retained before the old one is released, in case the old one holds the last
    // reference to it.
    FW_SAFE_RETAIN(glProgramState);
    FW_SAFE_RELEASE(_glProgramState);
    _glProgramState = glProgramState;
    // The program's name is part of the hash, so the cached value no longer holds.
    _hashDirty = true;
}

void Pass::setVertexAttribBinding(VertexAttribBinding* binding)
{
    if (_vertexAttribBinding == binding) {
        return;
    }
    FW_SAFE_RETAIN(binding);
    FW_SAFE_RELEASE(_vertexAttribBinding);
    _vertexAttribBinding = binding;
}

GLProgramState* Pass::drawingProgramState() const
{
    if (_glProgramState) {
        return _glProgramState;
    }
    // A script may hang a pass under any render state: look the levels up
    // by their kind.
    auto* technique = dynamic_cast<Technique*>(_parent);
    // Each level is checked before the next is asked, so a pass with no parent, as clone leaves
    // it, ends with null.
    auto* material = technique ? dynamic_cast<Material*>(technique->getParent()) : nullptr;
    if (material && material->getTarget() && s_nodeProgramStateResolver) {
        return s_nodeProgramStateResolver(material->getTarget());
    }
    return nullptr;
}

uint32_t Pass::getHash() const
{
    auto* self = const_cast<Pass*>(this);
    // Recomputed when the pass itself or its state block has changed; otherwise the cached value
    // is returned. The cast lets this const getter store the result.
    if (_hashDirty || (_state && _state->isDirty())) {
        const uint32_t program =
            (_glProgramState && _glProgramState->getGLProgram()) ? _glProgramState->getGLProgram()->getProgram() : 0;
        const uint32_t texture = _texture ? _texture->getName() : 0xFFFFFFFFu;
        const uint32_t block = _state ? _state->getHash() : 0;
        // For example, program 3, texture 5 and block hash 0 give 3 ^ 5 ^ 0 = 6. Different states
        // can share a hash, so equal values do not prove equal states.
        self->_hash = program ^ texture ^ block;
        self->_hashDirty = false;
    }
    return _hash;
}

void Pass::bind(const Mat4& modelView)
{
    bind(modelView, true);
}

void Pass::bind(const Mat4& modelView, bool bindAttributes)
{
    if (bindAttributes && _vertexAttribBinding) {
        _vertexAttribBinding->bind();
    }
    // A pass with nothing to draw with still sets its fixed-function state,
    // so that unbind has a matching state to undo.
    if (GLProgramState* glProgramState = drawingProgramState()) {
        glProgramState->applyGLProgram(modelView);
        glProgramState->applyUniforms();
    }
    RenderState::bind(this);
}

void Pass::unbind()
{
    // Zero names no state to keep, so everything goes back to its default.
    RenderState::StateBlock::restore(0);
    if (_vertexAttribBinding) {
        _vertexAttribBinding->unbind();
    }
}

Pass* Pass::clone() const
{
    return createInitialized<Pass>([&](Pass* pass) {
        if (!pass->init(nullptr)) {
            // The copy starts without a parent; until it gets one, it can draw only with a program
            // state of its own.
            return false;
        }
        RenderState::cloneInto(pass);
        if (_glProgramState) {
            // Cloned so that uniforms set on the copy do not reach this pass; a pass relying on
            // the target node's state passes that reliance on.
            pass->setGLProgramState(_glProgramState->clone());
        }
        pass->setVertexAttribBinding(_vertexAttribBinding);
        return true;
    });
}

} // namespace fw
