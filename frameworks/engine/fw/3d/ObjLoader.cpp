// OBJ models through tinyobjloader. Its result indexes positions, normals
// and texture coordinates separately per corner; the model records want
// one interleaved vertex per distinct triple, so each shape is de-indexed
// here (at most 65,536 vertices: the index lists are 16-bit). The file and
// its material libraries are read through FileUtils, so both are found
// along the search paths. A load fails when tinyobjloader fails or reports
// an error; its warnings (a missing material library, for one) do not fail
// it.
#include <tiny_obj_loader.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>

#include "3d/Bundle3D.h"
#include "base/fwLog.h"
#include "platform/AssetName.h"
#include "platform/FileUtils.h"

namespace fw {

namespace {

constexpr uint32_t kGlFloat = 0x1406;
constexpr uint32_t kGlClampToEdge = 0x812F;
constexpr size_t kMaxVertices = 65536;
// Corners of one face. The library cuts a face into triangles by clipping
// ears, in time that grows with the square of its corners (a face of 60,000
// took seconds); no model needs faces near this size.
constexpr size_t kMaxFaceCorners = 4096;

// The corners of the largest face line ("f" and its corner words) in the
// text, found in one pass before the library sees it.
size_t largestFace(const std::string& text)
{
    size_t largest = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find_first_of("\r\n", at);
        if (end == std::string::npos) {
            end = text.size();
        }
        size_t i = at;
        while (i < end && (text[i] == ' ' || text[i] == '\t')) {
            ++i;
        }
        if (i + 1 < end && text[i] == 'f' && (text[i + 1] == ' ' || text[i + 1] == '\t')) {
            size_t corners = 0;
            bool inWord = false;
            for (++i; i < end; ++i) {
                const bool space = text[i] == ' ' || text[i] == '\t';
                corners += !space && !inWord ? 1 : 0;
                inWord = !space;
            }
            largest = std::max(largest, corners);
        }
        at = end + 1;
    }
    return largest;
}

// Each "mtllib" name is read through FileUtils under the base path.
class FileMaterialReader : public tinyobj::MaterialReader {
public:
    explicit FileMaterialReader(std::string basePath) : _basePath(std::move(basePath)) {}

    bool operator()(const std::string& name, std::vector<tinyobj::material_t>* materials,
                    std::map<std::string, int>* materialMap, std::string* warn, std::string* err) override
    {
        // The model names its library; it may not reach out of the base
        // folder (model files arrive with updates).
        if (!isPlainRelative(name)) {
            if (warn != nullptr) {
                *warn += "Material file [ " + name + " ] refused: not a relative path below the model.\n";
            }
            return false;
        }
        const std::string path = _basePath + name;
        if (!FileUtils::getInstance()->isFileExist(path)) {
            if (warn != nullptr) {
                *warn += "Material file [ " + path + " ] not found.\n";
            }
            return false;
        }
        std::istringstream in(FileUtils::getInstance()->getStringFromFile(path));
        tinyobj::LoadMtl(materialMap, materials, &in, warn, err);
        return true;
    }

private:
    std::string _basePath;
};

MeshVertexAttrib floatAttrib(int32_t size, int32_t attrib)
{
    MeshVertexAttrib a;
    a.size = size;
    a.type = kGlFloat;
    a.vertexAttrib = attrib;
    a.attribSizeBytes = 4 * size;
    return a;
}

} // namespace

bool Bundle3D::loadObjFile(MeshDatas& meshdatas, MaterialDatas& materialdatas, NodeDatas& nodedatas,
                           const std::string& fullPath, const char* mtlBasePath)
{
    meshdatas.resetData();
    materialdatas.resetData();
    nodedatas.resetData();

    std::string basePath;
    if (mtlBasePath != nullptr) {
        basePath = mtlBasePath;
    } else {
        const size_t slash = fullPath.find_last_of("/\\");
        basePath = slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);
    }

    tinyobj::attrib_t attrib;
    std::vector<tinyobj::shape_t> shapes;
    std::vector<tinyobj::material_t> materials;
    std::string warn;
    std::string err;
    const std::string text = FileUtils::getInstance()->getStringFromFile(fullPath);
    const size_t corners = largestFace(text);
    if (corners > kMaxFaceCorners) {
        log("ObjLoader: %s refused: a face of %zu corners, more than %zu", fullPath.c_str(), corners, kMaxFaceCorners);
        return false;
    }
    std::istringstream in(text);
    FileMaterialReader reader(basePath);
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, &in, &reader) || !err.empty()) {
        return false;
    }

    const size_t slash = fullPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);
    for (size_t i = 0; i < materials.size(); ++i) {
        materials[i].name = std::to_string(i + 1);
        MaterialData material;
        material.id = materials[i].name;
        TextureData texture;
        const std::string& name = materials[i].diffuse_texname;
        texture.filename = name.empty() || !acceptReferencedName("ObjLoader", name) ? std::string() : folder + name;
        texture.type = TextureData::Diffuse;
        texture.wrapS = kGlClampToEdge;
        texture.wrapT = kGlClampToEdge;
        material.textures.push_back(std::move(texture));
        materialdatas.materials.push_back(std::move(material));
    }

    const size_t positionCount = attrib.vertices.size() / 3;
    const size_t normalCount = attrib.normals.size() / 3;
    const size_t texcoordCount = attrib.texcoords.size() / 2;
    int subMesh = 0;
    for (const tinyobj::shape_t& shape : shapes) {
        const auto& corners = shape.mesh.indices;
        // The layout covers what every corner of the shape has.
        bool normals = !corners.empty();
        bool texcoords = !corners.empty();
        for (const tinyobj::index_t& c : corners) {
            if (c.vertex_index < 0 || static_cast<size_t>(c.vertex_index) >= positionCount) {
                meshdatas.resetData();
                materialdatas.resetData();
                nodedatas.resetData();
                return false;
            }
            normals = normals && c.normal_index >= 0 && static_cast<size_t>(c.normal_index) < normalCount;
            texcoords = texcoords && c.texcoord_index >= 0 && static_cast<size_t>(c.texcoord_index) < texcoordCount;
        }

        auto mesh = std::make_unique<MeshData>();
        mesh->attribs.push_back(floatAttrib(3, 0));
        if (normals) {
            mesh->attribs.push_back(floatAttrib(3, 6));
        }
        if (texcoords) {
            mesh->attribs.push_back(floatAttrib(2, 2));
        }

        // One vertex per distinct (position, normal, texcoord) triple.
        std::map<std::tuple<int, int, int>, uint16_t> unique;
        std::vector<uint16_t> cornerIndex;
        cornerIndex.reserve(corners.size());
        for (const tinyobj::index_t& c : corners) {
            const auto key =
                std::make_tuple(c.vertex_index, normals ? c.normal_index : -1, texcoords ? c.texcoord_index : -1);
            auto found = unique.find(key);
            if (found == unique.end()) {
                if (unique.size() >= kMaxVertices) {
                    meshdatas.resetData();
                    materialdatas.resetData();
                    nodedatas.resetData();
                    return false;
                }
                found = unique.emplace(key, static_cast<uint16_t>(unique.size())).first;
                const auto p = static_cast<size_t>(c.vertex_index) * 3;
                mesh->vertex.insert(mesh->vertex.end(), &attrib.vertices[p], &attrib.vertices[p] + 3);
                if (normals) {
                    const auto n = static_cast<size_t>(c.normal_index) * 3;
                    mesh->vertex.insert(mesh->vertex.end(), &attrib.normals[n], &attrib.normals[n] + 3);
                }
                if (texcoords) {
                    const auto t = static_cast<size_t>(c.texcoord_index) * 2;
                    mesh->vertex.insert(mesh->vertex.end(), &attrib.texcoords[t], &attrib.texcoords[t] + 2);
                }
            }
            cornerIndex.push_back(found->second);
        }

        // Triangles grouped by material, no material (-1) first; an id
        // past the material list counts as none.
        std::map<int, std::vector<uint16_t>> groups;
        for (size_t t = 0; t * 3 + 2 < cornerIndex.size(); ++t) {
            int materialId = t < shape.mesh.material_ids.size() ? shape.mesh.material_ids[t] : -1;
            if (materialId < 0 || static_cast<size_t>(materialId) >= materials.size()) {
                materialId = -1;
            }
            auto& list = groups[materialId];
            list.insert(list.end(), &cornerIndex[t * 3], &cornerIndex[t * 3] + 3);
        }

        auto node = std::make_unique<NodeData>();
        node->id = shape.name;
        for (auto& group : groups) {
            const std::string id = std::to_string(++subMesh);
            mesh->subMeshAABB.push_back(computeSubMeshAABB(mesh->vertex, mesh->getPerVertexSize(), group.second));
            mesh->subMeshIndices.push_back(std::move(group.second));
            mesh->subMeshIds.push_back(id);
            auto model = std::make_unique<ModelData>();
            model->subMeshId = id;
            model->materialId = group.first < 0 ? std::string() : materials[static_cast<size_t>(group.first)].name;
            node->models.push_back(std::move(model));
        }
        nodedatas.nodes.push_back(std::move(node));
        meshdatas.meshDatas.push_back(std::move(mesh));
    }
    return true;
}

} // namespace fw
