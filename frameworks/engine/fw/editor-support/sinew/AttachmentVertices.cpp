/*
 * Builds the triangle record an attachment draws with, owning its vertices and borrowing its
 * indices, and switches its texture on request. The starting texture is not retained; one given to
 * holdTexture is.
 */
#include "AttachmentVertices.h"

#include "renderer/Texture2D.h"

namespace sinew {

AttachmentVertices::AttachmentVertices(fw::Texture2D* texture, int verticesCount, unsigned short* indices,
                                       int indicesCount)
    : _texture(texture), _triangles(new fw::TrianglesCommand::Triangles())
{
    _triangles->vertCount = verticesCount > 0 ? verticesCount : 0;
    _triangles->verts = new fw::V3F_C4B_T2F[static_cast<size_t>(_triangles->vertCount)]();
    _triangles->indices = indices;
    _triangles->indexCount = indicesCount > 0 ? indicesCount : 0;
}

AttachmentVertices::~AttachmentVertices()
{
    if (_heldTexture) {
        _heldTexture->release();
    }
    // The indices are not freed here, as they belong to whoever passed them in.
    delete[] _triangles->verts;
    delete _triangles;
}

void AttachmentVertices::holdTexture(fw::Texture2D* texture)
{
    // Retained first: the new texture may be the one held already.
    if (texture) {
        texture->retain();
    }
    if (_heldTexture) {
        _heldTexture->release();
    }
    _heldTexture = texture;
    _texture = texture;
}

void AttachmentVertices::copyUVs(const float* uvs)
{
    // The array must hold two floats per vertex: vertex 3 reads elements 6 and 7.
    for (int i = 0; i < _triangles->vertCount; ++i) {
        _triangles->verts[i].texCoords.u = uvs[2 * i];
        _triangles->verts[i].texCoords.v = uvs[2 * i + 1];
    }
}

} // namespace sinew
