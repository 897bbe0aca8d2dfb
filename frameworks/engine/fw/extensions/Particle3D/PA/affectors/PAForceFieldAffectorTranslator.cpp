#include "extensions/Particle3D/PA/affectors/PAForceFieldAffectorTranslator.h"

#include "extensions/Particle3D/PA/affectors/PAAffectorTranslatorSupport.h"
#include "extensions/Particle3D/PA/affectors/PAForceFieldAffector.h"

namespace fw {

using namespace affector_support;

namespace {

// Runs a setter with generation held off, so translation never builds the
// field.
template <class Set>
void store(PAForceFieldAffector* affector, Set set)
{
    affector->suppressGeneration(true);
    set();
    affector->suppressGeneration(false);
}

} // namespace

bool PAForceFieldAffectorTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto [affector, prop] = sectionPropertyOf<PAForceFieldAffector>(node);
    if (!prop) {
        return false;
    }
    const std::string& key = prop->name;
    float real = 0.0f;
    bool flag = false;
    Vec3 vector;
    if (key == "forcefield_type") {
        std::string word;
        if (!passValidateProperty(compiler, prop, key, PAValidateType::STRING) ||
            !getString(*prop->values.front(), &word) || !isAny(word, {"realtime", "matrix"})) {
            return false;
        }
        store(affector,
              [&] { affector->setForceFieldType(word == "realtime" ? PAForceField::REALTIME : PAForceField::MATRIX); });
        return true;
    }
    if (key == "octaves" || key == "forcefield_size") {
        unsigned int value = 0;
        if (!passValidateProperty(compiler, prop, key, PAValidateType::UINT) ||
            !getUInt(*prop->values.front(), &value)) {
            return false;
        }
        if (key == "octaves") {
            // Cut to 16 bits, as the setting is held.
            store(affector, [&] { affector->setOctaves(static_cast<uint16_t>(value)); });
        } else {
            store(affector, [&] { affector->setForceFieldSize(value); });
        }
        return true;
    }
    if (isAny(key, {"delta", "force", "frequency", "amplitude", "persistence", "movement_frequency"})) {
        if (!readReal(*this, compiler, prop, &real)) {
            return false;
        }
        store(affector, [&] {
            if (key == "delta") {
                affector->setDelta(real);
            } else if (key == "force") {
                affector->setForceScale(real);
            } else if (key == "frequency") {
                affector->setFrequency(real);
            } else if (key == "amplitude") {
                affector->setAmplitude(real);
            } else if (key == "persistence") {
                affector->setPersistence(real);
            } else {
                affector->setMovementFrequency(real);
            }
        });
        return true;
    }
    if (key == "worldsize" || key == "movement") {
        if (!readVector3(*this, compiler, prop, &vector)) {
            return false;
        }
        store(affector, [&] { key == "worldsize" ? affector->setWorldSize(vector) : affector->setMovement(vector); });
        return true;
    }
    if (isAny(key, {"ignore_negative_x", "ignore_negative_y", "ignore_negative_z"})) {
        if (!readBool(*this, compiler, prop, &flag)) {
            return false;
        }
        store(affector, [&] {
            if (key == "ignore_negative_x") {
                affector->setIgnoreNegativeX(flag);
            } else if (key == "ignore_negative_y") {
                affector->setIgnoreNegativeY(flag);
            } else {
                affector->setIgnoreNegativeZ(flag);
            }
        });
        return true;
    }
    return false;
}

} // namespace fw
