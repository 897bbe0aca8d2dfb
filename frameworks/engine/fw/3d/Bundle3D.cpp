/*
 * Loads 3D models stored as .f3t JSON or .f3b binary and hands out their meshes, materials, nodes,
 * skin and animations as plain data structures. A successful load() must come first: it chooses
 * the form, keeps the file in memory and records the version text. For a binary file it also reads
 * the reference table, through which a loader finds its section by type before parsing the layout
 * that belongs to that version. The binary loaders share one reader and move its position, so two
 * of them must not run at the same time on one bundle.
 */
#include "3d/Bundle3D.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <utility>

#include "3d/Bundle3DShared.h"
#include "platform/AssetName.h"
#include "platform/FileUtils.h"

namespace fw {

using namespace bundle3d;

namespace {

// These values are compared with the type field of the reference table, so they belong to the file
// format: changing one makes that section impossible to find in existing files.
constexpr uint32_t kSectionNodes = 2;
constexpr uint32_t kSectionAnimations = 3;
constexpr uint32_t kSectionMaterials = 16;
constexpr uint32_t kSectionMeshes = 34;
constexpr uint32_t kSectionSkin = 36;

// The 0.1 and 0.2 mesh layout stores no component type, so each of its attributes is given this
// one.
constexpr uint32_t kGlFloat = 0x1406;

// Smallest encodings, for checking counts against the bytes left.
constexpr uint64_t kMinReference = 4 + 4 + 4;
// Sixteen floats of four bytes, 64 in all.
constexpr uint64_t kMatrixBytes = 16 * 4;
// Id length, skeleton flag, matrix, part count and child count: 4 + 1 + 64 + 4 + 4 = 77 bytes. A
// record count of 100 is therefore refused unless 7,700 bytes remain.
constexpr uint64_t kMinNodeRecord = 4 + 1 + kMatrixBytes + 4 + 4;
// Lengths of the submesh and material ids, then the bone count and the UV set count, each four
// bytes even when what they announce is empty.
constexpr uint64_t kMinNodePart = 4 + 4 + 4 + 4;

// Translates the usage numbers of the 0.1 and 0.2 mesh layout into vertex attribute indices.
// Usages 3, 4 and 5 move up to 6, 7 and 8; a number outside the table passes through unchanged, so
// 9 stays 9.
int32_t attribFromUsage(uint32_t usage)
{
    switch (usage) {
    case 0:
        return 0;
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
        return 6;
    case 4:
        return 7;
    case 5:
        return 8;
    default:
        return static_cast<int32_t>(usage);
    }
}

// Copies sixteen floats in the order they are stored, without transposing. The caller must supply
// a full matrix, since the length is taken from the destination.
Mat4 matrixFrom(const float* m)
{
    Mat4 out;
    std::memcpy(out.m, m, sizeof(out.m));
    return out;
}

} // namespace

// The caller owns the result and releases it through destroyBundle() or a plain delete, as the
// smart pointer in getTrianglesList() does.
Bundle3D* Bundle3D::createBundle()
{
    return new Bundle3D();
}

void Bundle3D::destroyBundle(Bundle3D* bundle)
{
    delete bundle;
}

Bundle3D::~Bundle3D()
{
    Bundle3D::clear();
}

// Drops the loaded data but leaves _version, _modelPath and _isBinary as they are; the load
// functions set those themselves.
void Bundle3D::clear()
{
    // Both forms' data go, whichever was loaded last.
    _binaryBuffer.clear();
    // The reader works directly on the bytes of _binaryBuffer, so it is detached here rather than
    // left pointing at released memory.
    _binaryReader.init(nullptr, 0);
    _references.clear();
    // The document was parsed in place and its strings may point into _jsonText, so it is emptied
    // before the text goes.
    _jsonReader.SetNull();
    _jsonText.clear();
    _path.clear();
}

// Compares whole strings, not numbers: "0.10" does not match "0.1", and a version newer than those
// listed simply fails to match. Callers list the old versions, so an unknown one gets the newest
// layout.
bool Bundle3D::isVersion(std::initializer_list<const char*> texts) const
{
    for (const char* t : texts) {
        if (_version == t) {
            return true;
        }
    }
    return false;
}

// Grows a box around the vertices that the indices name, so vertices used only by other submeshes
// don't enlarge it. The position must be the first three floats of each vertex. With no indices
// the box stays as constructed.
AABB Bundle3D::computeSubMeshAABB(const std::vector<float>& vertices, int perVertexSizeInBytes,
                                  const std::vector<uint16_t>& indices)
{
    AABB box;
    // Converts bytes to floats: 32 bytes per vertex gives a stride of 8, so index 2 reads floats
    // 16, 17 and 18.
    const size_t stride = perVertexSizeInBytes > 0 ? static_cast<size_t>(perVertexSizeInBytes / 4) : 0;
    for (uint16_t index : indices) {
        const size_t at = index * stride;
        // An index whose three position floats would run past the end of the array is left out of
        // the box.
        if (at + 2 >= vertices.size()) {
            continue;
        }
        const Vec3 point(vertices[at], vertices[at + 1], vertices[at + 2]);
        box.updateMinMax(&point, 1);
    }
    return box;
}

// Loads a model file by extension. Asking again for the path already loaded returns true without
// reading the file, so changes on disk are not picked up by a repeated call.
bool Bundle3D::load(const std::string& path)
{
    if (path.empty()) {
        return false;
    }
    if (path == _path) {
        return true;
    }
    const size_t slash = path.find_last_of('/');
    // Keeps the slash so that texture names can be appended: "models/hero/a.f3b" gives
    // "models/hero/", and a bare file name gives an empty prefix.
    _modelPath = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);

    const std::string ext = FileUtils::getInstance()->getFileExtension(path);
    bool ok = false;
    if (ext == ".f3t") {
        clear();
        _isBinary = false;
        ok = loadJson(path);
    } else if (ext == ".f3b") {
        clear();
        _isBinary = true;
        ok = loadBinary(path);
    }
    // The path is remembered only after success, so a failed load is tried again on the next call
    // instead of being reported as already loaded.
    _path = ok ? path : std::string();
    return ok;
}

// Parses the text form in place: the parser rewrites _jsonText and the document refers into it, so
// the string must stay alive and unmodified as long as the document is used. The root has to be an
// object.
bool Bundle3D::loadJson(const std::string& path)
{
    clear();
    _jsonText = FileUtils::getInstance()->getStringFromFile(path);
    // The iterative flag keeps the parser from recursing, so deeply nested input does not use up
    // the call stack.
    if (_jsonReader.ParseInsitu<rapidjson::kParseIterativeFlag>(&_jsonText[0]).HasParseError() ||
        !_jsonReader.IsObject()) {
        clear();
        return false;
    }
    // clear() keeps the old version, so without this a document that has no version member would
    // be treated as the version of the file loaded before it.
    _version.clear();
    const auto version = _jsonReader.FindMember("version");
    if (version != _jsonReader.MemberEnd()) {
        // A version given as an array stands for "1.2" whatever its elements are. loadNodes()
        // relies on that text to build the nodes from the skin.
        if (version->value.IsArray()) {
            _version = "1.2";
        } else if (version->value.IsString()) {
            _version = version->value.GetString();
        }
    }
    return true;
}

// Reads the header in file order: four magic bytes, two version bytes, a reference count, then the
// references. Failure at any step clears everything, so a half-read table is never searched.
bool Bundle3D::loadBinary(const std::string& path)
{
    clear();
    _binaryBuffer = FileUtils::getInstance()->getDataFromFile(path);
    if (_binaryBuffer.isNull()) {
        clear();
        return false;
    }
    _binaryReader.init(reinterpret_cast<const char*>(_binaryBuffer.getBytes()), _binaryBuffer.getSize());

    char magic[4] = {};
    // The terminating zero is part of the signature, which is why four bytes are compared and not
    // three.
    static const char kMagic[4] = {'F', '3', 'B', '\0'};
    if (!_binaryReader.readExact(magic, 1, 4) || std::memcmp(magic, kMagic, 4) != 0) {
        clear();
        return false;
    }
    uint8_t version[2] = {};
    if (!_binaryReader.readExact(version, 1, 2)) {
        clear();
        return false;
    }
    // Bytes 0 and 7 become "0.7". isVersion() compares this text, so its format must match the
    // lists used there.
    _version = std::to_string(version[0]) + "." + std::to_string(version[1]);

    uint32_t count = 0;
    // The count comes from the file, so it is checked against the remaining bytes before the table
    // is allocated.
    if (!_binaryReader.read(&count) || !_binaryReader.canHold(count, kMinReference)) {
        clear();
        return false;
    }
    _references.assign(count, Reference{});
    for (Reference& ref : _references) {
        ref.id = _binaryReader.readString();
        if (ref.id.empty() || !_binaryReader.read(&ref.type) || !_binaryReader.read(&ref.offset)) {
            clear();
            return false;
        }
    }
    return true;
}

// Moves the reader to the first section of this type. An empty id accepts any section of the type;
// otherwise the id must match exactly. Offsets count from the start of the file, so the result
// does not depend on where an earlier loader stopped.
bool Bundle3D::seekToFirstType(uint32_t type, const std::string& id)
{
    for (const Reference& ref : _references) {
        if (ref.type == type && (id.empty() || ref.id == id)) {
            return _binaryReader.seek(ref.offset, 0);
        }
    }
    return false;
}

// ---- meshes ----

bool Bundle3D::loadMeshes(MeshDatas& meshdatas)
{
    meshdatas.resetData();
    if (!_isBinary) {
        return loadMeshesJson(meshdatas);
    }
    if (isVersion({"0.1", "0.2"})) {
        return loadMeshesBinaryOld(meshdatas);
    }
    return loadMeshesBinary(meshdatas);
}

// Reads the 0.1 and 0.2 layout, which holds a single mesh with a single index list and no submesh
// id. The mesh is handed over only at the end, so a failure leaves meshdatas empty.
bool Bundle3D::loadMeshesBinaryOld(MeshDatas& meshdatas)
{
    if (!seekToFirstType(kSectionMeshes)) {
        return false;
    }
    BundleReader& r = _binaryReader;
    auto mesh = std::make_unique<MeshData>();
    uint32_t attribCount = 0;
    // Each attribute here is two 32-bit numbers, usage and size, hence 8 bytes. A mesh without
    // attributes is refused.
    if (!r.read(&attribCount) || attribCount == 0 || !r.canHold(attribCount, 8)) {
        return false;
    }
    mesh->attribs.resize(attribCount);
    for (MeshVertexAttrib& attrib : mesh->attribs) {
        uint32_t usage = 0;
        uint32_t size = 0;
        if (!r.read(&usage) || !r.read(&size) || size > kMaxAttribSize) {
            return false;
        }
        attrib.vertexAttrib = attribFromUsage(usage);
        attrib.size = static_cast<int32_t>(size);
        attrib.type = kGlFloat;
        attrib.attribSizeBytes = static_cast<int32_t>(4 * size);
    }
    mesh->attribCount = static_cast<int32_t>(attribCount);

    uint32_t floatCount = 0;
    if (!r.read(&floatCount) || floatCount == 0 || !r.canHold(floatCount, 4)) {
        return false;
    }
    mesh->vertexFloatCount = static_cast<int32_t>(floatCount);
    mesh->vertex.resize(floatCount);
    if (!r.readExact(mesh->vertex.data(), 4, floatCount)) {
        return false;
    }

    uint32_t indexCount = 0;
    if (!r.read(&indexCount) || !r.canHold(indexCount, 2)) {
        return false;
    }
    MeshData::IndexArray indices(indexCount);
    if (indexCount != 0 && !r.readExact(indices.data(), 2, indexCount)) {
        return false;
    }
    // Indices are checked before the mesh is stored, and a single bad one rejects the whole mesh.
    if (!indicesInRange(mesh->vertex, mesh->getPerVertexSize(), indices)) {
        return false;
    }
    mesh->subMeshAABB.push_back(computeSubMeshAABB(mesh->vertex, mesh->getPerVertexSize(), indices));
    mesh->subMeshIndices.push_back(std::move(indices));
    mesh->subMeshCount = 1;
    meshdatas.meshDatas.push_back(std::move(mesh));
    return true;
}

// Reads the layout used from 0.3 on: several meshes, each with named attributes, one vertex array
// and a list of parts that index into it. The result is all or nothing, since any failure discards
// the meshes already read.
bool Bundle3D::loadMeshesBinary(MeshDatas& meshdatas)
{
    if (!seekToFirstType(kSectionMeshes)) {
        return false;
    }
    BundleReader& r = _binaryReader;
    // Parts in these three versions carry no bounding box, so it is computed from the vertices.
    // Trying to read one would swallow the first 24 bytes of whatever follows the part.
    const bool computedBoxes = isVersion({"0.3", "0.4", "0.5"});
    auto fail = [&meshdatas]() {
        meshdatas.resetData();
        return false;
    };
    uint32_t meshCount = 0;
    // Each mesh holds at least an attribute count, one attribute, a float
    // count and one float.
    if (!r.read(&meshCount) || !r.canHold(meshCount, 4 + 12 + 4 + 4)) {
        return false;
    }
    for (uint32_t m = 0; m < meshCount; ++m) {
        auto mesh = std::make_unique<MeshData>();
        uint32_t attribCount = 0;
        // An attribute takes at least 12 bytes: its size and the length fields of its type and
        // name strings.
        if (!r.read(&attribCount) || attribCount == 0 || !r.canHold(attribCount, 12)) {
            return fail();
        }
        mesh->attribs.resize(attribCount);
        for (MeshVertexAttrib& attrib : mesh->attribs) {
            uint32_t size = 0;
            if (!r.read(&size) || size > kMaxAttribSize) {
                return fail();
            }
            // The type precedes the name in the file, so these two reads must stay in this order.
            const std::string type = r.readString();
            const std::string name = r.readString();
            attrib.size = static_cast<int32_t>(size);
            attrib.type = glEnumFromName(type);
            attrib.vertexAttrib = vertexAttribFromName(name);
            attrib.attribSizeBytes = static_cast<int32_t>(4 * size);
        }
        mesh->attribCount = static_cast<int32_t>(attribCount);

        uint32_t floatCount = 0;
        if (!r.read(&floatCount) || floatCount == 0 || !r.canHold(floatCount, 4)) {
            return fail();
        }
        mesh->vertexFloatCount = static_cast<int32_t>(floatCount);
        mesh->vertex.resize(floatCount);
        if (!r.readExact(mesh->vertex.data(), 4, floatCount)) {
            return fail();
        }

        const uint32_t partCount = r.readCountOrOne();
        // A part holds at least its id length and index count.
        if (!r.canHold(partCount, 8)) {
            return fail();
        }
        const int perVertexSize = mesh->getPerVertexSize();
        for (uint32_t p = 0; p < partCount; ++p) {
            mesh->subMeshIds.push_back(r.readString());
            uint32_t indexCount = 0;
            if (!r.read(&indexCount) || !r.canHold(indexCount, 2)) {
                return fail();
            }
            MeshData::IndexArray indices(indexCount);
            if (indexCount != 0 && !r.readExact(indices.data(), 2, indexCount)) {
                return fail();
            }
            if (!indicesInRange(mesh->vertex, perVertexSize, indices)) {
                return fail();
            }
            if (computedBoxes) {
                mesh->subMeshAABB.push_back(computeSubMeshAABB(mesh->vertex, perVertexSize, indices));
            } else {
                float box[6];
                if (!r.readExact(box, 4, 6)) {
                    return fail();
                }
                // The six floats are the minimum corner followed by the maximum corner.
                mesh->subMeshAABB.emplace_back(Vec3(box[0], box[1], box[2]), Vec3(box[3], box[4], box[5]));
            }
            mesh->subMeshIndices.push_back(std::move(indices));
        }
        mesh->subMeshCount = static_cast<int32_t>(mesh->subMeshIndices.size());
        meshdatas.meshDatas.push_back(std::move(mesh));
    }
    return true;
}

// ---- materials ----

bool Bundle3D::loadMaterials(MaterialDatas& materialdatas)
{
    materialdatas.resetData();
    if (!_isBinary) {
        return loadMaterialsJson(materialdatas);
    }
    if (isVersion({"0.1"})) {
        return loadMaterialsBinaryOld(materialdatas, true);
    }
    if (isVersion({"0.2"})) {
        return loadMaterialsBinaryOld(materialdatas, false);
    }
    return loadMaterialsBinary(materialdatas);
}

// Reads the 0.1 layout, which holds one texture path, when single is true, and the 0.2 layout, a
// counted list of paths, when it is false. Each path becomes its own material with one diffuse
// texture.
bool Bundle3D::loadMaterialsBinaryOld(MaterialDatas& materialdatas, bool single)
{
    if (!seekToFirstType(kSectionMaterials)) {
        return false;
    }
    auto addTexture = [&](const std::string& path) {
        MaterialData material;
        TextureData texture;
        texture.filename = referencedPath("Bundle3D", path, _modelPath);
        texture.type = TextureData::Diffuse;
        // These layouts store no wrap modes, so both directions are clamped to the edge.
        texture.wrapS = kGlClampToEdge;
        texture.wrapT = kGlClampToEdge;
        material.textures.push_back(std::move(texture));
        materialdatas.materials.push_back(std::move(material));
    };
    if (single) {
        const std::string path = _binaryReader.readString();
        if (path.empty()) {
            return false;
        }
        addTexture(path);
        return true;
    }
    const uint32_t count = _binaryReader.readCountOrOne();
    // Each path read consumes at least its length field; an empty one ends
    // the list, so the loop stops at the end of the file.
    for (uint32_t i = 0; i < count; ++i) {
        const std::string path = _binaryReader.readString();
        if (path.empty()) {
            break;
        }
        addTexture(path);
    }
    return true;
}

// Reads materials with ids and any number of textures. A material joins the list only once all its
// textures are read; when a later one fails, those finished before it remain in materialdatas
// although the result is false.
bool Bundle3D::loadMaterialsBinary(MaterialDatas& materialdatas)
{
    if (!seekToFirstType(kSectionMaterials)) {
        return false;
    }
    BundleReader& r = _binaryReader;
    const uint32_t count = r.readCountOrOne();
    for (uint32_t i = 0; i < count; ++i) {
        MaterialData material;
        material.id = r.readString();
        float unused[14];
        // Steps over 56 bytes of material values that are not kept; without this read the texture
        // count would be taken from the middle of them.
        r.readExact(unused, 4, 14);
        const uint32_t textureCount = r.readCountOrOne();
        // A texture whose id or path is empty fails the list, so neither
        // loop outlasts the file.
        for (uint32_t t = 0; t < textureCount; ++t) {
            TextureData texture;
            texture.id = r.readString();
            if (texture.id.empty()) {
                return false;
            }
            const std::string path = r.readString();
            if (path.empty()) {
                return false;
            }
            texture.filename = referencedPath("Bundle3D", path, _modelPath);
            float values[4];
            // Four more floats that are read only to reach the usage name behind them.
            r.readExact(values, 4, 4);
            // Usage, horizontal wrap and vertical wrap are three strings in a row. Separate
            // statements fix the order of the reads, which arguments of a single call would not.
            texture.type = TextureData::usageFromName(r.readString());
            texture.wrapS = glEnumFromName(r.readString());
            texture.wrapT = glEnumFromName(r.readString());
            material.textures.push_back(std::move(texture));
        }
        materialdatas.materials.push_back(std::move(material));
    }
    return true;
}

// ---- nodes ----

bool Bundle3D::loadNodes(NodeDatas& nodedatas)
{
    // These versions keep the bone hierarchy in the skin section, so the node tree is built from
    // there.
    if (isVersion({"0.1", "0.2"}) || (!_isBinary && _version == "1.2")) {
        return loadNodesFromSkin(nodedatas);
    }
    return _isBinary ? loadNodesBinary(nodedatas) : loadNodesJson(nodedatas);
}

// Builds the skeleton from the skin's bone links, plus one node whose model carries the bone names
// and inverse bind poses. A model without a usable skin still gets one node with an empty model,
// so this always succeeds.
bool Bundle3D::loadNodesFromSkin(NodeDatas& nodedatas)
{
    SkinData skin;
    if (!loadSkinData("", &skin)) {
        auto node = std::make_unique<NodeData>();
        node->models.push_back(std::make_unique<ModelData>());
        nodedatas.nodes.push_back(std::move(node));
        return true;
    }

    // Skin bones come first and node bones after them, because rootBoneIndex and boneChildren
    // number the bones in that combined order. With 3 skin bones, the second node bone is index 4.
    std::vector<std::unique_ptr<NodeData>> all;
    for (size_t i = 0; i < skin.skinBoneNames.size(); ++i) {
        auto node = std::make_unique<NodeData>();
        node->id = skin.skinBoneNames[i];
        node->transform = i < skin.skinBoneTransforms.size() ? skin.skinBoneTransforms[i] : Mat4::IDENTITY;
        all.push_back(std::move(node));
    }
    for (size_t i = 0; i < skin.nodeBoneNames.size(); ++i) {
        auto node = std::make_unique<NodeData>();
        node->id = skin.nodeBoneNames[i];
        node->transform = i < skin.nodeBoneTransforms.size() ? skin.nodeBoneTransforms[i] : Mat4::IDENTITY;
        all.push_back(std::move(node));
    }
    // Built from the root down: a bone listed twice, or a link that closes
    // a loop, is taken once, at its first place.
    std::function<std::unique_ptr<NodeData>(int, int)> take = [&](int index, int depth) {
        std::unique_ptr<NodeData> node;
        if (index < 0 || static_cast<size_t>(index) >= all.size() || depth > kMaxNodeDepth) {
            return node;
        }
        // Moving the node out leaves a null entry behind before the children are visited. That
        // entry is what stops a loop or a second parent from taking the same bone again.
        node = std::move(all[static_cast<size_t>(index)]);
        if (!node) {
            return node;
        }
        const auto children = skin.boneChildren.find(index);
        if (children != skin.boneChildren.end()) {
            for (int child : children->second) {
                if (auto c = take(child, depth + 1)) {
                    node->children.push_back(std::move(c));
                }
            }
        }
        return node;
    };
    // Bones that no chain of links connects to the root are not taken and vanish with the list.
    if (auto root = take(skin.rootBoneIndex, 0)) {
        nodedatas.skeleton.push_back(std::move(root));
    }

    auto node = std::make_unique<NodeData>();
    auto model = std::make_unique<ModelData>();
    model->bones = skin.skinBoneNames;
    model->invBindPoses = skin.inverseBindPoses;
    node->models.push_back(std::move(model));
    nodedatas.nodes.push_back(std::move(node));
    return true;
}

// Sorts the top-level records into skeleton and ordinary nodes. A file without a node section, or
// with an impossible count, yields no nodes but still counts as success.
bool Bundle3D::loadNodesBinary(NodeDatas& nodedatas)
{
    if (!seekToFirstType(kSectionNodes)) {
        return true;
    }
    uint32_t count = 0;
    if (!_binaryReader.read(&count) || !_binaryReader.canHold(count, kMinNodeRecord)) {
        return true;
    }
    for (uint32_t i = 0; i < count; ++i) {
        bool skeleton = false;
        // A record that fails leaves the reader somewhere inside it, so
        // nothing after it can be read: keep the records before it.
        std::unique_ptr<NodeData> node = parseNodeBinary(skeleton, count == 1, 0);
        if (!node) {
            break;
        }
        (skeleton ? nodedatas.skeleton : nodedatas.nodes).push_back(std::move(node));
    }
    return true;
}

// Reads one record and, recursively, its children. The skeleton flag is shared down the recursion,
// so a flag on any descendant moves the whole top-level record to the skeleton list. Null means
// the record was broken or nested too deeply.
std::unique_ptr<NodeData> Bundle3D::parseNodeBinary(bool& skeleton, bool singleSprite, int depth)
{
    BundleReader& r = _binaryReader;
    if (depth > kMaxNodeDepth) {
        return nullptr;
    }
    const std::string id = r.readString();
    uint8_t flag = 0;
    float matrix[16];
    uint32_t partCount = 0;
    if (!r.read(&flag) || !r.readMatrix(matrix) || !r.read(&partCount) || !r.canHold(partCount, kMinNodePart)) {
        return nullptr;
    }
    skeleton = skeleton || flag != 0;
    auto node = std::make_unique<NodeData>();
    node->id = id;
    bool skinned = false;
    for (uint32_t p = 0; p < partCount; ++p) {
        auto model = std::make_unique<ModelData>();
        model->subMeshId = r.readString();
        model->materialId = r.readString();
        if (model->subMeshId.empty() || model->materialId.empty()) {
            return nullptr;
        }
        uint32_t boneCount = 0;
        // Each bone needs at least a name length and a matrix, 4 + 64 = 68 bytes.
        if (!r.read(&boneCount) || !r.canHold(boneCount, 4 + kMatrixBytes)) {
            return nullptr;
        }
        for (uint32_t b = 0; b < boneCount; ++b) {
            model->bones.push_back(r.readString());
            float pose[16];
            if (!r.readMatrix(pose)) {
                return nullptr;
            }
            model->invBindPoses.push_back(matrixFrom(pose));
        }
        skinned = skinned || boneCount > 0;
        uint32_t uvCount = 0;
        if (!r.read(&uvCount) || !r.canHold(uvCount, 4)) {
            return nullptr;
        }
        for (uint32_t u = 0; u < uvCount; ++u) {
            uint32_t valueCount = 0;
            // The UV values are skipped, not stored. The 64-bit product matters: 0x40000000 values
            // times 4 would wrap to 0 in 32 bits.
            if (!r.read(&valueCount) || !r.canHold(valueCount, 4) || !r.seek(int64_t{4} * valueCount, 1)) {
                return nullptr;
            }
        }
        node->models.push_back(std::move(model));
    }
    const bool oldLayout = isVersion({"0.1", "0.2", "0.3", "0.4", "0.5", "0.6"});
    // Up to 0.6 the stored matrix is ignored for a record with bones, and for every record,
    // children included, when the file has one top-level node. So a lone 0.6 node gets the
    // identity, while the same node in 0.7 keeps its matrix.
    node->transform = oldLayout && (skinned || singleSprite) ? Mat4::IDENTITY : matrixFrom(matrix);

    uint32_t childCount = 0;
    if (!r.read(&childCount) || !r.canHold(childCount, kMinNodeRecord)) {
        return nullptr;
    }
    for (uint32_t c = 0; c < childCount; ++c) {
        // As for top-level records, a broken child loses the reader's
        // place: the whole record fails.
        auto child = parseNodeBinary(skeleton, singleSprite, depth + 1);
        if (!child) {
            return nullptr;
        }
        node->children.push_back(std::move(child));
    }
    return node;
}

// ---- skin ----

bool Bundle3D::loadSkinData(const std::string& /*id*/, SkinData* skindata)
{
    if (skindata == nullptr) {
        return false;
    }
    skindata->resetData();
    if (!_isBinary) {
        return loadSkinDataJson(skindata);
    }
    return loadSkinDataBinary(skindata);
}

// Reads the skin bones with their inverse bind poses, then the root, then links of child, parent
// and transform. On failure the skin may be partly filled, so callers must go by the result.
bool Bundle3D::loadSkinDataBinary(SkinData* skin)
{
    if (!seekToFirstType(kSectionSkin)) {
        return false;
    }
    BundleReader& r = _binaryReader;
    // A leading string and matrix are read only to get past them; m is reused for the later
    // matrices.
    r.readString();
    float m[16];
    if (!r.readMatrix(m)) {
        return false;
    }
    uint32_t boneCount = 0;
    if (!r.read(&boneCount) || boneCount == 0 || !r.canHold(boneCount, 4 + kMatrixBytes)) {
        return false;
    }
    for (uint32_t i = 0; i < boneCount; ++i) {
        skin->skinBoneNames.push_back(r.readString());
        if (!r.readMatrix(m)) {
            return false;
        }
        skin->inverseBindPoses.push_back(matrixFrom(m));
    }
    // Gives each skin bone a slot up front, so setTransform() can write by index. Bones that
    // neither the root nor a link mentions keep the identity.
    skin->skinBoneTransforms.assign(boneCount, Mat4::IDENTITY);

    // Node bone transforms stay in step with their names: a bone seen first
    // as a parent gets the identity until a link gives it its own.
    auto setTransform = [skin](const std::string& name, const Mat4& transform) {
        const int skinIndex = skin->getSkinBoneNameIndex(name);
        if (skinIndex >= 0) {
            skin->skinBoneTransforms[static_cast<size_t>(skinIndex)] = transform;
            return;
        }
        for (size_t i = 0; i < skin->nodeBoneNames.size(); ++i) {
            if (skin->nodeBoneNames[i] == name) {
                skin->nodeBoneTransforms[i] = transform;
                return;
            }
        }
        skin->nodeBoneNames.push_back(name);
        skin->nodeBoneTransforms.push_back(transform);
    };

    const std::string root = r.readString();
    if (!r.readMatrix(m)) {
        return false;
    }
    // The root must be registered before its index is looked up: if it is not a skin bone, this
    // call is what adds it to the node bones.
    setTransform(root, matrixFrom(m));
    skin->rootBoneIndex = skin->getBoneNameIndex(root);

    uint32_t linkCount = 0;
    // A file that ends after the root is accepted as a skeleton without links.
    if (!r.read(&linkCount)) {
        linkCount = 0;
    }
    if (!r.canHold(linkCount, 4 + 4 + kMatrixBytes)) {
        return false;
    }
    for (uint32_t i = 0; i < linkCount; ++i) {
        const std::string id = r.readString();
        const std::string parent = r.readString();
        if (!r.readMatrix(m)) {
            return false;
        }
        // The child is registered before the link is stored, so both lookups below find an index.
        // Skin bone names are complete by now and node bones are only appended, so indices already
        // stored stay valid.
        setTransform(id, matrixFrom(m));
        if (skin->getBoneNameIndex(parent) < 0) {
            skin->nodeBoneNames.push_back(parent);
            skin->nodeBoneTransforms.push_back(Mat4::IDENTITY);
        }
        skin->boneChildren[skin->getBoneNameIndex(parent)].push_back(skin->getBoneNameIndex(id));
    }
    return true;
}

// ---- animations ----

bool Bundle3D::loadAnimationData(const std::string& id, Animation3DData* animationdata)
{
    if (animationdata == nullptr) {
        return false;
    }
    animationdata->resetData();
    if (!_isBinary) {
        return loadAnimationDataJson(id, animationdata);
    }
    return loadAnimationDataBinary(id, animationdata);
}

// Finds one animation by id; an empty id takes the first. Tracks are read into one list of timed
// keys per bone for rotation, scale and translation. If reading breaks off, the data may be partly
// filled and the result is false.
bool Bundle3D::loadAnimationDataBinary(const std::string& id, Animation3DData* anim)
{
    const bool anyId = isVersion({"0.1", "0.2", "0.3", "0.4"});
    // Up to 0.4 the section is found by type alone and ids are compared after reading. Later
    // versions name the section after the animation, so id "walk" looks for "walkanimation".
    if (!seekToFirstType(kSectionAnimations, anyId || id.empty() ? std::string() : id + "animation")) {
        return false;
    }
    BundleReader& r = _binaryReader;
    // From 0.4 on a flag byte says which parts a key holds; before that a key holds all three.
    const bool flagged = !isVersion({"0.1", "0.2", "0.3"});
    uint32_t animCount = 1;
    // Only 0.3 and 0.4 store a count of animations in the section; the other versions hold exactly
    // one there.
    if (isVersion({"0.3", "0.4"})) {
        if (!r.read(&animCount) || !r.canHold(animCount, 4 + 4 + 4)) {
            return false;
        }
    }
    // Smallest key: a time and, where keys carry flags, the flag byte.
    const uint64_t minKey = flagged ? 5 : 4 + 16 + 12 + 12;
    for (uint32_t a = 0; a < animCount; ++a) {
        // Records carry no total length, so an unwanted animation has to be parsed to reach the
        // next one. Its keys are dropped here.
        anim->resetData();
        const std::string animId = r.readString();
        uint32_t trackCount = 0;
        if (!r.read(&anim->totalTime) || !r.read(&trackCount) || !r.canHold(trackCount, 8)) {
            return false;
        }
        for (uint32_t t = 0; t < trackCount; ++t) {
            const std::string bone = r.readString();
            uint32_t keyCount = 0;
            if (!r.read(&keyCount) || !r.canHold(keyCount, minKey)) {
                return false;
            }
            // Looking up the bone creates its entries, so a track without keys still leaves three
            // empty lists.
            auto& rotations = anim->rotationKeys[bone];
            auto& scales = anim->scaleKeys[bone];
            auto& translations = anim->translationKeys[bone];
            for (uint32_t k = 0; k < keyCount; ++k) {
                float time = 0;
                // Starts with all three bits set, which serves keys without a flag byte. With
                // flags 0x5 a key holds rotation and translation: 4 + 1 + 16 + 12 = 33 bytes.
                uint8_t flags = 0x7;
                if (!r.read(&time) || (flagged && !r.read(&flags))) {
                    return false;
                }
                if (flags & 0x1) {
                    float q[4];
                    if (!r.readExact(q, 4, 4)) {
                        return false;
                    }
                    rotations.emplace_back(time, Quaternion(q[0], q[1], q[2], q[3]));
                }
                if (flags & 0x2) {
                    float v[3];
                    if (!r.readExact(v, 4, 3)) {
                        return false;
                    }
                    scales.emplace_back(time, Vec3(v[0], v[1], v[2]));
                }
                if (flags & 0x4) {
                    float v[3];
                    if (!r.readExact(v, 4, 3)) {
                        return false;
                    }
                    translations.emplace_back(time, Vec3(v[0], v[1], v[2]));
                }
            }
        }
        if (id.empty() || id == animId) {
            return true;
        }
    }
    // No id matched, so the last animation read is removed rather than left looking like a result.
    anim->resetData();
    return false;
}

// ---- triangles ----

std::vector<Vec3> Bundle3D::getTrianglesList(const std::string& path)
{
    std::vector<Vec3> triangles;
    // Four characters or fewer cannot hold a name in front of an extension such as ".obj".
    if (path.size() <= 4) {
        return triangles;
    }
    std::unique_ptr<Bundle3D> bundle(createBundle());
    MeshDatas meshes;
    if (FileUtils::getInstance()->getFileExtension(path) == ".obj") {
        MaterialDatas materials;
        NodeDatas nodes;
        if (!loadObjFile(meshes, materials, nodes, path)) {
            return triangles;
        }
    } else if (!bundle->load(path) || !bundle->loadMeshes(meshes)) {
        return triangles;
    }
    // The vertices and indices are held by meshes, so the file data can be released before the
    // list is built.
    bundle.reset();
    for (const auto& mesh : meshes.meshDatas) {
        // The stride counts floats, and the position is again taken from the first three of each
        // vertex.
        const size_t stride = static_cast<size_t>(mesh->getPerVertexSize() / 4);
        for (const auto& indices : mesh->subMeshIndices) {
            for (uint16_t index : indices) {
                const size_t at = index * stride;
                if (at + 2 >= mesh->vertex.size()) {
                    continue;
                }
                triangles.emplace_back(mesh->vertex[at], mesh->vertex[at + 1], mesh->vertex[at + 2]);
            }
        }
    }
    return triangles;
}

} // namespace fw
