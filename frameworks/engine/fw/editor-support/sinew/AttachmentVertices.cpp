#include "AttachmentVertices.h"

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
    delete[] _triangles->verts;
    delete _triangles;
}

} // namespace sinew
