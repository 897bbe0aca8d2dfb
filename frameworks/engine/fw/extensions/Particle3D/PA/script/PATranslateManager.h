// Picks the translator for a section of a compiled particle or material
// script by its class word and its parent's, one shared translator per kind
// of section.
#pragma once

#include <memory>

#include "extensions/Particle3D/PA/script/PAScriptTranslator.h"

namespace fw {

class FWPAMaterialTranslator;
class PAMaterialLibrary;
class PAParticleSystem3D;
class PAParticleSystem3DTranslator;
class PATechniqueTranslator;

class PATranslateManager {
public:
    static PATranslateManager* getInstance();

    PATranslateManager();
    PATranslateManager(const PATranslateManager&) = delete;
    PATranslateManager& operator=(const PATranslateManager&) = delete;

    // The translator for an object node, or null: "system" and "material"
    // anywhere; the component kinds only inside the section that holds
    // them (or an "alias"). A top-level technique gets none.
    virtual PAScriptTranslator* getTranslator(PAAbstractNode* node);
    virtual ~PATranslateManager();

    // Translates every top-level section of a particle script, in order,
    // into system (each through the system translator, whatever its class
    // word).
    void translateParticleSystem(PAParticleSystem3D* system, const PAAbstractNodeList* nodes);
    // Translates every top-level section of a material file, in order, into
    // materials registered in library.
    void translateMaterialSystem(PAMaterialLibrary* library, const PAAbstractNodeList* nodes);

private:
    // A kind whose own translator is not built stands on the base, which
    // reads nothing of its section. Built in this order, destroyed in the
    // reverse one.
    std::unique_ptr<PAParticleSystem3DTranslator> _systemTranslator;
    std::unique_ptr<PATechniqueTranslator> _techniqueTranslator;
    std::unique_ptr<PAScriptTranslator> _rendererTranslator;
    std::unique_ptr<PAScriptTranslator> _emitterTranslator;
    std::unique_ptr<PAScriptTranslator> _affectorTranslator;
    std::unique_ptr<FWPAMaterialTranslator> _materialTranslator;
    std::unique_ptr<PAScriptTranslator> _eventHandlerTranslator;
    std::unique_ptr<PAScriptTranslator> _observerTranslator;
    std::unique_ptr<PAScriptTranslator> _behaviourTranslator;
};

} // namespace fw
