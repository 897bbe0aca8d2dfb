// The base of a 3D particle system's render: draws the system's live
// particles with a GL state block of its own (blending on, no depth test or
// write, no culling until a render asks for them).
#pragma once

#include "base/Ref.h"
#include "math/BlendFunc.h"
#include "math/Mat4.h"
#include "math/Vec3.h"
#include "renderer/RenderState.h"

namespace fw {

class ParticleSystem3D;
class Renderer;

class Particle3DRender : public Ref {
public:
    Particle3DRender();
    ~Particle3DRender() override;

    virtual void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system) = 0;
    virtual void handleSystemStart() { _visible = true; }
    virtual void handleSystemStop() { _visible = false; }
    virtual void handleRescale(const Vec3& scale) { _scale = scale; }
    // Renders that hold drawing resources drop or rebuild them here.
    virtual void reset() {}

    void setDepthTestEnabled(bool enabled);
    void setDepthWriteEnabled(bool enabled);
    bool isDepthTestEnabled() const { return _depthTestEnabled; }
    bool isDepthWriteEnabled() const { return _depthWriteEnabled; }
    // Sets the factors on the state block only.
    void setBlendFunc(const BlendFunc& blendFunc);
    // `other` shares this render's state block and takes its flags.
    void copyAttributesTo(Particle3DRender* other);

    void setParticleSystem3D(ParticleSystem3D* system) { _particleSystem = system; }
    ParticleSystem3D* getParticleSystem3D() const { return _particleSystem; }
    bool isVisible() const { return _visible; }
    const Vec3& getScale() const { return _scale; }
    RenderState::StateBlock* getStateBlock() const { return _renderState; }

protected:
    ParticleSystem3D* _particleSystem = nullptr;
    RenderState::StateBlock* _renderState = nullptr;
    bool _visible = true;
    Vec3 _scale{1.0f, 1.0f, 1.0f};
    bool _depthTestEnabled = true;
    bool _depthWriteEnabled = false;
};

} // namespace fw
