/*
 * Applies layered GL state: blend, cull and depth settings held in StateBlocks, which hang on a
 * chain of RenderStates linked by parent. A block's bits mark the states where it departs from a
 * fixed set of defaults, while the static default block records what the GL context has at
 * present. Binding a pass gathers the bits of its whole chain, has restore put the other changed
 * states back to their defaults, then lets each level apply its own, calling GL only where the
 * record differs. Blocks take effect only between initialize and finalize.
 */
#include "renderer/RenderState.h"

#include <algorithm>
#include <cctype>
#include <new>

#include "base/fwCreate.h"
#include "base/fwMacros.h"
#include "renderer/GLStateCache.h"
#include "renderer/Pass.h"
#include "renderer/Texture2D.h"

namespace fw {

// Null before initialize and after finalize; restore and bindNoRestore then return at once and
// leave GL alone.
RenderState::StateBlock* RenderState::StateBlock::s_defaultState = nullptr;

namespace {

// What the GL state cache applied is what the context now has.
void mirrorBlendState(bool enabled, GLenum src, GLenum dst)
{
    RenderState::StateBlock* defaults = RenderState::StateBlock::getDefault();
    if (!defaults) {
        return;
    }
    defaults->setBlend(enabled);
    // A report of disabled blending leaves the recorded factors as they were.
    if (enabled) {
        defaults->setBlendFunc(BlendFunc{src, dst});
    }
}

std::string upperCase(const std::string& text)
{
    std::string upper = text;
    for (char& c : upper) {
        // The cast to unsigned char is needed because toupper is undefined for negative values,
        // which bytes beyond ASCII can have where char is signed.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

// An exact match, unlike the other parsers, which ignore case: "TRUE" and "1" both give false.
bool parseBoolean(const std::string& value)
{
    return value == "true";
}

// An unknown name gives GL_ONE, for source and destination alike.
GLenum parseBlendFactor(const std::string& value)
{
    struct Entry {
        const char* name;
        GLenum factor;
    };
    static const Entry kFactors[] = {
        {"ZERO", GL_ZERO},
        {"ONE", GL_ONE},
        {"SRC_COLOR", GL_SRC_COLOR},
        {"ONE_MINUS_SRC_COLOR", GL_ONE_MINUS_SRC_COLOR},
        {"DST_COLOR", GL_DST_COLOR},
        {"ONE_MINUS_DST_COLOR", GL_ONE_MINUS_DST_COLOR},
        {"SRC_ALPHA", GL_SRC_ALPHA},
        {"ONE_MINUS_SRC_ALPHA", GL_ONE_MINUS_SRC_ALPHA},
        {"DST_ALPHA", GL_DST_ALPHA},
        {"ONE_MINUS_DST_ALPHA", GL_ONE_MINUS_DST_ALPHA},
        {"CONSTANT_ALPHA", GL_CONSTANT_ALPHA},
        {"ONE_MINUS_CONSTANT_ALPHA", GL_ONE_MINUS_CONSTANT_ALPHA},
        {"SRC_ALPHA_SATURATE", GL_SRC_ALPHA_SATURATE},
    };
    const std::string upper = upperCase(value);
    for (const Entry& entry : kFactors) {
        if (upper == entry.name) {
            return entry.factor;
        }
    }
    return GL_ONE;
}

GLenum parseCullFaceSide(const std::string& value)
{
    const std::string upper = upperCase(value);
    if (upper == "FRONT") {
        return GL_FRONT;
    }
    if (upper == "FRONT_AND_BACK") {
        return GL_FRONT_AND_BACK;
    }
    // Unknown names end at the default side, which leaves the block's RS_CULL_FACE_SIDE bit clear.
    return GL_BACK;
}

GLenum parseFrontFace(const std::string& value)
{
    return upperCase(value) == "CW" ? GL_CW : GL_CCW;
}

GLenum parseDepthFunction(const std::string& value)
{
    struct Entry {
        const char* name;
        GLenum func;
    };
    static const Entry kFunctions[] = {
        {"NEVER", GL_NEVER},     {"LESS", GL_LESS},         {"EQUAL", GL_EQUAL},   {"LEQUAL", GL_LEQUAL},
        {"GREATER", GL_GREATER}, {"NOTEQUAL", GL_NOTEQUAL}, {"GEQUAL", GL_GEQUAL}, {"ALWAYS", GL_ALWAYS},
    };
    const std::string upper = upperCase(value);
    for (const Entry& entry : kFunctions) {
        if (upper == entry.name) {
            return entry.func;
        }
    }
    return GL_LESS;
}

// Changes GL only. The caller must update the default block as well, or later comparisons would go
// by a stale record.
void enableCap(GLenum cap, bool on)
{
    if (on) {
        glEnable(cap);
    } else {
        glDisable(cap);
    }
}

} // namespace

// The allocation can fail and leave _state null, which is why bind and cloneInto test it.
RenderState::RenderState() : _state(new (std::nothrow) StateBlock())
{
}

RenderState::~RenderState()
{
    // The pointers are cleared directly because setParent on a dependent would erase from
    // _dependents while this loop walks it. Without the clearing, dependents would keep a pointer
    // to a destroyed parent.
    for (RenderState* dependent : _dependents) {
        dependent->_parent = nullptr;
    }
    setParent(nullptr);
    FW_SAFE_RELEASE(_texture);
    FW_SAFE_RELEASE(_state);
}

void RenderState::setTexture(Texture2D* texture)
{
    if (_texture == texture) {
        return;
    }
    // Retaining first means that releasing the old texture cannot take the new one with it, should
    // the old one hold its last reference.
    FW_SAFE_RETAIN(texture);
    FW_SAFE_RELEASE(_texture);
    _texture = texture;
}

void RenderState::setStateBlock(StateBlock* state)
{
    if (_state == state) {
        return;
    }
    FW_SAFE_RETAIN(state);
    FW_SAFE_RELEASE(_state);
    _state = state;
}

// Returns the level just under `below`, or the root when `below` is null. For a pass P with parent
// T and grandparent M, null gives M, M gives T, T gives P, and P gives null, which ends the loop
// in bind.
RenderState* RenderState::getTopmost(RenderState* below)
{
    if (this == below) {
        return nullptr;
    }
    RenderState* state = this;
    while (state) {
        if (state->_parent == below || state->_parent == nullptr) {
            return state;
        }
        state = state->_parent;
    }
    return nullptr;
}

// The link is not retained; it stays valid because both ends are kept in step: a parent lists its
// dependents and clears their links when it dies. A parent that is this state or has it further up
// is refused and the old link stays, since a cycle would make the chain walks endless.
void RenderState::setParent(RenderState* parent)
{
    if (parent == _parent || (parent && parent->hasInChain(this))) {
        return;
    }
    if (_parent) {
        auto& siblings = _parent->_dependents;
        // Relies on this state being listed exactly once in its parent's _dependents, which holds
        // as long as _parent changes only here and in the parent's destructor.
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
    _parent = parent;
    if (parent) {
        parent->_dependents.push_back(this);
    }
}

// The state itself counts as part of its chain, so setParent also refuses a state as its own
// parent.
bool RenderState::hasInChain(const RenderState* state) const
{
    for (const RenderState* level = this; level; level = level->_parent) {
        if (level == state) {
            return true;
        }
    }
    return false;
}

void RenderState::bind(Pass* pass)
{
    if (!pass) {
        return;
    }
    // Only the pass's own texture is bound; those of its parents are not consulted.
    if (pass->_texture) {
        GL::bindTexture2D(pass->_texture->getName());
    }

    // The bits of all levels are joined before restoring, so a state that any level sets is not
    // first reset to its default and then set again.
    int64_t overrideBits = 0;
    for (RenderState* level = pass; level; level = level->_parent) {
        if (level->_state) {
            overrideBits |= level->_state->getBits();
        }
    }
    StateBlock::restore(overrideBits);

    // Top-down, so that a lower level wins where several set one state.
    RenderState* level = nullptr;
    while ((level = pass->getTopmost(level)) != nullptr) {
        if (level->_state) {
            level->_state->bindNoRestore();
        }
    }
}

// Copies the block's values into the target's own block, so the two blocks stay separate objects,
// but shares the texture and the parent. Dependents stay with the source.
void RenderState::cloneInto(RenderState* renderState) const
{
    if (!renderState || renderState == this) {
        return;
    }
    if (_state && renderState->_state) {
        _state->cloneInto(renderState->_state);
    }
    renderState->setTexture(_texture);
    renderState->setParent(_parent);
}

void RenderState::initialize()
{
    // A repeated call keeps the existing block, and with it the record of the context.
    if (!StateBlock::s_defaultState) {
        StateBlock::s_defaultState = new (std::nothrow) StateBlock();
    }
    GL::setBlendStateObserver(&mirrorBlendState);
}

void RenderState::finalize()
{
    // The observer goes first, so blend changes are no longer reported once the record is
    // released.
    GL::setBlendStateObserver(nullptr);
    FW_SAFE_RELEASE_NULL(StateBlock::s_defaultState);
}

// The block is autoreleased: a caller that keeps it must retain it, as setStateBlock does.
RenderState::StateBlock* RenderState::StateBlock::create()
{
    return autoreleased(new (std::nothrow) StateBlock());
}

// Binds this block on its own, without a chain: changed states it has no bit for return to their
// defaults.
void RenderState::StateBlock::bind()
{
    restore(_bits);
    bindNoRestore();
}

// Applies the states whose bits are set and leaves the others as they are. Each GL call is paired
// with an update of the default block, and both are skipped when the record already has the value.
void RenderState::StateBlock::bindNoRestore()
{
    StateBlock* defaults = s_defaultState;
    // Without a default block nothing records the context, so there is
    // nothing to compare with.
    if (!defaults || defaults == this) {
        return;
    }

    if ((_bits & RS_BLEND) && _blendEnabled != defaults->_blendEnabled) {
        enableCap(GL_BLEND, _blendEnabled);
        defaults->_blendEnabled = _blendEnabled;
    }
    if ((_bits & RS_BLEND_FUNC) && (_blendSrc != defaults->_blendSrc || _blendDst != defaults->_blendDst)) {
        // Goes through the cache rather than straight to GL, so that the cache's own idea of the
        // blend function stays right.
        GL::blendFunc(_blendSrc, _blendDst);
        defaults->_blendSrc = _blendSrc;
        defaults->_blendDst = _blendDst;
    }
    if ((_bits & RS_CULL_FACE) && _cullFaceEnabled != defaults->_cullFaceEnabled) {
        enableCap(GL_CULL_FACE, _cullFaceEnabled);
        defaults->_cullFaceEnabled = _cullFaceEnabled;
    }
    if ((_bits & RS_CULL_FACE_SIDE) && _cullFaceSide != defaults->_cullFaceSide) {
        glCullFace(_cullFaceSide);
        defaults->_cullFaceSide = _cullFaceSide;
    }
    if ((_bits & RS_FRONT_FACE) && _frontFace != defaults->_frontFace) {
        glFrontFace(_frontFace);
        defaults->_frontFace = _frontFace;
    }
    if ((_bits & RS_DEPTH_TEST) && _depthTestEnabled != defaults->_depthTestEnabled) {
        enableCap(GL_DEPTH_TEST, _depthTestEnabled);
        defaults->_depthTestEnabled = _depthTestEnabled;
    }
    if ((_bits & RS_DEPTH_WRITE) && _depthWriteEnabled != defaults->_depthWriteEnabled) {
        glDepthMask(_depthWriteEnabled ? GL_TRUE : GL_FALSE);
        defaults->_depthWriteEnabled = _depthWriteEnabled;
    }
    if ((_bits & RS_DEPTH_FUNC) && _depthFunction != defaults->_depthFunction) {
        glDepthFunc(_depthFunction);
        defaults->_depthFunction = _depthFunction;
    }

    // Marks these states as departing from the defaults, so that a later restore knows to reset
    // them.
    defaults->_bits |= _bits;
}

// Resets the states whose bit is set in the default block but not in overrideBits. If the context
// departs in cull face and depth write and the caller overrides cull face, only depth write is
// reset. Each reset also clears its bit, so the next call does not repeat it. The values here must
// match those the setters below treat as default.
void RenderState::StateBlock::restore(int64_t overrideBits)
{
    StateBlock* defaults = s_defaultState;
    // True when overrideBits covers every changed state, and also when nothing has changed.
    if (!defaults || (defaults->_bits & overrideBits) == defaults->_bits) {
        return;
    }
    // States the context changed that the caller does not set itself.
    auto needsRestore = [&](int64_t bit) { return (defaults->_bits & bit) != 0 && (overrideBits & bit) == 0; };

    if (needsRestore(RS_BLEND)) {
        glEnable(GL_BLEND);
        defaults->_blendEnabled = true;
        defaults->setBit(RS_BLEND, false);
    }
    if (needsRestore(RS_BLEND_FUNC)) {
        // The cache reports what it applies, which may touch the blend bit.
        GL::blendFunc(GL_ONE, GL_ZERO);
        defaults->_blendSrc = GL_ONE;
        defaults->_blendDst = GL_ZERO;
        defaults->setBit(RS_BLEND_FUNC, false);
    }
    if (needsRestore(RS_CULL_FACE)) {
        glDisable(GL_CULL_FACE);
        defaults->_cullFaceEnabled = false;
        defaults->setBit(RS_CULL_FACE, false);
    }
    if (needsRestore(RS_CULL_FACE_SIDE)) {
        glCullFace(GL_BACK);
        defaults->_cullFaceSide = GL_BACK;
        defaults->setBit(RS_CULL_FACE_SIDE, false);
    }
    if (needsRestore(RS_FRONT_FACE)) {
        glFrontFace(GL_CCW);
        defaults->_frontFace = GL_CCW;
        defaults->setBit(RS_FRONT_FACE, false);
    }
    if (needsRestore(RS_DEPTH_TEST)) {
        glEnable(GL_DEPTH_TEST);
        defaults->_depthTestEnabled = true;
        defaults->setBit(RS_DEPTH_TEST, false);
    }
    if (needsRestore(RS_DEPTH_WRITE)) {
        glDepthMask(GL_FALSE);
        defaults->_depthWriteEnabled = false;
        defaults->setBit(RS_DEPTH_WRITE, false);
    }
    if (needsRestore(RS_DEPTH_FUNC)) {
        glDepthFunc(GL_LESS);
        defaults->_depthFunction = GL_LESS;
        defaults->setBit(RS_DEPTH_FUNC, false);
    }
}

// The bits travel with the values, because bindNoRestore ignores a value whose bit is clear.
void RenderState::StateBlock::cloneInto(StateBlock* block) const
{
    if (!block || block == this) {
        return;
    }
    block->_cullFaceEnabled = _cullFaceEnabled;
    block->_depthTestEnabled = _depthTestEnabled;
    block->_depthWriteEnabled = _depthWriteEnabled;
    block->_depthFunction = _depthFunction;
    block->_blendEnabled = _blendEnabled;
    block->_blendSrc = _blendSrc;
    block->_blendDst = _blendDst;
    block->_cullFaceSide = _cullFaceSide;
    block->_frontFace = _frontFace;
    block->_bits = _bits;
}

// Keys are matched exactly, and an unknown key is ignored without a message. An unknown value
// still sets the state, to the fallback of its parser: "depthFunc" with "foo" sets GL_LESS.
void RenderState::StateBlock::setState(const std::string& key, const std::string& value)
{
    if (key == "blend") {
        setBlend(parseBoolean(value));
    } else if (key == "blendSrc") {
        setBlendSrc(parseBlendFactor(value));
    } else if (key == "blendDst") {
        setBlendDst(parseBlendFactor(value));
    } else if (key == "cullFace") {
        setCullFace(parseBoolean(value));
    } else if (key == "cullFaceSide") {
        setCullFaceSide(parseCullFaceSide(value));
    } else if (key == "frontFace") {
        setFrontFace(parseFrontFace(value));
    } else if (key == "depthTest") {
        setDepthTest(parseBoolean(value));
    } else if (key == "depthWrite") {
        setDepthWrite(parseBoolean(value));
    } else if (key == "depthFunc") {
        setDepthFunction(parseDepthFunction(value));
    }
}

// The bit means a departure from the default, and blending is on by default, so the bit is set
// when it is turned off. Turning it on clears the bit, and the block then has no say in the blend
// switch.
void RenderState::StateBlock::setBlend(bool enabled)
{
    _blendEnabled = enabled;
    setBit(RS_BLEND, !enabled);
}

// updateBlendFuncBit runs after each half, so the bit ends up judged on the final pair.
void RenderState::StateBlock::setBlendFunc(const BlendFunc& blendFunc)
{
    setBlendSrc(blendFunc.src);
    setBlendDst(blendFunc.dst);
}

void RenderState::StateBlock::setBlendSrc(GLenum src)
{
    _blendSrc = src;
    updateBlendFuncBit();
}

void RenderState::StateBlock::setBlendDst(GLenum dst)
{
    _blendDst = dst;
    updateBlendFuncBit();
}

// Culling is off by default, so here the bit follows the flag directly.
void RenderState::StateBlock::setCullFace(bool enabled)
{
    _cullFaceEnabled = enabled;
    setBit(RS_CULL_FACE, enabled);
}

void RenderState::StateBlock::setCullFaceSide(GLenum side)
{
    _cullFaceSide = side;
    setBit(RS_CULL_FACE_SIDE, side != GL_BACK);
}

void RenderState::StateBlock::setFrontFace(GLenum winding)
{
    _frontFace = winding;
    setBit(RS_FRONT_FACE, winding != GL_CCW);
}

// Inverted like setBlend, as restore turns the depth test on.
void RenderState::StateBlock::setDepthTest(bool enabled)
{
    _depthTestEnabled = enabled;
    setBit(RS_DEPTH_TEST, !enabled);
}

// Depth writes are off by default: a block that needs them must ask, and restore masks them again
// for the next one that does not.
void RenderState::StateBlock::setDepthWrite(bool enabled)
{
    _depthWriteEnabled = enabled;
    setBit(RS_DEPTH_WRITE, enabled);
}

void RenderState::StateBlock::setDepthFunction(GLenum func)
{
    _depthFunction = func;
    // GL_LESS is what restore sets, so choosing it leaves nothing to apply or undo.
    setBit(RS_DEPTH_FUNC, func != GL_LESS);
}

} // namespace fw
