/*
 * Loads a model into vertex data, meshes, a skeleton and child nodes, gives them built-in
 * materials and draws them. A load asks the Sprite3DCache first: a hit rebuilds the meshes from
 * the cached records, a miss reads the file, builds from its records and stores them. createAsync
 * moves only the file reading to a worker. Both ways meet in buildModel, which needs the vertex
 * data list filled beforehand, since meshes find their indices through it. On each draw the
 * skeleton is updated before the meshes, and automatic materials switch between lit and unlit.
 */
#include "3d/Sprite3D.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <unordered_map>

#include "2d/Camera.h"
#include "2d/Scene.h"
#include "2d/core/Director.h"
#include "3d/AttachNode.h"
#include "3d/Bundle3D.h"
#include "3d/Light.h"
#include "3d/Mesh.h"
#include "3d/MeshSkin.h"
#include "3d/MeshVertexData3D.h"
#include "3d/Skeleton3D.h"
#include "3d/Sprite3DCache.h"
#include "3d/Sprite3DMaterial.h"
#include "base/AsyncTaskPool.h"
#include "base/RefAssign.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "math/Quaternion.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Material.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace fw {

namespace {

// The record's transform, taken apart, as the node's own.
void applyTransform(Node* node, const Mat4& transform)
{
    Vec3 scale;
    Quaternion rotation;
    Vec3 translation;
    transform.decompose(&scale, &rotation, &translation);
    node->setPosition3D(translation);
    node->setRotationQuat(rotation);
    node->setScaleX(scale.x);
    node->setScaleY(scale.y);
    node->setScaleZ(scale.z);
}

void setLinearParameters(Texture2D* texture, const TextureData& data)
{
    // The texture comes from the texture cache, so these filter and wrap modes hold for its other
    // users too.
    texture->setTexParameters(Texture2D::TexParams{GL_LINEAR, GL_LINEAR, data.wrapS, data.wrapT});
}

// A 1 x 1 texture of the colour, shared through the texture cache: what a
// textured mesh draws its material's colour with.
Texture2D* solidColorTexture(const Vec4& color)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (!cache) {
        return nullptr;
    }
    const auto byte = [](float c) {
        // Clamps before the cast and rounds to the nearest step: 0.5 gives 127.5 + 0.5 = 128,
        // anything from 1 up gives 255, and zero, negatives and NaN give 0.
        return static_cast<unsigned char>(c > 0.0f ? (c < 1.0f ? c * 255.0f + 0.5f : 255.0f) : 0.0f);
    };
    const unsigned char rgba[4] = {byte(color.x), byte(color.y), byte(color.z), byte(color.w)};
    char key[40];
    // The key is made from the rounded bytes, so 0.5 and 0.501 both become 80 in hex and share one
    // texture. Opaque white is /materialColor/ffffffff.
    std::snprintf(key, sizeof(key), "/materialColor/%02x%02x%02x%02x", rgba[0], rgba[1], rgba[2], rgba[3]);
    Texture2D* texture = cache->getTextureForKey(key);
    if (!texture) {
        auto* image = new (std::nothrow) Image();
        if (image && image->initWithRawData(rgba, sizeof(rgba), 1, 1, 8, false)) {
            texture = cache->addImage(image, key);
        }
        FW_SAFE_RELEASE(image);
    }
    return texture;
}

// The diffuse texture of the file's name; a file that is there but gives no
// texture is said (a missing one is the loader's to say).
Texture2D* diffuseTexture(const std::string& path)
{
    if (path.empty()) {
        return nullptr;
    }
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(path);
    if (!texture && FileUtils::getInstance()->isFileExist(path)) {
        log("Sprite3D: the texture %s cannot be loaded: it is no picture the engine reads", path.c_str());
    }
    return texture;
}

// The model's textures, from its material record (the first one when the
// model names none). A material with a colour of its own draws in it where
// it has no texture that loads; a mesh given no texture at all draws in the
// node's own colour, not with whatever texture was bound last.
void setUpTextures(Mesh* mesh, const ModelData* model, const MaterialDatas& materials)
{
    const bool named = !model->materialId.empty();
    const MaterialData* material = named ? materials.getMaterialData(model->materialId)
                                         : (materials.materials.empty() ? nullptr : &materials.materials.front());
    const TextureData* diffuse = material ? material->getTextureData(TextureData::Diffuse) : nullptr;
    if (diffuse) {
        // The texture is tried here first, so that a failed file can be replaced by the material's
        // colour. Without such a colour the name still goes to the mesh, and the white texture
        // below steps in if that leaves it with none.
        if (!diffuseTexture(diffuse->filename) && material->hasDiffuseColor) {
            mesh->setTexture(solidColorTexture(material->diffuseColor), TextureData::Diffuse);
        } else {
            mesh->setTexture(diffuse->filename);
            Texture2D* texture = mesh->getTexture();
            // A model that names no material borrows the picture of the first one, but not its
            // wrap modes, transparency or normal map.
            if (named && texture) {
                setLinearParameters(texture, *diffuse);
                // The mere presence of a transparency record makes the mesh transparent; its
                // picture is not loaded here.
                mesh->setTransparent(material->getTextureData(TextureData::Transparency) != nullptr);
            }
        }
    }
    if (!mesh->getTexture()) {
        mesh->setTexture(solidColorTexture(Vec4(1.0f, 1.0f, 1.0f, 1.0f)), TextureData::Diffuse);
    }
    const TextureData* normal = named && material ? material->getTextureData(TextureData::Normal) : nullptr;
    if (normal) {
        Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(normal->filename);
        if (texture) {
            setLinearParameters(texture, *normal);
        }
        mesh->setTexture(texture, TextureData::Normal);
    }
}

} // namespace

Sprite3D* Sprite3D::create()
{
    return initAutoreleased(new (std::nothrow) Sprite3D(), &Sprite3D::init);
}

Sprite3D* Sprite3D::create(const std::string& modelPath)
{
    return initAutoreleased(new (std::nothrow) Sprite3D(), [&](Sprite3D* sprite) {
        if (!sprite->init() || !sprite->initWithFile(modelPath)) {
            return false;
        }
        // Set here as well, because on a cache hit initWithFile returns before it sets the size.
        sprite->_contentSize = sprite->getBoundingBox().size;
        return true;
    });
}

Sprite3D* Sprite3D::create(const std::string& modelPath, const std::string& texturePath)
{
    Sprite3D* sprite = create(modelPath);
    if (sprite) {
        sprite->setTexture(texturePath);
    }
    return sprite;
}

bool Sprite3D::initWithFile(const std::string& path)
{
    // Drops the old model first, so that loading again does not pile up meshes of two models. When
    // the load then fails, the sprite is left without a model.
    clearModel();
    if (loadModelFromCache(path)) {
        return true;
    }
    auto nodeDatas = std::make_unique<NodeDatas>();
    auto meshDatas = std::make_unique<MeshDatas>();
    auto materialDatas = std::make_unique<MaterialDatas>();
    if (!loadModelFile(path, *nodeDatas, *meshDatas, *materialDatas)) {
        return false;
    }
    buildFromModelData(*nodeDatas, *meshDatas, *materialDatas);
    // Must follow the build: the entry takes over the records, and it copies the vertex data list
    // and the meshes' program states, which exist only now. The raw mesh records are not cached,
    // since the vertex data replaces them.
    addToCache(path, std::move(nodeDatas), std::move(materialDatas));
    _contentSize = getBoundingBox().size;
    return true;
}

bool Sprite3D::loadModelFile(const std::string& path, NodeDatas& nodeDatas, MeshDatas& meshDatas,
                             MaterialDatas& materialDatas)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(path);
    // The OBJ reader takes no text as an empty model; a file that is not
    // there is a failure.
    if (fullPath.empty() || !files->isFileExist(fullPath)) {
        return false;
    }
    const std::string ext = files->getFileExtension(path);
    if (ext == ".obj") {
        return Bundle3D::loadObjFile(meshDatas, materialDatas, nodeDatas, fullPath);
    }
    if (ext != ".f3b" && ext != ".f3t") {
        return false;
    }
    Bundle3D* bundle = Bundle3D::createBundle();
    // The chain stops at the first part that fails, and the bundle is destroyed either way. The
    // output records may then be partly filled, so callers build from them only on true.
    const bool loaded = bundle->load(fullPath) && bundle->loadMeshes(meshDatas) &&
                        bundle->loadMaterials(materialDatas) && bundle->loadNodes(nodeDatas);
    Bundle3D::destroyBundle(bundle);
    return loaded;
}

bool Sprite3D::loadModelFromCache(const std::string& path)
{
    Sprite3DCacheEntry* entry = Sprite3DCache::getInstance()->findEntry(path);
    if (!entry) {
        return false;
    }
    for (MeshVertexData* data : entry->meshVertexDatas) {
        // Filled before buildModel runs, because createMesh looks up each sub-mesh in this list.
        _meshVertexDatas.pushBack(data);
    }
    buildModel(*entry->nodeDatas, *entry->materialDatas);
    // Each sprite gets its own uniform values; the first draw under a light
    // still switches these automatic materials to lit ones.
    for (ptrdiff_t i = 0; i < _meshes.size() && i < entry->glProgramStates.size(); ++i) {
        // The index matches since the meshes are built from the same records in the same order as
        // when the entry was made. Child sprites are not in this list; they get their materials in
        // createChildSprite3D.
        if (GLProgramState* state = entry->glProgramStates.at(i)->clone()) {
            _meshes.at(i)->setGLProgramState(state);
        }
    }
    return true;
}

void Sprite3D::addToCache(const std::string& path, std::unique_ptr<NodeDatas> nodeDatas,
                          std::unique_ptr<MaterialDatas> materialDatas)
{
    auto entry = std::make_unique<Sprite3DCacheEntry>();
    entry->nodeDatas = std::move(nodeDatas);
    entry->materialDatas = std::move(materialDatas);
    // Copies the list, not the vertices: sprites of one path share the same vertex data objects.
    entry->meshVertexDatas = _meshVertexDatas;
    for (Mesh* mesh : _meshes) {
        // Kept in mesh order, which loadModelFromCache relies on.
        entry->glProgramStates.pushBack(mesh->getGLProgramState());
    }
    Sprite3DCache::getInstance()->addEntry(path, std::move(entry));
}

void Sprite3D::createAsync(const std::string& modelPath, const AsyncCallback& callback, void* param)
{
    createAsync(modelPath, "", callback, param);
}

void Sprite3D::createAsync(const std::string& modelPath, const std::string& texturePath, const AsyncCallback& callback,
                           void* param)
{
    auto* sprite = new (std::nothrow) Sprite3D();
    if (!sprite || !sprite->init()) {
        // The callback is not called when no sprite could be set up.
        FW_SAFE_RELEASE(sprite);
        return;
    }
    if (sprite->loadModelFromCache(modelPath)) {
        // On a cache hit the callback runs before createAsync returns. The sprite is already
        // autoreleased then, so a callback that wants to keep it must retain it or add it to a
        // parent.
        sprite->autorelease();
        if (!texturePath.empty()) {
            sprite->setTexture(texturePath);
        }
        if (callback) {
            callback(sprite, param);
        }
        return;
    }
    // The request lives inside the sprite, and the sprite is not autoreleased yet. The reference
    // from new keeps both alive until finishAsyncLoad, while the worker writes into the request.
    AsyncModelRequest& request = sprite->_asyncLoadParam;
    request.callback = callback;
    request.callbackParam = param;
    // The path as the caller gave it is the cache key, as in initWithFile; the worker reads from
    // the full path.
    request.modelPath = modelPath;
    request.fullPath = FileUtils::getInstance()->fullPathForFilename(modelPath);
    request.texturePath = texturePath;
    request.meshDatas = std::make_unique<MeshDatas>();
    request.materialDatas = std::make_unique<MaterialDatas>();
    request.nodeDatas = std::make_unique<NodeDatas>();
    // The worker touches only the request's own records; everything else
    // happens in finishAsyncLoad on the main thread.
    AsyncModelRequest* pending = &request;
    AsyncTaskPool::getInstance()->enqueue(
        AsyncTaskPool::TaskQueue::LOADING, [sprite](void* param) { sprite->finishAsyncLoad(param); }, pending,
        [pending] {
            pending->result = !pending->fullPath.empty() && loadModelFile(pending->fullPath, *pending->nodeDatas,
                                                                          *pending->meshDatas, *pending->materialDatas);
        });
}

void Sprite3D::finishAsyncLoad(void* param)
{
    auto* request = static_cast<AsyncModelRequest*>(param);
    // Gives up the reference held since createAsync. The sprite still lasts through the callback
    // below, which must retain it to keep it longer.
    autorelease();
    // After a failed load the callback still runs, with a sprite that has no meshes.
    if (request->result) {
        clearModel();
        buildFromModelData(*request->nodeDatas, *request->meshDatas, *request->materialDatas);
        // Another load of the same path may have added its entry while the worker was reading;
        // that first entry is kept.
        if (!Sprite3DCache::getInstance()->findEntry(request->modelPath)) {
            addToCache(request->modelPath, std::move(request->nodeDatas), std::move(request->materialDatas));
        }
        if (!request->texturePath.empty()) {
            setTexture(request->texturePath);
        }
    }
    // The request lasts as long as the sprite, so its records are freed now. Those already moved
    // into the cache are null here, and resetting them does nothing.
    request->meshDatas.reset();
    request->materialDatas.reset();
    request->nodeDatas.reset();
    // Moved into a local, so that whatever the callback captured is released after the call and
    // not held for the sprite's lifetime. The member is set to null explicitly because a
    // moved-from std::function has no specified content.
    AsyncCallback callback = std::move(request->callback);
    request->callback = nullptr;
    if (callback) {
        callback(this, request->callbackParam);
    }
}

Sprite3D::~Sprite3D()
{
    clearModel();
}

void Sprite3D::clearModel()
{
    // A mesh a script still holds must not call back into a gone sprite.
    for (Mesh* mesh : _meshes) {
        mesh->setVisibilityChangedCallback(nullptr);
    }
    _meshes.clear();
    _meshVertexDatas.clear();
    // Nulled as well as released: getAttachNode tests this pointer, and buildModel later assigns a
    // new skeleton over it.
    FW_SAFE_RELEASE_NULL(_skeleton);
    removeAllAttachNode();
    _aabbDirty = true;
}

Mesh* Sprite3D::getMeshByIndex(int index) const
{
    return index >= 0 && index < _meshes.size() ? _meshes.at(index) : nullptr;
}

Mesh* Sprite3D::getMeshByName(const std::string& name) const
{
    for (Mesh* mesh : _meshes) {
        if (mesh->getName() == name) {
            return mesh;
        }
    }
    return nullptr;
}

Mesh* Sprite3D::getMesh() const
{
    return _meshes.empty() ? nullptr : _meshes.at(0);
}

AttachNode* Sprite3D::getAttachNode(const std::string& boneName)
{
    // The first request for a bone makes its node, and later ones return the same node while it is
    // still a child of this sprite. The map holds a reference of its own, so the parent can be
    // checked even after the node was removed elsewhere.
    const auto it = _attachments.find(boneName);
    if (it != _attachments.end()) {
        if (it->second->getParent() == this) {
            return it->second;
        }
        // Taken off the sprite by someone else: it no longer follows for us.
        it->second->release();
        _attachments.erase(it);
    }
    // No skeleton or no bone of that name gives null, and nothing is stored, so a later call tries
    // again.
    Bone3D* bone = _skeleton ? _skeleton->getBoneByName(boneName) : nullptr;
    AttachNode* node = bone ? AttachNode::create(bone) : nullptr;
    if (!node) {
        return nullptr;
    }
    addChild(node);
    node->retain();
    _attachments[boneName] = node;
    return node;
}

void Sprite3D::removeAttachNode(const std::string& boneName)
{
    const auto it = _attachments.find(boneName);
    if (it == _attachments.end()) {
        return;
    }
    AttachNode* node = it->second;
    // Erased before the child is removed, so that nothing run by the removal finds the entry. The
    // release comes last because it can destroy the node.
    _attachments.erase(it);
    if (node->getParent() == this) {
        removeChild(node, true);
    }
    node->release();
}

void Sprite3D::removeAllAttachNode()
{
    std::unordered_map<std::string, AttachNode*> attachments;
    // Works on a swapped-out copy, so that a call back into this sprite during a removal cannot
    // change the map being walked.
    attachments.swap(_attachments);
    for (auto& entry : attachments) {
        if (entry.second->getParent() == this) {
            removeChild(entry.second, true);
        }
        entry.second->release();
    }
}

void Sprite3D::setTexture(const std::string& path)
{
    setTexture(Director::getInstance()->getTextureCache()->addImage(path));
}

void Sprite3D::setTexture(Texture2D* texture)
{
    // Reaches this sprite's own meshes only; child sprites built from other nodes of the model
    // keep their textures.
    for (Mesh* mesh : _meshes) {
        mesh->setTexture(texture, TextureData::Diffuse);
    }
}

void Sprite3D::setMaterial(Material* material, int meshIndex)
{
    // An index of -1 means all meshes. With three of them, mesh 0 takes the given material and
    // meshes 1 and 2 take clones, so they do not share one object. A null material is passed on to
    // each.
    if (meshIndex == -1) {
        for (ptrdiff_t i = 0; i < _meshes.size(); ++i) {
            _meshes.at(i)->setMaterial(i == 0 || !material ? material : material->clone());
        }
    } else if (Mesh* mesh = getMeshByIndex(meshIndex)) {
        mesh->setMaterial(material);
    }
    // From now on draw leaves the materials alone; otherwise the next change of lighting would
    // replace the one set here.
    _usingAutogeneratedGLProgram = false;
}

Material* Sprite3D::getMaterial(int meshIndex) const
{
    Mesh* mesh = getMeshByIndex(meshIndex);
    return mesh ? mesh->getMaterial() : nullptr;
}

void Sprite3D::buildModel(const NodeDatas& nodeDatas, const MaterialDatas& materialDatas)
{
    // Comes before the meshes, because createMesh gives a mesh its skin only when the skeleton
    // exists.
    assignRetained(_skeleton, Skeleton3D::create(nodeDatas.skeleton));
    // With a single top node, its models become meshes of this sprite and not child sprites.
    const bool singleModel = nodeDatas.nodes.size() == 1;
    for (const auto& node : nodeDatas.nodes) {
        if (node) {
            buildNodeTree(node.get(), this, materialDatas, singleModel);
        }
    }
    // Rigid models hung on bones come from the skeleton's records. They need the bones made above,
    // since getAttachNode looks them up by name.
    for (const auto& node : nodeDatas.skeleton) {
        if (node) {
            buildAttachedModels(node.get(), materialDatas);
        }
    }
}

void Sprite3D::genMaterial(bool useLight)
{
    // Remembered so that draw calls this again only when the lighting answer changes.
    _shaderUsingLight = useLight;
    std::unordered_map<const MeshVertexData*, Material*> chosen;
    for (MeshVertexData* data : _meshVertexDatas) {
        using Type = Sprite3DMaterial::MaterialType;
        const bool textured = data->hasAttribute(GLProgram::VERTEX_ATTRIB_TEX_COORD);
        const bool skinned = data->hasAttribute(GLProgram::VERTEX_ATTRIB_BLEND_INDEX) &&
                             data->hasAttribute(GLProgram::VERTEX_ATTRIB_BLEND_WEIGHT);
        const bool lit = useLight && data->hasAttribute(GLProgram::VERTEX_ATTRIB_NORMAL);
        const bool tangentSpace = data->hasAttribute(GLProgram::VERTEX_ATTRIB_TANGENT) &&
                                  data->hasAttribute(GLProgram::VERTEX_ATTRIB_BINORMAL);
        // Normals count only under light, and tangents only for a lit, textured mesh. Data with
        // texture coordinates and normals gives DIFFUSE under light and UNLIT without; adding
        // tangents and binormals turns the lit case into BUMPED_DIFFUSE. Skinning is a separate
        // switch for each type.
        Type type = Type::UNLIT_NO_TEXTURE;
        if (textured) {
            type = lit ? (tangentSpace ? Type::BUMPED_DIFFUSE : Type::DIFFUSE) : Type::UNLIT;
        } else if (lit) {
            type = Type::DIFFUSE_NO_TEXTURE;
        }
        chosen[data] = Sprite3DMaterial::createBuiltInMaterial(type, skinned);
    }
    for (Mesh* mesh : _meshes) {
        MeshIndexData* index = mesh->getMeshIndexData();
        // A mesh without index data looks up null, which is no key here, so it keeps the material
        // it has.
        const auto it = chosen.find(index ? index->getMeshVertexData() : nullptr);
        if (it == chosen.end() || !it->second) {
            continue;
        }
        // Meshes of one vertex data each get their own material.
        Material* material = it->second->getReferenceCount() == 1 ? it->second : it->second->clone();
        // Cull and depth settings survive the change.
        if (Material* old = mesh->getMaterial()) {
            // Read before setMaterial, which replaces the old material and may free it.
            material->setStateBlock(old->getStateBlock());
        }
        // The mesh's hold on the material raises the count tested above: of two meshes with the
        // same vertex data, the first takes the material itself and the second a clone.
        mesh->setMaterial(material);
    }
}

void Sprite3D::setBlendFunc(const BlendFunc& blendFunc)
{
    // Setting the same value again does not reach the meshes, so a blend function given to one
    // mesh directly survives it.
    if (_blend == blendFunc) {
        return;
    }
    _blend = blendFunc;
    for (Mesh* mesh : _meshes) {
        mesh->setBlendFunc(blendFunc);
    }
}

void Sprite3D::setCullFace(GLenum cullFace)
{
    for (Mesh* mesh : _meshes) {
        if (Material* material = mesh->getMaterial()) {
            // Stored in the material's state block, which genMaterial carries over to new
            // materials. The side matters only while culling is enabled, and that is a separate
            // switch.
            material->getStateBlock()->setCullFaceSide(cullFace);
        }
    }
}

void Sprite3D::setCullFaceEnabled(bool enabled)
{
    for (Mesh* mesh : _meshes) {
        if (Material* material = mesh->getMaterial()) {
            material->getStateBlock()->setCullFace(enabled);
        }
    }
}

void Sprite3D::setForce2DQueue(bool force2D)
{
    for (Mesh* mesh : _meshes) {
        mesh->setForce2DQueue(force2D);
    }
}

const AABB& Sprite3D::getAABB() const
{
    const Mat4 world = getNodeToWorldTransform();
    // The stored box is good while no mesh was shown or hidden and the world matrix is the same
    // bit for bit. A mere difference between 0.0 and -0.0 costs one needless rebuild, never a
    // stale box.
    if (!_aabbDirty && std::memcmp(world.m, _nodeToWorldTransform.m, sizeof(world.m)) == 0) {
        return _aabb;
    }
    _aabb.reset();
    // Without meshes the box stays empty and the dirty flag is left as it is.
    if (!_meshes.empty()) {
        for (Mesh* mesh : _meshes) {
            if (mesh->isVisible()) {
                // The meshes' boxes are merged first and the sum is moved to world space once,
                // after the loop.
                _aabb.merge(mesh->getAABB());
            }
        }
        // Every mesh hidden: still empty, not the sentinels' corners moved.
        if (!_aabb.isEmpty()) {
            _aabb.transform(world);
        }
        _nodeToWorldTransform = world;
        _aabbDirty = false;
    }
    return _aabb;
}

Rect Sprite3D::getBoundingBox() const
{
    const AABB& box = getAABB();
    // The world box seen along z, its depth dropped: corners (-1, 0, -2) and (3, 5, 2) give x -1,
    // y 0, width 4, height 5.
    return Rect(box._min.x, box._min.y, box._max.x - box._min.x, box._max.y - box._min.y);
}

void Sprite3D::setGLProgramState(GLProgramState* glProgramState)
{
    Node::setGLProgramState(glProgramState);
    for (Mesh* mesh : _meshes) {
        mesh->setGLProgramState(glProgramState);
    }
}

void Sprite3D::setGLProgram(GLProgram* glprogram)
{
    setGLProgramState(GLProgramState::create(glprogram));
}

Action* Sprite3D::runAction(Action* action)
{
    // Nothing here switches this off again when the action ends; draw passes it to each mesh.
    setForceDepthWrite(true);
    return Node::runAction(action);
}

void Sprite3D::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    Camera* camera = Camera::getVisitingCamera();
    // The box covers only this sprite's own meshes, so a sprite with children is not culled by it:
    // a child may be in view, and attach nodes depend on the bones updated below. A culled sprite
    // skips that update, and its samples wait for the next one.
    if (_children.empty() && camera && !camera->isVisibleInFrustum(&getAABB())) {
        return;
    }
    if (_skeleton) {
        _skeleton->updateBoneMatrix();
    }
    const Color3B& c = getDisplayedColor();
    const Vec4 color(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, getDisplayedOpacity() / 255.0f);

    if (_usingAutogeneratedGLProgram) {
        if (Scene* scene = Director::getInstance()->getRunningScene()) {
            bool usingLight = false;
            for (const SceneLight* entry : scene->getLights()) {
                const BaseLight* light = BaseLight::of(entry);
                // One enabled light that shares a bit with the mask is enough: flag 2 matches mask
                // 3 but not mask 1.
                if (light->isEnabled() && (light->getLightFlag() & _lightMask) != 0) {
                    usingLight = true;
                    break;
                }
            }
            // Materials are rebuilt only when the answer flips, not on each frame. Without a
            // running scene they stay as they are.
            if (usingLight != _shaderUsingLight) {
                genMaterial(usingLight);
            }
        }
    }
    for (Mesh* mesh : _meshes) {
        mesh->draw(renderer, _globalZOrder, transform, flags, _lightMask, color, _forceDepthWrite);
    }
}

void Sprite3D::visit(Renderer* renderer, const Mat4& parentTransform, uint32_t parentFlags)
{
    Node::visit(renderer, parentTransform, parentFlags | FLAGS_RENDER_AS_3D);
}

MeshIndexData* Sprite3D::findMeshIndexData(const std::string& subMeshId) const
{
    // If two vertex data hold the same id, the first one loaded wins.
    for (MeshVertexData* data : _meshVertexDatas) {
        if (MeshIndexData* index = data->findIndexDataById(subMeshId)) {
            return index;
        }
    }
    return nullptr;
}

bool Sprite3D::buildFromModelData(const NodeDatas& nodeDatas, const MeshDatas& meshDatas,
                                  const MaterialDatas& materialDatas)
{
    for (const auto& meshData : meshDatas.meshDatas) {
        if (meshData) {
            // A record that gives no vertex data is left out, and models that name its sub-meshes
            // then find no index data.
            if (MeshVertexData* data = createMeshVertexData(*meshData)) {
                _meshVertexDatas.pushBack(data);
            }
        }
    }
    buildModel(nodeDatas, materialDatas);
    // Runs after buildModel because it hands materials to the finished meshes. They start unlit,
    // and draw switches them once a light applies.
    genMaterial(false);
    return true;
}

Mesh* Sprite3D::createMesh(const NodeData* nodeData, const ModelData* modelData, const MaterialDatas& materialDatas)
{
    Mesh* mesh = Mesh::create(nodeData->id, findMeshIndexData(modelData->subMeshId), nullptr);
    if (!mesh) {
        return nullptr;
    }
    // A model that lists no bones stays rigid.
    if (_skeleton && !modelData->bones.empty()) {
        mesh->setSkin(MeshSkin::create(_skeleton, modelData->bones, modelData->invBindPoses));
    }
    // This sets textures only. The material follows from genMaterial, or from the cached program
    // states.
    setUpTextures(mesh, modelData, materialDatas);
    return mesh;
}

void Sprite3D::buildNodeTree(const NodeData* nodeData, Node* parent, const MaterialDatas& materialDatas,
                             bool singleModel)
{
    Node* node = nullptr;
    for (const auto& model : nodeData->models) {
        if (!model) {
            continue;
        }
        // A rigid model beside other nodes gets a child sprite, so that it can keep a transform of
        // its own. Skinned models, and the model of a lone node, become meshes of this sprite. Two
        // top nodes with one rigid model each thus give two child sprites, while one such node
        // gives a mesh here.
        if (model->bones.empty() && !singleModel) {
            Sprite3D* child = createChildSprite3D(nodeData, model.get(), materialDatas);
            if (child && parent) {
                parent->addChild(child);
            }
            // This node's children will hang below the sprite made last. It is null when that one
            // failed, which is why parent is checked before use.
            node = child;
            continue;
        }
        if (singleModel && parent) {
            // No separate node is made in this case, so the parent takes over the record's name.
            parent->setName(nodeData->id);
        }
        Mesh* mesh = createMesh(nodeData, model.get(), materialDatas);
        if (!mesh) {
            continue;
        }
        _meshes.pushBack(mesh);
        // The callback holds a bare pointer to this sprite, so clearModel must cut it before the
        // sprite goes.
        mesh->setVisibilityChangedCallback([this] { markAABBDirty(); });
        applyTransform(this, nodeData->transform);
        node = this;
    }
    if (nodeData->models.empty()) {
        // A record without models still needs a node, to carry its transform and name for the
        // children below it.
        node = Node::create();
        if (node) {
            node->setName(nodeData->id);
            applyTransform(node, nodeData->transform);
            if (parent) {
                parent->addChild(node);
            }
        }
    }
    // Decided anew at each level: an only child counts as a lone node even when the file has
    // several top nodes.
    const bool singleChild = nodeData->children.size() == 1;
    for (const auto& child : nodeData->children) {
        if (child) {
            buildNodeTree(child.get(), node, materialDatas, singleChild);
        }
    }
}

Sprite3D* Sprite3D::createChildSprite3D(const NodeData* nodeData, const ModelData* modelData,
                                        const MaterialDatas& materialDatas)
{
    Sprite3D* sprite = Sprite3D::create();
    // Made by this sprite, not by the new one, because the skeleton and the vertex data to search
    // are held here.
    Mesh* mesh = sprite ? createMesh(nodeData, modelData, materialDatas) : nullptr;
    if (!mesh) {
        return nullptr;
    }
    sprite->setName(nodeData->id);
    applyTransform(sprite, nodeData->transform);
    if (MeshIndexData* index = mesh->getMeshIndexData()) {
        if (MeshVertexData* data = index->getMeshVertexData()) {
            // The new sprite needs the vertex data in its own list, since genMaterial chooses
            // materials from that list.
            sprite->_meshVertexDatas.pushBack(data);
        }
    }
    sprite->_meshes.pushBack(mesh);
    sprite->genMaterial(false);
    return sprite;
}

void Sprite3D::buildAttachedModels(const NodeData* nodeData, const MaterialDatas& materialDatas)
{
    for (const auto& model : nodeData->models) {
        if (!model) {
            continue;
        }
        // The record's id is also the bone's name. Several models on one bone share a single
        // attach node, because the second call returns the first one's node.
        if (AttachNode* attach = getAttachNode(nodeData->id)) {
            if (Sprite3D* child = createChildSprite3D(nodeData, model.get(), materialDatas)) {
                attach->addChild(child);
            }
        }
    }
    // Bones without models are walked through too, as models may hang further down.
    for (const auto& child : nodeData->children) {
        if (child) {
            buildAttachedModels(child.get(), materialDatas);
        }
    }
}

} // namespace fw
