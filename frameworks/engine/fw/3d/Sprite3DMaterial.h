// The material of 3D meshes: a material that knows which built-in shading it
// is. Two process-wide stores hand out clones: the built-in materials (one
// per shading kind, skinned or not) and the materials read from files, by
// full path. Both live until released; clones have their own program
// states, passes and state blocks.
#pragma once

#include <cstdint>
#include <string>

#include "renderer/Material.h"

namespace fw {

class GLProgramState;

class Sprite3DMaterial : public Material {
public:
    enum class MaterialType : int32_t {
        UNLIT = 0,
        UNLIT_NO_TEXTURE = 1,
        // No built-in material exists for it.
        VERTEX_LIT = 2,
        DIFFUSE = 3,
        DIFFUSE_NO_TEXTURE = 4,
        BUMPED_DIFFUSE = 5,
        // Made from a file or a program state.
        CUSTOM = 6,
    };

    // (Re)builds every built-in material from the built-in 3D programs. A
    // kind whose program cannot be had is left without a material.
    static void createBuiltInMaterial();
    // A clone of the built-in material of that kind (the skinned one when
    // asked and there is one), building the store first when it is empty;
    // null for VERTEX_LIT, CUSTOM or a kind that could not be built.
    static Sprite3DMaterial* createBuiltInMaterial(MaterialType type, bool skinned);
    static void releaseBuiltInMaterial();

    // A clone of the file's material of type CUSTOM; the file is read once
    // and cached under its full path. Null, caching nothing, when the path
    // resolves to no file.
    static Sprite3DMaterial* createWithFilename(const std::string& path);
    // One technique of one pass drawing with the state; type CUSTOM. Null
    // when no technique can be made of it.
    static Sprite3DMaterial* createWithGLStateProgram(GLProgramState* programState);
    static void releaseCachedMaterial();

    MaterialType getMaterialType() const { return _type; }

    // Autoreleased deep copy, of the same type.
    Material* clone() const override;

    Sprite3DMaterial() = default;
    ~Sprite3DMaterial() override = default;

protected:
    // Not autoreleased: the stores own what these make. Null on failure.
    static Sprite3DMaterial* makeFromProgramState(GLProgramState* state, MaterialType type);
    static Sprite3DMaterial* makeFromFile(const std::string& fullPath);

    MaterialType _type = MaterialType::UNLIT;
};

} // namespace fw
