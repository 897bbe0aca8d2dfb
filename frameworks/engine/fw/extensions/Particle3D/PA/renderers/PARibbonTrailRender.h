// Draws a fading ribbon behind every particle: one node and one visual-data
// link per particle of the quota, made at prepare; each frame the nodes move
// to their particles and one ribbon trail draws every trail with one
// command. Expiry (heard as the system's listener) ends a particle's trail.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "extensions/Particle3D/PA/renderers/PAListeningRender.h"
#include "extensions/Particle3D/PA/renderers/PARenderDataPool.h"
#include "extensions/Particle3D/ParticlePool.h"
#include "math/Vec4.h"

namespace fw {

class Node;
class PARibbonTrail;
class PARibbonTrailVisualData;

class PARibbonTrailRender : public PAListeningRender {
public:
    static PARibbonTrailRender* create(const std::string& texFile = "");

    ~PARibbonTrailRender() override;

    void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system) override;
    // From then on the trail's length and width are the render's own (400
    // and 5 unless set) times the scale.
    void handleRescale(const Vec3& scale) override;
    // Builds the holder node (a child of the system's parent; without one
    // there is no trail), a node and a link per particle, and the trail.
    void prepare() override;
    // Advances (and fades) every trail.
    void updateParticle(PAParticle3D* particle, bool firstParticle, float deltaTime) override;
    PARender* clone() override;

    void onParticleEmitted(PAParticleSystem3D* system, PAParticle3D* particle) override;
    void onParticleExpired(PAParticleSystem3D* system, PAParticle3D* particle) override;

    // These only store; they act at the next prepare.
    void setUseVertexColours(bool use) { _useVertexColours = use; }
    bool getUseVertexColours() const { return _useVertexColours; }
    void setMaxChainElements(size_t maxChainElements) { _maxChainElements = maxChainElements; }
    size_t getMaxChainElements() const { return _maxChainElements; }
    void setTrailLength(float length);
    float getTrailLength() const { return _trailLength; }
    void setTrailWidth(float width);
    float getTrailWidth() const { return _trailWidth; }
    void setRandomInitialColour(bool random) { _randomInitialColour = random; }
    bool getRandomInitialColour() const { return _randomInitialColour; }
    void setInitialColour(const Vec4& colour) { _initialColour = colour; }
    const Vec4& getInitialColour() const { return _initialColour; }
    void setColourChange(const Vec4& change) { _colourChange = change; }
    const Vec4& getColourChange() const { return _colourChange; }

    PARibbonTrail* getTrail() const { return _trail; }
    Node* getChildNode() const { return _childNode; }
    const std::vector<PARibbonTrailVisualData*>& getAllVisualData() const { return _links.all(); }
    const std::vector<PARibbonTrailVisualData*>& getFreeVisualData() const { return _links.free(); }
    const std::string& getTexFile() const { return _texFile; }

protected:
    PARibbonTrailRender();

    // Moves each particle's node to it, giving a link to particles without
    // one while links are left.
    void attachParticles(const ParticlePool::PoolList& particles);
    // The links, the trail and the holder node go.
    void dropParts() override;

    PARenderDataPool<PARibbonTrailVisualData> _links;
    PARibbonTrail* _trail = nullptr;
    bool _useVertexColours = true;
    size_t _maxChainElements = 10;
    float _trailLength = 400.0f;
    float _trailWidth = 5.0f;
    bool _randomInitialColour = true;
    bool _lengthSet = false;
    bool _widthSet = false;
    Vec4 _initialColour{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 _colourChange{0.5f, 0.5f, 0.5f, 0.5f};
    // Retained while it is ours, so a parent that drops its children leaves
    // it for unprepare to take down.
    Node* _childNode = nullptr;
    std::string _texFile;
};

} // namespace fw
