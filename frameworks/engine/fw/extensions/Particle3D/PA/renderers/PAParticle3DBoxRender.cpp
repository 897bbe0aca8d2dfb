/*
 * Draws each live particle as a textured box aligned to the axes, all in one submission. The first
 * render makes the buffers from the particle quota and writes the index pattern, which never
 * depends on the particles; each render then rewrites the vertices of the live boxes and submits
 * just that many.
 */
#include "extensions/Particle3D/PA/renderers/PAParticle3DBoxRender.h"

#include <algorithm>

#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"
#include "math/Mat4.h"

namespace fw {

namespace {

constexpr unsigned int kVerticesPerBox = 8;
// Six faces of two triangles each; the faces share the 8 corners, so a corner has one texture
// coordinate for all of its faces.
constexpr unsigned int kIndicesPerBox = 36;

// Corner signs and texture coordinates before rotation, per box vertex.
constexpr float kCorners[kVerticesPerBox][5] = {
    {-1, -1, 1, 0.0f, 0.75f}, {1, -1, 1, 0.0f, 0.25f},  {1, 1, 1, 0.5f, 0.25f},  {-1, 1, 1, 0.5f, 0.75f},
    {1, -1, -1, 0.0f, 0.0f},  {-1, -1, -1, 0.0f, 1.0f}, {-1, 1, -1, 0.5f, 1.0f}, {1, 1, -1, 0.5f, 0.0f},
};

constexpr uint16_t kBoxIndices[kIndicesPerBox] = {
    0, 2, 3, 0, 1, 2, 1, 7, 2, 1, 4, 7, 4, 6, 7, 4, 5, 6, 5, 3, 6, 5, 0, 3, 3, 7, 6, 3, 2, 7, 5, 1, 0, 5, 4, 1,
};

} // namespace

PAParticle3DBoxRender* PAParticle3DBoxRender::create(const std::string& texFile)
{
    return autoreleasedWithTexture(new (std::nothrow) PAParticle3DBoxRender(), texFile);
}

PARender* PAParticle3DBoxRender::clone()
{
    return copiedInto(create(_mesh.texFile));
}

void PAParticle3DBoxRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system)
{
    PAParticleSystem3D* effect = nullptr;
    const ParticlePool::PoolList* drawn = liveParticlesToDraw(system, &effect);
    if (!drawn) {
        return;
    }
    const ParticlePool::PoolList& live = *drawn;
    if (!_mesh.vertexBuffer || !_mesh.indexBuffer) {
        if (!createBuffers(effect->getParticleQuota(), kVerticesPerBox, kIndicesPerBox)) {
            return;
        }
        // Index data for every box the buffers hold, once; 16-bit vertex
        // numbers stay in range because the capacity is cut to them.
        _mesh.vertices.resize(static_cast<size_t>(_capacity) * kVerticesPerBox);
        _mesh.indices.resize(static_cast<size_t>(_capacity) * kIndicesPerBox);
        for (unsigned int box = 0; box < _capacity; ++box) {
            for (unsigned int k = 0; k < kIndicesPerBox; ++k) {
                // The same pattern shifted by 8 per box: corner 7 of box 2 is vertex 2 * 8 + 7 =
                // 23.
                _mesh.indices[box * kIndicesPerBox + k] = static_cast<uint16_t>(box * kVerticesPerBox + kBoxIndices[k]);
            }
        }
    }
    Vec3 right;
    Vec3 up;
    Vec3 backward;
    cameraAxes(&right, &up, &backward);

    // Particles beyond the capacity are left out of this frame, which keeps the writes below
    // inside _mesh.vertices.
    const auto count = static_cast<unsigned int>(std::min<size_t>(live.size(), _capacity));
    unsigned int box = 0;
    for (Particle3D* record : live) {
        if (box >= count) {
            break;
        }
        auto* particle = static_cast<PAParticle3D*>(record);
        Mat4 turn;
        // Turns only the texture coordinates, about the camera's backward axis; the box's corners
        // are not rotated.
        Mat4::createRotation(backward, particle->textureRotation, &turn);
        const Vec3 half(particle->width * 0.5f, particle->height * 0.5f, particle->depth * 0.5f);
        for (unsigned int j = 0; j < kVerticesPerBox; ++j) {
            const float* corner = kCorners[j];
            ParticleVertex& vertex = _mesh.vertices[box * kVerticesPerBox + j];
            // Signs times half sizes put the particle at the centre: a width of 4 places corners
            // at x - 2 and x + 2.
            vertex.position = particle->position + Vec3(corner[0] * half.x, corner[1] * half.y, corner[2] * half.z);
            Vec3 uv(corner[3], corner[4], 0.0f);
            turn.transformVector(&uv);
            vertex.texCoord = Vec2(uv.x, uv.y);
            vertex.color = particle->color;
        }
        ++box;
    }
    const BlendFunc& blend = (_particleSystem ? _particleSystem : system)->getBlendFunc();
    // Counts cover only the boxes just written: 3 boxes give 24 vertices and 108 indices, and
    // older data behind them is not counted.
    submit(renderer, transform, blend, box * kVerticesPerBox, box * kIndicesPerBox);
}

} // namespace fw
