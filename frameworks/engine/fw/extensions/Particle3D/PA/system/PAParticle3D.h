// The particle record of a particle effect: what emitters, affectors,
// observers, behaviours and renders read and write, and for a carrier the
// emitter or technique it carries. Records are made once and recycled.
#pragma once

#include <cstdint>
#include <vector>

#include "base/Ref.h"
#include "extensions/Particle3D/Particle3D.h"

namespace fw {

class PABehaviour;
class PAEmitter;

class PAParticle3D : public Particle3D {
public:
    enum ParticleType : int32_t {
        VISUAL = 0,
        TECHNIQUE = 1,
        EMITTER = 2,
    };

    enum EventFlags : uint32_t {
        EVENT_EXPIRED = 1,
        EVENT_EMITTED = 2,
        EVENT_COLLIDED = 4,
    };

    PAParticle3D() = default;
    PAParticle3D(const PAParticle3D&) = delete;
    PAParticle3D& operator=(const PAParticle3D&) = delete;
    // Releases the behaviours; the carried entity is the system's to release.
    ~PAParticle3D() override;

    // A size of 0 keeps that size; the radius follows the largest.
    void setOwnSize(float newWidth, float newHeight, float newDepth);
    void updateRadius();
    // The emission speed scaled by how far the direction's length has moved
    // since emission.
    float computeSpeed() const;
    // Brings lifeFraction up to date, then runs every behaviour.
    void processBehaviours(float timeElapsed);
    // Appends a retained clone of every template, in order.
    void cloneBehaviours(const std::vector<PABehaviour*>& templates);

    Ref* carriedEntity = nullptr;
    PAEmitter* emittedBy = nullptr;
    void* renderData = nullptr;
    ParticleType particleType = VISUAL;
    Vec3 emissionPosition;
    Vec3 previousPosition;
    Vec3 direction;
    Vec3 emissionDirection;
    float emissionDirectionLength = 0.0f;
    float emissionSpeed = 0.0f;
    float scaledDirectionLength = 0.0f;
    Vec3 geometryRotationAxis{0.0f, 0.0f, 1.0f};
    Vec4 emissionColor{1.0f, 1.0f, 1.0f, 1.0f};
    float textureRotationSpeed = 0.0f;
    Quaternion emissionOrientation;
    float geometryRotationSpeed = 0.0f;
    float radius = 0.87f;
    std::vector<PABehaviour*> behaviours;
    bool hasOwnSize = false;
    uint32_t eventBits = 0;
    bool frozen = false;
    float timeToLive = 10.0f;
    float totalTimeToLive = 10.0f;
    float lifeFraction = 0.0f;
    float mass = 1.0f;
    float textureFrameTime = 0.1f;
    float textureFrameClock = 0.0f;
    uint16_t textureFrame = 0;
    bool textureFramesForward = true;
    float textureRotation = 0.0f;
};

} // namespace fw
