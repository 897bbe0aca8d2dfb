// Emits from the surface of a named mesh: particles are placed on the
// triangles of a store kept for the mesh, chosen by a distribution, and
// with auto direction leave along the surface normal. Nothing in the
// engine reads a mesh into the store yet, so the store stays empty and
// the emitter asks for no particles.
#pragma once

#include <memory>
#include <string>

#include "extensions/Particle3D/PA/emitters/PAEmitter.h"
#include "extensions/Particle3D/PA/emitters/PAMeshTriangleStore.h"
#include "math/Quaternion.h"

namespace fw {

class PAMeshSurfaceEmitter : public PAEmitter {
public:
    using SurfaceDistribution = PAMeshTriangleStore::SurfaceDistribution;

    static PAMeshSurfaceEmitter* create();

    // The base rule, then a new store for the mesh when one is named.
    void prepareEmitter() override;
    // None without triangles.
    unsigned int requestedParticleCount(float deltaTime) override;
    PAEmitter* clone() override;
    // The settings, not the store.
    void copyInto(PAEmitter* emitter) override;
    void initPosition(PAParticle3D* particle) override;
    // Nothing when initPosition already aimed the particle.
    void initDirection(PAParticle3D* particle) override;

    const std::string& getMeshName() const { return _meshName; }
    // With build, the store is made anew at once.
    void setMeshName(const std::string& meshName, bool buildNow = true);
    SurfaceDistribution getDistribution() const { return _distribution; }
    void setDistribution(SurfaceDistribution distribution) { _distribution = distribution; }
    const Vec3& getMeshScale() const { return _meshScale; }
    void setMeshScale(const Vec3& scale) { _meshScale = scale; }
    const Quaternion& getOrientation() const { return _orientation; }
    void setOrientation(const Quaternion& orientation) { _orientation = orientation; }
    // The store, or null before one was made.
    PAMeshTriangleStore* getTriangleStore() const { return _triangleStore.get(); }

protected:
    PAMeshSurfaceEmitter() = default;

    void build();

    std::string _meshName;
    // Stored and copied; not applied to positions.
    Quaternion _orientation;
    Vec3 _meshScale{1.0f, 1.0f, 1.0f};
    SurfaceDistribution _distribution = PAMeshTriangleStore::Homogeneous;
    std::unique_ptr<PAMeshTriangleStore> _triangleStore;
    unsigned int _triangleIndex = 0;
    bool _directionSet = false;
};

} // namespace fw
