// The plain records a 3D model travels in from its file to the scene graph:
// meshes, materials and their textures, the node tree, the skin of the
// oldest files and the key frames of an animation. Loaders fill them once;
// the model node, its cache and the animation read them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "math/AABB.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "renderer/MeshVertexAttrib.h"

namespace fw {

// The names model files give vertex attributes, GL component types, wrap
// modes and texture usages, and the values they stand for.
// The engine's attribute slot of a file's attribute name; -1 for a name not
// known.
int32_t vertexAttribFromName(const std::string& name);
// A GL type or wrap mode name ("GL_FLOAT", "REPEAT", "CLAMP"...) as its GL
// value; 0 for a name not known.
uint32_t glEnumFromName(const std::string& name);

// One mesh: interleaved vertices and one index list per part.
struct MeshData {
    using IndexArray = std::vector<uint16_t>;

    std::vector<float> vertex;
    // As the file declares it; 0 for the layouts that do not.
    int32_t vertexFloatCount = 0;
    std::vector<IndexArray> subMeshIndices;
    // Empty for the layouts whose parts have no ids.
    std::vector<std::string> subMeshIds;
    std::vector<AABB> subMeshAABB;
    int32_t subMeshCount = 0;
    std::vector<MeshVertexAttrib> attribs;
    int32_t attribCount = 0;

    // Bytes per vertex: the sum of the layout entries' sizes.
    int getPerVertexSize() const;
    void resetData();
};

struct MeshDatas {
    std::vector<std::unique_ptr<MeshData>> meshDatas;

    void resetData() { meshDatas.clear(); }
};

struct TextureData {
    enum Usage : int32_t {
        Undefined = 0,
        None = 1,
        Diffuse = 2,
        Emissive = 3,
        Ambient = 4,
        Specular = 5,
        Shininess = 6,
        Normal = 7,
        Bump = 8,
        Transparency = 9,
        Reflection = 10,
    };

    // The usage a file's keyword ("DIFFUSE", "NORMAL"...) names; Undefined
    // for any other text.
    static Usage usageFromName(const std::string& name);

    std::string id;
    // The model's folder joined with the name in the file; empty stays empty.
    std::string filename;
    Usage type = Undefined;
    uint32_t wrapS = 0;
    uint32_t wrapT = 0;
};

struct MaterialData {
    std::vector<TextureData> textures;
    std::string id;
    // The colour a mesh with texture coordinates draws in when the material
    // gives no texture or its texture cannot be loaded; only the formats
    // that name one (OBJ: "Kd", white without it) set it.
    bool hasDiffuseColor = false;
    Vec4 diffuseColor{1.0f, 1.0f, 1.0f, 1.0f};

    // The first texture of that usage, or null.
    const TextureData* getTextureData(TextureData::Usage type) const;
};

struct MaterialDatas {
    std::vector<MaterialData> materials;

    // The first material with that id (compared byte for byte), or null.
    const MaterialData* getMaterialData(const std::string& id) const;
    void resetData() { materials.clear(); }
};

// One drawable part of a node: which sub-mesh with which material, and the
// bones that skin it.
class ModelData {
public:
    ModelData() = default;
    ModelData(const ModelData&) = delete;
    ModelData& operator=(const ModelData&) = delete;
    virtual ~ModelData() { ModelData::resetData(); }

    // Drops the bones and their poses; keeps the two ids.
    virtual void resetData();

    std::string subMeshId;
    std::string materialId;
    // Palette order; empty for a rigid part.
    std::vector<std::string> bones;
    // One per bone.
    std::vector<Mat4> invBindPoses;
};

class NodeData {
public:
    NodeData() = default;
    NodeData(const NodeData&) = delete;
    NodeData& operator=(const NodeData&) = delete;
    virtual ~NodeData() { NodeData::resetData(); }

    // Clears the id, makes the transform the identity and frees every child,
    // then every model.
    virtual void resetData();

    std::string id;
    Mat4 transform = Mat4::IDENTITY;
    std::vector<std::unique_ptr<ModelData>> models;
    std::vector<std::unique_ptr<NodeData>> children;
};

// The node trees of one model: skeleton roots (whose nodes become bones) and
// ordinary roots.
class NodeDatas {
public:
    NodeDatas() = default;
    NodeDatas(const NodeDatas&) = delete;
    NodeDatas& operator=(const NodeDatas&) = delete;
    virtual ~NodeDatas() { resetData(); }

    // Frees every skeleton root, then every ordinary root.
    void resetData();

    std::vector<std::unique_ptr<NodeData>> skeleton;
    std::vector<std::unique_ptr<NodeData>> nodes;
};

// The skin of the oldest model files, from which their bone tree is built.
// Bone indices run over skin bones first (0 to S-1), then node bones.
struct SkinData {
    std::vector<std::string> skinBoneNames;
    std::vector<std::string> nodeBoneNames;
    std::vector<Mat4> inverseBindPoses;
    std::vector<Mat4> skinBoneTransforms;
    std::vector<Mat4> nodeBoneTransforms;
    // Parent index to child indices, parents in ascending order.
    std::map<int, std::vector<int>> boneChildren;
    int rootBoneIndex = -1;

    // Appends the name unless the list already holds it.
    void addSkinBoneName(const std::string& name);
    void addNodeBoneName(const std::string& name);
    // Position among the skin bones, or -1.
    int getSkinBoneNameIndex(const std::string& name) const;
    // Index over both lists, skin bones searched first; -1 when neither
    // holds the name.
    int getBoneNameIndex(const std::string& name) const;
    void resetData();
};

// The key frames of one animation, per bone name. Key times are fractions
// of the animation's length, in file order.
struct Animation3DData {
    struct Vec3Key {
        Vec3Key() = default;
        Vec3Key(float t, const Vec3& k) : time(t), key(k) {}
        float time = 0.0f;
        Vec3 key;
    };
    struct QuatKey {
        QuatKey() = default;
        QuatKey(float t, const Quaternion& k) : time(t), key(k) {}
        float time = 0.0f;
        Quaternion key;
    };

    std::map<std::string, std::vector<Vec3Key>> translationKeys;
    std::map<std::string, std::vector<QuatKey>> rotationKeys;
    std::map<std::string, std::vector<Vec3Key>> scaleKeys;
    // Seconds.
    float totalTime = 0.0f;

    void resetData();
};

} // namespace fw
