/*
 * Turns the section node it is given into a dynamic attribute in three stages: the section's name
 * picks the concrete class, each child property is applied through that class's setters, and the
 * finished object is published in the node's context. The attribute being built sits in a member
 * between the stages, so one translator object builds one attribute at a time. A property that
 * belongs to another kind of attribute is skipped quietly, while a name known to no kind is
 * reported.
 */
#include "extensions/Particle3D/PA/script/PADynamicAttributeTranslator.h"

#include "extensions/Particle3D/PA/system/PADynamicAttributeCurved.h"
#include "extensions/Particle3D/PA/system/PADynamicAttributeFixed.h"
#include "extensions/Particle3D/PA/system/PADynamicAttributeOscillate.h"
#include "extensions/Particle3D/PA/system/PADynamicAttributeRandom.h"

namespace fw {

namespace {

PADynamicAttribute* createFor(const std::string& kind)
{
    if (kind == "dyn_random") {
        return new PADynamicAttributeRandom();
    }
    if (kind == "dyn_curved_linear") {
        return new PADynamicAttributeCurved(PADynamicAttributeCurved::Linear);
    }
    if (kind == "dyn_curved_spline") {
        return new PADynamicAttributeCurved(PADynamicAttributeCurved::Spline);
    }
    if (kind == "dyn_oscillate") {
        return new PADynamicAttributeOscillate();
    }
    return new PADynamicAttributeFixed();
}

} // namespace

void PADynamicAttributeTranslator::translate(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    // The cast is unchecked, so the caller must pass a non-null OBJECT node.
    auto* object = static_cast<PAObjectAbstractNode*>(node);
    _attribute = createFor(object->name);
    for (PAAbstractNode* child : object->children) {
        if (child->type == PAAbstractNodeType::OBJECT) {
            processNode(compiler, child);
        } else if (child->type == PAAbstractNodeType::PROPERTY) {
            applyProperty(compiler, static_cast<PAPropertyAbstractNode*>(child));
        } else {
            errorUnexpectedToken(compiler, child);
        }
    }
    // Both curved kinds get this call once, after the loop, because only then has every
    // control_point of the section been added.
    if (_attribute->getKind() == PADynamicAttribute::Curved) {
        static_cast<PADynamicAttributeCurved*>(_attribute)->processControlPoints();
    }
    // The finished attribute is handed over through the context, and the member is cleared so that
    // the translator keeps no pointer to an object it has given away.
    node->context = _attribute;
    _attribute = nullptr;
}

void PADynamicAttributeTranslator::applyProperty(PAScriptCompiler* compiler, PAPropertyAbstractNode* prop)
{
    const std::string& name = prop->name;
    const PADynamicAttribute::Kind kind = _attribute->getKind();
    float value = 0.0f;
    // Callers test the attribute's kind before calling this, so a value is neither validated nor
    // read for an attribute that cannot use it.
    auto readReal = [&]() {
        return passValidateProperty(compiler, prop, name, PAValidateType::REAL) &&
               getFloat(*prop->values.front(), &value);
    };

    if (name == "min" || name == "max") {
        // The kind test also guards the downcast. In a dyn_oscillate section, a min property
        // matches the name, fails here and returns without reaching the unexpected-property error.
        if (kind == PADynamicAttribute::Random && readReal()) {
            auto* random = static_cast<PADynamicAttributeRandom*>(_attribute);
            name == "min" ? random->setMin(value) : random->setMax(value);
        }
        return;
    }
    if (name == "control_point") {
        Vec2 point;
        if (kind == PADynamicAttribute::Curved && passValidateProperty(compiler, prop, name, PAValidateType::VECTOR2) &&
            getVector2(prop->values.begin(), prop->values.end(), &point)) {
            static_cast<PADynamicAttributeCurved*>(_attribute)->addControlPoint(point.x, point.y);
        }
        return;
    }
    if (name == "oscillate_frequency" || name == "oscillate_phase" || name == "oscillate_base" ||
        name == "oscillate_amplitude") {
        if (kind == PADynamicAttribute::Oscillate && readReal()) {
            auto* oscillate = static_cast<PADynamicAttributeOscillate*>(_attribute);
            if (name == "oscillate_frequency") {
                oscillate->setFrequency(value);
            } else if (name == "oscillate_phase") {
                oscillate->setPhase(value);
            } else if (name == "oscillate_base") {
                oscillate->setBase(value);
            } else {
                oscillate->setAmplitude(value);
            }
        }
        return;
    }
    if (name == "oscillate_type") {
        std::string word;
        if (kind == PADynamicAttribute::Oscillate &&
            passValidateProperty(compiler, prop, name, PAValidateType::STRING) &&
            getString(*prop->values.front(), &word)) {
            auto* oscillate = static_cast<PADynamicAttributeOscillate*>(_attribute);
            // A word other than these two leaves the oscillation as it was.
            if (word == "sine") {
                oscillate->setOscillation(PADynamicAttributeOscillate::Sine);
            } else if (word == "square") {
                oscillate->setOscillation(PADynamicAttributeOscillate::Square);
            }
        }
        return;
    }
    errorUnexpectedProperty(compiler, prop);
}

} // namespace fw
