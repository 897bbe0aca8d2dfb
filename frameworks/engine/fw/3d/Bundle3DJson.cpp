// The model bundle's JSON form: meshes, materials, nodes, skin and animations
// read from the parsed document.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

#include "3d/Bundle3D.h"
#include "3d/Bundle3DShared.h"
#include "platform/AssetName.h"

namespace fw {

using namespace bundle3d;

namespace {

// JSON access that tolerates any shape: a member of the wrong kind reads
// as missing, so a hostile file cannot trip RapidJSON's type assertions.
using JsonValue = rapidjson::Value;

// RapidJSON's FindMember asserts on a value that is not an object, so the kind is tested first.
// The pointer returned leads into the document and holds only while the document is unchanged.
const JsonValue* member(const JsonValue& object, const char* key)
{
    if (!object.IsObject()) {
        return nullptr;
    }
    const auto it = object.FindMember(key);
    return it == object.MemberEnd() ? nullptr : &it->value;
}

// Callers may call GetArray, Size or Empty on a non-null result without testing the kind again.
const JsonValue* arrayMember(const JsonValue& object, const char* key)
{
    const JsonValue* value = member(object, key);
    return value != nullptr && value->IsArray() ? value : nullptr;
}

std::string jsonString(const JsonValue* value)
{
    // The length is passed along so that text with an embedded zero character is not cut short.
    return value != nullptr && value->IsString() ? std::string(value->GetString(), value->GetStringLength())
                                                 : std::string();
}

float jsonFloat(const JsonValue* value)
{
    // IsNumber accepts whole numbers as well as fractions, and GetDouble converts both, so 1 and
    // 1.0 read alike.
    return value != nullptr && value->IsNumber() ? static_cast<float>(value->GetDouble()) : 0.0f;
}

int32_t jsonInt(const JsonValue* value)
{
    // IsInt fails for a fraction, for a number written as 3.0 and for one outside 32 bits; these
    // all read as 0.
    return value != nullptr && value->IsInt() ? value->GetInt() : 0;
}

// Up to 16 numbers over the identity; extra numbers are ignored.
Mat4 jsonMatrix(const JsonValue* value)
{
    Mat4 out = Mat4::IDENTITY;
    if (value != nullptr && value->IsArray()) {
        // A short array leaves the remaining cells as in the identity, but an element that is not
        // a number overwrites its cell with 0.
        for (rapidjson::SizeType i = 0; i < value->Size() && i < 16; ++i) {
            out.m[i] = jsonFloat(&(*value)[i]);
        }
    }
    return out;
}

// The first `count` numbers of an array, or false when it has fewer.
bool jsonFloats(const JsonValue* value, float* out, rapidjson::SizeType count)
{
    // On failure `out` is left untouched, so callers must not read it. An element that is not a
    // number still counts towards the length and reads as 0.
    if (value == nullptr || !value->IsArray() || value->Size() < count) {
        return false;
    }
    for (rapidjson::SizeType i = 0; i < count; ++i) {
        out[i] = jsonFloat(&(*value)[i]);
    }
    return true;
}

// Fills the vertex layout that fixes the mesh's stride. It can fail after some entries have been
// added, so a caller must drop the mesh on false, as both callers here do.
bool jsonAttribs(const JsonValue* list, MeshData& mesh)
{
    if (list == nullptr) {
        return false;
    }
    for (const JsonValue& entry : list->GetArray()) {
        MeshVertexAttrib attrib;
        const int32_t size = jsonInt(member(entry, "size"));
        // The sign is tested before anything is computed from the size, and the upper limit keeps
        // one entry to at most 16 bytes.
        if (size < 0 || size > static_cast<int32_t>(kMaxAttribSize)) {
            return false;
        }
        attrib.size = size;
        attrib.type = glEnumFromName(jsonString(member(entry, "type")));
        attrib.vertexAttrib = vertexAttribFromName(jsonString(member(entry, "attribute")));
        // Vertices are stored as floats, so an entry takes 4 bytes per component whatever type it
        // names: size 3 gives 12.
        attrib.attribSizeBytes = 4 * size;
        mesh.attribs.push_back(attrib);
    }
    mesh.attribCount = static_cast<int32_t>(mesh.attribs.size());
    return true;
}

// Reads at most `limit` indices; a missing list gives an empty result. An element that is not an
// unsigned integer becomes 0 instead of being dropped, so the later indices keep their places in
// their triangles.
std::vector<uint16_t> jsonIndices(const JsonValue* list, size_t limit)
{
    std::vector<uint16_t> indices;
    if (list != nullptr) {
        for (const JsonValue& v : list->GetArray()) {
            if (indices.size() >= limit) {
                break;
            }
            indices.push_back(static_cast<uint16_t>(v.IsUint() ? v.GetUint() : 0));
        }
    }
    return indices;
}

} // namespace

// Versions "1.2" and "0.2" hold one mesh with one unnamed part under "mesh"; other versions hold a
// list under "meshes" whose parts have ids. A file without the list is a success that adds
// nothing. Both layouts hand their finished meshes to `finish`, which does the last check and
// stores them.
bool Bundle3D::loadMeshesJson(MeshDatas& meshdatas)
{
    // Takes ownership of the mesh. When it fails it also drops the meshes stored before, so the
    // caller never keeps part of a model.
    auto finish = [&meshdatas](std::unique_ptr<MeshData> mesh) {
        // Indices past the vertex list would be followed by whoever draws
        // the mesh: reject it.
        for (const auto& indices : mesh->subMeshIndices) {
            // With a stride of 32 bytes a vertex is 8 floats, so 24 floats make 3 vertices and
            // index 3 is refused. Without attributes there are no vertices, and a single index is
            // enough to fail.
            if (!indicesInRange(mesh->vertex, mesh->getPerVertexSize(), indices)) {
                meshdatas.resetData();
                return false;
            }
        }
        meshdatas.meshDatas.push_back(std::move(mesh));
        return true;
    };
    if (isVersion({"1.2", "0.2"})) {
        const JsonValue* list = arrayMember(_jsonReader, "mesh");
        if (list == nullptr || list->Empty()) {
            return true;
        }
        // Only the first entry of the list is read in this layout.
        const JsonValue& entry = (*list)[0];
        auto mesh = std::make_unique<MeshData>();
        if (!jsonAttribs(arrayMember(entry, "attributes"), *mesh)) {
            return false;
        }
        const JsonValue* bodies = arrayMember(entry, "body");
        if (bodies != nullptr && !bodies->Empty()) {
            const JsonValue& body = (*bodies)[0];
            // The declared counts never make the lists longer than the
            // values the file holds.
            const JsonValue* vertices = arrayMember(body, "vertices");
            const int32_t declared = jsonInt(member(body, "vertexsize"));
            // A count of zero or less is ruled out before the cast, since a negative number would
            // turn into a huge size_t. A declared 24 over 20 stored values gives 20.
            const size_t count = vertices == nullptr || declared <= 0
                                     ? 0
                                     : std::min(static_cast<size_t>(declared), size_t{vertices->Size()});
            for (size_t i = 0; i < count; ++i) {
                mesh->vertex.push_back(jsonFloat(&(*vertices)[static_cast<rapidjson::SizeType>(i)]));
            }
            const int32_t indexNum = jsonInt(member(body, "indexnum"));
            // A missing or negative "indexnum" gives a limit of 0 and therefore an empty index
            // list, even if the file holds indices.
            mesh->subMeshIndices.push_back(
                jsonIndices(arrayMember(body, "indices"), indexNum > 0 ? static_cast<size_t>(indexNum) : 0));
        } else {
            // A mesh without a body still gets one empty part, because the box below reads
            // `subMeshIndices[0]` and the part count is set to 1.
            mesh->subMeshIndices.emplace_back();
        }
        mesh->subMeshAABB.push_back(
            computeSubMeshAABB(mesh->vertex, mesh->getPerVertexSize(), mesh->subMeshIndices[0]));
        mesh->subMeshCount = 1;
        return finish(std::move(mesh));
    }

    const JsonValue* list = arrayMember(_jsonReader, "meshes");
    if (list == nullptr) {
        return true;
    }
    for (const JsonValue& entry : list->GetArray()) {
        auto mesh = std::make_unique<MeshData>();
        if (!jsonAttribs(arrayMember(entry, "attributes"), *mesh)) {
            // Meshes from earlier entries may already be stored, so they are dropped as well; the
            // older layout has stored none at this point.
            meshdatas.resetData();
            return false;
        }
        if (const JsonValue* vertices = arrayMember(entry, "vertices")) {
            for (const JsonValue& v : vertices->GetArray()) {
                mesh->vertex.push_back(jsonFloat(&v));
            }
        }
        // Set from the values read, not from a number in the file, so it matches the vertex list.
        mesh->vertexFloatCount = static_cast<int32_t>(mesh->vertex.size());
        // The mesh's own "aabb" only acts as a switch: its value is not read, but without it the
        // boxes of the parts are ignored and computed instead.
        const bool boxes = member(entry, "aabb") != nullptr;
        if (const JsonValue* parts = arrayMember(entry, "parts")) {
            for (const JsonValue& part : parts->GetArray()) {
                mesh->subMeshIds.push_back(jsonString(member(part, "id")));
                mesh->subMeshIndices.push_back(jsonIndices(arrayMember(part, "indices"), SIZE_MAX));
                const JsonValue* box = arrayMember(part, "aabb");
                float b[6];
                // The six numbers are the two corners in turn, the first three for one and the
                // last three for the other. A box of another length is computed from the part's
                // indices.
                if (boxes && box != nullptr && box->Size() == 6 && jsonFloats(box, b, 6)) {
                    mesh->subMeshAABB.emplace_back(Vec3(b[0], b[1], b[2]), Vec3(b[3], b[4], b[5]));
                } else {
                    // This runs before `finish` has checked the indices, which works because the
                    // box computation skips those past the vertex list.
                    mesh->subMeshAABB.push_back(
                        computeSubMeshAABB(mesh->vertex, mesh->getPerVertexSize(), mesh->subMeshIndices.back()));
                }
            }
        }
        // Ids, index lists and boxes are added once per part, so this one count holds for all
        // three.
        mesh->subMeshCount = static_cast<int32_t>(mesh->subMeshIndices.size());
        if (!finish(std::move(mesh))) {
            return false;
        }
    }
    return true;
}

// Three layouts: "1.2" gives at most one material with one texture, "0.2" gathers its entries as
// textures of a single material, and the rest give one material per entry. Unlike meshes and
// nodes, a missing list is a failure here, while an empty one is not.
bool Bundle3D::loadMaterialsJson(MaterialDatas& materialdatas)
{
    // The two older layouts are read without a usage or wrap mode, so their textures are taken as
    // diffuse and clamped at the edges.
    auto diffuse = [this](const std::string& name) {
        TextureData texture;
        texture.filename = referencedPath("Bundle3D", name, _modelPath);
        texture.type = TextureData::Diffuse;
        texture.wrapS = kGlClampToEdge;
        texture.wrapT = kGlClampToEdge;
        return texture;
    };
    if (isVersion({"1.2"})) {
        const JsonValue* list = arrayMember(_jsonReader, "material");
        if (list == nullptr) {
            return false;
        }
        if (!list->Empty()) {
            const JsonValue* base = arrayMember((*list)[0], "base");
            if (base != nullptr) {
                MaterialData material;
                // An empty "base" still yields a texture, with an empty name, so the material has
                // one texture in either case.
                material.textures.push_back(
                    diffuse(base->Empty() ? std::string() : jsonString(member((*base)[0], "filename"))));
                materialdatas.materials.push_back(std::move(material));
            }
        }
        return true;
    }
    if (isVersion({"0.2"})) {
        const JsonValue* list = arrayMember(_jsonReader, "material");
        if (list == nullptr) {
            return false;
        }
        MaterialData material;
        // Despite its plural key, "textures" is read as a single string, one file name per entry.
        // An empty list still adds a material, without textures.
        for (const JsonValue& entry : list->GetArray()) {
            material.textures.push_back(diffuse(jsonString(member(entry, "textures"))));
        }
        materialdatas.materials.push_back(std::move(material));
        return true;
    }
    const JsonValue* list = arrayMember(_jsonReader, "materials");
    if (list == nullptr) {
        return false;
    }
    for (const JsonValue& entry : list->GetArray()) {
        MaterialData material;
        material.id = jsonString(member(entry, "id"));
        if (const JsonValue* textures = arrayMember(entry, "textures")) {
            for (const JsonValue& t : textures->GetArray()) {
                TextureData texture;
                const std::string name = jsonString(member(t, "filename"));
                texture.filename = referencedPath("Bundle3D", name, _modelPath);
                // A keyword that is missing or unknown leaves the usage Undefined, and an unknown
                // wrap mode becomes 0; neither rejects the material.
                texture.type = TextureData::usageFromName(jsonString(member(t, "type")));
                texture.wrapS = glEnumFromName(jsonString(member(t, "wrapModeU")));
                texture.wrapT = glEnumFromName(jsonString(member(t, "wrapModeV")));
                material.textures.push_back(std::move(texture));
            }
        }
        materialdatas.materials.push_back(std::move(material));
    }
    return true;
}

bool Bundle3D::loadNodesJson(NodeDatas& nodedatas)
{
    const JsonValue* list = arrayMember(_jsonReader, "nodes");
    if (list == nullptr) {
        return true;
    }
    // Counts the top-level records only. The flag is passed down the whole tree and decides in
    // `parseNodeJson` whether old files keep their transforms.
    const bool single = list->Size() == 1;
    for (const JsonValue& entry : list->GetArray()) {
        // A failed record is left out; the text keeps its place.
        std::unique_ptr<NodeData> node = parseNodeJson(entry, single, 0);
        if (!node) {
            continue;
        }
        // Only a JSON true makes the root a skeleton root; a 1 or the text "true" leaves it among
        // the ordinary nodes.
        const JsonValue* skeleton = member(entry, "skeleton");
        const bool isSkeleton = skeleton != nullptr && skeleton->IsBool() && skeleton->GetBool();
        (isSkeleton ? nodedatas.skeleton : nodedatas.nodes).push_back(std::move(node));
    }
    return true;
}

// Builds a node and its subtree, or returns null for a record that is not an object, is nested too
// deep or has a faulty part. The caller drops a null node along with everything below it and
// carries on with its siblings.
std::unique_ptr<NodeData> Bundle3D::parseNodeJson(const JsonValue& record, bool singleSprite, int depth)
{
    // Roots start at depth 0, so levels 0 to 256 are read and a record at 257 is left out, which
    // bounds the recursion.
    if (depth > kMaxNodeDepth || !record.IsObject()) {
        return nullptr;
    }
    auto node = std::make_unique<NodeData>();
    node->id = jsonString(member(record, "id"));
    bool skinned = false;
    if (const JsonValue* parts = arrayMember(record, "parts")) {
        for (const JsonValue& part : parts->GetArray()) {
            auto model = std::make_unique<ModelData>();
            model->subMeshId = jsonString(member(part, "meshpartid"));
            model->materialId = jsonString(member(part, "materialid"));
            // A part needs both ids to be drawn, so one missing id fails the whole node, before
            // its children are looked at.
            if (model->subMeshId.empty() || model->materialId.empty()) {
                return nullptr;
            }
            if (const JsonValue* bones = arrayMember(part, "bones")) {
                for (const JsonValue& bone : bones->GetArray()) {
                    const JsonValue* name = member(bone, "node");
                    if (name == nullptr) {
                        return nullptr;
                    }
                    // A name and a pose are added together, which keeps the two lists the same
                    // length. A bone without a transform gets the identity.
                    model->bones.push_back(jsonString(name));
                    model->invBindPoses.push_back(jsonMatrix(member(bone, "transform")));
                }
                skinned = skinned || !bones->Empty();
            }
            node->models.push_back(std::move(model));
        }
    }
    const bool oldLayout = isVersion({"0.1", "0.2", "0.3", "0.4", "0.5", "0.6"});
    // In versions 0.1 to 0.6 the stored transform is ignored for a node with bones, and for all
    // nodes of a file with a single root. A rigid node in an old file with two roots still keeps
    // its own.
    node->transform = oldLayout && (skinned || singleSprite) ? Mat4::IDENTITY : jsonMatrix(member(record, "transform"));
    if (const JsonValue* children = arrayMember(record, "children")) {
        for (const JsonValue& child : children->GetArray()) {
            if (auto c = parseNodeJson(child, singleSprite, depth + 1)) {
                node->children.push_back(std::move(c));
            }
        }
    }
    return node;
}

// The first element of "skin" lists the skin bones, the second is the root of the bone tree. The
// names must be read first, since node bone indices start where the skin bones end. A file without
// the tree still succeeds, with no root and with identity transforms.
bool Bundle3D::loadSkinDataJson(SkinData* skin)
{
    const JsonValue* list = arrayMember(_jsonReader, "skin");
    if (list == nullptr || list->Empty()) {
        return false;
    }
    const JsonValue* bones = arrayMember((*list)[0], "bones");
    if (bones == nullptr) {
        return false;
    }
    for (const JsonValue& bone : bones->GetArray()) {
        skin->addSkinBoneName(jsonString(member(bone, "node")));
        skin->inverseBindPoses.push_back(jsonMatrix(member(bone, "bindshape")));
    }
    // Sized by the names after repeats are left out, so an index from `getSkinBoneNameIndex` fits.
    // The tree walk then fills in the transforms it finds.
    skin->skinBoneTransforms.assign(skin->skinBoneNames.size(), Mat4::IDENTITY);
    if (list->Size() < 2) {
        return true;
    }
    // Node bone transforms stay in step with their names, as in the binary
    // form.
    auto addNodeBone = [skin](const std::string& name) {
        // The search covers both lists, so a tree node that is also a skin bone is not added a
        // second time as a node bone.
        if (skin->getBoneNameIndex(name) < 0) {
            skin->nodeBoneNames.push_back(name);
            skin->nodeBoneTransforms.push_back(Mat4::IDENTITY);
        }
    };
    // Held in a std::function so that the lambda can call itself through the captured reference.
    std::function<void(const JsonValue&, int)> walk = [&](const JsonValue& node, int depth) {
        if (depth > kMaxNodeDepth) {
            return;
        }
        const std::string name = jsonString(member(node, "id"));
        // Adding the name first ensures that the index below is never -1.
        addNodeBone(name);
        const int index = skin->getBoneNameIndex(name);
        const Mat4 transform = jsonMatrix(member(node, "tansform"));
        const int skinIndex = skin->getSkinBoneNameIndex(name);
        if (skinIndex >= 0) {
            skin->skinBoneTransforms[static_cast<size_t>(skinIndex)] = transform;
        } else {
            // Takes the shared index back to a place in the node list: with 3 skin bones, index 4
            // is node bone 1.
            skin->nodeBoneTransforms[static_cast<size_t>(index) - skin->skinBoneNames.size()] = transform;
        }
        // The top node is visited before its children, so it becomes the root and later nodes
        // leave the value alone.
        if (skin->rootBoneIndex < 0) {
            skin->rootBoneIndex = index;
        }
        if (const JsonValue* children = arrayMember(node, "children")) {
            for (const JsonValue& child : children->GetArray()) {
                const std::string childName = jsonString(member(child, "id"));
                // The child is added before the link is made so that it already has an index; the
                // walk into it then finds the name present and sets its transform. A child past
                // the depth limit keeps its link and the identity.
                addNodeBone(childName);
                skin->boneChildren[index].push_back(skin->getBoneNameIndex(childName));
                walk(child, depth + 1);
            }
        }
    };
    walk((*list)[1], 0);
    return true;
}

// Reads one animation, the first for an empty id, and fails when the list is missing or empty or
// the id is not found.
bool Bundle3D::loadAnimationDataJson(const std::string& id, Animation3DData* anim)
{
    const JsonValue* list = arrayMember(_jsonReader, isVersion({"1.2", "0.2"}) ? "animation" : "animations");
    if (list == nullptr || list->Empty()) {
        return false;
    }
    const JsonValue* chosen = id.empty() ? &(*list)[0] : nullptr;
    if (!id.empty()) {
        for (const JsonValue& entry : list->GetArray()) {
            if (jsonString(member(entry, "id")) == id) {
                // The search does not stop at a match, so when two animations share an id the last
                // one is used.
                chosen = &entry;
            }
        }
    }
    if (chosen == nullptr) {
        return false;
    }
    anim->totalTime = jsonFloat(member(*chosen, "length"));
    if (const JsonValue* tracks = arrayMember(*chosen, "bones")) {
        for (const JsonValue& track : tracks->GetArray()) {
            const JsonValue* keys = arrayMember(track, "keyframes");
            if (keys == nullptr) {
                continue;
            }
            const std::string bone = jsonString(member(track, "boneId"));
            // Indexing creates the entry, so a bone with a "keyframes" list appears in all three
            // maps even if some of its lists stay empty. Two tracks for the same bone append to
            // the same lists.
            auto& translations = anim->translationKeys[bone];
            auto& rotations = anim->rotationKeys[bone];
            auto& scales = anim->scaleKeys[bone];
            for (const JsonValue& key : keys->GetArray()) {
                const float time = jsonFloat(member(key, "keytime"));
                float v[4];
                // Each channel is optional: a key with only a rotation adds nothing to the other
                // two lists, so their lengths may differ. The shared buffer is read only after a
                // successful fill.
                if (jsonFloats(member(key, "translation"), v, 3)) {
                    translations.emplace_back(time, Vec3(v[0], v[1], v[2]));
                }
                if (jsonFloats(member(key, "rotation"), v, 4)) {
                    rotations.emplace_back(time, Quaternion(v[0], v[1], v[2], v[3]));
                }
                if (jsonFloats(member(key, "scale"), v, 3)) {
                    scales.emplace_back(time, Vec3(v[0], v[1], v[2]));
                }
            }
        }
    }
    return true;
}

} // namespace fw
