/*
 * Sets the properties a document gives a particle system. Plain values go through a table matched
 * by kind and name, while a value that comes with a variance goes through a second table that
 * pairs two setters. applyParticleProperty joins both into the one routine the loader publishes as
 * ownProperties, and false from it means that nothing was set.
 */
#include "editor-support/scenebuilder/ParticleSystemQuadLoader.h"

#include "2d/particles/ParticleSystemQuad.h"
#include "base/fwCreate.h"

namespace scenebuilder {

using fw::ParticleSystem;

namespace {

// A value and its variance go to a pair of setters.
struct RangeSetters {
    const char* name;
    void (ParticleSystem::*value)(float);
    void (ParticleSystem::*variance)(float);
};

// Each row feeds one decoded pair to two setters: "life" with the pair (2, 0.5) calls setLife(2)
// and setLifeVar(0.5). A new range needs just a row here, as long as the document stores it with
// the FloatRange kind.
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

// The parameter type of each setter must match what the decoder of its kind gives, because
// callNodeSetter compares types and refuses a mismatch instead of converting it.
const NodeProperty<ParticleSystem> kParticleProperties[] = {
    // Another mode would leave the system in a mode it cannot emit in.
    {PropertyKind::Choice, "emitterMode",
     [](ParticleSystem* system, int value) {
         // The bounds are the first and last mode; a new mode outside them would be refused until
         // they are widened.
         if (choiceInRange("emitterMode", value, static_cast<int>(ParticleSystem::Mode::GRAVITY),
                           static_cast<int>(ParticleSystem::Mode::RADIUS))) {
             system->setEmitterMode(static_cast<ParticleSystem::Mode>(value));
         }
     }},
    {PropertyKind::Point, "posVar", [](ParticleSystem* system, const fw::Vec2& point) { system->setPosVar(point); }},
    {PropertyKind::Point, "gravity", [](ParticleSystem* system, const fw::Vec2& point) { system->setGravity(point); }},
    {PropertyKind::Float, "emissionRate", [](ParticleSystem* system, float rate) { system->setEmissionRate(rate); }},
    {PropertyKind::Float, "duration", [](ParticleSystem* system, float duration) { system->setDuration(duration); }},
    {PropertyKind::Integer, "totalParticles",
     [](ParticleSystem* system, int count) { system->setTotalParticles(count); }},
    {PropertyKind::ColorRange, "startColor",
     [](ParticleSystem* system, const ColorRange& range) {
         // The pair holds the colour first and its variance second.
         system->setStartColor(range.first);
         system->setStartColorVar(range.second);
     }},
    {PropertyKind::ColorRange, "endColor",
     [](ParticleSystem* system, const ColorRange& range) {
         system->setEndColor(range.first);
         system->setEndColorVar(range.second);
     }},
    {PropertyKind::Blend, "blendFunc",
     [](ParticleSystem* system, const fw::BlendFunc& blend) { system->setBlendFunc(blend); }},
    // A missing texture leaves the system as it was, blending included.
    {PropertyKind::Texture, "texture",
     [](ParticleSystem* system, fw::Texture2D* texture) {
         if (texture != nullptr) {
             // Additive blending comes with the texture, so of "texture" and "blendFunc" the one
             // read later decides how the system blends.
             system->setTexture(texture);
             system->setBlendAdditive(true);
         }
     }},
};

// The value and variance of one of the ranges.
bool applyParticleRange(fw::Node* node, PropertyKind kind, const std::string& name, const PropertyValue& value)
{
    auto* system = dynamic_cast<ParticleSystem*>(node);
    // get_if gives the address of the pointer stored in the variant, hence the two dereferences
    // below; it is null when the value has another type.
    const FloatPair* const* range = std::get_if<const FloatPair*>(&value);
    if (system == nullptr || kind != PropertyKind::FloatRange || range == nullptr) {
        return false;
    }
    for (const auto& setters : kRanges) {
        if (name == setters.name) {
            (system->*setters.value)((*range)->first);
            (system->*setters.variance)((*range)->second);
            return true;
        }
    }
    return false;
}

// A particle system's own properties, ranges included.
bool applyParticleProperty(fw::Node* node, PropertyKind kind, const std::string& name, const PropertyValue& value)
{
    // The table lists no FloatRange property, so ranges fail there and reach the second call. A
    // name unknown to both gives false.
    return applyNodeProperty(kParticleProperties, node, kind, name, value) ||
           applyParticleRange(node, kind, name, value);
}

} // namespace

// A function's address is a constant, so this is set before any dynamic initialisation and can be
// read by static objects of other sources.
const PropertyApplier ParticleSystemQuadLoader::ownProperties = applyParticleProperty;
} // namespace scenebuilder
