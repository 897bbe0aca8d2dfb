/*
 * Passes the material from the parent section's context down to each pass section, in script
 * order, and skips all other children.
 */
#include "extensions/Particle3D/PA/script/PAMaterialTechniqueTranslator.h"

#include "extensions/Particle3D/PA/script/PAMaterialKeywords.h"
#include "extensions/Particle3D/PA/script/PAMaterialPassTranslator.h"

namespace fw {

void PAMaterialTechniqueTranslator::translate(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    if (!node || node->type != PAAbstractNodeType::OBJECT || !node->parent) {
        return;
    }
    auto* object = static_cast<PAObjectAbstractNode*>(node);
    // Must precede the loop: the pass translator reads the material from this context and does
    // nothing when it is null.
    object->context = node->parent->context;
    for (PAAbstractNode* child : object->children) {
        if (child->type == PAAbstractNodeType::OBJECT &&
            static_cast<PAObjectAbstractNode*>(child)->className == PAMaterialKeywords[MAT_PASS]) {
            PAMaterialPassTranslator().translate(compiler, child);
        }
    }
}

} // namespace fw
