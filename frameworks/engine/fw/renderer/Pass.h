// One draw of a mesh in a technique: the program state with its uniforms and
// textures, the vertex-attribute binding, and the pass's own render state.
#pragma once

#include <cstdint>

#include "renderer/RenderState.h"

namespace fw {

class GLProgramState;
class Mat4;
class Technique;
class VertexAttribBinding;

class Pass : public RenderState {
public:
    // Autoreleased; the technique is the parent (not retained).
    static Pass* create(Technique* technique);
    static Pass* createWithGLProgramState(Technique* technique, GLProgramState* programState);

    GLProgramState* getGLProgramState() const { return _glProgramState; }
    void setGLProgramState(GLProgramState* glProgramState);

    VertexAttribBinding* getVertexAttributeBinding() const { return _vertexAttribBinding; }
    void setVertexAttribBinding(VertexAttribBinding* binding);

    // Binds attributes (when asked and bound), the program with its uniforms,
    // then the texture and render states of the chain.
    void bind(const Mat4& modelView);
    void bind(const Mat4& modelView, bool bindAttributes);
    // Puts the whole context back to its defaults and unbinds the attributes.
    void unbind();

    // Program object XOR texture name (0xFFFFFFFF without one) XOR block hash.
    uint32_t getHash() const;

    // Autoreleased: the program state cloned, the attribute binding shared.
    Pass* clone() const;

    // What a pass without its own program state draws with: the program
    // state of its material's target node, asked of the scene graph, which
    // installs the resolver (the renderer cannot see nodes: it hands the
    // target over as the Ref it keeps).
    using NodeProgramStateResolver = GLProgramState* (*)(Ref* node);
    static void setNodeProgramStateResolver(NodeProgramStateResolver resolver);

    Pass() = default;
    ~Pass() override;

protected:
    friend class Technique;

    bool init(Technique* technique);
    bool initWithGLProgramState(Technique* technique, GLProgramState* glProgramState);
    // The state this pass draws with: its own, else the target node's.
    GLProgramState* drawingProgramState() const;

    GLProgramState* _glProgramState = nullptr;
    VertexAttribBinding* _vertexAttribBinding = nullptr;
};

} // namespace fw
