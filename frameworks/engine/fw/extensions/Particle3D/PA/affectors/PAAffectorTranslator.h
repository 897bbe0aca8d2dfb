// Turns an "affector" section of a particle script into an affector of the
// type its header names, adds it to the enclosing technique and applies the
// settings every affector shares; the type's own translator gets the rest.
// An unknown type, or a type that makes no affector, drops the section.
#pragma once

#include "extensions/Particle3D/PA/script/PAScriptTranslator.h"

namespace fw {

class PAAffector;

class PAAffectorTranslator : public PAScriptTranslator {
public:
    void translate(PAScriptCompiler* compiler, PAAbstractNode* node) override;

    // Applies a keyword every affector shares to affector; true when the
    // keyword is one of them, whether or not its values read.
    bool translateCommonProperty(PAScriptCompiler* compiler, PAAffector* affector, PAPropertyAbstractNode* prop);

private:
    PAAffector* _affector = nullptr;
};

} // namespace fw
