/*
 * Builds a material from a file, a properties tree or a single program state, and clones it. File
 * and tree input both end in parseProperties, which descends by namespace: techniques hold passes,
 * a pass holds shaders and render states, a shader holds uniforms and samplers. The nested parse
 * steps report failure in their result, but their callers go on regardless, so one sampler that
 * cannot be read leaves the rest of the material in place. Each walk over a Properties node starts
 * with rewind, because the node keeps its own read position.
 */
#include "renderer/Material.h"

#include <strings.h>

#include <cstring>

#include <memory>
#include <new>

#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "base/fwMacros.h"
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "platform/AssetName.h"
#include "platform/FileUtils.h"
#include "renderer/DirectorBridge.h"
#include "renderer/GLProgramState.h"
#include "renderer/Pass.h"
#include "renderer/Properties.h"
#include "renderer/Technique.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace fw {

namespace {

// A null on either side counts as no match, so the parse functions below can be given a missing
// value.
bool equalsIgnoringCase(const char* a, const char* b)
{
    return a && b && strcasecmp(a, b) == 0;
}

// Namespace names must match in case, unlike the wrap and filter values: "Pass" is not taken for
// "pass".
bool isNamespace(Properties* properties, const char* name)
{
    const char* ns = properties->getNamespace();
    return ns && std::strcmp(ns, name) == 0;
}

// Gives 0 for a value it does not know, null included: "repeat" gives GL_REPEAT, "MIRRORED_REPEAT"
// gives 0.
GLuint parseWrap(const char* value)
{
    if (equalsIgnoringCase(value, "REPEAT")) {
        return GL_REPEAT;
    }
    if (equalsIgnoringCase(value, "CLAMP_TO_EDGE")) {
        return GL_CLAMP_TO_EDGE;
    }
    return 0;
}

GLuint parseMinFilter(const char* value)
{
    struct Entry {
        const char* name;
        GLuint filter;
    };
    // The first two filters read only the base level; the four with MIPMAP in their name also need
    // the texture's smaller levels.
    static const Entry kFilters[] = {
        {"NEAREST", GL_NEAREST},
        {"LINEAR", GL_LINEAR},
        {"NEAREST_MIPMAP_NEAREST", GL_NEAREST_MIPMAP_NEAREST},
        {"LINEAR_MIPMAP_NEAREST", GL_LINEAR_MIPMAP_NEAREST},
        {"NEAREST_MIPMAP_LINEAR", GL_NEAREST_MIPMAP_LINEAR},
        {"LINEAR_MIPMAP_LINEAR", GL_LINEAR_MIPMAP_LINEAR},
    };
    for (const Entry& entry : kFilters) {
        if (equalsIgnoringCase(value, entry.name)) {
            return entry.filter;
        }
    }
    return 0;
}

// Has two names only, because magnifying does not use mipmap levels: "LINEAR_MIPMAP_LINEAR" gives
// 0 here.
GLuint parseMagFilter(const char* value)
{
    if (equalsIgnoringCase(value, "NEAREST")) {
        return GL_NEAREST;
    }
    if (equalsIgnoringCase(value, "LINEAR")) {
        return GL_LINEAR;
    }
    return 0;
}

} // namespace

Material* Material::createWithFilename(const std::string& path)
{
    // Only the file part is looked up; a "#id/id" selector goes on to the
    // reader unchanged.
    const size_t hash = path.rfind('#');
    // The last '#' splits the path: "a.material#m/t" gives the file "a.material" and the selector
    // "#m/t". A path that is only a selector has an empty file part and ends in null below.
    const std::string file = hash == std::string::npos ? path : path.substr(0, hash);
    const std::string selector = hash == std::string::npos ? std::string() : path.substr(hash);
    FileUtils* fileUtils = FileUtils::getInstance();
    const std::string fullPath = (fileUtils && !file.empty()) ? fileUtils->fullPathForFilename(file) : std::string();
    if (fullPath.empty()) {
        return nullptr;
    }

    // The selector goes back behind the resolved path, since initWithFile passes the whole string
    // to the properties reader.
    return createInitialized<Material>([&](Material* object) { return object->initWithFile(fullPath + selector); });
}

Material* Material::createWithProperties(Properties* materialProperties)
{
    return createInitialized<Material>(
        [&](Material* object) { return object->initWithProperties(materialProperties); });
}

Material* Material::createWithGLStateProgram(GLProgramState* programState)
{
    return createInitialized<Material>([&](Material* object) { return object->initWithGLProgramState(programState); });
}

bool Material::initWithGLProgramState(GLProgramState* state)
{
    if (!_state) {
        return false;
    }
    Technique* technique = Technique::createWithGLProgramState(this, state);
    if (!technique) {
        return false;
    }
    addTechnique(technique);
    // addTechnique leaves the current technique alone, so it is chosen here; with none current, a
    // mesh command would draw nothing.
    _currentTechnique = technique;
    return true;
}

bool Material::initWithFile(const std::string& path)
{
    if (!_state) {
        return false;
    }
    // The tree lives only for this call, so whatever the material keeps must be copied or retained
    // while parsing.
    std::unique_ptr<Properties> tree(Properties::createNonRefCounted(path));
    if (!tree) {
        log("Material: no properties read from '%s'", path.c_str());
        return false;
    }
    Properties* materialProperties = tree.get();
    // A root without a name is only a container, so its first child namespace is taken as the
    // material. A named root is parsed as the material itself.
    const char* ns = tree->getNamespace();
    if (!ns || ns[0] == '\0') {
        tree->rewind();
        materialProperties = tree->getNextNamespace();
    }
    if (!materialProperties) {
        log("Material: '%s' holds no material namespace", path.c_str());
        return false;
    }
    return parseProperties(materialProperties);
}

bool Material::initWithProperties(Properties* materialProperties)
{
    if (!_state || !materialProperties) {
        return false;
    }
    return parseProperties(materialProperties);
}

// Succeeds even when no technique was found; getTechnique is then null. Namespaces other than the
// two handled here are passed over, while parsePass stops at one it does not know.
bool Material::parseProperties(Properties* materialProperties)
{
    const char* id = materialProperties->getId();
    setName(id ? id : "");
    materialProperties->rewind();
    while (Properties* space = materialProperties->getNextNamespace()) {
        if (isNamespace(space, "technique")) {
            parseTechnique(space);
        } else if (isNamespace(space, "renderState")) {
            parseRenderState(this, space);
        }
    }
    return true;
}

bool Material::parseTechnique(Properties* techniqueProperties)
{
    Technique* technique = Technique::create(this);
    if (!technique) {
        return false;
    }
    // Listed before its passes are read, so the technique stays in the material, and can be the
    // current one, whatever its passes turn out to hold.
    _techniques.pushBack(technique);
    // The first technique is the default.
    if (!_currentTechnique) {
        _currentTechnique = technique;
    }
    const char* id = techniqueProperties->getId();
    technique->setName(id ? id : "");

    techniqueProperties->rewind();
    while (Properties* space = techniqueProperties->getNextNamespace()) {
        if (isNamespace(space, "pass")) {
            Pass* pass = Pass::create(technique);
            if (pass) {
                // The pass joins the technique before it is parsed and the result is not looked
                // at. A pass whose shader fails therefore stays, and draws with the target node's
                // program state.
                technique->addPass(pass);
                parsePass(pass, space);
            }
        } else if (isNamespace(space, "renderState")) {
            // A technique's states are shared by the whole material.
            parseRenderState(this, space);
        }
    }
    return true;
}

bool Material::parsePass(Pass* pass, Properties* passProperties)
{
    passProperties->rewind();
    // Shader and renderState entries may come in either order and more than once. With shader,
    // other, renderState, only the shader takes effect.
    while (Properties* space = passProperties->getNextNamespace()) {
        if (isNamespace(space, "shader")) {
            parseShader(pass, space);
        } else if (isNamespace(space, "renderState")) {
            parseRenderState(pass, space);
        } else {
            // Anything else ends this pass; its later content is skipped.
            break;
        }
    }
    return true;
}

bool Material::parseShader(Pass* pass, Properties* shaderProperties)
{
    const char* vertexShader = shaderProperties->getString("vertexShader");
    const char* fragmentShader = shaderProperties->getString("fragmentShader");
    const char* defines = shaderProperties->getString("defines", "");
    // Both shader names are required, while the defines may be missing. Both names must be
    // accepted before either is handed on to make a program.
    if (!vertexShader || !fragmentShader || !acceptReferencedName("Material", vertexShader) ||
        !acceptReferencedName("Material", fragmentShader)) {
        return false;
    }
    GLProgramState* glProgramState =
        GLProgramState::getOrCreateWithShaders(vertexShader, fragmentShader, defines ? defines : "");
    if (!glProgramState) {
        log("Material: shaders '%s' and '%s' give no program", vertexShader, fragmentShader);
        return false;
    }
    pass->setGLProgramState(glProgramState);

    shaderProperties->rewind();
    // Every property other than the three names read above is a uniform of the program, and the
    // type of its value picks the setter.
    while (const char* name = shaderProperties->getNextProperty()) {
        // A std::string makes the comparisons below compare text; on the raw pointer they would
        // compare addresses.
        const std::string uniform = name;
        if (uniform == "vertexShader" || uniform == "fragmentShader" || uniform == "defines") {
            continue;
        }
        switch (shaderProperties->getType()) {
        case Properties::Type::NUMBER:
            glProgramState->setUniformFloat(uniform, shaderProperties->getFloat());
            break;
        case Properties::Type::VECTOR2: {
            Vec2 value;
            // The null name asks for the property the loop stands on, as the calls without a name
            // do; the vector and matrix cases below rely on the same.
            shaderProperties->getVec2(nullptr, &value);
            glProgramState->setUniformVec2(uniform, value);
            break;
        }
        case Properties::Type::VECTOR3: {
            Vec3 value;
            shaderProperties->getVec3(nullptr, &value);
            glProgramState->setUniformVec3(uniform, value);
            break;
        }
        case Properties::Type::VECTOR4: {
            Vec4 value;
            shaderProperties->getVec4(nullptr, &value);
            glProgramState->setUniformVec4(uniform, value);
            break;
        }
        case Properties::Type::MATRIX: {
            Mat4 value;
            shaderProperties->getMat4(nullptr, &value);
            glProgramState->setUniformMat4(uniform, value);
            break;
        }
        // A value that is no number, vector or matrix is passed as text for an automatic binding,
        // with an empty string in place of null.
        default: {
            const char* text = shaderProperties->getString();
            glProgramState->setParameterAutoBinding(uniform, text ? text : "");
            break;
        }
        }
    }

    // Samplers are child namespaces, not properties, so they take a second walk. It comes last
    // because they are set on the program state made above.
    shaderProperties->rewind();
    while (Properties* space = shaderProperties->getNextNamespace()) {
        if (isNamespace(space, "sampler")) {
            parseSampler(glProgramState, space);
        }
    }
    return true;
}

bool Material::parseSampler(GLProgramState* glProgramState, Properties* samplerProperties)
{
    const char* path = samplerProperties->getString("path");
    if (!path || path[0] == '\0') {
        log("Material: sampler '%s' has no path", samplerProperties->getId());
        return false;
    }
    if (!acceptReferencedName("Material", path)) {
        return false;
    }
    const DirectorBridge* director = DirectorBridge::get();
    TextureCache* cache = director ? director->getTextureCache() : nullptr;
    // A missing director or texture cache ends the same way as an image that cannot be loaded: the
    // sampler is logged and its uniform is not set here.
    Texture2D* texture = cache ? cache->addImage(path) : nullptr;
    if (!texture) {
        log("Material: sampler '%s' has no texture from '%s'", samplerProperties->getId(), path);
        return false;
    }

    Texture2D::TexParams params = {0, 0, 0, 0};
    const bool mipmap = equalsIgnoringCase(samplerProperties->getString("mipmap", "false"), "true");
    if (mipmap) {
        // The smaller levels must exist before a MIPMAP filter is used: GL treats a texture that
        // lacks them as incomplete and samples it as black.
        texture->generateMipmap();
    }
    params.wrapS = parseWrap(samplerProperties->getString("wrapS", "CLAMP_TO_EDGE"));
    params.wrapT = parseWrap(samplerProperties->getString("wrapT", "CLAMP_TO_EDGE"));
    // The default follows the mipmap setting: "true" without a minFilter gives
    // LINEAR_MIPMAP_NEAREST, and otherwise LINEAR, which needs no smaller levels. A minFilter in
    // the file overrides either.
    params.minFilter =
        parseMinFilter(samplerProperties->getString("minFilter", mipmap ? "LINEAR_MIPMAP_NEAREST" : "LINEAR"));
    params.magFilter = parseMagFilter(samplerProperties->getString("magFilter", "LINEAR"));
    texture->setTexParameters(params);

    // The id of the sampler namespace is the name of the uniform that receives the texture.
    glProgramState->setUniformTexture(std::string(samplerProperties->getId()), texture);
    return true;
}

// Serves materials and passes alike, as both have a state block. Without a block nothing is read
// and the result is false.
bool Material::parseRenderState(RenderState* renderState, Properties* properties)
{
    StateBlock* block = renderState->getStateBlock();
    if (!block) {
        return false;
    }
    properties->rewind();
    while (const char* name = properties->getNextProperty()) {
        // The value of the first property of that name.
        const char* value = properties->getString(name);
        block->setState(name, value ? value : "");
    }
    return true;
}

Technique* Material::getTechniqueByIndex(ptrdiff_t index) const
{
    return (index >= 0 && index < _techniques.size()) ? _techniques.at(index) : nullptr;
}

// Searches in list order with exact case, so of several techniques with one name the earliest is
// found.
Technique* Material::getTechniqueByName(const std::string& name) const
{
    for (Technique* technique : _techniques) {
        if (technique->getName() == name) {
            return technique;
        }
    }
    return nullptr;
}

void Material::setTechnique(const std::string& techniqueName)
{
    if (Technique* technique = getTechniqueByName(techniqueName)) {
        _currentTechnique = technique;
    }
}

void Material::addTechnique(Technique* technique)
{
    if (technique) {
        _techniques.pushBack(technique);
    }
}

Material* Material::clone() const
{
    return createInitialized<Material>([&](Material* material) {
        // The same check that the init methods make; returning false gives up the new material, so
        // clone has no copy to return.
        if (!material->_state) {
            return false;
        }
        copyInto(material);
        return true;
    });
}

void Material::copyInto(Material* material) const
{
    RenderState::cloneInto(material);
    for (Technique* technique : _techniques) {
        Technique* copy = technique->clone();
        if (copy) {
            // Puts the copy under the new material, since it was cloned from a technique that
            // belongs to this one.
            copy->setParent(material);
            material->_techniques.pushBack(copy);
        }
    }
    // Chosen by name: the first copy named like the current technique.
    if (_currentTechnique) {
        // The pointer itself cannot be copied, because it refers to a technique held by this
        // material. When no copy has that name, the new material has no current technique.
        material->_currentTechnique = material->getTechniqueByName(_currentTechnique->getName());
    }
}

} // namespace fw
