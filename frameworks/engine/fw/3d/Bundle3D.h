// Opens one model bundle, binary (".f3b") or JSON (".f3t"), and fills the
// model records from it on request. A bundle keeps all its state in itself,
// so bundles may be used on worker threads (one thread per bundle).
// Model files arrive with hot updates: every count and length in a file is
// checked against the bytes it has left before anything is made from it.
#pragma once

#include <rapidjson/document.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "3d/Bundle3DData.h"
#include "3d/BundleReader.h"
#include "base/Data.h"
#include "math/AABB.h"
#include "math/Vec3.h"

namespace fw {

class Bundle3D {
public:
    struct Reference {
        std::string id;
        uint32_t type = 0;
        uint32_t offset = 0;
    };

    // A plain allocation, not autoreleased; pair with destroyBundle.
    static Bundle3D* createBundle();
    static void destroyBundle(Bundle3D* bundle);

    // Reads an OBJ model and its material libraries (looked up under
    // `mtlBasePath`, or the model's folder when null). Materials and
    // sub-meshes are numbered "1", "2"...; each shape becomes one mesh and
    // one node with a part per material.
    static bool loadObjFile(MeshDatas& meshdatas, MaterialDatas& materialdatas, NodeDatas& nodedatas,
                            const std::string& fullPath, const char* mtlBasePath = nullptr);
    // The box of the positions (the first three floats of each vertex) that
    // `indices` refer to; the empty box for no indices. Indices past the
    // vertex list are skipped.
    static AABB computeSubMeshAABB(const std::vector<float>& vertices, int perVertexSizeInBytes,
                                   const std::vector<uint16_t>& indices);
    // Every triangle corner of a model file, three points per triangle; {}
    // when the file cannot be read.
    static std::vector<Vec3> getTrianglesList(const std::string& path);

    Bundle3D() = default;
    Bundle3D(const Bundle3D&) = delete;
    Bundle3D& operator=(const Bundle3D&) = delete;
    virtual ~Bundle3D();

    // Frees the file's data and forgets its path, so the next `load` of the
    // same path reads it again.
    virtual void clear();
    virtual bool load(const std::string& path);
    virtual bool loadSkinData(const std::string& id, SkinData* skindata);
    virtual bool loadAnimationData(const std::string& id, Animation3DData* animationdata);
    virtual bool loadMeshes(MeshDatas& meshdatas);
    virtual bool loadNodes(NodeDatas& nodedatas);
    virtual bool loadMaterials(MaterialDatas& materialdatas);

    const std::string& getVersion() const { return _version; }
    const std::string& getPath() const { return _path; }

private:
    bool loadJson(const std::string& path);
    bool loadBinary(const std::string& path);
    // Seeks the reader to the first section of that type (and id, when not
    // empty).
    bool seekToFirstType(uint32_t type, const std::string& id = "");
    bool isVersion(std::initializer_list<const char*> texts) const;

    bool loadMeshesBinary(MeshDatas& meshdatas);
    bool loadMeshesBinaryOld(MeshDatas& meshdatas);
    bool loadMaterialsBinary(MaterialDatas& materialdatas);
    bool loadMaterialsBinaryOld(MaterialDatas& materialdatas, bool single);
    bool loadNodesBinary(NodeDatas& nodedatas);
    std::unique_ptr<NodeData> parseNodeBinary(bool& skeleton, bool singleSprite, int depth);
    bool loadSkinDataBinary(SkinData* skindata);
    bool loadAnimationDataBinary(const std::string& id, Animation3DData* animationdata);
    bool loadNodesFromSkin(NodeDatas& nodedatas);

    bool loadMeshesJson(MeshDatas& meshdatas);
    bool loadMaterialsJson(MaterialDatas& materialdatas);
    bool loadNodesJson(NodeDatas& nodedatas);
    std::unique_ptr<NodeData> parseNodeJson(const rapidjson::Value& record, bool singleSprite, int depth);
    bool loadSkinDataJson(SkinData* skindata);
    bool loadAnimationDataJson(const std::string& id, Animation3DData* animationdata);

    std::string _modelPath;
    std::string _path;
    std::string _version;
    std::string _jsonText;
    rapidjson::Document _jsonReader;
    Data _binaryBuffer;
    BundleReader _binaryReader;
    std::vector<Reference> _references;
    bool _isBinary = false;
};

} // namespace fw
