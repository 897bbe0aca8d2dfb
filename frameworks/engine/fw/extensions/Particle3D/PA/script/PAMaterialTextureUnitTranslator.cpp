/*
 * Stores the texture file and wrap mode of a texture_unit section in the material found in the
 * parent section's context. Without a material it does nothing, and a repeated property overwrites
 * the earlier one.
 */
#include "extensions/Particle3D/PA/script/PAMaterialTextureUnitTranslator.h"

#include <GLES2/gl2.h>

#include "extensions/Particle3D/PA/script/PAMaterial.h"
#include "extensions/Particle3D/PA/script/PAMaterialKeywords.h"

namespace fw {

void PAMaterialTextureUnitTranslator::translate(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    if (!node || node->type != PAAbstractNodeType::OBJECT || !node->parent) {
        return;
    }
    auto* object = static_cast<PAObjectAbstractNode*>(node);
    auto* material = static_cast<PAMaterial*>(node->parent->context);
    if (!material) {
        return;
    }
    for (PAAbstractNode* child : object->children) {
        if (child->type != PAAbstractNodeType::PROPERTY) {
            continue;
        }
        auto* prop = static_cast<PAPropertyAbstractNode*>(child);
        std::string word;
        // Both properties take just their first value; one that has no value, or whose first value
        // does not read as a string, is skipped.
        if (prop->values.empty() || !getString(*prop->values.front(), &word)) {
            continue;
        }
        if (prop->name == PAMaterialKeywords[MAT_TEXTURE]) {
            material->setTextureFile(word);
        } else if (prop->name == PAMaterialKeywords[MAT_TEX_ADDRESS_MODE] &&
                   passValidateProperty(compiler, prop, prop->name, PAValidateType::STRING)) {
            // An unknown word leaves the wrap mode as it was, which is GL_CLAMP_TO_EDGE on a new
            // material.
            if (word == PAMaterialKeywords[MAT_CLAMP]) {
                material->setWrapMode(GL_CLAMP_TO_EDGE);
            } else if (word == PAMaterialKeywords[MAT_REPEAT]) {
                material->setWrapMode(GL_REPEAT);
            } else if (word == PAMaterialKeywords[MAT_MIRROR]) {
                material->setWrapMode(GL_MIRRORED_REPEAT);
            }
        }
    }
}

} // namespace fw
