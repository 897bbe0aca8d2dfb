// Draws every live particle as one quad (a billboard): facing the camera or
// oriented by a shared or per-particle direction, placed by an origin point,
// animated over a texture grid and turned by the particle's rotation.
#pragma once

#include <cstdint>
#include <string>

#include "extensions/Particle3D/PA/renderers/PAParticle3DEntityRender.h"

namespace fw {

class PAParticle3DQuadRender : public PAParticle3DEntityRender {
public:
    enum QuadType : int32_t {
        POINT = 0,
        ORIENTED_COMMON = 1,
        ORIENTED_SELF = 2,
        ORIENTED_SHAPE = 3,
        PERPENDICULAR_COMMON = 4,
        PERPENDICULAR_SELF = 5,
    };

    enum QuadOrigin : int32_t {
        TOP_LEFT = 0,
        TOP_CENTER = 1,
        TOP_RIGHT = 2,
        CENTER_LEFT = 3,
        CENTER = 4,
        CENTER_RIGHT = 5,
        BOTTOM_LEFT = 6,
        BOTTOM_CENTER = 7,
        BOTTOM_RIGHT = 8,
    };

    enum QuadRotateType : int32_t {
        TEXTURE_COORDS = 0,
        VERTEX = 1,
    };

    // A texture that cannot be loaded gives colour-only drawing.
    static PAParticle3DQuadRender* create(const std::string& texFile = "");

    void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system) override;
    PARender* clone() override;

    // Perpendicular quads are seen from both sides; every other type culls
    // back faces.
    void setType(QuadType type);
    QuadType getType() const { return _type; }
    void setOrigin(QuadOrigin origin) { _origin = origin; }
    QuadOrigin getOrigin() const { return _origin; }
    void setRotateType(QuadRotateType type) { _rotateType = type; }
    QuadRotateType getRotateType() const { return _rotateType; }
    void setCommonDirection(const Vec3& direction) { _commonDirection = direction; }
    const Vec3& getCommonDirection() const { return _commonDirection; }
    void setCommonUpVector(const Vec3& up) { _commonUpVector = up; }
    const Vec3& getCommonUpVector() const { return _commonUpVector; }
    // A grid of 0 rows or columns is taken as 1.
    void setTextureCoordsRows(unsigned short rows);
    void setTextureCoordsColumns(unsigned short columns);
    unsigned short getTextureCoordsRows() const { return _textureCoordsRows; }
    unsigned short getTextureCoordsColumns() const { return _textureCoordsColumns; }

protected:
    PAParticle3DQuadRender() = default;

    QuadType _type = POINT;
    QuadOrigin _origin = CENTER;
    QuadRotateType _rotateType = TEXTURE_COORDS;
    Vec3 _commonDirection{0.0f, 0.0f, 1.0f};
    Vec3 _commonUpVector{0.0f, 1.0f, 0.0f};
    unsigned short _textureCoordsRows = 1;
    unsigned short _textureCoordsColumns = 1;
    float _textureCoordsRowStep = 1.0f;
    float _textureCoordsColStep = 1.0f;
};

} // namespace fw
