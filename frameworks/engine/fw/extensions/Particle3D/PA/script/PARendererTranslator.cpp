#include "extensions/Particle3D/PA/script/PARendererTranslator.h"

#include "extensions/Particle3D/PA/renderers/PABeamRender.h"
#include "extensions/Particle3D/PA/renderers/PAParticle3DBoxRender.h"
#include "extensions/Particle3D/PA/renderers/PAParticle3DModelRender.h"
#include "extensions/Particle3D/PA/renderers/PAParticle3DQuadRender.h"
#include "extensions/Particle3D/PA/renderers/PARibbonTrailRender.h"
#include "extensions/Particle3D/PA/renderers/PASphereRender.h"
#include "extensions/Particle3D/PA/script/PAMaterial.h"
#include "extensions/Particle3D/PA/script/PAMaterialLibrary.h"
#include "extensions/Particle3D/PA/system/PAParticleSystem3D.h"
#include "platform/AssetName.h"

namespace fw {

namespace {

// The index of word in words, or -1.
template <size_t N>
int indexOf(const std::string& word, const char* const (&words)[N])
{
    for (size_t i = 0; i < N; ++i) {
        if (word == words[i]) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

constexpr const char* kQuadTypes[] = {
    "point", "oriented_common", "oriented_self", "oriented_shape", "perpendicular_common", "perpendicular_self",
};
constexpr const char* kQuadOrigins[] = {
    "top_left",     "top_center",  "top_right",     "center_left",  "center",
    "center_right", "bottom_left", "bottom_center", "bottom_right",
};

// The reads of one property's values; each leaves the output as it was
// when the property fails its check or its reader.
class PropertyReader {
public:
    PropertyReader(PAScriptTranslator* translator, PAScriptCompiler* compiler, PAPropertyAbstractNode* prop)
        : _translator(translator), _compiler(compiler), _prop(prop),
          _first(prop->values.empty() ? nullptr : prop->values.front())
    {
    }

    bool real(float* value) const
    {
        return check(PAValidateType::REAL) && PAScriptTranslator::getFloat(*_first, value);
    }
    bool uint(unsigned int* value) const
    {
        return check(PAValidateType::UINT) && PAScriptTranslator::getUInt(*_first, value);
    }
    bool boolean(bool* value) const
    {
        return check(PAValidateType::BOOL) && PAScriptTranslator::getBoolean(*_first, value);
    }
    bool string(std::string* value) const
    {
        return check(PAValidateType::STRING) && PAScriptTranslator::getString(*_first, value);
    }
    bool vector3(Vec3* value) const
    {
        Vec3 read;
        if (!check(PAValidateType::VECTOR3) ||
            !PAScriptTranslator::getVector3(_prop->values.begin(), _prop->values.end(), &read, 3)) {
            return false;
        }
        *value = read;
        return true;
    }
    // Three numbers pass the colour check but not this four-number read.
    bool colour(Vec4* value) const
    {
        Vec4 read;
        if (!check(PAValidateType::COLOUR) ||
            !PAScriptTranslator::getVector4(_prop->values.begin(), _prop->values.end(), &read, 4)) {
            return false;
        }
        *value = read;
        return true;
    }

private:
    bool check(PAValidateType type) const
    {
        return _first && _translator->passValidateProperty(_compiler, _prop, _prop->name, type);
    }

    PAScriptTranslator* _translator;
    PAScriptCompiler* _compiler;
    PAPropertyAbstractNode* _prop;
    const PAAbstractNode* _first;
};

void readBillboard(PAParticle3DQuadRender* render, const std::string& key, const PropertyReader& read)
{
    std::string word;
    Vec3 vector;
    unsigned int count = 0;
    if (key == "billboard_type") {
        const int type = read.string(&word) ? indexOf(word, kQuadTypes) : -1;
        if (type >= 0) {
            render->setType(static_cast<PAParticle3DQuadRender::QuadType>(type));
        }
    } else if (key == "billboard_origin") {
        const int origin = read.string(&word) ? indexOf(word, kQuadOrigins) : -1;
        if (origin >= 0) {
            render->setOrigin(static_cast<PAParticle3DQuadRender::QuadOrigin>(origin));
        }
    } else if (key == "billboard_rotation_type") {
        if (read.string(&word)) {
            if (word == "texcoord") {
                render->setRotateType(PAParticle3DQuadRender::TEXTURE_COORDS);
            } else if (word == "vertex") {
                render->setRotateType(PAParticle3DQuadRender::VERTEX);
            }
        }
    } else if (key == "common_direction") {
        if (read.vector3(&vector)) {
            render->setCommonDirection(vector);
        }
    } else if (key == "common_up_vector") {
        if (read.vector3(&vector)) {
            render->setCommonUpVector(vector);
        }
    } else if (key == "texture_coords_rows") {
        if (read.uint(&count)) {
            render->setTextureCoordsRows(static_cast<unsigned short>(count));
        }
    } else if (key == "texture_coords_columns") {
        if (read.uint(&count)) {
            render->setTextureCoordsColumns(static_cast<unsigned short>(count));
        }
    }
}

void readBeam(PABeamRender* render, const std::string& key, const PropertyReader& read)
{
    float real = 0.0f;
    unsigned int count = 0;
    bool flag = false;
    std::string word;
    if (PAScriptTranslator::isAny(key, {"update_interval", "beam_update_interval"})) {
        if (read.real(&real)) {
            render->setUpdateInterval(real);
        }
    } else if (key == "beam_deviation") {
        if (read.real(&real)) {
            render->setDeviation(real);
        }
    } else if (PAScriptTranslator::isAny(key, {"number_of_segments", "beam_number_segments"})) {
        if (read.uint(&count)) {
            render->setNumberOfSegments(count);
        }
    } else if (key == "beam_jump_segments") {
        if (read.boolean(&flag)) {
            render->setJump(flag);
        }
    } else if (key == "beam_texcoord_direction") {
        if (read.string(&word)) {
            if (word == "tcd_u") {
                render->setTexCoordDirection(PABillboardChain::TCD_U);
            } else if (word == "tcd_v") {
                render->setTexCoordDirection(PABillboardChain::TCD_V);
            }
        }
    } else if (PAScriptTranslator::isAny(key, {"use_vertex_colours", "beam_vertex_colours"})) {
        if (read.boolean(&flag)) {
            render->setUseVertexColours(flag);
        }
    } else if (PAScriptTranslator::isAny(key, {"max_elements", "beam_max_elements"})) {
        if (read.uint(&count)) {
            render->setMaxChainElements(count);
        }
    }
}

void readRibbonTrail(PARibbonTrailRender* render, const std::string& key, const PropertyReader& read)
{
    float real = 0.0f;
    unsigned int count = 0;
    bool flag = false;
    Vec4 colour;
    if (PAScriptTranslator::isAny(key, {"use_vertex_colours", "ribbontrail_vertex_colours"})) {
        if (read.boolean(&flag)) {
            render->setUseVertexColours(flag);
        }
    } else if (PAScriptTranslator::isAny(key, {"max_elements", "ribbontrail_max_elements"})) {
        if (read.uint(&count)) {
            render->setMaxChainElements(count);
        }
    } else if (key == "ribbontrail_length") {
        if (read.real(&real)) {
            render->setTrailLength(real);
        }
    } else if (key == "ribbontrail_width") {
        if (read.real(&real)) {
            render->setTrailWidth(real);
        }
    } else if (PAScriptTranslator::isAny(key, {"random_initial_colour", "ribbontrail_random_initial_colour"})) {
        if (read.boolean(&flag)) {
            render->setRandomInitialColour(flag);
        }
    } else if (PAScriptTranslator::isAny(key, {"initial_colour", "ribbontrail_initial_colour"})) {
        if (read.colour(&colour)) {
            render->setInitialColour(colour);
        }
    } else if (PAScriptTranslator::isAny(key, {"colour_change", "ribbontrail_colour_change"})) {
        if (read.colour(&colour)) {
            render->setColourChange(colour);
        }
    }
}

// "sphere.mesh" names the model "sphere.f3b"; a name without a dot gives
// just "f3b".
std::string modelPathFor(const std::string& meshName)
{
    const size_t dot = meshName.rfind('.');
    return (dot == std::string::npos ? std::string() : meshName.substr(0, dot + 1)) + "f3b";
}

} // namespace

std::string PARendererTranslator::textureFolderFor(const std::string& scriptPath)
{
    const size_t slash = scriptPath.rfind('/');
    if (slash == std::string::npos) {
        return "textures/";
    }
    const std::string folder = scriptPath.substr(0, slash);
    const size_t parentSlash = folder.rfind('/');
    if (parentSlash == std::string::npos) {
        return "textures/";
    }
    return folder.substr(0, parentSlash + 1) + "textures/";
}

void PARendererTranslator::translate(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    _render = nullptr;
    if (!node || node->type != PAAbstractNodeType::OBJECT) {
        return;
    }
    auto* object = static_cast<PAObjectAbstractNode*>(node);
    object->context = nullptr;
    if (!object->parent || !object->parent->context) {
        return;
    }
    auto* technique = static_cast<PAParticleSystem3D*>(object->parent->context);
    const std::string& type = object->name;
    PAMaterial* material = PAMaterialLibrary::getInstance()->findMaterial(technique->getMaterialName());
    // A texture outside the game's folders is read as a missing one.
    const std::string textureFile =
        material ? referencedFileName("PARendererTranslator", material->getTextureFile()) : std::string();
    const std::string texturePath = textureFile.empty() ? std::string() : textureFolderFor(object->file) + textureFile;

    PAParticle3DQuadRender* quad = nullptr;
    PABeamRender* beam = nullptr;
    PARibbonTrailRender* trail = nullptr;
    const bool entity = type == "Entity";
    if (type == "Billboard") {
        _render = quad = PAParticle3DQuadRender::create(texturePath);
    } else if (type == "Box") {
        _render = PAParticle3DBoxRender::create(texturePath);
    } else if (type == "Sphere") {
        _render = PASphereRender::create(texturePath);
    } else if (type == "Beam") {
        _render = beam = PABeamRender::create(texturePath);
    } else if (type == "RibbonTrail") {
        _render = trail = PARibbonTrailRender::create(texturePath);
    } else if (!entity) {
        return;
    }

    for (PAAbstractNode* child : object->children) {
        if (child->type != PAAbstractNodeType::PROPERTY) {
            continue;
        }
        auto* prop = static_cast<PAPropertyAbstractNode*>(child);
        const PropertyReader read(this, compiler, prop);
        if (quad) {
            readBillboard(quad, prop->name, read);
        } else if (beam) {
            readBeam(beam, prop->name, read);
        } else if (trail) {
            readRibbonTrail(trail, prop->name, read);
        } else if (entity && prop->name == "mesh_name") {
            std::string meshName;
            if (read.string(&meshName) && acceptReferencedName("PARendererTranslator", meshName)) {
                // A later mesh name makes another model render in its place.
                _render = PAParticle3DModelRender::create(modelPathFor(meshName), texturePath);
            }
        }
    }

    if (!_render) {
        return;
    }
    if (material) {
        _render->setDepthTestEnabled(material->isDepthTestEnabled());
        _render->setDepthWriteEnabled(material->isDepthWriteEnabled());
        _render->setBlendFunc(material->getBlendFunc());
        _render->setRenderType(type);
    }
    technique->setRender(_render);
    object->context = _render;
}

} // namespace fw
