// OBJ models through tinyobjloader. Its result indexes positions, normals
// and texture coordinates separately per corner; the model records want
// one interleaved vertex per distinct triple, so each shape is de-indexed
// here (at most 65,536 vertices: the index lists are 16-bit). The file and
// its material libraries are read through FileUtils, so both are found
// along the search paths. A load fails when tinyobjloader fails or reports
// an error; its warnings (a missing material library, for one) do not fail
// it. Faces are cut into triangles here, by clipping ears in the face's
// plane, so that a concave face keeps its outline.
#include <tiny_obj_loader.h>

#include <algorithm>
#include <array>
#include <cmath>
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

// The corner count of every face line ("f" and its corner words) in the
// text, in file order, found in one pass before the library sees it.
std::vector<size_t> faceLineCorners(const std::string& text)
{
    std::vector<size_t> faces;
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
            faces.push_back(corners);
        }
        at = end + 1;
    }
    return faces;
}

// The corner count of each face of the shapes, in order. The library keeps
// each count in a byte; a face of more than 255 corners takes its count
// from the text, which must then agree with the library on every face.
// Empty when the two cannot be matched.
std::vector<size_t> shapeFaceCorners(const std::vector<tinyobj::shape_t>& shapes, const std::vector<size_t>& lines)
{
    std::vector<size_t> faces;
    size_t corners = 0;
    size_t counted = 0;
    for (const tinyobj::shape_t& shape : shapes) {
        corners += shape.mesh.indices.size();
        for (const unsigned char n : shape.mesh.num_face_vertices) {
            faces.push_back(n);
            counted += n;
        }
    }
    if (counted == corners) {
        return faces;
    }
    std::vector<size_t> fromText;
    for (const size_t n : lines) {
        if (n >= 3) {
            fromText.push_back(n);
        }
    }
    size_t sum = 0;
    for (size_t i = 0; i < fromText.size() && i < faces.size(); ++i) {
        if (fromText[i] % 256 != faces[i]) {
            return {};
        }
        sum += fromText[i];
    }
    return fromText.size() == faces.size() && sum == corners ? fromText : std::vector<size_t>();
}

// Why a model or library text cannot be read (null when it can). The
// library reads bytes as UTF-8 or ASCII: UTF-16 text would give an empty
// model. A UTF-8 byte order mark is dropped.
const char* unreadableText(std::string* text)
{
    if (text->size() >= 2 &&
        (((*text)[0] == '\xFF' && (*text)[1] == '\xFE') || ((*text)[0] == '\xFE' && (*text)[1] == '\xFF'))) {
        return "UTF-16 text; models are read as UTF-8";
    }
    if (text->find('\0') != std::string::npos) {
        return "it holds NUL bytes (UTF-16 text?); models are read as UTF-8";
    }
    if (text->compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text->erase(0, 3);
    }
    return nullptr;
}

// A colour component of the library, in 0 to 1 (NaN gives 0).
float unitColor(float value)
{
    return value > 0.0f ? std::min(value, 1.0f) : 0.0f;
}

// Modelling tools on Windows write names with '\\' between folders.
std::string withForwardSlashes(std::string name)
{
    std::replace(name.begin(), name.end(), '\\', '/');
    return name;
}

// What the loader keeps of each material beside the library's record.
struct ObjMaterialSource {
    std::string library; // the "mtllib" name it came from
    bool hasKd = false;
};

// The materials of a library text that give a "Kd" colour, by name: the
// library leaves black in place of a colour that is not given.
std::map<std::string, bool> materialsWithKd(const std::string& text)
{
    std::map<std::string, bool> withKd;
    bool* current = nullptr;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos) {
            continue;
        }
        const std::string token = line.substr(start);
        const auto isSpace = [](char c) { return c == ' ' || c == '\t'; };
        if (token.size() > 6 && token.compare(0, 6, "newmtl") == 0 && isSpace(token[6])) {
            current = &(withKd[token.substr(7)] = false);
        } else if (current != nullptr && token.size() > 2 && token[0] == 'K' && token[1] == 'd' && isSpace(token[2])) {
            *current = true;
        }
    }
    return withKd;
}

// Each "mtllib" name is read through FileUtils under the base path.
class FileMaterialReader : public tinyobj::MaterialReader {
public:
    explicit FileMaterialReader(std::string basePath) : _basePath(std::move(basePath)) {}

    bool operator()(const std::string& written, std::vector<tinyobj::material_t>* materials,
                    std::map<std::string, int>* materialMap, std::string* warn, std::string* err) override
    {
        // The model names its library; it may not lead out of the game's
        // folders (model files arrive with updates).
        const std::string name = withForwardSlashes(written);
        if (!acceptReferencedName("ObjLoader", name, _basePath)) {
            return false;
        }
        const std::string path = isPlainRelative(name) ? _basePath + name : normalisedPath(_basePath + name);
        if (!FileUtils::getInstance()->isFileExist(path)) {
            if (warn != nullptr) {
                *warn += "Material file [ " + path + " ] not found.\n";
            }
            return false;
        }
        std::string text = FileUtils::getInstance()->getStringFromFile(path);
        if (const char* why = unreadableText(&text)) {
            log("ObjLoader: the material file %s is refused: %s", path.c_str(), why);
            return false;
        }
        const std::map<std::string, bool> withKd = materialsWithKd(text);
        const size_t before = materials->size();
        std::istringstream in(text);
        tinyobj::LoadMtl(materialMap, materials, &in, warn, err);
        for (size_t i = before; i < materials->size(); ++i) {
            const auto it = withKd.find((*materials)[i].name);
            _sources.push_back(ObjMaterialSource{written, it != withKd.end() && it->second});
        }
        return true;
    }

    // One entry per material read, in the library's order.
    const std::vector<ObjMaterialSource>& sources() const { return _sources; }

private:
    std::string _basePath;
    std::vector<ObjMaterialSource> _sources;
};

// Cuts a face of n corners (positions as x, y, z) into n - 2 triangles of
// corner numbers, in the face's own turning sense. Ears are clipped in the
// plane the face is most nearly parallel to; where no ear is left (a face
// that crosses itself or has no area) the rest is fanned, so every face
// still gives n - 2 triangles.
std::vector<std::array<size_t, 3>> clipEars(const std::vector<std::array<float, 3>>& corners)
{
    const size_t n = corners.size();
    std::vector<std::array<size_t, 3>> triangles;
    if (n < 3) {
        return triangles;
    }
    triangles.reserve(n - 2);
    // Newell's normal picks the two axes to keep.
    double normal[3] = {0, 0, 0};
    for (size_t i = 0; i < n; ++i) {
        const auto& a = corners[i];
        const auto& b = corners[(i + 1) % n];
        normal[0] += (static_cast<double>(a[1]) - b[1]) * (static_cast<double>(a[2]) + b[2]);
        normal[1] += (static_cast<double>(a[2]) - b[2]) * (static_cast<double>(a[0]) + b[0]);
        normal[2] += (static_cast<double>(a[0]) - b[0]) * (static_cast<double>(a[1]) + b[1]);
    }
    size_t drop = 2;
    if (std::fabs(normal[0]) >= std::fabs(normal[1]) && std::fabs(normal[0]) >= std::fabs(normal[2])) {
        drop = 0;
    } else if (std::fabs(normal[1]) >= std::fabs(normal[2])) {
        drop = 1;
    }
    const size_t u = drop == 0 ? 1 : 0;
    const size_t v = drop == 2 ? 1 : 2;
    std::vector<double> x(n);
    std::vector<double> y(n);
    double area = 0;
    for (size_t i = 0; i < n; ++i) {
        x[i] = corners[i][u];
        y[i] = corners[i][v];
    }
    for (size_t i = 0; i < n; ++i) {
        const size_t j = (i + 1) % n;
        area += x[i] * y[j] - x[j] * y[i];
    }
    const double sense = area < 0 ? -1.0 : 1.0;
    // Twice the signed area of (a, b, c), positive when it turns as the face.
    const auto turn = [&](size_t a, size_t b, size_t c) {
        return sense * ((x[b] - x[a]) * (y[c] - y[a]) - (y[b] - y[a]) * (x[c] - x[a]));
    };

    std::vector<size_t> ring(n);
    for (size_t i = 0; i < n; ++i) {
        ring[i] = i;
    }
    size_t at = 0;
    size_t tried = 0;
    while (ring.size() > 3) {
        const size_t m = ring.size();
        const size_t prev = ring[(at + m - 1) % m];
        const size_t here = ring[at % m];
        const size_t next = ring[(at + 1) % m];
        if (tried >= m) {
            // A whole round without an ear: the face crosses itself or has
            // no area. The rest is fanned.
            for (size_t i = 1; i + 1 < m; ++i) {
                triangles.push_back({ring[0], ring[i], ring[i + 1]});
            }
            return triangles;
        }
        bool ear = false;
        if (turn(prev, here, next) > 0) {
            ear = true;
            for (size_t k = 0; k < m && ear; ++k) {
                const size_t p = ring[k];
                if (p == prev || p == here || p == next) {
                    continue;
                }
                // A corner on or inside the triangle keeps it from being an ear.
                ear = !(turn(prev, here, p) >= 0 && turn(here, next, p) >= 0 && turn(next, prev, p) >= 0);
            }
        }
        if (ear) {
            triangles.push_back({prev, here, next});
            ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(at % m));
            at = (at % m + ring.size() - 1) % ring.size();
            tried = 0;
        } else {
            at = (at + 1) % m;
            ++tried;
        }
    }
    triangles.push_back({ring[0], ring[1], ring[2]});
    return triangles;
}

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
    std::string text = FileUtils::getInstance()->getStringFromFile(fullPath);
    if (const char* why = unreadableText(&text)) {
        log("ObjLoader: %s refused: %s", fullPath.c_str(), why);
        return false;
    }
    const std::vector<size_t> faceLines = faceLineCorners(text);
    const size_t corners = faceLines.empty() ? 0 : *std::max_element(faceLines.begin(), faceLines.end());
    if (corners > kMaxFaceCorners) {
        log("ObjLoader: %s refused: a face of %zu corners, more than %zu", fullPath.c_str(), corners, kMaxFaceCorners);
        return false;
    }
    std::istringstream in(text);
    FileMaterialReader reader(basePath);
    // Faces arrive whole; clipEars cuts them.
    if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, &in, &reader, false) || !err.empty()) {
        return false;
    }

    const size_t slash = fullPath.find_last_of('/');
    const std::string folder = slash == std::string::npos ? std::string() : fullPath.substr(0, slash + 1);
    for (size_t i = 0; i < materials.size(); ++i) {
        materials[i].name = std::to_string(i + 1);
        MaterialData material;
        material.id = materials[i].name;
        const ObjMaterialSource source = i < reader.sources().size() ? reader.sources()[i] : ObjMaterialSource{};
        material.hasDiffuseColor = true;
        if (source.hasKd) {
            material.diffuseColor = Vec4(unitColor(materials[i].diffuse[0]), unitColor(materials[i].diffuse[1]),
                                         unitColor(materials[i].diffuse[2]), 1.0f);
        }
        TextureData texture;
        // Kept even when the file is missing (the model then draws the
        // material's colour), but never unsaid.
        const std::string name = withForwardSlashes(materials[i].diffuse_texname);
        const std::string named = "ObjLoader (" + source.library + ")";
        if (!name.empty() && acceptReferencedName(named.c_str(), name, folder)) {
            texture.filename = normalisedPath(folder + name);
            if (!FileUtils::getInstance()->isFileExist(texture.filename)) {
                log("ObjLoader: the texture '%s' named in %s cannot be loaded: there is no file %s", name.c_str(),
                    source.library.c_str(), texture.filename.c_str());
            }
        }
        texture.type = TextureData::Diffuse;
        texture.wrapS = kGlClampToEdge;
        texture.wrapT = kGlClampToEdge;
        material.textures.push_back(std::move(texture));
        materialdatas.materials.push_back(std::move(material));
    }

    const std::vector<size_t> faceCorners = shapeFaceCorners(shapes, faceLines);
    if (faceCorners.empty() && !shapes.empty()) {
        log("ObjLoader: %s refused: its faces could not be told apart", fullPath.c_str());
        return false;
    }
    size_t nextFace = 0;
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

        // Each face cut into triangles; triangles grouped by material, no
        // material (-1) first; an id past the material list counts as none.
        std::map<int, std::vector<uint16_t>> groups;
        std::vector<std::array<float, 3>> facePositions;
        size_t first = 0;
        for (size_t f = 0; f < shape.mesh.num_face_vertices.size() && nextFace < faceCorners.size(); ++f) {
            const size_t n = faceCorners[nextFace++];
            if (n > corners.size() - first) {
                meshdatas.resetData();
                materialdatas.resetData();
                nodedatas.resetData();
                log("ObjLoader: %s refused: its faces could not be told apart", fullPath.c_str());
                return false;
            }
            int materialId = f < shape.mesh.material_ids.size() ? shape.mesh.material_ids[f] : -1;
            if (materialId < 0 || static_cast<size_t>(materialId) >= materials.size()) {
                materialId = -1;
            }
            facePositions.clear();
            for (size_t k = first; k < first + n; ++k) {
                const auto p = static_cast<size_t>(corners[k].vertex_index) * 3;
                facePositions.push_back({attrib.vertices[p], attrib.vertices[p + 1], attrib.vertices[p + 2]});
            }
            auto& list = groups[materialId];
            for (const auto& triangle : clipEars(facePositions)) {
                for (const size_t k : triangle) {
                    list.push_back(cornerIndex[first + k]);
                }
            }
            first += n;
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
