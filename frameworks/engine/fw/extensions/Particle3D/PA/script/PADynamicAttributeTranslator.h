// Reads a nested attribute section of a particle script, such as
// "velocity dyn_random { min 10 max 40 }", into a new dynamic attribute and
// leaves it in the section node's context for the enclosing translator to
// take (and own). An unknown kind word gives the constant 0.
#pragma once

#include "extensions/Particle3D/PA/script/PAScriptTranslator.h"

namespace fw {

class PADynamicAttribute;

class PADynamicAttributeTranslator : public PAScriptTranslator {
public:
    void translate(PAScriptCompiler* compiler, PAAbstractNode* node) override;

private:
    void applyProperty(PAScriptCompiler* compiler, PAPropertyAbstractNode* prop);

    PADynamicAttribute* _attribute = nullptr;
};

} // namespace fw
