/*
 * Looks up the words model files use and does the bookkeeping for the model records. The name
 * tables turn an attribute, GL type, wrap mode or usage keyword into its number by a linear
 * search, with a fixed value for an unknown word. The skin methods keep two lists of unique bone
 * names that share one run of indices, so a node bone's index depends on how many skin bones there
 * are. The reset methods empty a record for reuse, and the node trees free their children and
 * roots in a set order.
 */
#include "3d/Bundle3DData.h"

#include <algorithm>
#include <iterator>

namespace fw {

namespace {

struct NamedValue {
    const char* name;
    uint32_t value;
};

// The engine's attribute slots, in slot order.
const char* const kVertexAttribNames[] = {
    "VERTEX_ATTRIB_POSITION",    "VERTEX_ATTRIB_COLOR",      "VERTEX_ATTRIB_TEX_COORD", "VERTEX_ATTRIB_TEX_COORD1",
    "VERTEX_ATTRIB_TEX_COORD2",  "VERTEX_ATTRIB_TEX_COORD3", "VERTEX_ATTRIB_NORMAL",    "VERTEX_ATTRIB_BLEND_WEIGHT",
    "VERTEX_ATTRIB_BLEND_INDEX", "VERTEX_ATTRIB_TANGENT",    "VERTEX_ATTRIB_BINORMAL",
};

// Component types and wrap modes share this one table, so a lookup does not tell which of the two
// kinds a name belongs to.
const NamedValue kGLEnums[] = {
    {"GL_BYTE", 0x1400},           {"GL_UNSIGNED_BYTE", 0x1401}, {"GL_SHORT", 0x1402},
    {"GL_UNSIGNED_SHORT", 0x1403}, {"GL_INT", 0x1404},           {"GL_UNSIGNED_INT", 0x1405},
    {"GL_FLOAT", 0x1406},          {"REPEAT", 0x2901},           {"CLAMP", 0x812F},
};

// Usage keywords, from None (1) up.
const char* const kUsageNames[] = {
    "NONE", "DIFFUSE", "EMISSIVE", "AMBIENT", "SPECULAR", "SHININESS", "NORMAL", "BUMP", "TRANSPARENCY", "REFLECTION",
};

int indexOf(const std::vector<std::string>& names, const std::string& name)
{
    const auto it = std::find(names.begin(), names.end(), name);
    return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

} // namespace

int32_t vertexAttribFromName(const std::string& name)
{
    for (size_t i = 0; i < std::size(kVertexAttribNames); ++i) {
        if (name == kVertexAttribNames[i]) {
            // The position in the table is the slot itself, so moving or inserting a name changes
            // what the names after it map to.
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

uint32_t glEnumFromName(const std::string& name)
{
    for (const NamedValue& e : kGLEnums) {
        if (name == e.name) {
            return e.value;
        }
    }
    return 0;
}

TextureData::Usage TextureData::usageFromName(const std::string& name)
{
    for (size_t i = 0; i < std::size(kUsageNames); ++i) {
        if (name == kUsageNames[i]) {
            // The table starts at None, which is 1, because Undefined (0) has no keyword. "NORMAL"
            // sits at position 6 and gives 7, Normal.
            return static_cast<Usage>(i + 1);
        }
    }
    return Undefined;
}

int MeshData::getPerVertexSize() const
{
    int bytes = 0;
    // A position of 12 bytes, a normal of 12 and a texture coordinate of 8 add up to 32; a mesh
    // without attributes gives 0.
    for (const MeshVertexAttrib& a : attribs) {
        bytes += a.attribSizeBytes;
    }
    return bytes;
}

void MeshData::resetData()
{
    vertex.clear();
    vertexFloatCount = 0;
    subMeshIndices.clear();
    subMeshIds.clear();
    subMeshAABB.clear();
    subMeshCount = 0;
    attribs.clear();
    attribCount = 0;
}

const TextureData* MaterialData::getTextureData(TextureData::Usage type) const
{
    for (const TextureData& t : textures) {
        if (t.type == type) {
            return &t;
        }
    }
    return nullptr;
}

const MaterialData* MaterialDatas::getMaterialData(const std::string& id) const
{
    for (const MaterialData& m : materials) {
        if (m.id == id) {
            return &m;
        }
    }
    return nullptr;
}

void ModelData::resetData()
{
    bones.clear();
    invBindPoses.clear();
}

namespace {

// Front to back, so that what a list frees and when is plain to see.
template <typename T>
void freeInOrder(std::vector<std::unique_ptr<T>>& list)
{
    for (std::unique_ptr<T>& p : list) {
        p.reset();
    }
    list.clear();
}

} // namespace

void NodeData::resetData()
{
    id.clear();
    transform = Mat4::IDENTITY;
    // Destroying a child runs its own reset, so whole subtrees go before this node's models do.
    freeInOrder(children);
    freeInOrder(models);
}

void NodeDatas::resetData()
{
    freeInOrder(skeleton);
    freeInOrder(nodes);
}

void SkinData::addSkinBoneName(const std::string& name)
{
    if (indexOf(skinBoneNames, name) < 0) {
        skinBoneNames.push_back(name);
    }
}

void SkinData::addNodeBoneName(const std::string& name)
{
    if (indexOf(nodeBoneNames, name) < 0) {
        nodeBoneNames.push_back(name);
    }
}

int SkinData::getSkinBoneNameIndex(const std::string& name) const
{
    return indexOf(skinBoneNames, name);
}

int SkinData::getBoneNameIndex(const std::string& name) const
{
    const int skin = indexOf(skinBoneNames, name);
    if (skin >= 0) {
        return skin;
    }
    const int node = indexOf(nodeBoneNames, name);
    // Node bones are numbered after the skin bones: with 3 skin bones, the node bone at position 1
    // has index 4. Adding a skin bone later shifts these indices, so the skin list has to be
    // complete first.
    return node < 0 ? -1 : static_cast<int>(skinBoneNames.size()) + node;
}

void SkinData::resetData()
{
    skinBoneNames.clear();
    nodeBoneNames.clear();
    inverseBindPoses.clear();
    skinBoneTransforms.clear();
    nodeBoneTransforms.clear();
    boneChildren.clear();
    // The JSON skin reader takes the first node it visits as the root only while this is negative.
    rootBoneIndex = -1;
}

void Animation3DData::resetData()
{
    totalTime = 0.0f;
    translationKeys.clear();
    rotationKeys.clear();
    scaleKeys.clear();
}

} // namespace fw
