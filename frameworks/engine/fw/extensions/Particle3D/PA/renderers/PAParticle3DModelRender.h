// Draws every live particle of an effect as a 3D model: one model instance
// per particle of the quota, loaded from one file on the first draw, then
// placed, turned, scaled to the particle's size and tinted with its colour
// every frame. Instances draw with their own mesh commands (no batching).
#pragma once

#include <string>
#include <vector>

#include "extensions/Particle3D/PA/renderers/PARender.h"
#include "math/Vec3.h"

namespace fw {

class Sprite3D;

class PAParticle3DModelRender : public PARender {
public:
    static PAParticle3DModelRender* create(const std::string& modelFile, const std::string& texFile = "");

    ~PAParticle3DModelRender() override;

    // A model that cannot be loaded (or a quota of 0) turns the render
    // invisible until the system starts again.
    void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system) override;
    // Drops every instance; the next draw loads them again.
    void reset() override;
    PARender* clone() override;

    const std::string& getModelFile() const { return _modelFile; }
    const std::string& getTexFile() const { return _texFile; }
    // The first instance's bounding box extent, each axis at least a
    // non-zero size so that a flat model scales by 1 along it.
    const Vec3& getModelSize() const { return _modelSize; }
    const std::vector<Sprite3D*>& getSprites() const { return _sprites; }

protected:
    PAParticle3DModelRender();

    std::vector<Sprite3D*> _sprites;
    std::string _modelFile;
    std::string _texFile;
    Vec3 _modelSize;
};

} // namespace fw
