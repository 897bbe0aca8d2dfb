#include "extensions/Particle3D/PA/script/FWPAMaterialTranslator.h"

#include "extensions/Particle3D/PA/script/PAMaterial.h"
#include "extensions/Particle3D/PA/script/PAMaterialKeywords.h"
#include "extensions/Particle3D/PA/script/PAMaterialLibrary.h"
#include "extensions/Particle3D/PA/script/PAMaterialTechniqueTranslator.h"

namespace fw {

void FWPAMaterialTranslator::translate(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    if (!_library || !node || node->type != PAAbstractNodeType::OBJECT) {
        return;
    }
    auto* object = static_cast<PAObjectAbstractNode*>(node);
    auto* material = new PAMaterial();
    material->setFileName(object->file);
    material->setName(object->name);
    material->autorelease();
    // A second material of a registered name is not kept: the first stays
    // in force and this one goes with the autorelease pool.
    _library->registerMaterial(material);
    _material = material;
    object->context = material;

    for (PAAbstractNode* child : object->children) {
        if (child->type == PAAbstractNodeType::OBJECT &&
            static_cast<PAObjectAbstractNode*>(child)->className == PAMaterialKeywords[MAT_TECHNIQUE]) {
            PAMaterialTechniqueTranslator().translate(compiler, child);
        }
    }
}

} // namespace fw
