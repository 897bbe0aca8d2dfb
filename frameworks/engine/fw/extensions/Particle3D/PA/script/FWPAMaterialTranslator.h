// Translates a top-level section of a material file into one material,
// registered by name in the library the manager hands it.
#pragma once

#include "extensions/Particle3D/PA/script/PAScriptTranslator.h"

namespace fw {

class PAMaterial;
class PAMaterialLibrary;

class FWPAMaterialTranslator : public PAScriptTranslator {
public:
    void translate(PAScriptCompiler* compiler, PAAbstractNode* node) override;

    // Where the next section registers; null translates nothing.
    void setMaterialLibrary(PAMaterialLibrary* library) { _library = library; }
    PAMaterial* getMaterial() const { return _material; }

private:
    PAMaterialLibrary* _library = nullptr;
    PAMaterial* _material = nullptr;
};

} // namespace fw
