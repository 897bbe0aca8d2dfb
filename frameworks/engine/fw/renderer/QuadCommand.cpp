/*
 * Draws batches of quads as indexed triangles, using one 16-bit index array that belongs to the
 * class rather than to a command. init limits the quad count, has reIndex grow or refill the array
 * when the command needs more indices than it last asked for, and passes vertices and array to
 * TrianglesCommand::init. The array and its capacity are static and unlocked, so commands must not
 * be initialised on several threads at once. quadsOnTexelGrid stands apart and only reads the
 * quads given to it.
 */
#include "renderer/QuadCommand.h"

#include <cmath>
#include <new>

#include "base/fwLog.h"
#include "renderer/Texture2D.h"

namespace fw {

unsigned short* QuadCommand::s_sharedIndices = nullptr;
int QuadCommand::s_sharedIndicesCapacity = -1;

namespace {

// The tolerance of 1/4096 is about 0.00024: 10.0002 counts as whole, 10.0003 does not.
bool isWhole(float value)
{
    return std::fabs(value - std::nearbyint(value)) <= QuadCommand::TEXEL_TOLERANCE;
}

bool isNear(float value, float expected)
{
    return std::fabs(value - expected) <= QuadCommand::TEXEL_TOLERANCE;
}

// An unrotated, unflipped rectangle at z = 0 on whole units, showing a
// rectangle of whole texels of its own size.
bool onTexelGrid(const V3F_C4B_T2F_Quad& quad, float pixelsWide, float pixelsHigh)
{
    const Vec3& bl = quad.bl.vertices;
    const Vec3& br = quad.br.vertices;
    const Vec3& tl = quad.tl.vertices;
    const Vec3& tr = quad.tr.vertices;
    // Edges are compared exactly, so a rotated or sheared quad fails here before any texel
    // arithmetic.
    if (bl.x != tl.x || br.x != tr.x || bl.y != br.y || tl.y != tr.y || bl.z != 0.0f || br.z != 0.0f || tl.z != 0.0f ||
        tr.z != 0.0f) {
        return false;
    }
    const Tex2F& uvBL = quad.bl.texCoords;
    const Tex2F& uvBR = quad.br.texCoords;
    const Tex2F& uvTL = quad.tl.texCoords;
    const Tex2F& uvTR = quad.tr.texCoords;
    if (uvBL.u != uvTL.u || uvBR.u != uvTR.u || uvBL.v != uvBR.v || uvTL.v != uvTR.v) {
        return false;
    }
    // Texture rows run down, window rows up: the top edge shows the smaller v.
    const float texelsWide = (uvBR.u - uvBL.u) * pixelsWide;
    const float texelsHigh = (uvBL.v - uvTL.v) * pixelsHigh;
    // On a 64 x 64 texture, u from 0.25 to 0.75 spans 32 texels, so the quad must be 32 units
    // wide. Requiring positive spans turns away mirrored and empty quads.
    return texelsWide > 0.0f && texelsHigh > 0.0f && isWhole(bl.x) && isWhole(bl.y) && isWhole(uvBL.u * pixelsWide) &&
           isWhole(uvTL.v * pixelsHigh) && isNear(br.x - bl.x, texelsWide) && isNear(tl.y - bl.y, texelsHigh);
}

} // namespace

QuadCommand::QuadCommand() = default;

// Stops at the first quad off the grid. Null or empty input gives false, so true means that at
// least one quad was checked.
bool QuadCommand::quadsOnTexelGrid(const V3F_C4B_T2F_Quad* quads, ptrdiff_t quadCount, int pixelsWide, int pixelsHigh)
{
    if (!quads || quadCount <= 0 || pixelsWide <= 0 || pixelsHigh <= 0) {
        return false;
    }
    const auto wide = static_cast<float>(pixelsWide);
    const auto high = static_cast<float>(pixelsHigh);
    for (ptrdiff_t i = 0; i < quadCount; ++i) {
        if (!onTexelGrid(quads[i], wide, high)) {
            return false;
        }
    }
    return true;
}

QuadCommand::~QuadCommand()
{
    // The pattern in use is not in this list: reIndex adds an array only when a larger one
    // replaces it.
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
        // The extra quarter spares reallocations as batches grow: a first request for 60 indices
        // becomes 2048, then 2560, enough for 426 quads.
        indices = static_cast<int>(static_cast<double>(indices) * 1.25);
        if (indices > MAX_SHARED_INDICES) {
            indices = MAX_SHARED_INDICES;
        }
        auto* grown = new (std::nothrow) unsigned short[static_cast<size_t>(indices)];
        // Nothing has changed yet at this point: the old array, its capacity and _indexSize still
        // stand, so a later init can try again.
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
    // After growth this is the padded count, otherwise the plain request.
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
    // An empty or refused command still goes through the base init, with triangles left as
    // constructed.
    if (usable && quadCount > 0) {
        // The quads are read as one flat run of vertices starting at tl, four to a quad.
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
