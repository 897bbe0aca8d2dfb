// A particle effect: a tree of these nodes, the effect on top and one child
// per technique. A technique runs its emitters, affectors, observers and
// behaviours over pooled records; a technique that another one emits is
// never run on its own but carried, cloned, on that one's records. Every
// record, and every emitter and technique a record carries, is made at the
// first preparation; afterwards records only move between lists.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "extensions/Particle3D/PA/system/PAParticle3D.h"
#include "extensions/Particle3D/ParticleSystem3D.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"

namespace fw {

class PAAffector;
class PABehaviour;
class PAEmitter;
class PAListener;
class PAObserver;
class PARender;

class PAParticleSystem3D : public ParticleSystem3D {
public:
    static PAParticleSystem3D* create();
    // An effect loaded from a particle script, with the materials of the
    // folder "materials" beside the script's folder (walked once per
    // process), or of one material file; null when the script cannot be
    // read or holds nothing. The effect is stopped until started.
    static PAParticleSystem3D* create(const std::string& filePath);
    static PAParticleSystem3D* create(const std::string& filePath, const std::string& materialPath);

    bool initWithFilePath(const std::string& filePath);
    bool initWithFilePathAndMaterialPath(const std::string& filePath, const std::string& materialPath);
    // Compiles (once per process) and translates the script at that path,
    // as given; false, changing nothing, when it holds no section.
    bool initSystem(const std::string& filePath);
    // The material folder used for a script at fullPath: "materials" in the
    // script folder's parent, or the bare "materials".
    static std::string materialFolderFor(const std::string& fullPath);
    // The material folders walked so far, in order.
    static const std::vector<std::string>& getLoadedMaterialFolders();

    PAParticleSystem3D();
    ~PAParticleSystem3D() override;

    void update(float delta) override;
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

    // Starting always begins afresh: a running system is stopped fully
    // first.
    void startParticleSystem() override;
    // Emission ends; live particles finish their lives, then the system
    // stops fully.
    void stopParticleSystem() override;
    void pauseParticleSystem() override;
    void resumeParticleSystem() override;
    // Records of every pool, with the particles of carried techniques.
    int getAliveParticleCount() const override;

    // A new autoreleased effect with these settings and a clone of every
    // technique child; its pools are filled at its first preparation.
    virtual PAParticleSystem3D* clone();
    virtual void copyAttributesTo(PAParticleSystem3D* system);

    // The add operations ignore null and components already held.
    void addEmitter(PAEmitter* emitter);
    void removeAllEmitter();
    void addObserver(PAObserver* observer);
    void removerAllObserver();
    void addBehaviourTemplate(PABehaviour* behaviourTemplate);
    void removeAllBehaviourTemplate();
    // Listeners are neither retained nor deleted.
    void addListener(PAListener* listener);
    void removeListener(PAListener* listener);
    void removeAllListener();

    using ParticleSystem3D::getAffector;
    using ParticleSystem3D::getEmitter;
    // The first component of that name, or null.
    PAEmitter* getEmitter(const std::string& name) const;
    PAAffector* getAffector(const std::string& name) const;
    PAObserver* getObserver(const std::string& name) const;
    const std::vector<PAEmitter*>& getEmitters() const { return _emitters; }
    const std::vector<PAObserver*>& getObservers() const { return _observers; }
    const std::vector<PABehaviour*>& getBehaviourTemplates() const { return _behaviourTemplates; }
    const std::vector<PAListener*>& getListeners() const { return _listeners; }
    PARender* getPARender() const;

    // Emits count particles from emitter at once, at their start positions.
    void forceEmission(PAEmitter* emitter, unsigned int count);
    // One frame step, without the run-state checks of update.
    void forceUpdate(float delta);
    // Every record goes back to its free list, unannounced.
    void clearAllParticles();
    // Every record of every pool forgets what a render attached to it, for
    // a render whose per-particle data is about to go.
    void clearAllRenderData();

    Vec3 getDerivedPosition();
    Quaternion getDerivedRotation();
    Vec3 getDerivedScale();
    void calulateRotationOffset();
    // Turns position about the rotation pivot by the last frame's rotation.
    void rotationOffset(Vec3& position);
    // Moves a particle with the system when it keeps particles local.
    bool makeParticleLocal(PAParticle3D* particle);

    // Makes the components ready and, the first time only, every record.
    void prepare();
    // Returns every record to its free list; the records stay.
    void unprepare();
    // The stop handlers, then unprepare.
    void stopCompletely();

    float getTimeElapsedSinceStart() const { return _timeElapsedSinceStart; }
    float getParticleSystemScaleVelocity() const { return _particleSystemScaleVelocity; }
    void setParticleSystemScaleVelocity(float scaleVelocity) { _particleSystemScaleVelocity = scaleVelocity; }
    float getDefaultWidth() const { return _defaultWidth; }
    void setDefaultWidth(float width) { _defaultWidth = width; }
    float getDefaultHeight() const { return _defaultHeight; }
    void setDefaultHeight(float height) { _defaultHeight = height; }
    float getDefaultDepth() const { return _defaultDepth; }
    void setDefaultDepth(float depth) { _defaultDepth = depth; }
    float getMaxVelocity() const { return _maxVelocity; }
    // Also puts the limit in force.
    void setMaxVelocity(float maxVelocity);
    bool isMaxVelocityInForce() const { return _maxVelocityInForce; }
    // The quotas count only for pools not filled yet.
    unsigned int getEmittedEmitterQuota() const { return _emittedEmitterQuota; }
    void setEmittedEmitterQuota(unsigned int quota) { _emittedEmitterQuota = quota; }
    unsigned int getEmittedSystemQuota() const { return _emittedSystemQuota; }
    void setEmittedSystemQuota(unsigned int quota) { _emittedSystemQuota = quota; }
    const std::string& getMaterialName() const { return _materialName; }
    void setMaterialName(const std::string& name) { _materialName = name; }
    bool isMarkedForEmission() const { return _isMarkedForEmission; }
    void setMarkedForEmission(bool marked) { _isMarkedForEmission = marked; }
    PAParticleSystem3D* getParentParticleSystem() const { return _parentParticleSystem; }
    bool isPrepared() const { return _isPrepared; }

    // The pools of carried emitters and techniques, keyed by the carried
    // entity's name; an unknown name gives an empty pool.
    ParticlePool& getEmittedEmitterParticlePool(const std::string& name) { return _emitterCarrierPools[name]; }
    ParticlePool& getEmittedSystemParticlePool(const std::string& name) { return _techniqueCarrierPools[name]; }
    const std::map<std::string, ParticlePool>& getEmittedEmitterParticlePools() const { return _emitterCarrierPools; }
    const std::map<std::string, ParticlePool>& getEmittedSystemParticlePools() const { return _techniqueCarrierPools; }

private:
    void fillPools();
    // Whether the effect this system belongs to fits the particle limit;
    // counted once per effect, on its top system.
    bool effectFitsLimit();
    PAParticle3D* makeRecord(PAParticle3D::ParticleType type, Ref* carried);
    void handleRescaleAll(const Vec3& scale);

    void emitFromEmitters(float delta);
    void emitFrom(PAEmitter* emitter, unsigned int count, float time);
    void emitIntoPool(ParticlePool& pool, PAEmitter* emitter, unsigned int count, float time);
    void beginFrame(float delta);
    void processPools(float delta);
    void processPool(ParticlePool& pool, bool& firstActive, bool& firstParticle, float delta);
    void expireParticle(PAParticle3D* particle, float delta);
    void moveParticle(PAParticle3D* particle, const Vec3& scale, float delta);
    void endFrame(float delta);
    void frameHooks(float delta, bool begin);

    std::vector<PAEmitter*> _emitters;
    std::vector<PAObserver*> _observers;
    std::map<std::string, ParticlePool> _emitterCarrierPools;
    std::map<std::string, ParticlePool> _techniqueCarrierPools;
    unsigned int _emittedEmitterQuota = 50;
    unsigned int _emittedSystemQuota = 10;
    std::vector<PABehaviour*> _behaviourTemplates;
    std::vector<PAListener*> _listeners;
    bool _isPrepared = false;
    bool _poolsFilled = false;
    bool _effectChecked = false;
    bool _effectRefused = false;
    float _particleSystemScaleVelocity = 1.0f;
    float _timeElapsedSinceStart = 0.0f;
    Quaternion _rotationOffset;
    Vec3 _rotationPivot;
    float _defaultWidth = 50.0f;
    float _defaultHeight = 50.0f;
    float _defaultDepth = 50.0f;
    float _maxVelocity = 9999.0f;
    bool _maxVelocityInForce = false;
    std::string _materialName;
    bool _isMarkedForEmission = false;
    Vec3 _derivedPositionDelta;
    Vec3 _previousPosition;
    Quaternion _previousRotation;
    PAParticleSystem3D* _parentParticleSystem = nullptr;
};

} // namespace fw
