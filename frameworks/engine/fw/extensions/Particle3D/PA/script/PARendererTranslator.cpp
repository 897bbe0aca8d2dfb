/*
 * Builds the render of a particle system from a renderer section and attaches it to the system
 * found in the parent section's context. The section's name chooses the render class, and the
 * material named by the system supplies the texture path at creation. For billboards, beams and
 * ribbon trails each property then goes through a PropertyReader, and the setter's parameter type
 * usually decides how the value is parsed. Depth and blend settings from the material follow, and
 * the render is attached last. A section that yields no render leaves the system as it was.
 */
#include "extensions/Particle3D/PA/script/PARendererTranslator.h"

#include <initializer_list>
#include <type_traits>

#include "extensions/Particle3D/PA/emitters/PAShapeEmitterTranslatorSupport.h"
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

using shape_translation::WordChoice;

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

// An entry's index is cast straight to QuadType, so the order has to follow that enum:
// oriented_self is entry 2 and selects the enumerator with value 2.
constexpr const char* kQuadTypes[] = {
    "point", "oriented_common", "oriented_self", "oriented_shape", "perpendicular_common", "perpendicular_self",
};
// Cast to QuadOrigin by index in the same way; center is entry 4.
constexpr const char* kQuadOrigins[] = {
    "top_left",     "top_center",  "top_right",     "center_left",  "center",
    "center_right", "bottom_left", "bottom_center", "bottom_right",
};

// The reads of one property's values; each leaves the output as it was
// when the property fails its check or its reader.
class PropertyReader {
public:
    // Only raw pointers are kept, so a reader must not outlive the property node it was made for.
    // An empty value list gives a null _first, which check turns into a failed read.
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
        // Read into a local first, so a failure part of the way through leaves the caller's vector
        // untouched.
        Vec3 read;
        if (!check(PAValidateType::VECTOR3) ||
            !PAScriptTranslator::getVector3(_prop->values.begin(), _prop->values.end(), &read, 3)) {
            return false;
        }
        *value = read;
        return true;
    }
    // The value of the kind out is; any integer reads as a whole number.
    bool value(float* out) const { return real(out); }
    bool value(bool* out) const { return boolean(out); }
    bool value(Vec3* out) const { return vector3(out); }
    bool value(Vec4* out) const { return colour(out); }
    // bool is integral too, but it has its own overload above and is excluded here. An enum is not
    // integral and matches no overload, so settings of that kind go through chooseInto.
    template <class Int, class = std::enable_if_t<std::is_integral_v<Int> && !std::is_same_v<Int, bool>>>
    bool value(Int* out) const
    {
        unsigned int count = 0;
        if (!uint(&count)) {
            return false;
        }
        *out = static_cast<Int>(count);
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
        // Testing _first before validating means the single-value readers may dereference it once
        // this returns true.
        return _first && _translator->passValidateProperty(_compiler, _prop, _prop->name, type);
    }

    PAScriptTranslator* _translator;
    PAScriptCompiler* _compiler;
    PAPropertyAbstractNode* _prop;
    const PAAbstractNode* _first;
};

// When key is one of names: hands the property's value, of the kind set
// takes, to render when it reads. True when key was one of names.
template <class Render, class Target, class Value>
bool readInto(Render* render, const std::string& key, std::initializer_list<const char*> names,
              const PropertyReader& read, void (Target::*set)(Value))
{
    if (!PAScriptTranslator::isAny(key, names)) {
        return false;
    }
    // decay_t turns a parameter such as const Vec3& into a plain Vec3, whose type then selects the
    // overload of value. The setter is called only after a good read, so a bad value keeps the
    // render's setting.
    std::decay_t<Value> value{};
    if (read.value(&value)) {
        (render->*set)(value);
    }
    // True even when the value did not read, because the answer concerns the name alone.
    return true;
}

// As readInto for a setting of one word of choices; any other word leaves
// the setting as it is.
template <class Render, class Target, class Value>
bool chooseInto(Render* render, const std::string& key, std::initializer_list<const char*> names,
                const PropertyReader& read, std::initializer_list<WordChoice<std::decay_t<Value>>> choices,
                void (Target::*set)(Value))
{
    if (!PAScriptTranslator::isAny(key, names)) {
        return false;
    }
    std::string word;
    if (read.string(&word)) {
        for (const auto& choice : choices) {
            if (word == choice.word) {
                (render->*set)(choice.value);
                break;
            }
        }
    }
    return true;
}

// Each reader answers whether key is one of its render's settings.
bool readBillboard(PAParticle3DQuadRender* render, const std::string& key, const PropertyReader& read)
{
    std::string word;
    if (key == "billboard_type") {
        // A word that does not read or is not in the table becomes -1 and skips the setter, but
        // the key still counts as handled.
        const int type = read.string(&word) ? indexOf(word, kQuadTypes) : -1;
        if (type >= 0) {
            render->setType(static_cast<PAParticle3DQuadRender::QuadType>(type));
        }
        return true;
    }
    if (key == "billboard_origin") {
        const int origin = read.string(&word) ? indexOf(word, kQuadOrigins) : -1;
        if (origin >= 0) {
            render->setOrigin(static_cast<PAParticle3DQuadRender::QuadOrigin>(origin));
        }
        return true;
    }
    // The calls are joined by ||, so they run in order until one recognises the key, and the rest
    // are not tried.
    return chooseInto(
               render, key, {"billboard_rotation_type"}, read,
               {{"texcoord", PAParticle3DQuadRender::TEXTURE_COORDS}, {"vertex", PAParticle3DQuadRender::VERTEX}},
               &PAParticle3DQuadRender::setRotateType) ||
           readInto(render, key, {"common_direction"}, read, &PAParticle3DQuadRender::setCommonDirection) ||
           readInto(render, key, {"common_up_vector"}, read, &PAParticle3DQuadRender::setCommonUpVector) ||
           readInto(render, key, {"texture_coords_rows"}, read, &PAParticle3DQuadRender::setTextureCoordsRows) ||
           readInto(render, key, {"texture_coords_columns"}, read, &PAParticle3DQuadRender::setTextureCoordsColumns);
}

bool readBeam(PABeamRender* render, const std::string& key, const PropertyReader& read)
{
    // Some settings go by two names: update_interval and beam_update_interval reach the same
    // setter, and if a section has both, the later one that reads wins.
    return readInto(render, key, {"update_interval", "beam_update_interval"}, read, &PABeamRender::setUpdateInterval) ||
           readInto(render, key, {"beam_deviation"}, read, &PABeamRender::setDeviation) ||
           readInto(render, key, {"number_of_segments", "beam_number_segments"}, read,
                    &PABeamRender::setNumberOfSegments) ||
           readInto(render, key, {"beam_jump_segments"}, read, &PABeamRender::setJump) ||
           chooseInto(render, key, {"beam_texcoord_direction"}, read,
                      {{"tcd_u", PABillboardChain::TCD_U}, {"tcd_v", PABillboardChain::TCD_V}},
                      &PABeamRender::setTexCoordDirection) ||
           readInto(render, key, {"use_vertex_colours", "beam_vertex_colours"}, read,
                    &PABeamRender::setUseVertexColours) ||
           readInto(render, key, {"max_elements", "beam_max_elements"}, read, &PABeamRender::setMaxChainElements);
}

bool readRibbonTrail(PARibbonTrailRender* render, const std::string& key, const PropertyReader& read)
{
    // The names max_elements and use_vertex_colours occur in readBeam too, but translate fills
    // only one of its typed pointers, so each reaches the setter of its own render.
    return readInto(render, key, {"use_vertex_colours", "ribbontrail_vertex_colours"}, read,
                    &PARibbonTrailRender::setUseVertexColours) ||
           readInto(render, key, {"max_elements", "ribbontrail_max_elements"}, read,
                    &PARibbonTrailRender::setMaxChainElements) ||
           readInto(render, key, {"ribbontrail_length"}, read, &PARibbonTrailRender::setTrailLength) ||
           readInto(render, key, {"ribbontrail_width"}, read, &PARibbonTrailRender::setTrailWidth) ||
           readInto(render, key, {"random_initial_colour", "ribbontrail_random_initial_colour"}, read,
                    &PARibbonTrailRender::setRandomInitialColour) ||
           readInto(render, key, {"initial_colour", "ribbontrail_initial_colour"}, read,
                    &PARibbonTrailRender::setInitialColour) ||
           readInto(render, key, {"colour_change", "ribbontrail_colour_change"}, read,
                    &PARibbonTrailRender::setColourChange);
}

// "sphere.mesh" names the model "sphere.f3b"; a name without a dot gives
// just "f3b".
std::string modelPathFor(const std::string& meshName)
{
    // The last dot counts, and it is kept: "robot.v2.mesh" has it at index 8, so the first 9
    // characters give "robot.v2." and the result is "robot.v2.f3b".
    const size_t dot = meshName.rfind('.');
    return (dot == std::string::npos ? std::string() : meshName.substr(0, dot + 1)) + "f3b";
}

} // namespace

// Derived from the path of the script that holds the renderer section: translate passes that
// node's file, not the material's own file name.
std::string PARendererTranslator::textureFolderFor(const std::string& scriptPath)
{
    return pa_component::siblingFolderOf(scriptPath, "textures/");
}

void PARendererTranslator::translate(PAScriptCompiler* compiler, PAAbstractNode* node)
{
    // Cleared first so that an early return leaves no render from an earlier translation in the
    // member.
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
    // The lookup happens once, here, so the system's material name must be set and the material
    // registered before this section is translated. When none is found, the texture path is empty
    // and the render keeps its own depth and blend settings.
    PAMaterial* material = PAMaterialLibrary::getInstance()->findMaterial(technique->getMaterialName());
    // A texture outside the game's folders is read as a missing one.
    const std::string texturePath =
        material ? referencedPath("PARendererTranslator", material->getTextureFile(), textureFolderFor(object->file))
                 : std::string();

    // At most one of these is set, as a typed alias of _render for the property loop. A Box or
    // Sphere sets none, and its properties are passed over.
    PAParticle3DQuadRender* quad = nullptr;
    PABeamRender* beam = nullptr;
    PARibbonTrailRender* trail = nullptr;
    // An Entity has no render at first: it needs a mesh_name, which the loop below looks for.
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
            if (read.string(&meshName) && acceptReferencedName("PARendererTranslator", modelPathFor(meshName))) {
                // A later mesh name makes another model render in its place.
                _render = PAParticle3DModelRender::create(modelPathFor(meshName), texturePath);
            }
        }
    }

    // An Entity whose mesh_name is absent or not accepted ends here, with nothing attached and a
    // null context.
    if (!_render) {
        return;
    }
    // Applied after the loop because an Entity's render is created inside it.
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
