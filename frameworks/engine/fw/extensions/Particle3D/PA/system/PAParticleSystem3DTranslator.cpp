/*
 * Fills an existing particle system from a parsed script object. The target must be handed over
 * through setParticleSystem3D before translate runs; without it, or for a node that is no object
 * or has no name, nothing is changed. Children are taken in script order: nested objects go on to
 * processNode, and properties are matched by name.
 */
#include "extensions/Particle3D/PA/system/PAParticleSystem3DTranslator.h"

#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"

namespace fw {

void PAParticleSystem3DTranslator::translate(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    if (!_system || !node || node->type != PAAbstractNodeType::OBJECT) {
        return;
    }
    auto* object = static_cast<PAObjectAbstractNode*>(node);
    if (object->name.empty()) {
        return;
    }
    // Set before the children are walked, because a technique's translator finds the system to
    // attach itself to through its parent node's context.
    object->context = _system;
    _system->setName(object->name);

    for (PAAbstractNode* child : object->children) {
        if (child->type == PAAbstractNodeType::OBJECT) {
            processNode(compiler, child);
            continue;
        }
        if (child->type != PAAbstractNodeType::PROPERTY) {
            continue;
        }
        auto* prop = static_cast<PAPropertyAbstractNode*>(child);
        // A property with another name is passed over without an error, and a value that fails to
        // validate or parse leaves the system's setting untouched.
        if (prop->name == "scale") {
            Vec3 scale;
            if (passValidateProperty(compiler, prop, prop->name, PAValidateType::VECTOR3) &&
                getVector3(prop->values.begin(), prop->values.end(), &scale, 3)) {
                _system->setScaleX(scale.x);
                _system->setScaleY(scale.y);
                _system->setScaleZ(scale.z);
            }
        } else if (prop->name == "scale_velocity") {
            float value = 0.0f;
            if (passValidateProperty(compiler, prop, prop->name, PAValidateType::REAL) && !prop->values.empty() &&
                getFloat(*prop->values.front(), &value)) {
                _system->setParticleSystemScaleVelocity(value);
            }
        } else if (prop->name == "keep_local") {
            bool value = false;
            if (passValidateProperty(compiler, prop, prop->name, PAValidateType::BOOL) && !prop->values.empty() &&
                getBoolean(*prop->values.front(), &value)) {
                _system->setKeepLocal(value);
            }
        }
    }
}

} // namespace fw
