/*
 * Builds 3D materials once, keeps them as prototypes in two static stores, and gives callers
 * clones of them. Built-in materials sit in a slot array filled from a table of programs, while
 * file materials sit in a map that grows on demand. The stores hold the reference that comes with
 * new, so their contents live until the matching release function runs. A material made straight
 * from a program state skips both stores and is autoreleased instead.
 */
#include "3d/Sprite3DMaterial.h"

#include <new>
#include <unordered_map>

#include "base/fwCreate.h"
#include "base/fwMacros.h"
#include "platform/FileUtils.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"

namespace fw {

namespace {

using MaterialType = Sprite3DMaterial::MaterialType;

// The built-in slots, each holding one reference; in the order they are
// released.
enum Slot {
    kUnlit,
    kUnlitSkinned,
    kUnlitNoTexture,
    kVertexLit,
    kDiffuse,
    kDiffuseNoTexture,
    kBumpedDiffuse,
    kVertexLitSkinned,
    kDiffuseSkinned,
    kBumpedDiffuseSkinned,
    // Serves both as the array size and as slotFor's answer for "no slot", so it has to stay last.
    kSlotCount,
};

Sprite3DMaterial* s_builtIn[kSlotCount] = {};

std::unordered_map<std::string, Sprite3DMaterial*>& fileMaterials()
{
    // Constructed on the first call, so the map exists whenever a caller reaches it.
    static std::unordered_map<std::string, Sprite3DMaterial*> materials;
    return materials;
}

struct BuiltIn {
    Slot slot;
    MaterialType type;
    // Points at the program's key rather than holding a copy; the key is read only when the store
    // is filled.
    const char* const* program;
};

// The order the store is filled in; the two vertex-lit slots stay empty.
const BuiltIn kBuiltIns[] = {
    {kUnlitSkinned, MaterialType::UNLIT, &GLProgram::SHADER_3D_SKINPOSITION_TEXTURE},
    {kDiffuseSkinned, MaterialType::DIFFUSE, &GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE},
    {kDiffuse, MaterialType::DIFFUSE, &GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE},
    {kUnlit, MaterialType::UNLIT, &GLProgram::SHADER_3D_POSITION_TEXTURE},
    {kUnlitNoTexture, MaterialType::UNLIT_NO_TEXTURE, &GLProgram::SHADER_3D_POSITION},
    {kDiffuseNoTexture, MaterialType::DIFFUSE_NO_TEXTURE, &GLProgram::SHADER_3D_POSITION_NORMAL},
    {kBumpedDiffuse, MaterialType::BUMPED_DIFFUSE, &GLProgram::SHADER_3D_POSITION_BUMPEDNORMAL_TEXTURE},
    {kBumpedDiffuseSkinned, MaterialType::BUMPED_DIFFUSE, &GLProgram::SHADER_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE},
};

// The slot of a kind; kSlotCount for the kinds without built-in material.
Slot slotFor(MaterialType type, bool skinned)
{
    switch (type) {
    case MaterialType::UNLIT:
        return skinned ? kUnlitSkinned : kUnlit;
    case MaterialType::UNLIT_NO_TEXTURE:
        // The skinned flag has no effect on the kinds without texture: UNLIT_NO_TEXTURE with
        // skinned true still gives kUnlitNoTexture.
        return kUnlitNoTexture;
    case MaterialType::DIFFUSE:
        return skinned ? kDiffuseSkinned : kDiffuse;
    case MaterialType::DIFFUSE_NO_TEXTURE:
        return kDiffuseNoTexture;
    case MaterialType::BUMPED_DIFFUSE:
        return skinned ? kBumpedDiffuseSkinned : kBumpedDiffuse;
    default:
        return kSlotCount;
    }
}

} // namespace

Sprite3DMaterial* Sprite3DMaterial::makeFromProgramState(GLProgramState* state, MaterialType type)
{
    auto* material = new (std::nothrow) Sprite3DMaterial();
    if (!material) {
        return nullptr;
    }
    if (!state || !material->initWithGLProgramState(state)) {
        // The new object's single reference is ours, so releasing it here frees the half-made
        // material.
        material->release();
        return nullptr;
    }
    material->_type = type;
    return material;
}

Sprite3DMaterial* Sprite3DMaterial::makeFromFile(const std::string& fullPath)
{
    auto* material = new (std::nothrow) Sprite3DMaterial();
    if (!material) {
        return nullptr;
    }
    // A file that holds no material still gives one, without techniques: it
    // is that file's material all the same, and stays cached.
    material->initWithFile(fullPath);
    // Set after loading, since the member starts out as UNLIT.
    material->_type = MaterialType::CUSTOM;
    return material;
}

void Sprite3DMaterial::createBuiltInMaterial()
{
    // Empties every slot first; the loop below overwrites the pointers, and a material still held
    // there would leak. Clones handed out earlier are separate objects and stay as they are.
    releaseBuiltInMaterial();
    GLProgramCache* cache = GLProgramCache::getInstance();
    for (const BuiltIn& builtIn : kBuiltIns) {
        GLProgram* program = cache ? cache->getGLProgram(*builtIn.program) : nullptr;
        GLProgramState* state = program ? GLProgramState::create(program) : nullptr;
        // A missing cache or program arrives here as a null state, which leaves this slot null
        // while the remaining kinds are still built.
        s_builtIn[builtIn.slot] = makeFromProgramState(state, builtIn.type);
    }
}

Sprite3DMaterial* Sprite3DMaterial::createBuiltInMaterial(MaterialType type, bool skinned)
{
    // The kDiffuse slot stands for the whole store: when it is null, all slots are released and
    // filled again.
    if (!s_builtIn[kDiffuse]) {
        createBuiltInMaterial();
    }
    const Slot slot = slotFor(type, skinned);
    // The bound check must come first, because kSlotCount would index one past the end of the
    // array.
    if (slot == kSlotCount || !s_builtIn[slot]) {
        return nullptr;
    }
    return static_cast<Sprite3DMaterial*>(s_builtIn[slot]->clone());
}

void Sprite3DMaterial::releaseBuiltInMaterial()
{
    // Iterates by reference so that the slot itself is nulled, not a copy; the null kDiffuse then
    // makes the next request rebuild the store.
    for (Sprite3DMaterial*& material : s_builtIn) {
        FW_SAFE_RELEASE_NULL(material);
    }
}

Sprite3DMaterial* Sprite3DMaterial::createWithFilename(const std::string& path)
{
    FileUtils* fileUtils = FileUtils::getInstance();
    const std::string fullPath = fileUtils ? fileUtils->fullPathForFilename(path) : std::string();
    // An absolute path comes back unchanged whether or not it exists.
    if (fullPath.empty() || !fileUtils->isFileExist(fullPath)) {
        return nullptr;
    }
    // Keyed by the resolved path, so two spellings that resolve to the same full path share one
    // entry and one read.
    auto& cache = fileMaterials();
    auto found = cache.find(fullPath);
    if (found == cache.end()) {
        Sprite3DMaterial* material = makeFromFile(fullPath);
        if (!material) {
            return nullptr;
        }
        found = cache.emplace(fullPath, material).first;
    }
    // The cached material stays untouched as the prototype; the cast holds because clone() below
    // creates a Sprite3DMaterial.
    return static_cast<Sprite3DMaterial*>(found->second->clone());
}

Sprite3DMaterial* Sprite3DMaterial::createWithGLStateProgram(GLProgramState* programState)
{
    Sprite3DMaterial* material = makeFromProgramState(programState, MaterialType::CUSTOM);
    if (material) {
        // No store keeps this one, so its reference goes to the autorelease pool and a caller who
        // wants to keep it must retain it.
        material->autorelease();
    }
    return material;
}

void Sprite3DMaterial::releaseCachedMaterial()
{
    auto& cache = fileMaterials();
    for (auto& entry : cache) {
        FW_SAFE_RELEASE(entry.second);
    }
    // The released pointers must not stay in the map, or the next lookup would clone a dead
    // material.
    cache.clear();
}

Material* Sprite3DMaterial::clone() const
{
    return createInitialized<Sprite3DMaterial>([&](Sprite3DMaterial* material) {
        // A copy that has no state block is rejected before anything is copied into it.
        if (!material->getStateBlock()) {
            return false;
        }
        copyInto(material);
        // The type belongs to this class, so it is carried over separately from copyInto.
        material->_type = _type;
        return true;
    });
}

} // namespace fw
