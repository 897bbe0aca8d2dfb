// The vertices a region or mesh attachment draws with, made once when the
// skeleton data is read: texture coordinates fixed, positions and colours
// filled for each frame.
#pragma once

#include "renderer/TrianglesCommand.h"

namespace fw {
class Texture2D;
}

namespace sinew {

class AttachmentVertices {
public:
    // `indices` is not copied; it must live as long as this record.
    AttachmentVertices(fw::Texture2D* texture, int verticesCount, unsigned short* indices, int indicesCount);
    virtual ~AttachmentVertices();
    AttachmentVertices(const AttachmentVertices&) = delete;
    AttachmentVertices& operator=(const AttachmentVertices&) = delete;

    // Draws with `texture` from now on and holds it until another one
    // replaces it or the record goes. The page's texture it started with is
    // the page's to release, never this record's.
    void holdTexture(fw::Texture2D* texture);
    // Two texture coordinates per vertex, in the texture's 0..1.
    void copyUVs(const float* uvs);

    fw::Texture2D* _texture;                     // what is drawn: the page's, or the held one
    fw::TrianglesCommand::Triangles* _triangles; // owns its vertices

private:
    fw::Texture2D* _heldTexture = nullptr; // retained
};

} // namespace sinew
