// Writes model bundle fixtures, binary (.f3b) and JSON (.f3t), in any of the
// layouts the readers accept, so the loader tests can feed them every
// version without model files from elsewhere. The inputs describe what the
// file holds, not the records read from it: a test can write values a
// reader must reject.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "math/AABB.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"

namespace fw::test {

// Section kinds of the binary reference table.
enum BundleSectionType : uint32_t {
    kSectionNodes = 2,
    kSectionAnimations = 3,
    kSectionMaterials = 16,
    kSectionMeshes = 34,
    kSectionSkin = 36,
};

struct BundleAttrib {
    uint32_t size = 3;
    std::string type = "GL_FLOAT";
    std::string name = "VERTEX_ATTRIB_POSITION";
    // The usage code of the two oldest binary layouts (0 position, 1 colour,
    // 2 texture coordinate, 3 normal, 4 blend weight, 5 blend index).
    uint32_t usage = 0;
};

struct BundlePart {
    std::string id;
    std::vector<uint16_t> indices;
    // Binary: written where the layout has part boxes. JSON: written as the
    // six numbers unless `jsonBox` is set.
    AABB box{Vec3(0, 0, 0), Vec3(0, 0, 0)};
    bool hasBox = true;
    // Overrides the JSON "aabb" numbers (any count).
    std::vector<float> jsonBox;
};

struct BundleMesh {
    std::vector<BundleAttrib> attribs;
    std::vector<float> vertices;
    std::vector<BundlePart> parts;
    // JSON: whether the mesh itself carries the "aabb" member that lets
    // its parts' boxes be read.
    bool jsonHasBox = true;
};

struct BundleTexture {
    std::string id;
    std::string path;
    std::string usage = "DIFFUSE";
    std::string wrapU = "REPEAT";
    std::string wrapV = "REPEAT";
};

struct BundleMaterial {
    std::string id;
    std::vector<BundleTexture> textures;
};

struct BundleBone {
    std::string name;
    Mat4 pose = Mat4::IDENTITY;
};

struct BundleNodePart {
    std::string meshPartId;
    std::string materialId;
    std::vector<BundleBone> bones;
    // Binary only; read and not used.
    std::vector<std::vector<uint32_t>> uvMappings;
};

struct BundleNode {
    std::string id;
    bool skeleton = false;
    Mat4 transform = Mat4::IDENTITY;
    std::vector<BundleNodePart> parts;
    std::vector<BundleNode> children;
};

struct BundleSkinLink {
    std::string boneId;
    std::string parentId;
    Mat4 transform = Mat4::IDENTITY;
};

// The binary form lists the hierarchy as parent-child links; the JSON form
// nests it, built from the same links below the root.
struct BundleSkin {
    std::string name;
    Mat4 bindShape = Mat4::IDENTITY;
    std::vector<BundleBone> bones;
    std::string rootName;
    Mat4 rootTransform = Mat4::IDENTITY;
    std::vector<BundleSkinLink> links;
};

struct BundleKey {
    float time = 0.0f;
    bool hasRotation = true;
    bool hasScale = true;
    bool hasTranslation = true;
    Quaternion rotation{0, 0, 0, 1};
    Vec3 scale{1, 1, 1};
    Vec3 translation;
    // Binary from the key-flag layouts on: extra bits to set in the flags.
    uint8_t extraFlags = 0;
};

struct BundleTrack {
    std::string bone;
    std::vector<BundleKey> keys;
};

struct BundleAnimation {
    std::string id;
    float length = 1.0f;
    std::vector<BundleTrack> tracks;
};

// Little-endian primitives as the binary bundle encodes them.
class BundleBytes {
public:
    void u8(uint8_t v) { _bytes.push_back(v); }
    void u16(uint16_t v);
    void u32(uint32_t v);
    void f32(float v);
    // Length, then the bytes.
    void str(const std::string& s);
    void matrix(const Mat4& m);
    void raw(const std::vector<uint8_t>& bytes) { _bytes.insert(_bytes.end(), bytes.begin(), bytes.end()); }

    const std::vector<uint8_t>& bytes() const { return _bytes; }
    size_t size() const { return _bytes.size(); }

private:
    std::vector<uint8_t> _bytes;
};

class F3bWriter {
public:
    // The version text is "major.minor"; "0.1" to "0.6" select their own
    // layouts, anything else the newest.
    F3bWriter(uint8_t major, uint8_t minor) : _major(major), _minor(minor) {}

    std::string version() const;

    // The two oldest layouts write the first mesh's first part only.
    void addMeshes(const std::string& id, const std::vector<BundleMesh>& meshes);
    // "0.1": the first texture path of the first material; "0.2": the
    // first texture path of each material; later: everything.
    void addMaterials(const std::string& id, const std::vector<BundleMaterial>& materials);
    void addNodes(const std::string& id, const std::vector<BundleNode>& nodes);
    void addSkin(const std::string& id, const BundleSkin& skin);
    // Layouts "0.3" and "0.4" hold a count and any number of animations;
    // the others exactly one, the first given. An empty `id` takes the
    // reference id the reader looks for: the animation's id followed by
    // "animation" from "0.5" on.
    void addAnimations(const std::vector<BundleAnimation>& animations, const std::string& id = "");
    // Any section, for types the readers ignore or broken content.
    void addSection(const std::string& id, uint32_t type, const std::vector<uint8_t>& content);

    // Header, reference table with absolute offsets, then the sections in
    // the order they were added.
    std::vector<uint8_t> build() const;

private:
    struct Section {
        std::string id;
        uint32_t type;
        std::vector<uint8_t> content;
    };

    bool isVersion(std::initializer_list<const char*> texts) const;
    void writeNode(BundleBytes& out, const BundleNode& node) const;

    uint8_t _major;
    uint8_t _minor;
    std::vector<Section> _sections;
};

// A JSON bundle. Version "1.2" is written as the array form that selects
// it; every other text as a string.
class F3tWriter {
public:
    explicit F3tWriter(std::string version) : _version(std::move(version)) {}

    void setMeshes(const std::vector<BundleMesh>& meshes) { _meshes = meshes, _hasMeshes = true; }
    void setMaterials(const std::vector<BundleMaterial>& materials) { _materials = materials, _hasMaterials = true; }
    void setNodes(const std::vector<BundleNode>& nodes) { _nodes = nodes, _hasNodes = true; }
    void setSkin(const BundleSkin& skin) { _skin = skin, _hasSkin = true; }
    void setAnimations(const std::vector<BundleAnimation>& animations)
    {
        _animations = animations, _hasAnimations = true;
    }

    std::string build() const;

private:
    std::string _version;
    std::vector<BundleMesh> _meshes;
    std::vector<BundleMaterial> _materials;
    std::vector<BundleNode> _nodes;
    BundleSkin _skin;
    std::vector<BundleAnimation> _animations;
    bool _hasMeshes = false;
    bool _hasMaterials = false;
    bool _hasNodes = false;
    bool _hasSkin = false;
    bool _hasAnimations = false;
};

} // namespace fw::test
