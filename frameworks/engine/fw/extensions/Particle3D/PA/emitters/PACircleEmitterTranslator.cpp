/*
 * Maps script names onto a circle emitter's setters. Radius, step, angle and the random switch go
 * straight to a setter, while the normal has a reader of its own because it is built from three
 * values.
 */
#include "extensions/Particle3D/PA/emitters/PACircleEmitterTranslator.h"

#include "extensions/Particle3D/PA/emitters/PACircleEmitter.h"
#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"

namespace fw {

using namespace shape_translation;

namespace {

// Three reals; values beyond them are ignored. The property counts as read
// even when they do not read.
bool readCircleNormal(PAScriptTranslator&, PAScriptCompiler*, PAPropertyAbstractNode* prop, PACircleEmitter* emitter)
{
    Vec3 normal;
    // On a failed read the emitter keeps its earlier normal and orientation.
    if (PAScriptTranslator::getVector3(prop->values.begin(), prop->values.end(), &normal)) {
        emitter->setNormal(normal);
    }
    return true;
}

} // namespace

bool PACircleEmitterTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    // The angle goes through setCircleAngle, so it also becomes the angle that each system start
    // returns to. The result is true as soon as a row yields a result, whatever that result holds.
    return readSettings<PACircleEmitter>(*this, compiler, node,
                                         SettingRow{{"radius", "circle_em_radius"}, &PACircleEmitter::setRadius},
                                         SettingRow{{"step", "circle_em_step"}, &PACircleEmitter::setStep},
                                         SettingRow{{"circle_em_angle"}, &PACircleEmitter::setCircleAngle},
                                         SettingRow{{"emit_random", "circle_em_random"}, &PACircleEmitter::setRandom},
                                         ReaderRow<PACircleEmitter>{{"normal", "circle_em_normal"}, &readCircleNormal})
        .has_value();
}

} // namespace fw
