// 3D geometry in GL buffers drawn once per pass of a material, or with a
// program state, a texture and a render-state block. Consecutive meshes with
// equal material ids share one set of bound buffers and state.
#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>

#include "math/BlendFunc.h"
#include "renderer/RenderCommand.h"
#include "renderer/RenderState.h"

namespace fw {

class GLProgramState;
class Material;

class MeshCommand : public RenderCommand {
public:
    MeshCommand();
    // Deletes the vertex-array object when one was built.
    ~MeshCommand() override;

    // Always 3D, whatever the flags. Draws once per pass of the material's
    // current technique; each pass binds its own attributes and state.
    void init(float globalZOrder, Material* material, GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive,
              GLenum indexFormat, ptrdiff_t indexCount, const Mat4& mv, uint32_t flags);
    // Always 3D, whatever the flags.
    void init(float globalZOrder, GLuint textureID, GLProgramState* glProgramState, RenderState::StateBlock* stateBlock,
              GLuint vertexBuffer, GLuint indexBuffer, GLenum primitive, GLenum indexFormat, ptrdiff_t indexCount,
              const Mat4& mv, uint32_t flags);

    // XXH32 (seed 0) of texture, program state, buffers and blend function.
    void genMaterialID(GLuint texID, void* glProgramState, GLuint vertexBuffer, GLuint indexBuffer, BlendFunc blend);
    uint32_t getMaterialID() const { return _materialID; }

    // The renderer's batching steps: bind the buffers once, draw each mesh,
    // then unbind and put the default GL state back.
    void preBatchDraw();
    void batchDraw();
    void postBatchDraw();
    // Everything for one unbatched draw.
    void execute();

    Material* getMaterial() const { return _material; }
    GLuint getTextureID() const { return _textureID; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    RenderState::StateBlock* getStateBlock() const { return _stateBlock; }
    GLuint getVertexBuffer() const { return _vertexBuffer; }
    GLuint getIndexBuffer() const { return _indexBuffer; }
    GLenum getPrimitive() const { return _primitive; }
    GLenum getIndexFormat() const { return _indexFormat; }
    ptrdiff_t getIndexCount() const { return _indexCount; }
    const Mat4& getModelView() const { return _mv; }
    GLuint getVAO() const { return _vao; }

protected:
    void buildVAO();
    void releaseVAO();
    void draw();
    // The form without a material: its texture and state block, then draw.
    void drawWithTextureAndState();
    // Every pass of the material's current technique: bind, draw, unbind.
    void drawPasses(bool bindAttributes);

    uint32_t _materialID = 0;
    GLuint _vao = 0;
    GLuint _vertexBuffer = 0;
    GLuint _indexBuffer = 0;
    GLenum _primitive = GL_TRIANGLES;
    GLenum _indexFormat = GL_UNSIGNED_SHORT;
    ptrdiff_t _indexCount = 0;
    Mat4 _mv;
    // None of these is retained: the owning mesh keeps them alive.
    Material* _material = nullptr;
    GLProgramState* _glProgramState = nullptr;
    RenderState::StateBlock* _stateBlock = nullptr;
    GLuint _textureID = 0;
};

} // namespace fw
