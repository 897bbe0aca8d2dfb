// Turns an "observer" section of a particle script into an observer of the
// type its header names, adds it to the enclosing technique and applies the
// settings every observer shares; the type's own translator gets the rest,
// and "handler" sections go to the event handler translator.
#pragma once

#include "extensions/Particle3D/PA/script/PAScriptTranslator.h"

namespace fw {

class PAObserver;

class PAObserverTranslator : public PAScriptTranslator {
public:
    void translate(PAScriptCompiler* compiler, PAAbstractNode* node) override;

    // Applies a keyword every observer shares to observer; true when the
    // keyword is one of them, whether or not its values read.
    bool translateCommonProperty(PAScriptCompiler* compiler, PAObserver* observer, PAPropertyAbstractNode* prop);

private:
    PAObserver* _observer = nullptr;
};

} // namespace fw
