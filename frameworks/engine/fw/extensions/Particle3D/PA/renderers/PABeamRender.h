// Draws every visual particle as a beam: a strip of a billboard chain from
// the system's position to the particle, bent through midpoints that jump
// or drift to new random places at a fixed interval, like an electric arc.
// One chain per particle of the quota is made at prepare; a particle takes
// one when emitted and gives it back when it expires.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "extensions/Particle3D/PA/renderers/PABillboardChain.h"
#include "extensions/Particle3D/PA/renderers/PAListeningRender.h"
#include "extensions/Particle3D/PA/renderers/PARenderDataPool.h"
#include "extensions/Particle3D/PA/system/PAHermiteSpline.h"

namespace fw {

class PAParticle3DBeamVisualData;

class PABeamRender : public PAListeningRender {
public:
    static PABeamRender* create(const std::string& texFile = "");

    ~PABeamRender() override;

    void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system) override;
    void prepare() override;
    // Moves the particle's midpoints, drawing new destinations when due.
    void updateParticle(PAParticle3D* particle, bool firstParticle, float deltaTime) override;
    PARender* clone() override;

    void onParticleEmitted(PAParticleSystem3D* system, PAParticle3D* particle) override;
    void onParticleExpired(PAParticleSystem3D* system, PAParticle3D* particle) override;

    // With a chain, colours from the particles turn texture coordinates off.
    void setUseVertexColours(bool use);
    bool isUseVertexColours() const { return _useVertexColours; }
    // These store; they act at the next prepare or update.
    void setMaxChainElements(size_t maxChainElements) { _maxChainElements = maxChainElements; }
    size_t getMaxChainElements() const { return _maxChainElements; }
    void setUpdateInterval(float interval) { _updateInterval = interval; }
    float getUpdateInterval() const { return _updateInterval; }
    void setDeviation(float deviation) { _deviation = deviation; }
    float getDeviation() const { return _deviation; }
    // At most 100 midpoints: more are cut to 100.
    void setNumberOfSegments(size_t segments);
    size_t getNumberOfSegments() const { return _numberOfSegments; }
    void setJump(bool jump) { _jump = jump; }
    bool isJump() const { return _jump; }
    void setTexCoordDirection(PABillboardChain::TexCoordDirection direction) { _texCoordDirection = direction; }
    PABillboardChain::TexCoordDirection getTexCoordDirection() const { return _texCoordDirection; }

    PABillboardChain* getChain() const { return _chain; }
    const std::vector<PAParticle3DBeamVisualData*>& getAllVisualData() const { return _beams.all(); }
    const std::vector<PAParticle3DBeamVisualData*>& getFreeVisualData() const { return _beams.free(); }
    const std::string& getTexFile() const { return _texFile; }

protected:
    PABeamRender();

    // The beams and the chain go.
    void dropParts() override;

    std::string _texFile;
    PABillboardChain* _chain = nullptr;
    PARenderDataPool<PAParticle3DBeamVisualData> _beams;
    bool _useVertexColours = false;
    size_t _maxChainElements = 10;
    float _updateInterval = 0.1f;
    float _deviation = 300.0f;
    size_t _numberOfSegments = 2;
    bool _jump = false;
    PABillboardChain::TexCoordDirection _texCoordDirection = PABillboardChain::TCD_V;
    // Reused for every beam of every frame, so drawing never allocates.
    PAHermiteSpline _spline;
};

} // namespace fw
