// Fixed-function GL state (blending, culling, depth) as blocks that materials
// and drawing nodes apply, and the process-wide default block that mirrors
// what the GL context holds so that only real differences reach the GL.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "math/BlendFunc.h"

namespace fw {

class Pass;
class Texture2D;

// The common base of materials, techniques and passes: each level holds a
// block, and a pass draws with the blocks of its whole chain, lowest last.
class RenderState : public Ref {
public:
    // Creates the default block (when there is none) and has the GL state
    // cache report its blend changes into it.
    static void initialize();
    // Releases the default block and stops the reports.
    static void finalize();

    class StateBlock : public Ref {
    public:
        // One bit per state, set while the state differs from its default.
        enum : int64_t {
            RS_BLEND = 1,
            RS_BLEND_FUNC = 2,
            RS_CULL_FACE = 4,
            RS_DEPTH_TEST = 8,
            RS_DEPTH_WRITE = 0x10,
            RS_DEPTH_FUNC = 0x20,
            RS_CULL_FACE_SIDE = 0x40,
            RS_FRONT_FACE = 0x800,
        };

        // Autoreleased, every state at its default.
        static StateBlock* create();

        // The block that records the GL context's state; null outside the
        // director's life (between finalize and the next initialize).
        static StateBlock* getDefault() { return s_defaultState; }

        // Puts back the defaults of every state the context has changed and
        // this block does not set, then applies this block.
        void bind();
        // Applies the states this block sets where the context differs.
        void bindNoRestore();
        // Puts back the default of every state the context has changed,
        // except those whose bits are in `overrideBits`.
        static void restore(int64_t overrideBits);

        void cloneInto(StateBlock* block) const;

        // The text interface of material files: exact keys, "true" only for
        // true, enumerated values in any case; unknown keys are ignored.
        void setState(const std::string& key, const std::string& value);

        void setBlend(bool enabled);
        void setBlendFunc(const BlendFunc& blendFunc);
        void setBlendSrc(GLenum src);
        void setBlendDst(GLenum dst);
        void setCullFace(bool enabled);
        void setCullFaceSide(GLenum side);
        void setDepthTest(bool enabled);
        void setDepthWrite(bool enabled);
        void setDepthFunction(GLenum func);

        bool isBlend() const { return _blendEnabled; }
        BlendFunc getBlendFunc() const { return BlendFunc{_blendSrc, _blendDst}; }
        bool isCullFace() const { return _cullFaceEnabled; }
        GLenum getCullFaceSide() const { return _cullFaceSide; }
        GLenum getFrontFace() const { return _frontFace; }
        bool isDepthTest() const { return _depthTestEnabled; }
        bool isDepthWrite() const { return _depthWriteEnabled; }
        GLenum getDepthFunction() const { return _depthFunction; }
        int64_t getBits() const { return _bits; }

        // Constant on purpose, so that no caller caches on a block.
        uint32_t getHash() const { return 0x12345678; }
        bool isDirty() const { return true; }

        StateBlock() = default;
        ~StateBlock() override = default;

    private:
        friend class RenderState;

        void setFrontFace(GLenum winding);
        void setBit(int64_t bit, bool on) { _bits = on ? (_bits | bit) : (_bits & ~bit); }
        void updateBlendFuncBit() { setBit(RS_BLEND_FUNC, !(_blendSrc == GL_ONE && _blendDst == GL_ZERO)); }

        bool _cullFaceEnabled = false;
        bool _depthTestEnabled = true;
        bool _depthWriteEnabled = false;
        GLenum _depthFunction = GL_LESS;
        bool _blendEnabled = true;
        GLenum _blendSrc = GL_ONE;
        GLenum _blendDst = GL_ZERO;
        GLenum _cullFaceSide = GL_BACK;
        GLenum _frontFace = GL_CCW;
        int64_t _bits = 0;

        static StateBlock* s_defaultState;
    };

    // Retained; null draws without a texture of this level.
    void setTexture(Texture2D* texture);
    Texture2D* getTexture() const { return _texture; }

    StateBlock* getStateBlock() const { return _state; }
    void setStateBlock(StateBlock* state);

    // Walking up from this state, the first whose parent is `below` or that
    // has no parent; null when this state is `below` itself. With null it is
    // the root, with the root the child on the way down to this state.
    RenderState* getTopmost(RenderState* below);
    RenderState* getParent() const { return _parent; }
    // Stores the level above, not retained (that level owns this one); when
    // that level goes first, this state forgets it. A parent that has this
    // state in its own chain would close a loop, which every walk up the
    // chain would follow for ever: it is ignored.
    void setParent(RenderState* parent);
    // Whether state is this one or one of the levels above it.
    bool hasInChain(const RenderState* state) const;

    // The name of this level; techniques and materials keep their own.
    const std::string& getName() const { return _name; }

    // Binds the pass's texture and the blocks of its chain: first the
    // defaults of what no level sets, then material, technique and pass.
    void bind(Pass* pass);

protected:
    RenderState();
    ~RenderState() override;

    // Copies the block, shares the texture and the parent.
    void cloneInto(RenderState* renderState) const;

    uint32_t _hash = 0;
    bool _hashDirty = true;
    StateBlock* _state = nullptr;
    // Not retained: the level above owns this one.
    RenderState* _parent = nullptr;
    Texture2D* _texture = nullptr;
    std::string _name;

private:
    // The states whose parent this one is, told when it goes.
    std::vector<RenderState*> _dependents;
};

} // namespace fw
