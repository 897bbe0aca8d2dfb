// Translates a renderer section of a technique into a render of its type
// ("Billboard", "Entity", "Box", "Sphere", "Beam", "RibbonTrail"), textured
// from the technique's material, and installs it in the technique. An
// unknown type makes nothing and the technique keeps its render.
#pragma once

#include <string>

#include "extensions/Particle3D/PA/script/PAScriptTranslator.h"

namespace fw {

class PARender;

class PARendererTranslator : public PAScriptTranslator {
public:
    void translate(PAScriptCompiler* compiler, PAAbstractNode* node) override;

    // The render made by the latest section; not retained.
    PARender* getRender() const { return _render; }

    // The folder a script's textures come from: "textures/" beside the
    // script's folder ("effects/scripts/fire.pu" takes them from
    // "effects/textures/"), or the bare "textures/" for a path of fewer
    // than two folders.
    static std::string textureFolderFor(const std::string& scriptPath);

private:
    PARender* _render = nullptr;
};

} // namespace fw
