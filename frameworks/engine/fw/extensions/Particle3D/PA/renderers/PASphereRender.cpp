/*
 * Draws live particles, up to the capacity, as textured spheres. The first render makes the
 * buffers and a template sphere of radius 1, with indices for as many copies as the capacity
 * allows. Each render then transforms the template on the CPU into one stretch of the shared
 * vertex array per particle and submits them together. Template and indices are kept between
 * frames, so they hold only for the ring and slice counts they were built with.
 */
#include "extensions/Particle3D/PA/renderers/PASphereRender.h"

#include <algorithm>
#include <cmath>

#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"
#include "math/Mat4.h"

namespace fw {

PASphereRender* PASphereRender::create(const std::string& texFile)
{
    return autoreleasedWithTexture(new (std::nothrow) PASphereRender(), texFile);
}

PARender* PASphereRender::clone()
{
    return copiedInto(create(_mesh.texFile), &PASphereRender::_numberOfRings, &PASphereRender::_numberOfSlices);
}

void PASphereRender::buildTemplate()
{
    const unsigned int rings = _numberOfRings;
    const unsigned int slices = _numberOfSlices;
    // One extra row closes the poles and one extra column the seam, whose two copies share
    // positions but need u of 0 and 1. With 2 rings and 4 slices that is 3 * 5 = 15 vertices and 2
    // * 5 * 6 = 60 indices.
    const unsigned int perSphere = (rings + 1) * (slices + 1);
    const unsigned int indicesPerSphere = rings * (slices + 1) * 6;
    const auto ringStep = static_cast<float>(M_PI / rings);
    const auto sliceStep = static_cast<float>(2.0 * M_PI / slices);

    _vertexTemplate.resize(perSphere);
    std::vector<uint16_t> sphereIndices;
    sphereIndices.reserve(indicesPerSphere);
    unsigned int k = 0;
    for (unsigned int r = 0; r <= rings; ++r) {
        const float phi = ringStep * static_cast<float>(r);
        for (unsigned int s = 0; s <= slices; ++s) {
            const float theta = sliceStep * static_cast<float>(s);
            ParticleVertex& vertex = _vertexTemplate[r * (slices + 1) + s];
            vertex.position = Vec3(std::sin(phi) * std::sin(theta), std::cos(phi), std::sin(phi) * std::cos(theta));
            vertex.texCoord = Vec2(static_cast<float>(s) / static_cast<float>(slices),
                                   1.0f - static_cast<float>(r) / static_cast<float>(rings));
            vertex.color = Vec4(1.0f, 1.0f, 1.0f, 1.0f);
            if (r < rings) {
                const unsigned int next = k + slices + 1;
                // Two triangles for each vertex above the last row. With 4 slices, k = 1 gives (6,
                // 1, 5) and (6, 2, 1), one quad between two rows. At k = 0 the triangle (5, 0, 4)
                // uses both copies of a seam point, so it covers no real area.
                sphereIndices.insert(sphereIndices.end(),
                                     {static_cast<uint16_t>(next), static_cast<uint16_t>(k),
                                      static_cast<uint16_t>(k + slices), static_cast<uint16_t>(next),
                                      static_cast<uint16_t>(k + 1), static_cast<uint16_t>(k)});
            }
            ++k;
        }
    }
    // Each sphere's indices name its own vertices: copy j starts at j times
    // the vertices of one sphere.
    _mesh.indices.resize(static_cast<size_t>(indicesPerSphere) * _capacity);
    for (unsigned int sphere = 0; sphere < _capacity; ++sphere) {
        for (unsigned int n = 0; n < indicesPerSphere; ++n) {
            // With 15 vertices a sphere, index 7 of sphere 2 becomes 37. The sum has to fit 16
            // bits, or the cast would wrap onto another sphere's vertices.
            _mesh.indices[sphere * indicesPerSphere + n] = static_cast<uint16_t>(sphere * perSphere + sphereIndices[n]);
        }
    }
    _mesh.vertices.resize(static_cast<size_t>(perSphere) * _capacity);
}

void PASphereRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system)
{
    PAParticleSystem3D* effect = nullptr;
    const ParticlePool::PoolList* drawn = liveParticlesToDraw(system, &effect);
    // Zero rings or slices would make the angle steps infinite and leave no triangles.
    if (!drawn || _numberOfRings == 0 || _numberOfSlices == 0) {
        return;
    }
    const ParticlePool::PoolList& live = *drawn;
    const unsigned int perSphere = (_numberOfRings + 1u) * (_numberOfSlices + 1u);
    const unsigned int indicesPerSphere = _numberOfRings * (_numberOfSlices + 1u) * 6u;
    if (!_mesh.vertexBuffer || !_mesh.indexBuffer) {
        if (!createBuffers(effect->getParticleQuota(), perSphere, indicesPerSphere)) {
            return;
        }
        // Comes after createBuffers because the index and vertex arrays are sized by _capacity.
        buildTemplate();
    }
    Vec3 right;
    Vec3 up;
    Vec3 backward;
    cameraAxes(&right, &up, &backward);

    const auto count = static_cast<unsigned int>(std::min<size_t>(live.size(), _capacity));
    unsigned int sphere = 0;
    for (Particle3D* record : live) {
        if (sphere >= count) {
            break;
        }
        auto* particle = static_cast<PAParticle3D*>(record);
        Mat4 place;
        Mat4::createTranslation(particle->position, &place);
        Mat4 rotation;
        Mat4::createRotation(particle->orientation, &rotation);
        Mat4 scale;
        // The template has radius 1, so half the width scales it: a width of 10 gives a radius of
        // 5.
        const float radius = particle->width * 0.5f;
        Mat4::createScale(radius, radius, radius, &scale);
        // Applied from right to left, so the sphere is scaled and turned about its own centre
        // before it is moved to the particle.
        const Mat4 model = place * rotation * scale;
        Mat4 turn;
        Mat4::createRotation(backward, particle->textureRotation, &turn);
        ParticleVertex* out = &_mesh.vertices[static_cast<size_t>(sphere) * perSphere];
        for (unsigned int n = 0; n < perSphere; ++n) {
            const ParticleVertex& unit = _vertexTemplate[n];
            model.transformPoint(unit.position, &out[n].position);
            Vec3 uv(unit.texCoord.x, unit.texCoord.y, 0.0f);
            turn.transformVector(&uv);
            out[n].texCoord = Vec2(uv.x, uv.y);
            out[n].color = particle->color;
        }
        ++sphere;
    }
    // Only the filled front part is submitted: 3 spheres of 15 vertices and 60 indices make 45 and
    // 180.
    submit(renderer, transform, system->getBlendFunc(), sphere * perSphere, sphere * indicesPerSphere);
}

} // namespace fw
