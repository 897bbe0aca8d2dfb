// What the shape emitters' translators share: the emitter a property
// belongs to (its section's context) and the value readers.
#pragma once

#include <initializer_list>
#include <string>

#include "extensions/Particle3D/PA/script/PAScriptTranslator.h"

namespace fw::shape_translation {

// The emitter of the section that holds node, or null.
template <class Emitter>
Emitter* emitterOf(PAAbstractNode* node)
{
    return node && node->parent && node->parent->context ? static_cast<Emitter*>(node->parent->context) : nullptr;
}

inline bool isAny(const std::string& word, std::initializer_list<const char*> words)
{
    for (const char* candidate : words) {
        if (word == candidate) {
            return true;
        }
    }
    return false;
}

// The one real of a property, when it has exactly that.
inline bool readReal(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                     float* value)
{
    return translator.passValidateProperty(compiler, prop, prop->name, PAValidateType::REAL) &&
           PAScriptTranslator::getFloat(*prop->values.front(), value);
}

inline bool readBool(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                     bool* value)
{
    return translator.passValidateProperty(compiler, prop, prop->name, PAValidateType::BOOL) &&
           PAScriptTranslator::getBoolean(*prop->values.front(), value);
}

inline bool readVector3(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                        Vec3* value)
{
    return translator.passValidateProperty(compiler, prop, prop->name, PAValidateType::VECTOR3) &&
           PAScriptTranslator::getVector3(prop->values.begin(), prop->values.end(), value);
}

} // namespace fw::shape_translation
