#include "extensions/Particle3D/PA/eventhandlers/PADoAffectorEventHandlerTranslator.h"

#include <iterator>

#include "extensions/Particle3D/PA/eventhandlers/PADoAffectorEventHandler.h"
#include "extensions/Particle3D/PA/observers/PAObserverTranslatorSupport.h"

namespace fw {

using namespace observer_translation;

bool PADoAffectorEventHandlerTranslator::translateChildProperty(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    auto* handler = sectionOwnerOf<PADoAffectorEventHandler>(node);
    if (!handler || node->type != PAAbstractNodeType::PROPERTY) {
        return false;
    }
    auto* prop = static_cast<PAPropertyAbstractNode*>(node);
    if (prop->name == "force_affector") {
        std::string name;
        if (!passValidateProperty(compiler, prop, prop->name, PAValidateType::STRING) ||
            !getString(*prop->values.front(), &name)) {
            return false;
        }
        handler->setAffectorName(name);
        return true;
    }
    bool prePost = false;
    if (prop->name != "pre_post" || !passValidateProperty(compiler, prop, prop->name, PAValidateType::BOOL) ||
        !getBoolean(*prop->values.front(), &prePost)) {
        return false;
    }
    handler->setPrePost(prePost);
    return true;
}

} // namespace fw
