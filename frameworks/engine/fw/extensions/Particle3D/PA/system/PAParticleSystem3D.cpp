#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

#include <algorithm>
#include <cstdint>

#include "2d/particles/ParticleSystem.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "extensions/Particle3D/PA/affectors/PAAffector.h"
#include "extensions/Particle3D/PA/affectors/PAAffectorRegistry.h"
#include "extensions/Particle3D/PA/behaviours/PABehaviour.h"
#include "extensions/Particle3D/PA/emitters/PAEmitter.h"
#include "extensions/Particle3D/PA/emitters/PAEmitterRegistry.h"
#include "extensions/Particle3D/PA/observers/PAObserver.h"
#include "extensions/Particle3D/PA/observers/PAObserverRegistry.h"
#include "extensions/Particle3D/PA/renderers/PARender.h"
#include "extensions/Particle3D/PA/script/PAMaterialLibrary.h"
#include "extensions/Particle3D/PA/script/PAScriptCompiler.h"
#include "extensions/Particle3D/PA/script/PATranslateManager.h"
#include "extensions/Particle3D/PA/system/PAComponentSupport.h"
#include "extensions/Particle3D/PA/system/PAListener.h"
#include "extensions/Particle3D/ParticleParts.h"
#include "math/Mat4.h"
#include "platform/FileUtils.h"

namespace fw {

namespace {

// The affector list is the base's, which holds the base type; only the
// effect's own affectors take part in its run.
template <class F>
void eachAffector(const std::vector<Particle3DAffector*>& affectors, F f)
{
    for (size_t i = 0; i < affectors.size(); ++i) {
        if (auto* affector = dynamic_cast<PAAffector*>(affectors[i])) {
            f(affector);
        }
    }
}

// The parts that follow a pause and a resume, handed to tell: the emitters,
// then the affectors.
template <class Tell>
void eachMovingPart(const PAParticleSystem3D& system, Tell tell)
{
    for (PAEmitter* emitter : system.getEmitters()) {
        tell(emitter);
    }
    eachAffector(system.getAffectors(), tell);
}

// The parts that follow a start and a stop, handed to tell: the render,
// when there is one, the observers, then the moving parts.
template <class Tell>
void eachRunPart(const PAParticleSystem3D& system, Tell tell)
{
    if (PARender* render = system.getPARender()) {
        tell(render);
    }
    for (PAObserver* observer : system.getObservers()) {
        tell(observer);
    }
    eachMovingPart(system, tell);
}

template <class F>
void eachChildSystem(Node* node, F f)
{
    for (Node* child : node->getChildren()) {
        if (auto* system = dynamic_cast<PAParticleSystem3D*>(child)) {
            f(system);
        }
    }
}

// The technique an emitter of `system` emits: the one it found when
// prepared, or the sibling of that name it will find.
const PAParticleSystem3D* emittedTechnique(const PAParticleSystem3D* system, const PAEmitter* emitter)
{
    if (Ref* entity = emitter->getEmitsEntity()) {
        return static_cast<const PAParticleSystem3D*>(entity);
    }
    const Node* parent = system->getParentParticleSystem();
    if (!parent) {
        parent = dynamic_cast<const PAParticleSystem3D*>(system->getParent());
    }
    if (!parent) {
        return nullptr;
    }
    for (const Node* child : parent->getChildren()) {
        auto* technique = dynamic_cast<const PAParticleSystem3D*>(child);
        if (technique && technique->getName() == emitter->getEmitsName()) {
            return technique;
        }
    }
    return nullptr;
}

// A system with its technique children, as a clone copies it.
uint64_t systemsIn(const PAParticleSystem3D* system)
{
    uint64_t count = 1;
    for (const Node* child : system->getChildren()) {
        if (auto* technique = dynamic_cast<const PAParticleSystem3D*>(child)) {
            count += systemsIn(technique);
        }
    }
    return count;
}

// What filling the pools of `system` makes, counted as fillPools makes it
// (the copies of every emitted technique fill theirs at once, down every
// level of a chain, a technique already being copied skipped): visual
// records, carried emitters and carried techniques. Past `limit` the count
// stops and gives limit + 1, so a huge chain costs no more to count than
// the limit.
uint64_t fillCost(const PAParticleSystem3D* system, std::vector<const PAParticleSystem3D*>& copying, uint64_t limit)
{
    uint64_t total = system->getParticleQuota();
    for (const PAEmitter* emitter : system->getEmitters()) {
        if (total > limit) {
            break;
        }
        if (emitter->getEmitsType() == PAEmitter::EmitsType::Technique) {
            const PAParticleSystem3D* technique = emittedTechnique(system, emitter);
            const uint64_t quota = system->getEmittedSystemQuota();
            if (!technique || quota == 0 || std::find(copying.begin(), copying.end(), technique) != copying.end()) {
                continue;
            }
            copying.push_back(technique);
            const uint64_t each = systemsIn(technique) + fillCost(technique, copying, limit);
            copying.pop_back();
            // Both factors stay far below 2^32: no overflow.
            total += quota * std::min(each, limit + 1);
        } else if (emitter->getEmitsType() == PAEmitter::EmitsType::Emitter &&
                   (emitter->getEmitsEntity() || system->getEmitter(emitter->getEmitsName()))) {
            total += system->getEmittedEmitterQuota();
        }
    }
    return std::min(total, limit + 1);
}

// What every system of the effect under `root` makes when filled.
uint64_t effectCost(const PAParticleSystem3D* root, uint64_t limit)
{
    std::vector<const PAParticleSystem3D*> copying;
    uint64_t total = fillCost(root, copying, limit);
    for (const Node* child : root->getChildren()) {
        if (total > limit) {
            break;
        }
        if (auto* technique = dynamic_cast<const PAParticleSystem3D*>(child)) {
            total += effectCost(technique, limit);
        }
    }
    return std::min(total, limit + 1);
}

// Walks a pool's active records with its own cursor.
template <class F>
void eachActive(ParticlePool& pool, F f)
{
    for (Particle3D* record = pool.first(); record; record = pool.next()) {
        f(static_cast<PAParticle3D*>(record));
    }
}

void scaleAdd(Vec3& position, const Vec3& direction, const Vec3& scale, float factor)
{
    position.x += direction.x * scale.x * factor;
    position.y += direction.y * scale.y * factor;
    position.z += direction.z * scale.z * factor;
}

// The part of system's world transform that readWorld reads; local, the
// system's own value, while it is marked for emission: its emitter places
// such a system, not the scene.
template <class Part, class Result>
Part derivedTransformPart(const Node& system, bool markedForEmission, const Part& local,
                          Result (Mat4::*readWorld)(Part*) const)
{
    if (markedForEmission) {
        return local;
    }
    Part part;
    (system.getNodeToWorldTransform().*readWorld)(&part);
    return part;
}

} // namespace

namespace {

std::vector<std::string>& loadedMaterialFolders()
{
    static std::vector<std::string> folders;
    return folders;
}

} // namespace

PAParticleSystem3D* PAParticleSystem3D::create(const std::string& filePath)
{
    return createInitialized<PAParticleSystem3D>(
        [&](PAParticleSystem3D* system) { return system->init() && system->initWithFilePath(filePath); });
}

PAParticleSystem3D* PAParticleSystem3D::create(const std::string& filePath, const std::string& materialPath)
{
    return createInitialized<PAParticleSystem3D>([&](PAParticleSystem3D* system) {
        return system->init() && system->initWithFilePathAndMaterialPath(filePath, materialPath);
    });
}

std::string PAParticleSystem3D::materialFolderFor(const std::string& fullPath)
{
    return pa_component::siblingFolderOf(fullPath, "materials");
}

const std::vector<std::string>& PAParticleSystem3D::getLoadedMaterialFolders()
{
    return loadedMaterialFolders();
}

bool PAParticleSystem3D::initWithFilePath(const std::string& filePath)
{
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(filePath);
    const std::string folder = materialFolderFor(fullPath);
    std::vector<std::string>& folders = loadedMaterialFolders();
    if (std::find(folders.begin(), folders.end(), folder) == folders.end()) {
        // Recorded whatever the walk finds: a folder is tried once.
        PAMaterialLibrary::getInstance()->loadMaterialFolder(folder);
        folders.push_back(folder);
    }
    return initSystem(fullPath);
}

bool PAParticleSystem3D::initWithFilePathAndMaterialPath(const std::string& filePath, const std::string& materialPath)
{
    FileUtils* files = FileUtils::getInstance();
    PAMaterialLibrary::getInstance()->loadMaterialFile(files->fullPathForFilename(materialPath));
    return initSystem(files->fullPathForFilename(filePath));
}

bool PAParticleSystem3D::initSystem(const std::string& filePath)
{
    bool isFirstCompile = true;
    const PAAbstractNodeList* nodes = PAScriptCompiler::getInstance()->compile(filePath, isFirstCompile);
    if (!nodes || nodes->empty()) {
        return false;
    }
    PATranslateManager::getInstance()->translateParticleSystem(this, nodes);
    return true;
}

PAParticleSystem3D* PAParticleSystem3D::create()
{
    return createInitialized<PAParticleSystem3D>([](PAParticleSystem3D* system) { return system->init(); });
}

PAParticleSystem3D::PAParticleSystem3D()
{
    _particleQuota = 500;
}

PAParticleSystem3D::~PAParticleSystem3D()
{
    // Listeners that keep this system's address forget it before anything
    // they own (an observer's handlers) is released below.
    removeAllListener();
    stopParticleSystem();
    unprepare();
    _particlePool.deleteAllParticles();
    for (auto* pools : {&_emitterCarrierPools, &_techniqueCarrierPools}) {
        for (auto& entry : *pools) {
            for (Particle3D* record : entry.second.getFreeParticleList()) {
                if (Ref* carried = static_cast<PAParticle3D*>(record)->carriedEntity) {
                    carried->release();
                }
            }
            entry.second.deleteAllParticles();
        }
    }
    // An emitter kept alive elsewhere must not reach this system again.
    for (PAEmitter* emitter : _emitters) {
        emitter->setParticleSystem3D(nullptr);
    }
    particle_parts::releaseAll(_emitters);
    particle_parts::releaseAll(_observers);
    particle_parts::releaseAll(_behaviourTemplates);
}

PARender* PAParticleSystem3D::getPARender() const
{
    return dynamic_cast<PARender*>(_render);
}

// ---- components ----

void PAParticleSystem3D::addEmitter(PAEmitter* emitter)
{
    if (particle_parts::addRetained(_emitters, emitter)) {
        emitter->setParticleSystem3D(this);
    }
}

void PAParticleSystem3D::removeAllEmitter()
{
    for (PAEmitter* emitter : _emitters) {
        emitter->setParticleSystem3D(nullptr);
    }
    particle_parts::releaseAll(_emitters);
}

void PAParticleSystem3D::addObserver(PAObserver* observer)
{
    if (particle_parts::addRetained(_observers, observer)) {
        observer->setParticleSystem(this);
    }
}

void PAParticleSystem3D::removerAllObserver()
{
    particle_parts::releaseAll(_observers);
}

void PAParticleSystem3D::addBehaviourTemplate(PABehaviour* behaviourTemplate)
{
    if (particle_parts::addRetained(_behaviourTemplates, behaviourTemplate)) {
        behaviourTemplate->setParticleSystem(this);
    }
}

void PAParticleSystem3D::removeAllBehaviourTemplate()
{
    particle_parts::releaseAll(_behaviourTemplates);
}

void PAParticleSystem3D::addListener(PAListener* listener)
{
    particle_parts::addOnce(_listeners, listener);
}

void PAParticleSystem3D::removeListener(PAListener* listener)
{
    auto found = std::find(_listeners.begin(), _listeners.end(), listener);
    if (found != _listeners.end()) {
        _listeners.erase(found);
        listener->onListenerDropped(this);
    }
}

void PAParticleSystem3D::removeAllListener()
{
    std::vector<PAListener*> dropped;
    dropped.swap(_listeners);
    for (PAListener* listener : dropped) {
        listener->onListenerDropped(this);
    }
}

PAEmitter* PAParticleSystem3D::getEmitter(const std::string& name) const
{
    for (PAEmitter* emitter : _emitters) {
        if (emitter->getName() == name) {
            return emitter;
        }
    }
    return nullptr;
}

PAAffector* PAParticleSystem3D::getAffector(const std::string& name) const
{
    PAAffector* found = nullptr;
    eachAffector(_affectors, [&](PAAffector* affector) {
        if (!found && affector->getName() == name) {
            found = affector;
        }
    });
    return found;
}

PAObserver* PAParticleSystem3D::getObserver(const std::string& name) const
{
    for (PAObserver* observer : _observers) {
        if (observer->getName() == name) {
            return observer;
        }
    }
    return nullptr;
}

void PAParticleSystem3D::setMaxVelocity(float maxVelocity)
{
    _maxVelocity = maxVelocity;
    _maxVelocityInForce = true;
}

// ---- run states ----

void PAParticleSystem3D::startParticleSystem()
{
    stopParticleSystem();
    stopCompletely();
    eachRunPart(*this, [](auto* part) { part->handleSystemStart(); });
    scheduleUpdate();
    _state = State::RUNNING;
    eachChildSystem(this, [this](PAParticleSystem3D* child) {
        child->_parentParticleSystem = this;
        child->startParticleSystem();
    });
}

void PAParticleSystem3D::stopParticleSystem()
{
    if (_state != State::STOPPED) {
        _state = State::STOPPED;
    }
    eachChildSystem(this, [](PAParticleSystem3D* child) { child->stopParticleSystem(); });
}

void PAParticleSystem3D::stopCompletely()
{
    eachRunPart(*this, [](auto* part) { part->handleSystemStop(); });
    unscheduleUpdate();
    unprepare();
}

void PAParticleSystem3D::pauseParticleSystem()
{
    if (_state == State::RUNNING) {
        eachMovingPart(*this, [](auto* part) { part->handleSystemPause(); });
        _state = State::PAUSED;
    }
    eachChildSystem(this, [](PAParticleSystem3D* child) { child->pauseParticleSystem(); });
}

void PAParticleSystem3D::resumeParticleSystem()
{
    if (_state == State::PAUSED) {
        eachMovingPart(*this, [](auto* part) { part->handleSystemResume(); });
        _state = State::RUNNING;
    }
    eachChildSystem(this, [](PAParticleSystem3D* child) { child->resumeParticleSystem(); });
}

int PAParticleSystem3D::getAliveParticleCount() const
{
    size_t count = _particlePool.getActiveParticleList().size();
    for (const auto& entry : _emitterCarrierPools) {
        count += entry.second.getActiveParticleList().size();
    }
    for (const auto& entry : _techniqueCarrierPools) {
        const ParticlePool::PoolList& active = entry.second.getActiveParticleList();
        count += active.size();
        for (const Particle3D* record : active) {
            const auto* carried = static_cast<const PAParticle3D*>(record)->carriedEntity;
            count += static_cast<size_t>(static_cast<const PAParticleSystem3D*>(carried)->getAliveParticleCount());
        }
    }
    return static_cast<int>(count);
}

// ---- preparation ----

PAParticle3D* PAParticleSystem3D::makeRecord(PAParticle3D::ParticleType type, Ref* carried)
{
    auto* record = new PAParticle3D();
    record->particleType = type;
    record->carriedEntity = carried;
    if (carried) {
        carried->retain();
    }
    record->cloneBehaviours(_behaviourTemplates);
    return record;
}

bool PAParticleSystem3D::effectFitsLimit()
{
    PAParticleSystem3D* root = this;
    while (auto* parent = dynamic_cast<PAParticleSystem3D*>(root->getParent())) {
        root = parent;
    }
    if (!root->_effectChecked) {
        root->_effectChecked = true;
        const int limit = ParticleSystem::getMaxParticlesSetting();
        const uint64_t cost = effectCost(root, static_cast<uint64_t>(limit));
        root->_effectRefused = cost > static_cast<uint64_t>(limit);
        if (root->_effectRefused) {
            log("PAParticleSystem3D: effect \"%s\" refused: its particles, emitted techniques and emitters are "
                "more than the limit of %d (setting \"%s\")",
                root->getName().c_str(), limit, ParticleSystem::kMaxParticlesKey);
        }
    }
    return !root->_effectRefused;
}

void PAParticleSystem3D::fillPools()
{
    // Each carried copy is prepared at once and makes its own carriers: a
    // technique that emits itself, directly or through others, would copy
    // itself without end. The copies made inside a copy of the same
    // technique carry none of it.
    static std::vector<const PAParticleSystem3D*> copying;
    // A fill that is not some copy's is a system of the effect itself: the
    // whole effect, every level of what its techniques carry included, is
    // counted against the particle limit before anything is made. A
    // refused effect makes nothing and emits nothing.
    if (copying.empty() && !effectFitsLimit()) {
        _poolsFilled = true;
        return;
    }
    for (PAEmitter* emitter : _emitters) {
        Ref* entity = emitter->getEmitsEntity();
        if (!entity) {
            continue;
        }
        if (emitter->getEmitsType() == PAEmitter::EmitsType::Technique) {
            auto* technique = static_cast<PAParticleSystem3D*>(entity);
            if (std::find(copying.begin(), copying.end(), technique) != copying.end()) {
                continue;
            }
            copying.push_back(technique);
            ParticlePool& pool = _techniqueCarrierPools[technique->getName()];
            for (unsigned int i = 0; i < _emittedSystemQuota; ++i) {
                PAParticleSystem3D* copy = technique->clone();
                if (!copy) {
                    break;
                }
                pool.addParticle(makeRecord(PAParticle3D::TECHNIQUE, copy));
                copy->prepare();
            }
            copying.pop_back();
        } else if (emitter->getEmitsType() == PAEmitter::EmitsType::Emitter) {
            auto* emitted = static_cast<PAEmitter*>(entity);
            ParticlePool& pool = _emitterCarrierPools[emitted->getName()];
            for (unsigned int i = 0; i < _emittedEmitterQuota; ++i) {
                PAEmitter* copy = emitted->clone();
                if (!copy) {
                    break;
                }
                pool.addParticle(makeRecord(PAParticle3D::EMITTER, copy));
            }
        }
    }
    for (unsigned int i = 0; i < _particleQuota; ++i) {
        _particlePool.addParticle(makeRecord(PAParticle3D::VISUAL, nullptr));
    }
    _poolsFilled = true;
}

void PAParticleSystem3D::prepare()
{
    if (!_isPrepared) {
        if (PARender* render = getPARender()) {
            render->prepare();
        }
        for (PABehaviour* behaviour : _behaviourTemplates) {
            behaviour->prepare();
        }
        for (PAEmitter* emitter : _emitters) {
            emitter->prepareEmitter();
        }
        eachAffector(_affectors, [](PAAffector* affector) { affector->prepareAffector(); });
        if (!_poolsFilled) {
            fillPools();
        }
        _isPrepared = true;
        _timeElapsedSinceStart = 0.0f;
        _previousPosition = getDerivedPosition();
        if (_parentParticleSystem) {
            _particleSystemScaleVelocity = _parentParticleSystem->_particleSystemScaleVelocity;
        }
    }
    if (!_emitters.empty()) {
        handleRescaleAll(getDerivedScale());
    }
}

void PAParticleSystem3D::handleRescaleAll(const Vec3& scale)
{
    if (_render) {
        _render->handleRescale(scale);
    }
    for (PAEmitter* emitter : _emitters) {
        emitter->handleRescale(scale);
    }
    eachAffector(_affectors, [&](PAAffector* affector) { affector->handleRescale(scale); });
    for (PAObserver* observer : _observers) {
        observer->handleRescale(scale);
    }
    for (auto& entry : _emitterCarrierPools) {
        eachActive(entry.second,
                   [&](PAParticle3D* record) { static_cast<PAEmitter*>(record->carriedEntity)->handleRescale(scale); });
    }
    for (auto& entry : _techniqueCarrierPools) {
        eachActive(entry.second, [&](PAParticle3D* record) {
            static_cast<PAParticleSystem3D*>(record->carriedEntity)->handleRescaleAll(scale);
        });
    }
}

void PAParticleSystem3D::unprepare()
{
    if (!_isPrepared) {
        return;
    }
    if (PARender* render = getPARender()) {
        render->unprepare();
    }
    for (PABehaviour* behaviour : _behaviourTemplates) {
        behaviour->unprepare();
    }
    for (PAEmitter* emitter : _emitters) {
        if (emitter->isEnabled()) {
            emitter->unprepareEmitter();
        }
    }
    eachAffector(_affectors, [](PAAffector* affector) {
        if (affector->isEnabled()) {
            affector->unprepareAffector();
        }
    });
    _particlePool.releaseAllParticles();
    for (auto& entry : _emitterCarrierPools) {
        eachActive(entry.second,
                   [](PAParticle3D* record) { static_cast<PAEmitter*>(record->carriedEntity)->unprepareEmitter(); });
        entry.second.releaseAllParticles();
    }
    for (auto& entry : _techniqueCarrierPools) {
        eachActive(entry.second,
                   [](PAParticle3D* record) { static_cast<PAParticleSystem3D*>(record->carriedEntity)->unprepare(); });
        entry.second.releaseAllParticles();
    }
    _isPrepared = false;
    for (size_t l = 0; l < _listeners.size(); ++l) {
        _listeners[l]->onSystemUnprepared(this);
    }
}

void PAParticleSystem3D::clearAllRenderData()
{
    auto forget = [](const ParticlePool& pool) {
        for (const ParticlePool::PoolList* list : {&pool.getActiveParticleList(), &pool.getFreeParticleList()}) {
            for (Particle3D* record : *list) {
                static_cast<PAParticle3D*>(record)->renderData = nullptr;
            }
        }
    };
    forget(_particlePool);
    for (auto* pools : {&_emitterCarrierPools, &_techniqueCarrierPools}) {
        for (const auto& entry : *pools) {
            forget(entry.second);
        }
    }
}

void PAParticleSystem3D::clearAllParticles()
{
    _particlePool.releaseAllParticles();
    for (auto& entry : _emitterCarrierPools) {
        entry.second.releaseAllParticles();
    }
    for (auto& entry : _techniqueCarrierPools) {
        entry.second.releaseAllParticles();
    }
}

// ---- copies ----

PAParticleSystem3D* PAParticleSystem3D::clone()
{
    PAParticleSystem3D* system = create();
    copyAttributesTo(system);
    eachChildSystem(this, [system](PAParticleSystem3D* child) { system->addChild(child->clone()); });
    return system;
}

void PAParticleSystem3D::copyAttributesTo(PAParticleSystem3D* system)
{
    if (!system || system == this) {
        return;
    }
    system->removeAllEmitter();
    system->removeAllAffector();
    system->removerAllObserver();
    system->removeAllBehaviourTemplate();
    system->removeAllListener();

    // The target's records go; what they carried goes with them, or it
    // would never be released. Its pools are not filled again.
    system->_particlePool.deleteAllParticles();
    for (auto* pools : {&system->_emitterCarrierPools, &system->_techniqueCarrierPools}) {
        for (auto& entry : *pools) {
            entry.second.releaseAllParticles();
            for (Particle3D* record : entry.second.getFreeParticleList()) {
                if (Ref* carried = static_cast<PAParticle3D*>(record)->carriedEntity) {
                    carried->release();
                }
            }
            entry.second.deleteAllParticles();
        }
    }

    system->setName(getName());
    system->_state = _state;
    if (PARender* render = getPARender()) {
        system->setRender(render->clone());
    }
    pa_component::copyMembers(this, system, &PAParticleSystem3D::_particleQuota, &PAParticleSystem3D::_blendFunc,
                              &PAParticleSystem3D::_keepLocal, &PAParticleSystem3D::_isEnabled);

    eachAffector(_affectors, [system](PAAffector* affector) {
        PAAffector* copy = PAAffectorRegistry::getInstance()->createAffector(affector->getAffectorType());
        if (copy) {
            affector->copyInto(copy);
            system->addAffector(copy);
        }
    });
    for (PAEmitter* emitter : _emitters) {
        PAEmitter* copy = PAEmitterRegistry::getInstance()->createEmitter(emitter->getEmitterType());
        if (copy) {
            emitter->copyInto(copy);
            system->addEmitter(copy);
        }
    }
    for (PAObserver* observer : _observers) {
        PAObserver* copy = PAObserverRegistry::getInstance()->createObserver(observer->getObserverType());
        if (copy) {
            observer->copyAttributesTo(copy);
            system->addObserver(copy);
        }
    }
    for (PABehaviour* behaviour : _behaviourTemplates) {
        system->addBehaviourTemplate(behaviour->clone());
    }

    system->_emittedEmitterQuota = _emittedEmitterQuota;
    system->_emittedSystemQuota = _emittedSystemQuota;
    system->_isPrepared = false;
    pa_component::copyMembers(this, system, &PAParticleSystem3D::_particleSystemScaleVelocity,
                              &PAParticleSystem3D::_defaultWidth, &PAParticleSystem3D::_defaultHeight,
                              &PAParticleSystem3D::_defaultDepth, &PAParticleSystem3D::_maxVelocity,
                              &PAParticleSystem3D::_maxVelocityInForce, &PAParticleSystem3D::_materialName,
                              &PAParticleSystem3D::_isMarkedForEmission, &PAParticleSystem3D::_parentParticleSystem);
}

// ---- derived transform ----

Vec3 PAParticleSystem3D::getDerivedPosition()
{
    return derivedTransformPart(*this, _isMarkedForEmission, getPosition3D(), &Mat4::getTranslation);
}

Quaternion PAParticleSystem3D::getDerivedRotation()
{
    return derivedTransformPart(*this, _isMarkedForEmission, getRotationQuat(), &Mat4::getRotation);
}

Vec3 PAParticleSystem3D::getDerivedScale()
{
    return derivedTransformPart(*this, _isMarkedForEmission, Vec3(getScaleX(), getScaleY(), getScaleZ()),
                                &Mat4::getScale);
}

void PAParticleSystem3D::calulateRotationOffset()
{
    if (_isMarkedForEmission && _parentParticleSystem) {
        _rotationPivot = _parentParticleSystem->getDerivedPosition();
    } else {
        _rotationPivot = getDerivedPosition();
    }
    _rotationOffset = getDerivedRotation() * _previousRotation.getInversed();
}

void PAParticleSystem3D::rotationOffset(Vec3& position)
{
    Mat4 rotation;
    Mat4::createRotation(_rotationOffset, &rotation);
    Vec3 offset = position - _rotationPivot;
    rotation.transformVector(&offset);
    position = _rotationPivot + offset;
}

bool PAParticleSystem3D::makeParticleLocal(PAParticle3D* particle)
{
    return pa_component::moveWithOwner(particle, _keepLocal, _derivedPositionDelta);
}

// ---- the frame step ----

void PAParticleSystem3D::update(float delta)
{
    if (!_isEnabled || _isMarkedForEmission || _state == State::PAUSED) {
        return;
    }
    if (_state == State::STOPPED && getAliveParticleCount() < 1) {
        stopCompletely();
        return;
    }
    // A listener may take this system out of its parent, dropping its last
    // reference in the middle of the step: it lives on until the frame's
    // pool drains.
    retain();
    forceUpdate(delta);
    if (getReferenceCount() == 1) {
        autorelease();
    } else {
        release();
    }
}

void PAParticleSystem3D::forceUpdate(float delta)
{
    if (!_emitters.empty()) {
        calulateRotationOffset();
    }
    prepare();
    const Vec3 position = getDerivedPosition();
    _derivedPositionDelta = position - _previousPosition;
    _previousPosition = position;
    _previousRotation = getDerivedRotation();
    if (!_emitters.empty()) {
        emitFromEmitters(delta);
        beginFrame(delta);
        processPools(delta);
        endFrame(delta);
    }
    _timeElapsedSinceStart += delta;
}

void PAParticleSystem3D::forceEmission(PAEmitter* emitter, unsigned int count)
{
    if (_isEnabled && emitter) {
        emitFrom(emitter, count, 0.0f);
    }
}

void PAParticleSystem3D::emitFromEmitters(float delta)
{
    for (size_t i = 0; i < _emitters.size(); ++i) {
        PAEmitter* emitter = _emitters[i];
        if (!emitter->isMarkedForEmission()) {
            emitFrom(emitter, emitter->requestedParticleCount(delta), delta);
        }
    }
}

void PAParticleSystem3D::emitFrom(PAEmitter* emitter, unsigned int count, float time)
{
    if (_state == State::STOPPED) {
        return;
    }
    switch (emitter->getEmitsType()) {
    case PAEmitter::EmitsType::VisualParticle:
        emitIntoPool(_particlePool, emitter, count, time);
        break;
    case PAEmitter::EmitsType::Technique:
        emitIntoPool(_techniqueCarrierPools[emitter->getEmitsName()], emitter, count, time);
        break;
    case PAEmitter::EmitsType::Emitter:
        emitIntoPool(_emitterCarrierPools[emitter->getEmitsName()], emitter, count, time);
        break;
    default:
        break;
    }
}

void PAParticleSystem3D::emitIntoPool(ParticlePool& pool, PAEmitter* emitter, unsigned int count, float time)
{
    const Vec3 scale = getDerivedScale();
    Mat4 rotation;
    Mat4::createRotation(getDerivedRotation(), &rotation);
    if (count == 0) {
        return;
    }
    // Particles of one frame are spread along their paths as if emitted at
    // even intervals over it.
    const float step = time / static_cast<float>(count);
    float t = 0.0f;
    for (unsigned int i = 0; i < count; ++i) {
        auto* particle = static_cast<PAParticle3D*>(pool.activateParticle());
        if (!particle) {
            break;
        }
        particle->lifeFraction = 0.0f;
        particle->eventBits = PAParticle3D::EVENT_EMITTED;
        particle->frozen = false;
        for (PABehaviour* behaviour : particle->behaviours) {
            behaviour->initParticleForEmission(particle);
        }
        emitter->initEmittedParticle(particle);
        rotation.transformVector(&particle->direction);
        rotation.transformVector(&particle->emissionDirection);
        eachAffector(_affectors, [particle](PAAffector* affector) {
            if (affector->isEnabled()) {
                affector->initEmittedParticle(particle);
            }
        });
        for (size_t l = 0; l < _listeners.size(); ++l) {
            _listeners[l]->onParticleEmitted(this, particle);
        }
        scaleAdd(particle->position, particle->direction, scale, _particleSystemScaleVelocity * t);
        t += step;
    }
}

void PAParticleSystem3D::beginFrame(float delta)
{
    frameHooks(delta, true);
}

// A frame opens and closes with the same walk, each part's own begin or
// end hook: the emitters (at the start those not idle, at the end the
// enabled ones), the enabled affectors and observers, then the emitters
// and techniques the records carry.
void PAParticleSystem3D::frameHooks(float delta, bool begin)
{
    void (PAEmitter::*emitterHook)(float) = begin ? &PAEmitter::beginUpdate : &PAEmitter::endUpdate;
    void (PAAffector::*affectorHook)(float) = begin ? &PAAffector::beginUpdate : &PAAffector::endUpdate;
    void (PAObserver::*observerHook)(float) = begin ? &PAObserver::preUpdateObserver : &PAObserver::postUpdateObserver;
    void (PAParticleSystem3D::*techniqueHook)(float) =
        begin ? &PAParticleSystem3D::beginFrame : &PAParticleSystem3D::endFrame;
    for (PAEmitter* emitter : _emitters) {
        if (begin ? !emitter->isIdle() : emitter->isEnabled()) {
            (emitter->*emitterHook)(delta);
        }
    }
    eachAffector(_affectors, [affectorHook, delta](PAAffector* affector) {
        if (affector->isEnabled()) {
            (affector->*affectorHook)(delta);
        }
    });
    for (PAObserver* observer : _observers) {
        if (observer->isEnabled()) {
            (observer->*observerHook)(delta);
        }
    }
    for (auto& entry : _emitterCarrierPools) {
        eachActive(entry.second, [emitterHook, delta](PAParticle3D* record) {
            (static_cast<PAEmitter*>(record->carriedEntity)->*emitterHook)(delta);
        });
    }
    for (auto& entry : _techniqueCarrierPools) {
        eachActive(entry.second, [techniqueHook, delta](PAParticle3D* record) {
            (static_cast<PAParticleSystem3D*>(record->carriedEntity)->*techniqueHook)(delta);
        });
    }
}

void PAParticleSystem3D::processPools(float delta)
{
    bool firstActive = true;
    bool firstParticle = true;
    processPool(_particlePool, firstActive, firstParticle, delta);
    for (auto& entry : _emitterCarrierPools) {
        processPool(entry.second, firstActive, firstParticle, delta);
    }
    for (auto& entry : _techniqueCarrierPools) {
        processPool(entry.second, firstActive, firstParticle, delta);
    }
}

void PAParticleSystem3D::processPool(ParticlePool& pool, bool& firstActive, bool& firstParticle, float delta)
{
    const Vec3 scale = getDerivedScale();
    PARender* render = getPARender();
    for (Particle3D* record = pool.first(); record; record = pool.next()) {
        auto* particle = static_cast<PAParticle3D*>(record);
        if (particle->timeToLive < delta) {
            particle->eventBits |= PAParticle3D::EVENT_EXPIRED;
            expireParticle(particle, delta);
            pool.releaseCurrentParticle();
        } else {
            particle->processBehaviours(delta);
            for (PAEmitter* emitter : _emitters) {
                if (emitter->isEnabled() && !emitter->isMarkedForEmission()) {
                    emitter->updateParticle(particle, delta);
                }
            }
            const bool first = firstActive;
            eachAffector(_affectors, [particle, first, delta](PAAffector* affector) {
                if (affector->isEnabled()) {
                    affector->processParticle(particle, first, delta);
                }
            });
            if (render) {
                render->updateParticle(particle, firstActive, delta);
            }
            if (_isEnabled) {
                if (particle->particleType == PAParticle3D::TECHNIQUE) {
                    auto* technique = static_cast<PAParticleSystem3D*>(particle->carriedEntity);
                    technique->setPosition3D(particle->position);
                    technique->setRotationQuat(particle->orientation);
                    technique->forceUpdate(delta);
                } else if (particle->particleType == PAParticle3D::EMITTER) {
                    auto* emitter = static_cast<PAEmitter*>(particle->carriedEntity);
                    emitter->setLocalPosition(particle->position);
                    emitFrom(emitter, emitter->requestedParticleCount(delta), delta);
                }
            }
            firstActive = false;
            particle->previousPosition = particle->position;
            moveParticle(particle, scale, delta);
        }
        for (size_t i = 0; i < _observers.size(); ++i) {
            if (_observers[i]->isEnabled()) {
                _observers[i]->updateObserver(particle, delta, firstParticle);
            }
        }
        particle->eventBits &= PAParticle3D::EVENT_EXPIRED;
        particle->timeToLive -= delta;
        firstParticle = false;
    }
}

void PAParticleSystem3D::expireParticle(PAParticle3D* particle, float delta)
{
    if (particle->particleType == PAParticle3D::TECHNIQUE) {
        static_cast<PAParticleSystem3D*>(particle->carriedEntity)->unprepare();
    } else if (particle->particleType == PAParticle3D::EMITTER) {
        static_cast<PAEmitter*>(particle->carriedEntity)->unprepareEmitter();
    }
    for (PABehaviour* behaviour : particle->behaviours) {
        behaviour->initParticleForExpiration(particle, delta);
    }
    for (size_t l = 0; l < _listeners.size(); ++l) {
        _listeners[l]->onParticleExpired(this, particle);
    }
}

void PAParticleSystem3D::moveParticle(PAParticle3D* particle, const Vec3& scale, float delta)
{
    if (particle->frozen) {
        return;
    }
    const bool emittedNow = (particle->eventBits & PAParticle3D::EVENT_EMITTED) != 0;
    if (!emittedNow) {
        bool moved = false;
        if (particle->emittedBy) {
            moved = particle->emittedBy->applyKeepLocal(particle);
        }
        if (!moved && !makeParticleLocal(particle) && _parentParticleSystem) {
            _parentParticleSystem->makeParticleLocal(particle);
        }
    }
    if (_parentParticleSystem && _parentParticleSystem->isKeepLocal() && !_keepLocal && _render) {
        const PARender* render = getPARender();
        if (!render || !render->isAutoRotate()) {
            _parentParticleSystem->rotationOffset(particle->position);
        }
    }
    if (emittedNow) {
        return;
    }
    if (_maxVelocityInForce && particle->computeSpeed() > _maxVelocity) {
        const float length = particle->direction.length();
        if (length > 0.0f) {
            particle->direction *= _maxVelocity / length;
        }
    }
    scaleAdd(particle->position, particle->direction, scale, _particleSystemScaleVelocity * delta);
}

void PAParticleSystem3D::endFrame(float delta)
{
    frameHooks(delta, false);
}

// ---- drawing ----

void PAParticleSystem3D::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (!_isEnabled || getAliveParticleCount() <= 0) {
        return;
    }
    if (_render) {
        _render->render(renderer, transform, this);
    }
    for (auto& entry : _techniqueCarrierPools) {
        eachActive(entry.second, [&](PAParticle3D* record) {
            static_cast<PAParticleSystem3D*>(record->carriedEntity)->draw(renderer, transform, flags);
        });
    }
}

} // namespace fw
