// The scene-graph node that shows a 3D model: meshes over shared vertex data,
// an optional skeleton, materials chosen from the vertex layout and the
// scene's lights, attach nodes that follow bones, and a cached world box.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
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
    Sprite3D() = default;

    // Meshes, child sprites and nodes from loaded records; then unlit
    // materials.
    bool buildFromModelData(const NodeDatas& nodeDatas, const MeshDatas& meshDatas, const MaterialDatas& materialDatas);
    void buildNodeTree(const NodeData* nodeData, Node* parent, const MaterialDatas& materialDatas, bool singleModel);
    Sprite3D* createChildSprite3D(const NodeData* nodeData, const ModelData* modelData,
                                  const MaterialDatas& materialDatas);
    void buildAttachedModels(const NodeData* nodeData, const MaterialDatas& materialDatas);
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
};

} // namespace fw
