// Turns an "emitter" section of a particle script into an emitter of the
// type its header names, adds it to the enclosing technique and applies the
// settings every emitter shares; the type's own translator gets the rest.
// An unknown type drops the section; bad values keep the defaults.
#pragma once

#include "extensions/Particle3D/PA/script/PAScriptTranslator.h"

namespace fw {

class PAEmitter;

class PAEmitterTranslator : public PAScriptTranslator {
public:
    void translate(PAScriptCompiler* compiler, PAAbstractNode* node) override;

private:
    // True when the keyword is one every emitter shares (whether or not its
    // values read).
    bool translateCommonProperty(PAScriptCompiler* compiler, PAPropertyAbstractNode* prop);
    // True when the section's class word names a shared setting.
    bool translateCommonObject(PAScriptCompiler* compiler, PAObjectAbstractNode* child);

    PAEmitter* _emitter = nullptr;
};

} // namespace fw
