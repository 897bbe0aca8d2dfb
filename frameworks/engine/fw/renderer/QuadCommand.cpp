#include "renderer/QuadCommand.h"

#include <new>

#include "base/fwLog.h"
#include "renderer/Texture2D.h"

namespace fw {

unsigned short* QuadCommand::s_sharedIndices = nullptr;
int QuadCommand::s_sharedIndicesCapacity = -1;

QuadCommand::QuadCommand() = default;

QuadCommand::~QuadCommand()
{
    for (unsigned short* indices : _ownedIndices) {
        delete[] indices;
    }
}

bool QuadCommand::reIndex(int indices)
{
    // The first pattern is made large enough for typical batches at once.
    if (s_sharedIndicesCapacity == -1 && indices < 2048) {
        indices = 2048;
    }
    if (indices > s_sharedIndicesCapacity) {
        indices = static_cast<int>(static_cast<double>(indices) * 1.25);
        if (indices > MAX_SHARED_INDICES) {
            indices = MAX_SHARED_INDICES;
        }
        auto* grown = new (std::nothrow) unsigned short[static_cast<size_t>(indices)];
        if (!grown) {
            log("QuadCommand: no memory for %d quad indices", indices);
            return false;
        }
        // Commands queued earlier this frame may still point at the old
        // pattern: it goes when this command goes.
        if (s_sharedIndices) {
            _ownedIndices.push_back(s_sharedIndices);
        }
        s_sharedIndices = grown;
        s_sharedIndicesCapacity = indices;
    }

    fillQuadIndices(s_sharedIndices, s_sharedIndicesCapacity / 6);
    _indexSize = indices;
    return true;
}

void QuadCommand::init(float globalOrder, GLuint textureID, GLProgramState* shader, BlendFunc blendType,
                       V3F_C4B_T2F_Quad* quads, ptrdiff_t quadCount, const Mat4& mv, uint32_t flags)
{
    if (quadCount < 0) {
        quadCount = 0;
    }
    bool usable = quadCount <= MAX_QUADS;
    if (!usable) {
        // The 16-bit pattern cannot address them; drawing a part would be
        // as wrong as reading past the pattern.
        log("QuadCommand: %td quads exceed the limit of %td; the command is not drawn", quadCount, MAX_QUADS);
    } else if (static_cast<int>(quadCount * 6) > _indexSize) {
        usable = reIndex(static_cast<int>(quadCount * 6));
    }

    Triangles triangles;
    if (usable && quadCount > 0) {
        triangles.verts = &quads->tl;
        triangles.vertCount = static_cast<int>(quadCount * 4);
        triangles.indices = s_sharedIndices;
        triangles.indexCount = static_cast<int>(quadCount * 6);
    }
    TrianglesCommand::init(globalOrder, textureID, shader, blendType, triangles, mv, flags);
}

void QuadCommand::init(float globalOrder, Texture2D* texture, GLProgramState* shader, BlendFunc blendType,
                       V3F_C4B_T2F_Quad* quads, ptrdiff_t quadCount, const Mat4& mv, uint32_t flags)
{
    init(globalOrder, texture ? texture->getName() : 0, shader, blendType, quads, quadCount, mv, flags);
    _alphaTextureID = texture ? texture->getAlphaTextureName() : 0;
}

} // namespace fw
