// A collision shape of the 3D physics, shared by reference count between the
// rigid bodies and compound shapes built on it. One factory per kind; the
// shape owns everything it builds for the physics library.
#pragma once

#include <utility>
#include <vector>

#include "base/Ref.h"
#include "math/Mat4.h"
#include "math/Vec3.h"

class btCollisionShape;

namespace fw {

class Physics3DShape : public Ref {
public:
    enum class ShapeType : int32_t {
        UNKNOWN = 0,
        BOX = 1,
        SPHERE = 2,
        CYLINDER = 3,
        CAPSULE = 4,
        CONVEX_HULL = 5,
        MESH = 6,
        HEIGHTFIELD = 7,
        COMPOUND = 8,
    };

    // Triangle meshes index their vertices with 16 bits.
    static constexpr int MAX_MESH_TRIANGLES = 65536 / 3;

    // Each factory answers null where its init refuses the input.
    // extent is the full size on each axis.
    static Physics3DShape* createBox(const Vec3& extent);
    static Physics3DShape* createSphere(float radius);
    // Axis Y.
    static Physics3DShape* createCylinder(float width, float height);
    // Axis Y.
    static Physics3DShape* createCapsule(float radius, float height);
    static Physics3DShape* createConvexHull(const Vec3* points, int numPoints);
    // 3 × numTriangles vertices, three per triangle.
    static Physics3DShape* createMesh(const Vec3* triangles, int numTriangles);
    // heightStickWidth × heightStickLength heights, 32-bit floats when
    // useFloatDatas, unsigned bytes (scaled by heightScale) otherwise. Up axis Y.
    static Physics3DShape* createHeightfield(int heightStickWidth, int heightStickLength, const void* heightfieldData,
                                             float heightScale, float minHeight, float maxHeight, bool useFloatDatas,
                                             bool flipQuadEdges, bool useDiamondSubdivision = false);
    // Each child at its local transform; the children are retained.
    static Physics3DShape* createCompoundShape(const std::vector<std::pair<Physics3DShape*, Mat4>>& shapes);

    // A shape without a physics shape until one of the inits runs.
    Physics3DShape();
    ~Physics3DShape() override;

    // Each answers false, building nothing, on a shape that was already
    // built or for input the physics library would crash on.
    bool initBox(const Vec3& ext);
    bool initSphere(float radius);
    bool initCylinder(float width, float height);
    bool initCapsule(float radius, float height);
    bool initConvexHull(const Vec3* points, int numPoints);
    bool initMesh(const Vec3* triangles, int numTriangles);
    bool initHeightfield(int heightStickWidth, int heightStickLength, const void* heightfieldData, float heightScale,
                         float minHeight, float maxHeight, bool useFloatDatas, bool flipQuadEdges,
                         bool useDiamondSubdivision);
    bool initCompoundShape(const std::vector<std::pair<Physics3DShape*, Mat4>>& shapes);

    ShapeType getShapeType() const { return _shapeType; }
    btCollisionShape* getbtShape() const { return _btShape; }
    // The heightfield's own copy of its heights; empty for other kinds.
    const std::vector<unsigned char>& getHeightfieldData() const { return _heightfieldData; }
    const std::vector<Physics3DShape*>& getCompoundChildShapes() const { return _compoundChildShapes; }

private:
    // Builds the physics shape make() answers, as type, unless this shape was
    // built already or one of values is not finite (reported for call).
    template <typename Make, typename... Values>
    bool initPrimitive(const char* call, ShapeType type, Make make, const Values&... values);

    ShapeType _shapeType = ShapeType::UNKNOWN;
    btCollisionShape* _btShape = nullptr;
    std::vector<unsigned char> _heightfieldData;
    std::vector<Physics3DShape*> _compoundChildShapes;
};

} // namespace fw
