// The scene-graph node that shows a 3D model: meshes over shared vertex data,
// an optional skeleton, materials chosen from the vertex layout and the
// scene's lights, attach nodes that follow bones, and a cached world box.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "2d/Node.h"
#include "2d/fwProtocols.h"
#include "3d/Bundle3DData.h"
#include "3d/Mesh.h"
#include "base/fwVector.h"
#include "math/AABB.h"
#include "math/BlendFunc.h"
#include "renderer/MeshVertexIndexData.h"

namespace fw {

class AttachNode;
class Material;
class Skeleton3D;
class Texture2D;

class Sprite3D : public Node, public BlendProtocol {
public:
    // An empty sprite (no meshes, no skeleton); autoreleased.
    static Sprite3D* create();
    // A sprite of the model file (".obj", ".f3b" or ".f3t", any letter case),
    // from the model cache when the path is there; null when the file cannot
    // be read. The content size is the bounding box's.
    static Sprite3D* create(const std::string& modelPath);
    // Then every mesh takes the texture.
    static Sprite3D* create(const std::string& modelPath, const std::string& texturePath);

    using AsyncCallback = std::function<void(Sprite3D*, void*)>;
    // A cached model calls back at once, before returning; any other is read
    // on the loading worker and calls back on the main thread in a later
    // frame. A file that cannot be read gives a sprite without meshes.
    static void createAsync(const std::string& modelPath, const AsyncCallback& callback, void* param);
    static void createAsync(const std::string& modelPath, const std::string& texturePath, const AsyncCallback& callback,
                            void* param);

    // Drops the current model and builds the file's (cached afterwards).
    virtual bool initWithFile(const std::string& path);
    // Reads the model file by its extension into the records; safe on a
    // worker thread.
    static bool loadModelFile(const std::string& path, NodeDatas& nodeDatas, MeshDatas& meshDatas,
                              MaterialDatas& materialDatas);

    // Null when the index is outside the mesh list.
    Mesh* getMeshByIndex(int index) const;
    // The first mesh of that name; null when none.
    Mesh* getMeshByName(const std::string& name) const;
    // The first mesh; null when there is none.
    Mesh* getMesh() const;
    ptrdiff_t getMeshCount() const { return _meshes.size(); }
    const Vector<Mesh*>& getMeshes() const { return _meshes; }
    Skeleton3D* getSkeleton() const { return _skeleton; }

    // The node that follows the named bone, made and added as a child on the
    // first request; null when the skeleton has no such bone.
    AttachNode* getAttachNode(const std::string& boneName);
    void removeAttachNode(const std::string& boneName);
    void removeAllAttachNode();

    // The texture cache's texture of the path (the placeholder when it has
    // none) becomes every mesh's diffuse texture.
    void setTexture(const std::string& path);
    void setTexture(Texture2D* texture);

    // -1: the first mesh takes the material and every further mesh a clone
    // of it; another index: that mesh (nothing outside the list). Materials
    // stop being chosen automatically.
    void setMaterial(Material* material, int meshIndex = -1);
    // Null when the index is outside the mesh list.
    Material* getMaterial(int meshIndex) const;
    // Built-in materials by each vertex data's layout, lit when asked and the
    // data has normals; render-state blocks survive the change.
    void genMaterial(bool useLight = false);

    void setBlendFunc(const BlendFunc& blendFunc) override;
    const BlendFunc& getBlendFunc() const override { return _blend; }

    // On the render-state block of every mesh's material.
    void setCullFace(GLenum cullFace);
    void setCullFaceEnabled(bool enabled);
    void setForce2DQueue(bool force2D);
    void setForceDepthWrite(bool value) { _forceDepthWrite = value; }
    bool isForceDepthWrite() const { return _forceDepthWrite; }
    // ANDed with each light's flag.
    void setLightMask(uint32_t mask) { _lightMask = mask; }
    uint32_t getLightMask() const { return _lightMask; }

    // World box of the visible meshes, recomputed when the world transform
    // or a mesh's visibility changed; empty without meshes.
    const AABB& getAABB() const;
    Rect getBoundingBox() const override;

    // Every mesh draws with the state; materials stay automatic.
    void setGLProgramState(GLProgramState* glProgramState) override;
    void setGLProgram(GLProgram* glprogram) override;
    // Also sets the force-depth-write flag.
    Action* runAction(Action* action) override;

    // Culled by the visiting camera's frustum when childless; updates the
    // skeleton, switches automatic materials when the scene's lights call
    // for it, then draws every mesh.
    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;
    // Node's visit with the render-as-3D flag.
    void visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags) override;

    ~Sprite3D() override;

protected:
    // What a pending createAsync hands its worker and gets back.
    struct AsyncModelRequest {
        AsyncCallback callback;
        void* callbackParam = nullptr;
        bool result = false;
        std::string modelPath;
        // Resolved on the main thread: the worker never resolves a path.
        std::string fullPath;
        std::string texturePath;
        std::unique_ptr<MeshDatas> meshDatas;
        std::unique_ptr<MaterialDatas> materialDatas;
        std::unique_ptr<NodeDatas> nodeDatas;
    };

    Sprite3D() = default;

    // Builds from the path's cache entry; false when there is none.
    bool loadModelFromCache(const std::string& path);
    // The main thread's half of createAsync.
    void finishAsyncLoad(void* request);
    // A cache entry of the built sprite's vertex data and program states,
    // stored under the path unless one is there already.
    void addToCache(const std::string& path, std::unique_ptr<NodeDatas> nodeDatas,
                    std::unique_ptr<MaterialDatas> materialDatas);

    // Meshes, child sprites and nodes from loaded records; then unlit
    // materials.
    bool buildFromModelData(const NodeDatas& nodeDatas, const MeshDatas& meshDatas, const MaterialDatas& materialDatas);
    void buildNodeTree(const NodeData* nodeData, Node* parent, const MaterialDatas& materialDatas, bool singleModel);
    Sprite3D* createChildSprite3D(const NodeData* nodeData, const ModelData* modelData,
                                  const MaterialDatas& materialDatas);
    void buildAttachedModels(const NodeData* nodeData, const MaterialDatas& materialDatas);
    // A new skeleton from the node data, then the node tree and the models
    // attached to its bones.
    void buildModel(const NodeDatas& nodeDatas, const MaterialDatas& materialDatas);
    MeshIndexData* findMeshIndexData(const std::string& subMeshId) const;
    // A mesh for the model record: its sub-mesh, skin and textures.
    Mesh* createMesh(const NodeData* nodeData, const ModelData* modelData, const MaterialDatas& materialDatas);
    void markAABBDirty() { _aabbDirty = true; }
    // Drops meshes, vertex data, skeleton and attach nodes.
    void clearModel();

    Skeleton3D* _skeleton = nullptr;
    Vector<MeshVertexData*> _meshVertexDatas;
    // Retained: a script may take a node out of the tree and keep it.
    std::unordered_map<std::string, AttachNode*> _attachments;
    BlendFunc _blend{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    Vector<Mesh*> _meshes;
    mutable AABB _aabb;
    mutable Mat4 _nodeToWorldTransform = Mat4::IDENTITY;
    mutable bool _aabbDirty = true;
    uint32_t _lightMask = 0xFFFFFFFFu;
    bool _shaderUsingLight = false;
    bool _forceDepthWrite = false;
    bool _usingAutogeneratedGLProgram = true;
    AsyncModelRequest _asyncLoadParam;
};

} // namespace fw
