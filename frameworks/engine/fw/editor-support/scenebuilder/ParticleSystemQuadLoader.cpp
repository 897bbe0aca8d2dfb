#include "editor-support/scenebuilder/ParticleSystemQuadLoader.h"

#include "2d/particles/ParticleSystemQuad.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"

namespace scenebuilder {

using fw::ParticleSystem;

namespace {

// A value and its variance go to a pair of setters.
struct RangeSetters {
    const char* name;
    void (ParticleSystem::*value)(float);
    void (ParticleSystem::*variance)(float);
};

const RangeSetters kRanges[] = {
    {"life", &ParticleSystem::setLife, &ParticleSystem::setLifeVar},
    {"startSize", &ParticleSystem::setStartSize, &ParticleSystem::setStartSizeVar},
    {"endSize", &ParticleSystem::setEndSize, &ParticleSystem::setEndSizeVar},
    {"startSpin", &ParticleSystem::setStartSpin, &ParticleSystem::setStartSpinVar},
    {"endSpin", &ParticleSystem::setEndSpin, &ParticleSystem::setEndSpinVar},
    {"angle", &ParticleSystem::setAngle, &ParticleSystem::setAngleVar},
    {"speed", &ParticleSystem::setSpeed, &ParticleSystem::setSpeedVar},
    {"tangentialAccel", &ParticleSystem::setTangentialAccel, &ParticleSystem::setTangentialAccelVar},
    {"radialAccel", &ParticleSystem::setRadialAccel, &ParticleSystem::setRadialAccelVar},
    {"startRadius", &ParticleSystem::setStartRadius, &ParticleSystem::setStartRadiusVar},
    {"endRadius", &ParticleSystem::setEndRadius, &ParticleSystem::setEndRadiusVar},
    {"rotatePerSecond", &ParticleSystem::setRotatePerSecond, &ParticleSystem::setRotatePerSecondVar},
};

} // namespace

ParticleSystemQuadLoader* ParticleSystemQuadLoader::create()
{
    return fw::createAutoreleased<ParticleSystemQuadLoader>();
}

fw::Node* ParticleSystemQuadLoader::makeNode(fw::Node*, SBReader*)
{
    return fw::ParticleSystemQuad::create();
}

void ParticleSystemQuadLoader::applyChoice(fw::Node* node, fw::Node* parent, const std::string& name, int value,
                                           SBReader* reader)
{
    auto* system = dynamic_cast<ParticleSystem*>(node);
    if (system != nullptr && name == "emitterMode") {
        // Another value would leave the system in a mode it cannot emit in.
        if (value != static_cast<int>(ParticleSystem::Mode::GRAVITY) &&
            value != static_cast<int>(ParticleSystem::Mode::RADIUS)) {
            fw::log("SBReader: value %d of '%s' is out of range", value, name.c_str());
            return;
        }
        system->setEmitterMode(static_cast<ParticleSystem::Mode>(value));
    } else {
        NodeLoader::applyChoice(node, parent, name, value, reader);
    }
}

void ParticleSystemQuadLoader::applyPoint(fw::Node* node, fw::Node* parent, const std::string& name,
                                          const fw::Vec2& point, SBReader* reader)
{
    auto* system = dynamic_cast<ParticleSystem*>(node);
    if (system != nullptr && name == "posVar") {
        system->setPosVar(point);
    } else if (system != nullptr && name == "gravity") {
        system->setGravity(point);
    } else {
        NodeLoader::applyPoint(node, parent, name, point, reader);
    }
}

void ParticleSystemQuadLoader::applyFloat(fw::Node* node, fw::Node* parent, const std::string& name, float value,
                                          SBReader* reader)
{
    auto* system = dynamic_cast<ParticleSystem*>(node);
    if (system != nullptr && name == "emissionRate") {
        system->setEmissionRate(value);
    } else if (system != nullptr && name == "duration") {
        system->setDuration(value);
    } else {
        NodeLoader::applyFloat(node, parent, name, value, reader);
    }
}

void ParticleSystemQuadLoader::applyInteger(fw::Node* node, fw::Node* parent, const std::string& name, int value,
                                            SBReader* reader)
{
    auto* system = dynamic_cast<ParticleSystem*>(node);
    if (system != nullptr && name == "totalParticles") {
        system->setTotalParticles(value);
    } else {
        NodeLoader::applyInteger(node, parent, name, value, reader);
    }
}

void ParticleSystemQuadLoader::applyFloatRange(fw::Node* node, fw::Node* parent, const std::string& name,
                                               const FloatPair& range, SBReader* reader)
{
    if (auto* system = dynamic_cast<ParticleSystem*>(node)) {
        for (const auto& setters : kRanges) {
            if (name == setters.name) {
                (system->*setters.value)(range.first);
                (system->*setters.variance)(range.second);
                return;
            }
        }
    }
    NodeLoader::applyFloatRange(node, parent, name, range, reader);
}

void ParticleSystemQuadLoader::applyColorRange(fw::Node* node, fw::Node* parent, const std::string& name,
                                               const ColorRange& range, SBReader* reader)
{
    auto* system = dynamic_cast<ParticleSystem*>(node);
    if (system != nullptr && name == "startColor") {
        system->setStartColor(range.first);
        system->setStartColorVar(range.second);
    } else if (system != nullptr && name == "endColor") {
        system->setEndColor(range.first);
        system->setEndColorVar(range.second);
    } else {
        NodeLoader::applyColorRange(node, parent, name, range, reader);
    }
}

void ParticleSystemQuadLoader::applyBlend(fw::Node* node, fw::Node* parent, const std::string& name,
                                          const fw::BlendFunc& blend, SBReader* reader)
{
    auto* system = dynamic_cast<ParticleSystem*>(node);
    if (system != nullptr && name == "blendFunc") {
        system->setBlendFunc(blend);
    } else {
        NodeLoader::applyBlend(node, parent, name, blend, reader);
    }
}

void ParticleSystemQuadLoader::applyTexture(fw::Node* node, fw::Node* parent, const std::string& name,
                                            fw::Texture2D* texture, SBReader* reader)
{
    auto* system = dynamic_cast<ParticleSystem*>(node);
    if (system != nullptr && name == "texture") {
        // A missing texture leaves the system as it was, blending included.
        if (texture != nullptr) {
            system->setTexture(texture);
            system->setBlendAdditive(true);
        }
    } else {
        NodeLoader::applyTexture(node, parent, name, texture, reader);
    }
}

} // namespace scenebuilder
