// Batchable 2D geometry: triangles over caller-owned vertices with one
// texture, blend function and program state. Consecutive commands with equal
// material ids are drawn with one call.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>

#include "math/BlendFunc.h"
#include "renderer/RenderCommand.h"
#include "renderer/VertexTypes.h"

namespace fw {

class GLProgramState;
class Texture2D;

class TrianglesCommand : public RenderCommand {
public:
    // Points at the caller's arrays, which must live until the frame is
    // drawn; indices are relative to this command's own vertices.
    struct Triangles {
        V3F_C4B_T2F* verts = nullptr;
        unsigned short* indices = nullptr;
        int vertCount = 0;
        int indexCount = 0;
    };

    TrianglesCommand();
    ~TrianglesCommand() override;

    // The index count is lowered to a whole number of triangles. The material
    // id is recomputed only when texture, blend or program state changed.
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
              const Triangles& triangles, const Mat4& mv, uint32_t flags);
    void init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
              const Triangles& triangles, const Mat4& mv)
    {
        init(globalOrder, textureID, glProgramState, blendType, triangles, mv, 0);
    }
    // Also takes the texture's alpha companion (0 when it has none).
    void init(float globalOrder, Texture2D* texture, GLProgramState* glProgramState, BlendFunc blendType,
              const Triangles& triangles, const Mat4& mv, uint32_t flags);
    // The same, reading the model-view where the caller keeps it rather than
    // copying it: mv must stay as it is until the frame is drawn (a node's
    // own model-view matrix, set by its visit, does). Takes the texture's
    // name and its alpha companion's (0 for none).
    void initWithStableModelView(float globalOrder, GLuint textureID, GLuint alphaTextureID,
                                 GLProgramState* glProgramState, BlendFunc blendType, const Triangles& triangles,
                                 const Mat4& mv, uint32_t flags)
    {
        RenderCommand::init(globalOrder, mv, flags);
        _triangles = triangles;
        if (_triangles.indexCount % 3 != 0) {
            _triangles.indexCount -= _triangles.indexCount % 3;
        }
        _stableModelView = &mv;
        _colorTint = Color4B::WHITE;
        _texelAligned = false;
        if (_textureID != textureID || _blendType.src != blendType.src || _blendType.dst != blendType.dst ||
            _glProgramState != glProgramState) {
            setMaterial(textureID, glProgramState, blendType);
        }
        _alphaTextureID = alphaTextureID;
    }

    // A colour every vertex colour is multiplied by as the renderer copies
    // the vertices into its batch (per channel, tint x colour / 255 rounded),
    // so that a program need not multiply by a colour uniform in every
    // fragment. White, which init sets, leaves the colours as they are; set
    // it after init.
    void setColorTint(const Color4B& tint) { _colorTint = tint; }
    const Color4B& getColorTint() const { return _colorTint; }
    bool isColorTinted() const
    {
        return _colorTint.r != 255 || _colorTint.g != 255 || _colorTint.b != 255 || _colorTint.a != 255;
    }

    // Whether the command's quads sit on the texel grid: each an unrotated
    // rectangle on whole units of the model-view's space at z = 0, as many
    // units wide and high as the texels it shows, which start on a texel
    // edge; its texture is filtered with plain GL_LINEAR, has no alpha
    // companion, and its program places vertices by the projection alone.
    // Where the model-view moves by whole units only and the projection
    // shows one unit as one window pixel, every fragment then samples a
    // texel's centre, so nearest sampling draws the same picture with less
    // work: the renderer samples such a batch so. Init clears it; set it
    // after init.
    void setTexelAligned(bool aligned) { _texelAligned = aligned; }
    bool isTexelAligned() const { return _texelAligned; }

    // Binds the texture(s), sets the blend function and applies the program
    // state with the model-view.
    void useMaterial() const;

    uint32_t getMaterialID() const { return _materialID; }
    GLuint getTextureID() const { return _textureID; }
    GLuint getAlphaTextureID() const { return _alphaTextureID; }
    const Triangles& getTriangles() const { return _triangles; }
    int getVertexCount() const { return _triangles.vertCount; }
    int getIndexCount() const { return _triangles.indexCount; }
    const V3F_C4B_T2F* getVertices() const { return _triangles.verts; }
    const unsigned short* getIndices() const { return _triangles.indices; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }
    BlendFunc getBlendType() const { return _blendType; }
    const Mat4& getModelView() const { return _stableModelView ? *_stableModelView : _mv; }

protected:
    // XXH32 (seed 0) of texture name, blend source and destination, four zero
    // bytes and the program state's address: equal materials, equal ids.
    void generateMaterialID();
    void setMaterial(GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType);

    // What the renderer reads of every command first: the arrays and their
    // sizes, right after the command's type.
    Triangles _triangles;
    uint32_t _materialID = 0;
    GLuint _textureID = 0;
    GLProgramState* _glProgramState = nullptr;
    BlendFunc _blendType = BlendFunc::DISABLE;
    GLuint _alphaTextureID = 0;
    Color4B _colorTint = Color4B::WHITE;
    bool _texelAligned = false;
    // The caller's model-view (initWithStableModelView), or null when the
    // copy below holds it.
    const Mat4* _stableModelView = nullptr;
    // Last: a command that reads its node's matrix never touches it.
    Mat4 _mv;
};

} // namespace fw
