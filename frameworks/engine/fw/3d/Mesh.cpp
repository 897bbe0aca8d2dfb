/*
 * Keeps one piece of a model ready to draw and queues it on request. The setters store its parts;
 * setMaterial binds the passes to the index data held at that moment, so the index data has to be
 * set first, and then replays the stored textures and blend function. refreshMeshCommand renews
 * the batching id when a part of it changes. draw fills the single _meshCommand, writes colour,
 * palette and light uniforms into each pass that has a program state, and hands the command to the
 * renderer.
 */
#include "3d/Mesh.h"

#include <new>

#include "2d/Scene.h"
#include "2d/core/Director.h"
#include "3d/Light.h"
#include "3d/MeshSkin.h"
#include "3d/Skeleton3D.h"
#include "base/Configuration.h"
#include "base/RefAssign.h"
#include "base/fwCreate.h"
#include "platform/Image.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/Material.h"
#include "renderer/MeshVertexIndexData.h"
#include "renderer/Pass.h"
#include "renderer/Renderer.h"
#include "renderer/Technique.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/VertexAttribBinding.h"

namespace fw {

namespace {

// Made once: the draw sets them every frame.
const std::string kColor = "u_color";
const std::string kMatrixPalette = "u_matrixPalette";
const std::string kNormalTexture = "u_normalTex";
const std::string kDirColor = "u_DirLightSourceColor";
const std::string kDirDirection = "u_DirLightSourceDirection";
const std::string kPointColor = "u_PointLightSourceColor";
const std::string kPointPosition = "u_PointLightSourcePosition";
const std::string kPointRangeInverse = "u_PointLightSourceRangeInverse";
const std::string kSpotColor = "u_SpotLightSourceColor";
const std::string kSpotPosition = "u_SpotLightSourcePosition";
const std::string kSpotDirection = "u_SpotLightSourceDirection";
const std::string kSpotInnerCos = "u_SpotLightSourceInnerAngleCos";
const std::string kSpotOuterCos = "u_SpotLightSourceOuterAngleCos";
const std::string kSpotRangeInverse = "u_SpotLightSourceRangeInverse";
const std::string kAmbientColor = "u_AmbientLightSourceColor";
const char* const kPlaceholderKey = "/dummyTexture";

// Null at any step of the chain gives null, so callers test only the result.
Pass* firstPass(Material* material)
{
    Technique* technique = material ? material->getTechnique() : nullptr;
    return technique ? technique->getPassByIndex(0) : nullptr;
}

// The light's colour as its shaders take it: displayed colour / 255 × intensity.
Vec3 lightColor(const BaseLight* light)
{
    const Color3B& c = light->getDisplayedColor();
    const float scale = light->getIntensity() / 255.0f;
    return Vec3(c.r * scale, c.g * scale, c.b * scale);
}

Vec3 worldTranslation(const Node* node)
{
    // Elements 12 to 14 are the translation column of the column-major matrix.
    const Mat4 world = node->getNodeToWorldTransform();
    return Vec3(world.m[12], world.m[13], world.m[14]);
}

bool actsOn(const BaseLight* light, uint32_t lightMask)
{
    // One shared bit is enough: flag 1 acts on mask 3 (1 & 3 = 1) but not on mask 2 (1 & 2 = 0).
    return light->isEnabled() && (light->getLightFlag() & lightMask) != 0;
}

} // namespace

// The setters do the real work: the index data supplies the local box, and a non-null skin then
// computes it again through its root bone.
Mesh* Mesh::create(const std::string& name, MeshIndexData* indexData, MeshSkin* skin)
{
    return createInitialized<Mesh>([&](Mesh* mesh) {
        mesh->refreshMeshCommand();
        mesh->_name = name;
        mesh->setMeshIndexData(indexData);
        mesh->setSkin(skin);
        return true;
    });
}

Mesh::~Mesh()
{
    for (auto& entry : _textures) {
        FW_SAFE_RELEASE(entry.second);
    }
    FW_SAFE_RELEASE(_skin);
    FW_SAFE_RELEASE(_meshIndexData);
    FW_SAFE_RELEASE(_material);
}

void Mesh::setMeshIndexData(MeshIndexData* indexData)
{
    // Passing the same object again does nothing, so a box changed inside that object is picked up
    // only by calling calculateAABB.
    if (_meshIndexData == indexData) {
        return;
    }
    assignRetained(_meshIndexData, indexData);
    calculateAABB();
    // The vertex and index buffer names are part of the batching id, so new data needs a new id.
    refreshMeshCommand();
}

void Mesh::setSkin(MeshSkin* skin)
{
    if (_skin == skin) {
        return;
    }
    assignRetained(_skin, skin);
    calculateAABB();
}

void Mesh::setVisible(bool visible)
{
    // Setting the current value again does not call the callback.
    if (_visible == visible) {
        return;
    }
    _visible = visible;
    if (_visibilityChanged) {
        _visibilityChanged();
    }
}

void Mesh::setTexture(const std::string& path)
{
    _texFile = path;
    Texture2D* texture = Director::getInstance()->getTextureCache()->addImage(path);
    // keepPath is false so that the path stored above survives, even when the load fails and the
    // placeholder, with a path of its own, takes the slot.
    setTexture(texture, TextureData::Diffuse, false);
}

void Mesh::setTexture(Texture2D* texture, TextureData::Usage usage, bool keepPath)
{
    if (!texture) {
        // This can still be null, when there is no texture cache or the placeholder cannot be
        // made, which is why the path is read further down only from a non-null texture.
        texture = getPlaceholderTexture();
    }
    // The reference points into the map, so the assignment below updates the stored entry. A usage
    // seen for the first time starts as null. The texture is stored even without a material, and
    // setMaterial passes it on later.
    Texture2D*& slot = _textures[usage];
    if (slot != texture) {
        assignRetained(slot, texture);
    }
    Technique* technique = _material ? _material->getTechnique() : nullptr;
    if (usage == TextureData::Diffuse) {
        if (technique) {
            for (Pass* pass : technique->getPasses()) {
                pass->setTexture(texture);
            }
        }
        // The texture's name is part of the batching id, so the id is renewed after the passes
        // have the new texture.
        refreshMeshCommand();
        if (keepPath && texture) {
            _texFile = texture->getPath();
        }
    } else if (usage == TextureData::Normal && technique) {
        // A normal map is set as a named uniform on each pass's program state, while the diffuse
        // texture is the pass's own texture. Other usages are only stored in the map.
        for (Pass* pass : technique->getPasses()) {
            if (GLProgramState* state = pass->getGLProgramState()) {
                state->setUniformTexture(kNormalTexture, texture);
            }
        }
    }
}

Texture2D* Mesh::getTexture(TextureData::Usage usage) const
{
    const auto it = _textures.find(usage);
    return it == _textures.end() ? nullptr : it->second;
}

Texture2D* Mesh::getPlaceholderTexture()
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    if (!cache) {
        return nullptr;
    }
    // The placeholder is made on the first request and found by its key afterwards, so all meshes
    // share one texture.
    Texture2D* texture = cache->getTextureForKey(kPlaceholderKey);
    if (!texture) {
        const unsigned char transparent[4] = {0, 0, 0, 0};
        auto* image = new (std::nothrow) Image();
        if (image && image->initWithRawData(transparent, sizeof(transparent), 1, 1, 8, false)) {
            texture = cache->addImage(image, kPlaceholderKey);
        }
        // Gives up the reference that came with new, whether or not the texture was made.
        FW_SAFE_RELEASE(image);
    }
    return texture;
}

void Mesh::setMaterial(Material* material)
{
    // Only the ownership change is skipped for the same material; the bindings, textures and blend
    // function below are applied again.
    if (_material != material) {
        assignRetained(_material, material);
    }
    if (material) {
        // Covers every technique, not just the current one, so switching technique later finds its
        // passes already bound. Each binding joins the vertex layout with that pass's own program
        // state.
        for (Technique* technique : material->getTechniques()) {
            for (Pass* pass : technique->getPasses()) {
                pass->setVertexAttribBinding(VertexAttribBinding::create(_meshIndexData, pass->getGLProgramState()));
            }
        }
    }
    // Textures given before the material follow it.
    for (auto& entry : _textures) {
        // The usage already has its entry, so setTexture adds nothing to the map during this loop.
        setTexture(entry.second, entry.first, true);
    }
    // The flag starts set and nothing clears it: every material the mesh
    // receives gets the mesh's blend function.
    if (_blendDirty && material) {
        material->getStateBlock()->setBlendFunc(_blend);
    }
    // Needed even after the texture loop, which renews the id only if a diffuse texture was
    // stored.
    refreshMeshCommand();
}

void Mesh::setGLProgramState(GLProgramState* glProgramState)
{
    Material* material = Material::createWithGLStateProgram(glProgramState);
    // When no material can be made from the state, the mesh keeps the one it has.
    if (!material) {
        return;
    }
    if (_material) {
        // Has to happen before setMaterial, while _material still refers to the old material.
        // Settings held in the block carry over to the new one.
        material->setStateBlock(_material->getStateBlock());
    }
    setMaterial(material);
}

GLProgramState* Mesh::getGLProgramState() const
{
    Pass* pass = firstPass(_material);
    return pass ? pass->getGLProgramState() : nullptr;
}

void Mesh::setBlendFunc(const BlendFunc& blendFunc)
{
    if (_blend != blendFunc) {
        _blendDirty = true;
        _blend = blendFunc;
    }
    if (_material) {
        // Applied even when the value is unchanged, so the material's block is brought back in
        // line with _blend if it was altered elsewhere.
        _material->getStateBlock()->setBlendFunc(_blend);
        refreshMeshCommand();
    }
}

ptrdiff_t Mesh::getMeshVertexAttribCount() const
{
    // Missing index data or vertex data counts as zero attributes, which makes
    // getMeshVertexAttribute reject every index.
    MeshVertexData* data = _meshIndexData ? _meshIndexData->getMeshVertexData() : nullptr;
    return data ? data->getMeshVertexAttribCount() : 0;
}

const MeshVertexAttrib& Mesh::getMeshVertexAttribute(ptrdiff_t index) const
{
    // Scripts pass any index: outside the layout they read an empty entry.
    static const MeshVertexAttrib none{};
    // The empty entry is static because the method returns a reference, which must outlive the
    // call.
    if (index < 0 || index >= getMeshVertexAttribCount()) {
        return none;
    }
    // An index below the count proves that index data and vertex data both exist, so neither is
    // tested again.
    return _meshIndexData->getMeshVertexData()->getMeshVertexAttrib(index);
}

int Mesh::getVertexSizeInBytes() const
{
    VertexBuffer* buffer = _meshIndexData ? _meshIndexData->getVertexBuffer() : nullptr;
    return buffer ? buffer->getSizePerVertex() : 0;
}

GLenum Mesh::getPrimitiveType() const
{
    return _meshIndexData ? _meshIndexData->getPrimitiveType() : static_cast<GLenum>(GL_TRIANGLES);
}

ptrdiff_t Mesh::getIndexCount() const
{
    IndexBuffer* buffer = _meshIndexData ? _meshIndexData->getIndexBuffer() : nullptr;
    return buffer ? buffer->getIndexNumber() : 0;
}

GLuint Mesh::getVertexBuffer() const
{
    VertexBuffer* buffer = _meshIndexData ? _meshIndexData->getVertexBuffer() : nullptr;
    // 0 is OpenGL's name for no buffer; draw uses it to skip a mesh that has nothing to draw from.
    return buffer ? buffer->getVBO() : 0;
}

GLuint Mesh::getIndexBuffer() const
{
    IndexBuffer* buffer = _meshIndexData ? _meshIndexData->getIndexBuffer() : nullptr;
    return buffer ? buffer->getVBO() : 0;
}

void Mesh::calculateAABB()
{
    if (!_meshIndexData) {
        return;
    }
    // Starts from the untransformed box each time, because the transform below works in place and
    // would otherwise pile up over repeated calls.
    _aabb = _meshIndexData->getAABB();
    if (!_skin) {
        return;
    }
    // Climbs from bone 0 to the highest ancestor that still belongs to the skin. If bone 0 is a
    // hand whose parent arm is in the skin but whose grandparent body is not, the arm is chosen. A
    // skin without bones leaves the box as it is.
    Bone3D* root = _skin->getBoneByIndex(0);
    while (root && root->getParentBone() && _skin->getBoneIndex(root->getParentBone()) >= 0) {
        root = root->getParentBone();
    }
    if (root) {
        // The inverse bind pose applies first and takes the box into the bone's space, then the
        // world matrix places it where the bone is now. The result is a snapshot: draw does not
        // update it as the bone moves.
        _aabb.transform(root->getWorldMatrix() * _skin->getInvBindPose(root));
    }
}

void Mesh::refreshMeshCommand()
{
    // Does nothing until both the material and the index data are there, so setters can call it at
    // any stage.
    Pass* pass = firstPass(_material);
    if (!pass || !_meshIndexData) {
        return;
    }
    // Only the first pass's texture and program state enter the id, even when the technique has
    // more passes.
    Texture2D* texture = pass->getTexture();
    // The mesh's own blend: commands of equal ids are drawn as one batch
    // with the first one's state.
    _meshCommand.genMaterialID(texture ? texture->getName() : 0, pass->getGLProgramState(), getVertexBuffer(),
                               getIndexBuffer(), _blend);
    RenderState::StateBlock* block = _material->getStateBlock();
    // Each refresh turns face culling and depth testing on, overriding what the material's block
    // held before.
    block->setCullFace(true);
    block->setDepthTest(true);
}

// Fills every slot with a neutral value, since whole arrays are uploaded whatever the number of
// lights. With a limit of 4 and one light, slots 1 to 3 stay black with an inverse range of 0, and
// nothing remains from an earlier draw. While the limits stay the same, so do the array addresses,
// so pointers given to an earlier pass's state remain valid.
void Mesh::resetLightArrays()
{
    const Configuration* conf = Configuration::getInstance();
    const auto maxDir = static_cast<size_t>(conf->getMaxSupportDirLightInShader());
    const auto maxPoint = static_cast<size_t>(conf->getMaxSupportPointLightInShader());
    const auto maxSpot = static_cast<size_t>(conf->getMaxSupportSpotLightInShader());
    // assign keeps the storage once the sizes are reached.
    _dirLightUniformColorValues.assign(maxDir, Vec3::ZERO);
    _dirLightUniformDirValues.assign(maxDir, Vec3::ZERO);
    _pointLightUniformColorValues.assign(maxPoint, Vec3::ZERO);
    _pointLightUniformPositionValues.assign(maxPoint, Vec3::ZERO);
    _pointLightUniformRangeInverseValues.assign(maxPoint, 0.0f);
    _spotLightUniformColorValues.assign(maxSpot, Vec3::ZERO);
    _spotLightUniformPositionValues.assign(maxSpot, Vec3::ZERO);
    _spotLightUniformDirValues.assign(maxSpot, Vec3::ZERO);
    // Unused spots get the cosines of 0 and 90 degrees, along with a black colour.
    _spotLightUniformInnerAngleCosValues.assign(maxSpot, 1.0f);
    _spotLightUniformOuterAngleCosValues.assign(maxSpot, 0.0f);
    _spotLightUniformRangeInverseValues.assign(maxSpot, 0.0f);
}

// Has two paths. Without normals only ambient light counts, and it is multiplied into the colour
// uniform. With normals the lights are sorted by type into the member arrays and uploaded. The
// scene must not be null.
void Mesh::applyLightUniforms(Pass* pass, Scene* scene, const Vec4& color, uint32_t lightMask)
{
    GLProgramState* state = pass->getGLProgramState();
    if (!state) {
        return;
    }
    const std::vector<SceneLight*>& lights = scene->getLights();
    VertexAttribBinding* binding = pass->getVertexAttributeBinding();
    // The flags hold one bit per vertex attribute. A pass without a binding is treated as having
    // no normals.
    const bool hasNormals =
        binding && (binding->getVertexAttribsFlags() & (1u << GLProgram::VERTEX_ATTRIB_NORMAL)) != 0;
    if (!hasNormals) {
        Vec3 ambient = Vec3::ZERO;
        // Tells no ambient light apart from a black one: with none, the colour that draw set
        // stays; with a black one, the mesh turns black.
        bool any = false;
        for (const SceneLight* entry : lights) {
            const BaseLight* light = BaseLight::of(entry);
            if (light->getLightType() == LightType::AMBIENT && actsOn(light, lightMask)) {
                const Color3B& c = light->getDisplayedColor();
                const float i = light->getIntensity();
                ambient += Vec3(c.r * i, c.g * i, c.b * i);
                any = true;
            }
        }
        if (any) {
            // The sum was kept on the 0 to 255 scale and is brought to 0 to 1 once. An ambient
            // channel of 51 at intensity 1 gives 0.2, so a mesh colour of 0.5 becomes 0.1. Alpha
            // is left alone.
            ambient *= 1.0f / 255.0f;
            state->setUniformVec4(kColor, Vec4(color.x * ambient.x, color.y * ambient.y, color.z * ambient.z, color.w));
        }
        return;
    }

    // Must come before the sizes are read, because it is what gives the arrays their length.
    resetLightArrays();
    const size_t maxDir = _dirLightUniformColorValues.size();
    const size_t maxPoint = _pointLightUniformColorValues.size();
    const size_t maxSpot = _spotLightUniformColorValues.size();
    size_t dirs = 0;
    size_t points = 0;
    size_t spots = 0;
    Vec3 ambient = Vec3::ZERO;
    for (const SceneLight* entry : lights) {
        const BaseLight* light = BaseLight::of(entry);
        if (!actsOn(light, lightMask)) {
            continue;
        }
        const Vec3 colour = lightColor(light);
        switch (light->getLightType()) {
        case LightType::DIRECTIONAL:
            // Lights beyond the limit are dropped in the order of the scene's list, not by
            // brightness or distance. Those turned off or masked out were skipped above and use no
            // slot.
            if (dirs < maxDir) {
                _dirLightUniformColorValues[dirs] = colour;
                // The world direction carries the node's scale, so it is brought to unit length
                // here.
                _dirLightUniformDirValues[dirs] =
                    static_cast<const DirectionLight*>(light)->getDirectionInWorld().getNormalized();
                ++dirs;
            }
            break;
        case LightType::POINT:
            if (points < maxPoint) {
                const auto* point = static_cast<const PointLight*>(light);
                _pointLightUniformColorValues[points] = colour;
                _pointLightUniformPositionValues[points] = worldTranslation(point);
                // The inverse is stored in place of the range: a range of 200 becomes 0.005.
                _pointLightUniformRangeInverseValues[points] = 1.0f / point->getRange();
                ++points;
            }
            break;
        case LightType::SPOT:
            if (spots < maxSpot) {
                const auto* spot = static_cast<const SpotLight*>(light);
                _spotLightUniformColorValues[spots] = colour;
                _spotLightUniformPositionValues[spots] = worldTranslation(spot);
                _spotLightUniformDirValues[spots] = spot->getDirectionInWorld().getNormalized();
                _spotLightUniformInnerAngleCosValues[spots] = spot->getCosInnerAngle();
                _spotLightUniformOuterAngleCosValues[spots] = spot->getCosOuterAngle();
                _spotLightUniformRangeInverseValues[spots] = 1.0f / spot->getRange();
                ++spots;
            }
            break;
        case LightType::AMBIENT:
            // Ambient lights have no limit, because they are all summed into one colour.
            ambient += colour;
            break;
        }
    }
    // The full array length is sent, not the number of lights found, so unused slots overwrite old
    // values. A limit of 0 leaves an empty array and nothing to send.
    if (maxDir > 0) {
        state->setUniformVec3v(kDirColor, maxDir, _dirLightUniformColorValues.data());
        state->setUniformVec3v(kDirDirection, maxDir, _dirLightUniformDirValues.data());
    }
    if (maxPoint > 0) {
        state->setUniformVec3v(kPointColor, maxPoint, _pointLightUniformColorValues.data());
        state->setUniformVec3v(kPointPosition, maxPoint, _pointLightUniformPositionValues.data());
        state->setUniformFloatv(kPointRangeInverse, maxPoint, _pointLightUniformRangeInverseValues.data());
    }
    if (maxSpot > 0) {
        state->setUniformVec3v(kSpotColor, maxSpot, _spotLightUniformColorValues.data());
        state->setUniformVec3v(kSpotPosition, maxSpot, _spotLightUniformPositionValues.data());
        state->setUniformVec3v(kSpotDirection, maxSpot, _spotLightUniformDirValues.data());
        state->setUniformFloatv(kSpotInnerCos, maxSpot, _spotLightUniformInnerAngleCosValues.data());
        state->setUniformFloatv(kSpotOuterCos, maxSpot, _spotLightUniformOuterAngleCosValues.data());
        state->setUniformFloatv(kSpotRangeInverse, maxSpot, _spotLightUniformRangeInverseValues.data());
    }
    // Sent even when no ambient light acts: the sum is then zero and replaces the previous value.
    state->setUniformVec3(kAmbientColor, ambient);
}

void Mesh::draw(Renderer* renderer, float globalZOrder, const Mat4& transform, uint32_t flags, uint32_t lightMask,
                const Vec4& color, bool forceDepthWrite)
{
    (void)forceDepthWrite;
    // The buffer tests also cover missing index data, for which both getters return 0.
    if (!_visible || !_material || !renderer || getVertexBuffer() == 0 || getIndexBuffer() == 0) {
        return;
    }
    // Alpha alone can make a mesh transparent: 0.99 is enough, without the flag being set.
    const bool transparent = _isTransparent || color.w < 1.0f;
    const uint32_t commandFlags = transparent ? (flags | RenderCommand::FLAGS_RENDER_AS_3D) : flags;
    // A transparent mesh ignores the caller's global Z and uses 0, and it gains the 3D flag on top
    // of the caller's flags.
    _meshCommand.init(transparent ? 0.0f : globalZOrder, _material, getVertexBuffer(), getIndexBuffer(),
                      getPrimitiveType(), getIndexFormat(), getIndexCount(), transform, commandFlags);
    RenderState::StateBlock* block = _material->getStateBlock();
    block->setDepthWrite(true);
    // Transparent commands opt out of batching.
    _meshCommand.setSkipBatching(transparent);
    _meshCommand.setTransparent(transparent);
    _meshCommand.set3D(!_force2D);
    // An opaque mesh outside the 2D queue has blending turned off, whatever blend function is
    // stored.
    block->setBlend(_force2D || transparent);

    Scene* scene = Director::getInstance()->getRunningScene();
    // With no running scene or an empty light list, the light uniforms are not touched and the
    // plain colour below stands.
    const bool lit = scene && !scene->getLights().empty();
    if (Technique* technique = _material->getTechnique()) {
        for (Pass* pass : technique->getPasses()) {
            GLProgramState* state = pass->getGLProgramState();
            if (!state) {
                continue;
            }
            // Has to come before applyLightUniforms, which may replace this value with the colour
            // darkened or tinted by ambient light.
            state->setUniformVec4(kColor, color);
            if (_skin) {
                // The palette is passed as Vec4 rows, and its size is the number of those vectors,
                // not of bones.
                state->setUniformVec4v(kMatrixPalette, static_cast<size_t>(_skin->getMatrixPaletteSize()),
                                       _skin->getMatrixPalette());
            }
            if (lit) {
                applyLightUniforms(pass, scene, color, lightMask);
            }
        }
    }
    // The command is passed by address and belongs to the mesh, so the mesh has to stay alive, and
    // its command unchanged, for as long as the renderer uses that pointer.
    renderer->addCommand(&_meshCommand);
}

} // namespace fw
