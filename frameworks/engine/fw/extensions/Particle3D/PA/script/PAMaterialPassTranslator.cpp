/*
 * Copies the settings of a pass section into the material that its parent section carries in its
 * context. The translator publishes that same material in its own node, then goes through the
 * children in script order: a texture_unit section goes to its own translator, and a known
 * property goes to a reader that parses it and calls the material's setter. Switches and blending
 * start from the material's current value, so a word that is not recognised changes nothing.
 * Unknown properties and sections are passed over without an error.
 */
#include "extensions/Particle3D/PA/script/PAMaterialPassTranslator.h"

#include <GLES2/gl2.h>

#include "extensions/Particle3D/PA/script/PAMaterial.h"
#include "extensions/Particle3D/PA/script/PAMaterialKeywords.h"
#include "extensions/Particle3D/PA/script/PAMaterialTextureUnitTranslator.h"

namespace fw {

namespace {

bool is(const std::string& word, PAMaterialKeyword keyword)
{
    return word == PAMaterialKeywords[keyword];
}

// "on" and "off" set the flag; any other word leaves it.
void readSwitch(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop, bool* flag)
{
    std::string word;
    // The emptiness test comes first because front() on an empty list is undefined.
    if (prop->values.empty() || !translator.passValidateProperty(compiler, prop, prop->name, PAValidateType::STRING) ||
        !PAScriptTranslator::getString(*prop->values.front(), &word)) {
        return;
    }
    if (is(word, MAT_ON)) {
        *flag = true;
    } else if (is(word, MAT_OFF)) {
        *flag = false;
    }
}

// Exactly four numbers, or nothing changes.
void readColour(PAScriptTranslator& translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop,
                PAMaterial* material, void (PAMaterial::*set)(const Vec4&))
{
    Vec4 colour;
    if (translator.passValidateProperty(compiler, prop, prop->name, PAValidateType::VECTOR4) &&
        PAScriptTranslator::getVector4(prop->values.begin(), prop->values.end(), &colour, 4)) {
        (material->*set)(colour);
    }
}

// Four colour components and then the shininess, by position: "specular 0.5 0.5 0.5 1 32" gives
// the colour (0.5, 0.5, 0.5, 1) and shininess 32. Values left out count as 0, and anything after
// the fifth is ignored. Both settings are written on each call, even for a short list.
void readSpecular(PAPropertyAbstractNode* prop, PAMaterial* material)
{
    float values[5] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    int n = 0;
    for (const PAAbstractNode* value : prop->values) {
        if (n == 5) {
            break;
        }
        PAScriptTranslator::getFloat(*value, &values[n]);
        ++n;
    }
    material->setSpecularColor(Vec4(values[0], values[1], values[2], values[3]));
    material->setShininess(values[4]);
}

void readSceneBlend(PAPropertyAbstractNode* prop, PAMaterial* material)
{
    std::string first;
    if (prop->values.empty() || !PAScriptTranslator::getString(*prop->values.front(), &first)) {
        return;
    }
    // Starting from the current blend lets src_colour and dest_colour replace just the source
    // factor. On a new material "src_colour one" first gives (GL_SRC_COLOR, GL_ZERO), and the
    // second word then makes it (GL_SRC_COLOR, GL_ONE).
    BlendFunc blend = material->getBlendFunc();
    bool known = true;
    if (is(first, MAT_ADD)) {
        blend = {GL_ONE, GL_ONE};
    } else if (is(first, MAT_ALPHA_BLEND)) {
        blend = {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    } else if (is(first, MAT_COLOUR_BLEND)) {
        blend = {GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR};
    } else if (is(first, MAT_MODULATE)) {
        blend = {GL_DST_COLOR, GL_ZERO};
    } else if (is(first, MAT_REPLACE)) {
        blend = {GL_ONE, GL_ZERO};
    } else if (is(first, MAT_SRC_COLOUR)) {
        blend.src = GL_SRC_COLOR;
    } else if (is(first, MAT_DEST_COLOUR)) {
        blend.src = GL_DST_COLOR;
    } else {
        known = false;
    }
    // The destination word only refines a recognised source word, so an
    // unknown pair such as "one one" leaves the blend as it was.
    std::string second;
    // The size must be exactly two, so with three or more words only the first counts. A second
    // word also overrides the destination of a shorthand: "add zero" ends as (GL_ONE, GL_ZERO).
    if (known && prop->values.size() == 2 && PAScriptTranslator::getString(*prop->values.back(), &second)) {
        if (is(second, MAT_ONE)) {
            blend.dst = GL_ONE;
        } else if (is(second, MAT_ZERO)) {
            blend.dst = GL_ZERO;
        } else if (is(second, MAT_SRC_COLOUR)) {
            blend.dst = GL_SRC_COLOR;
        } else if (is(second, MAT_DEST_COLOUR)) {
            blend.dst = GL_DST_COLOR;
        }
    }
    material->setBlendFunc(blend);
}

} // namespace

void PAMaterialPassTranslator::translate(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    if (!node || node->type != PAAbstractNodeType::OBJECT || !node->parent) {
        return;
    }
    auto* object = static_cast<PAObjectAbstractNode*>(node);
    // Set before the children are visited, because the texture unit translator takes the material
    // from this node's context.
    object->context = node->parent->context;
    auto* material = static_cast<PAMaterial*>(object->context);
    if (!material) {
        return;
    }
    for (PAAbstractNode* child : object->children) {
        if (child->type == PAAbstractNodeType::OBJECT) {
            if (static_cast<PAObjectAbstractNode*>(child)->className == PAMaterialKeywords[MAT_TEXTURE_UNIT]) {
                PAMaterialTextureUnitTranslator().translate(compiler, child);
            }
            continue;
        }
        if (child->type != PAAbstractNodeType::PROPERTY) {
            continue;
        }
        auto* prop = static_cast<PAPropertyAbstractNode*>(child);
        const std::string& key = prop->name;
        if (is(key, MAT_LIGHTING)) {
            // Preloaded with the current flag, since readSwitch writes only for on or off and the
            // setter is called in either case.
            bool enabled = material->isLightingEnabled();
            readSwitch(*this, compiler, prop, &enabled);
            material->setLightingEnabled(enabled);
        } else if (is(key, MAT_AMBIENT)) {
            readColour(*this, compiler, prop, material, &PAMaterial::setAmbientColor);
        } else if (is(key, MAT_DIFFUSE)) {
            readColour(*this, compiler, prop, material, &PAMaterial::setDiffuseColor);
        } else if (is(key, MAT_EMISSIVE)) {
            readColour(*this, compiler, prop, material, &PAMaterial::setEmissiveColor);
        } else if (is(key, MAT_SPECULAR)) {
            readSpecular(prop, material);
        } else if (is(key, MAT_SCENE_BLEND)) {
            readSceneBlend(prop, material);
        } else if (is(key, MAT_DEPTH_CHECK)) {
            bool enabled = material->isDepthTestEnabled();
            readSwitch(*this, compiler, prop, &enabled);
            material->setDepthTestEnabled(enabled);
        } else if (is(key, MAT_DEPTH_WRITE)) {
            bool enabled = material->isDepthWriteEnabled();
            readSwitch(*this, compiler, prop, &enabled);
            material->setDepthWriteEnabled(enabled);
        }
    }
}

} // namespace fw
