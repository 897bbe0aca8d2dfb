// What the shape emitters' translators share: the value readers (the
// emitter a property belongs to is sectionOwnerOf's).
#pragma once

#include <string>

#include "extensions/Particle3D/PA/script/PAScriptTranslator.h"

namespace fw::shape_translation {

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
