/*
 * Builds one quad of four vertices and six indices for each particle drawn, and hands the batch to
 * the base class. render() settles the axes shared by the frame first, then lets the per-particle
 * types replace them inside the loop. Each quad is laid out around the particle's position as
 * zero, turned either by its corners or by its texture coordinates, and only then moved into
 * place. The texture grid setters keep the step sizes that render() uses to find a frame's
 * rectangle.
 */
#include "extensions/Particle3D/PA/renderers/PAParticle3DQuadRender.h"

#include <algorithm>
#include <cmath>

#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"
#include "math/Mat4.h"

namespace fw {

namespace {

constexpr unsigned int kVerticesPerQuad = 4;
constexpr unsigned int kIndicesPerQuad = 6;

Vec3 crossOf(const Vec3& a, const Vec3& b)
{
    Vec3 result;
    Vec3::cross(a, b, &result);
    return result;
}

Vec3 normalised(Vec3 v)
{
    v.normalize();
    return v;
}

// Offsets count in half widths and half heights, and move the quad so that the named point lands
// on the particle. TOP_LEFT gives (1, -1): a 2 by 2 quad then spans x 0 to 2 and y -2 to 0, with
// its top left corner at the particle.
void originOffsets(PAParticle3DQuadRender::QuadOrigin origin, float* ox, float* oy)
{
    static constexpr float offsets[9][2] = {
        {1, -1}, {0, -1}, {-1, -1}, {1, 0}, {0, 0}, {-1, 0}, {1, 1}, {0, 1}, {-1, 1},
    };
    const int index = static_cast<int>(origin);
    // The enum can carry any 32-bit value, so one outside the table falls back to the first row,
    // TOP_LEFT.
    const int row = index >= 0 && index <= 8 ? index : 0;
    *ox = offsets[row][0];
    *oy = offsets[row][1];
}

} // namespace

PAParticle3DQuadRender* PAParticle3DQuadRender::create(const std::string& texFile)
{
    return autoreleasedWithTexture(new (std::nothrow) PAParticle3DQuadRender(), texFile);
}

PARender* PAParticle3DQuadRender::clone()
{
    return copiedInto(create(_mesh.texFile), &PAParticle3DQuadRender::_type, &PAParticle3DQuadRender::_origin,
                      &PAParticle3DQuadRender::_rotateType, &PAParticle3DQuadRender::_commonDirection,
                      &PAParticle3DQuadRender::_commonUpVector, &PAParticle3DQuadRender::_textureCoordsRows,
                      &PAParticle3DQuadRender::_textureCoordsColumns, &PAParticle3DQuadRender::_textureCoordsRowStep,
                      &PAParticle3DQuadRender::_textureCoordsColStep);
}

void PAParticle3DQuadRender::setType(QuadType type)
{
    _type = type;
    _mesh.stateBlock->setCullFace(type != PERPENDICULAR_COMMON && type != PERPENDICULAR_SELF);
}

void PAParticle3DQuadRender::setTextureCoordsRows(unsigned short rows)
{
    // An empty grid would make the step infinite; one row is the whole
    // texture.
    _textureCoordsRows = std::max<unsigned short>(rows, 1);
    _textureCoordsRowStep = 1.0f / _textureCoordsRows;
}

void PAParticle3DQuadRender::setTextureCoordsColumns(unsigned short columns)
{
    // At least 1 here as well, since render() also divides the frame number by this count as an
    // integer.
    _textureCoordsColumns = std::max<unsigned short>(columns, 1);
    _textureCoordsColStep = 1.0f / _textureCoordsColumns;
}

void PAParticle3DQuadRender::render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system)
{
    PAParticleSystem3D* effect = nullptr;
    const ParticlePool::PoolList* drawn = liveParticlesToDraw(system, &effect);
    if (!drawn) {
        return;
    }
    const ParticlePool::PoolList& live = *drawn;
    // Sized by the quota rather than by today's live count, because the buffers are made only
    // once.
    if (!createBuffers(effect->getParticleQuota(), kVerticesPerQuad, kIndicesPerQuad)) {
        return;
    }
    // The buffers keep the size of the first draw: a quota raised later
    // draws only the particles they can hold.
    const auto count = static_cast<unsigned int>(std::min<size_t>(live.size(), _capacity));
    _mesh.vertices.resize(static_cast<size_t>(count) * kVerticesPerQuad);
    _mesh.indices.resize(static_cast<size_t>(count) * kIndicesPerQuad);

    Vec3 right;
    Vec3 up;
    Vec3 backward;
    cameraAxes(&right, &up, &backward);
    float ox = 0.0f;
    float oy = 0.0f;
    originOffsets(_origin, &ox, &oy);
    // The common types need one set of axes for all quads. ORIENTED_COMMON fixes up and swings
    // right to face the camera; PERPENDICULAR_COMMON ignores the camera and takes the common
    // direction as the quad's normal.
    if (_type == ORIENTED_COMMON) {
        up = normalised(_commonDirection);
        right = normalised(crossOf(up, backward));
    } else if (_type == PERPENDICULAR_COMMON) {
        up = normalised(_commonUpVector);
        right = normalised(crossOf(up, _commonDirection));
        backward = _commonDirection;
    }
    const bool grid = _textureCoordsRows != 1 || _textureCoordsColumns != 1;

    unsigned int v = 0;
    unsigned int i = 0;
    for (Particle3D* record : live) {
        if (v / kVerticesPerQuad >= count) {
            break;
        }
        auto* particle = static_cast<PAParticle3D*>(record);
        if (grid) {
            // Frames run left to right from the top row, while v grows upward, hence the flip. In
            // a 4 by 4 grid frame 5 is row 1, column 1, flipped row 2, so its rectangle runs from
            // (0.25, 0.5) to (0.5, 0.75).
            const unsigned int frame = particle->textureFrame;
            const unsigned int row = frame / _textureCoordsColumns;
            const unsigned int col = frame - row * _textureCoordsColumns;
            const auto flippedRow = static_cast<uint16_t>(_textureCoordsRows - 1 - row);
            particle->uvLeftBottom = Vec2(_textureCoordsColStep * col, _textureCoordsRowStep * flippedRow);
            particle->uvRightTop = particle->uvLeftBottom + Vec2(_textureCoordsColStep, _textureCoordsRowStep);
        }

        // Copies, so that one particle's own axes do not carry over to the next.
        Vec3 r = right;
        Vec3 u = up;
        Vec3 b = backward;
        if (_type == PERPENDICULAR_SELF) {
            const Vec3 d = normalised(particle->direction);
            r = normalised(crossOf(_commonUpVector, d));
            u = normalised(crossOf(d, r));
            b = d;
        } else if (_type == ORIENTED_SHAPE) {
            // This type reads the orientation's x, y and z as a plain direction vector, not as a
            // rotation.
            u = normalised(Vec3(particle->orientation.x, particle->orientation.y, particle->orientation.z));
            r = normalised(crossOf(u, b));
        } else if (_type == ORIENTED_SELF) {
            u = normalised(particle->direction);
            r = normalised(crossOf(particle->direction, b));
        }

        const Vec3 hw = r * (particle->width * 0.5f);
        const Vec3 hh = u * (particle->height * 0.5f);
        const Vec3 offset = hw * ox + hh * oy;
        Vec3 corners[4] = {-hw - hh + offset, hw - hh + offset, -hw + hh + offset, hw + hh + offset};
        const Vec2 lb = particle->uvLeftBottom;
        const Vec2 rt = particle->uvRightTop;
        Vec2 uvs[4] = {Vec2(lb.x, lb.y), Vec2(rt.x, lb.y), Vec2(lb.x, rt.y), Vec2(rt.x, rt.y)};

        // The corners are still relative to the particle, so this turns the quad about the
        // particle itself: with a TOP_LEFT origin it swings around that corner, not around its
        // middle.
        if (_rotateType == VERTEX) {
            Mat4 turn;
            Mat4::createRotation(b, -particle->textureRotation, &turn);
            for (Vec3& corner : corners) {
                turn.transformVector(&corner);
            }
        } else {
            // Here the quad stays still and the texture turns about the middle of its rectangle.
            // For a full texture and a rotation of pi / 2, the corner (0, 0) becomes (0, 1).
            const float a = -particle->textureRotation;
            const float cosA = std::cos(a);
            const float sinA = std::sin(a);
            const Vec2 centre((lb.x + rt.x) * 0.5f, (lb.y + rt.y) * 0.5f);
            for (Vec2& uv : uvs) {
                const float dx = uv.x - centre.x;
                const float dy = uv.y - centre.y;
                uv = Vec2(centre.x + cosA * dx - sinA * dy, centre.y + sinA * dx + cosA * dy);
            }
        }

        for (unsigned int k = 0; k < kVerticesPerQuad; ++k) {
            ParticleVertex& vertex = _mesh.vertices[v + k];
            vertex.position = particle->position + corners[k];
            vertex.texCoord = uvs[k];
            vertex.color = particle->color;
        }
        // Capacity is at most 16384 quads, so the highest vertex number is 65535 and the 16-bit
        // casts lose nothing.
        const auto base = static_cast<uint16_t>(v);
        // Corners run bottom left, bottom right, top left, top right. Both triangles, 0 1 3 and 0
        // 3 2, wind counter-clockwise seen from the side the normal points to, which back-face
        // culling depends on.
        _mesh.indices[i + 0] = base;
        _mesh.indices[i + 1] = static_cast<uint16_t>(base + 1);
        _mesh.indices[i + 2] = static_cast<uint16_t>(base + 3);
        _mesh.indices[i + 3] = base;
        _mesh.indices[i + 4] = static_cast<uint16_t>(base + 3);
        _mesh.indices[i + 5] = static_cast<uint16_t>(base + 2);
        v += kVerticesPerQuad;
        i += kIndicesPerQuad;
    }
    _mesh.vertices.resize(v);
    _mesh.indices.resize(i);
    if (v > 0 && i > 0) {
        submit(renderer, transform, system->getBlendFunc(), v, i);
    }
}

} // namespace fw
