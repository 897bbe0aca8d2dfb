/*
 * Fills a reusable draw command and turns its material into a number that can be compared cheaply.
 * Each init stores the geometry and transform, then passes texture, program state and blend
 * function to setMaterial, which rehashes them only on a change. At draw time useMaterial puts the
 * stored material into GL, so an init must come first.
 */
#include "renderer/TrianglesCommand.h"

// Inlined: the hash is small and needs no library at link time.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/SortKeyBytes.h"
#include "renderer/Texture2D.h"

namespace fw {

using sortkey::putLE32;
using sortkey::putLE64;

TrianglesCommand::TrianglesCommand() : _mv(Mat4::IDENTITY)
{
    _type = Type::TRIANGLES_COMMAND;
}

TrianglesCommand::~TrianglesCommand() = default;

// The program state is kept as a bare pointer without a retain, so it must stay alive until the
// command is drawn.
void TrianglesCommand::setMaterial(GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType)
{
    if (_textureID != textureID || _blendType.src != blendType.src || _blendType.dst != blendType.dst ||
        _glProgramState != glProgramState) {
        _textureID = textureID;
        _blendType = blendType;
        _glProgramState = glProgramState;
        generateMaterialID();
    }
}

void TrianglesCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
                            const Triangles& triangles, const Mat4& mv, uint32_t flags)
{
    RenderCommand::init(globalOrder, mv, flags);

    _triangles = triangles;
    // Drops a trailing partial triangle: 8 indices become 6.
    if (_triangles.indexCount % 3 != 0) {
        _triangles.indexCount -= _triangles.indexCount % 3;
    }
    _mv = mv;
    // A reused command may still point at a caller's matrix, which getModelView would prefer to
    // the copy just made.
    _stableModelView = nullptr;
    _colorTint = Color4B::WHITE;
    _texelAligned = false;
    setMaterial(textureID, glProgramState, blendType);
}

void TrianglesCommand::init(float globalOrder, Texture2D* texture, GLProgramState* glProgramState, BlendFunc blendType,
                            const Triangles& triangles, const Mat4& mv, uint32_t flags)
{
    init(globalOrder, texture ? texture->getName() : 0, glProgramState, blendType, triangles, mv, flags);
    // Set on every call, so a texture without a companion clears the name left by an earlier one.
    _alphaTextureID = texture ? texture->getAlphaTextureName() : 0;
}

void TrianglesCommand::generateMaterialID()
{
    unsigned char record[24] = {};
    putLE32(record + 0, _textureID);
    putLE32(record + 4, _blendType.src);
    putLE32(record + 8, _blendType.dst);
    // Bytes 12-15 stay zero.
    putLE64(record + 16, static_cast<uint64_t>(reinterpret_cast<uintptr_t>(_glProgramState)));
    _materialID = XXH32(record, sizeof(record), 0);
}

void TrianglesCommand::useMaterial() const
{
    GL::bindTexture2D(_textureID);
    if (_alphaTextureID != 0) {
        GL::bindTexture2DN(1, _alphaTextureID);
    }
    GL::blendFunc(_blendType.src, _blendType.dst);
    if (_glProgramState) {
        _glProgramState->apply(getModelView());
    }
}

} // namespace fw
