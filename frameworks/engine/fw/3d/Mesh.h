// One drawable piece of a 3D model: a run of indices into shared vertex data
// with its own material, textures, blend function, optional skin and local
// box. Each draw refills the mesh's command in place, sets the colour, the
// skin's palette and the scene's lights, and queues the command.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "3d/Bundle3DData.h"
#include "base/Ref.h"
#include "math/AABB.h"
#include "math/BlendFunc.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "renderer/MeshCommand.h"
#include "renderer/MeshVertexAttrib.h"

namespace fw {

class GLProgramState;
class Material;
class MeshIndexData;
class MeshSkin;
class Pass;
class Renderer;
class Scene;
class Texture2D;

class Mesh : public Ref {
public:
    // Autoreleased; the skin may be null.
    static Mesh* create(const std::string& name, MeshIndexData* indexData, MeshSkin* skin = nullptr);

    // Retained; a new one recomputes the local box.
    void setMeshIndexData(MeshIndexData* indexData);
    MeshIndexData* getMeshIndexData() const { return _meshIndexData; }
    void setSkin(MeshSkin* skin);
    MeshSkin* getSkin() const { return _skin; }

    // A change calls the visibility callback.
    void setVisible(bool visible);
    bool isVisible() const { return _visible; }
    void setVisibilityChangedCallback(std::function<void()> callback) { _visibilityChanged = std::move(callback); }

    // The texture cache's texture of the path (the placeholder when it has
    // none) becomes the diffuse texture; the path is kept as given.
    void setTexture(const std::string& path);
    // Null becomes the placeholder: a 1 × 1 transparent texture shared under
    // "/dummyTexture". Diffuse and normal textures reach the material.
    void setTexture(Texture2D* texture, TextureData::Usage usage = TextureData::Diffuse, bool keepPath = true);
    // The diffuse texture; null before one is set.
    Texture2D* getTexture() const { return getTexture(TextureData::Diffuse); }
    Texture2D* getTexture(TextureData::Usage usage) const;
    // Path of the last diffuse texture.
    const std::string& getTextureFileName() const { return _texFile; }

    // Binds the material's passes to the vertex data, gives it the stored
    // textures and blend function. Retained.
    void setMaterial(Material* material);
    Material* getMaterial() const { return _material; }
    // A new material of one pass drawing with the state, keeping the current
    // material's render-state block.
    void setGLProgramState(GLProgramState* glProgramState);
    // The first pass's state; null without a material.
    GLProgramState* getGLProgramState() const;

    void setBlendFunc(const BlendFunc& blendFunc);
    const BlendFunc& getBlendFunc() const { return _blend; }
    // Draws in the 2D queue, blended, even when opaque.
    void setForce2DQueue(bool force2D) { _force2D = force2D; }
    bool isForce2DQueue() const { return _force2D; }
    // Transparent meshes draw at global Z 0 in the far-to-near 3D list.
    void setTransparent(bool transparent) { _isTransparent = transparent; }
    bool isTransparent() const { return _isTransparent; }

    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }

    ptrdiff_t getMeshVertexAttribCount() const;
    // An empty entry (size 0) for an index outside the layout.
    const MeshVertexAttrib& getMeshVertexAttribute(ptrdiff_t index) const;
    int getVertexSizeInBytes() const;

    // The index data's box, taken through the skin's root bone when skinned.
    void calculateAABB();
    const AABB& getAABB() const { return _aabb; }

    GLenum getPrimitiveType() const;
    ptrdiff_t getIndexCount() const;
    GLenum getIndexFormat() const { return GL_UNSIGNED_SHORT; }
    GLuint getVertexBuffer() const;
    GLuint getIndexBuffer() const;

    // Queues the mesh. Transparent (flagged, or colour alpha below 1) draws
    // at global Z 0 as a transparent 3D command; `forceDepthWrite` is
    // accepted for callers but depth write is always on. Nothing without a
    // material or GL buffers.
    void draw(Renderer* renderer, float globalZOrder, const Mat4& transform, uint32_t flags, uint32_t lightMask,
              const Vec4& color, bool forceDepthWrite);

    const MeshCommand& getMeshCommand() const { return _meshCommand; }

    // Without data until set; scripts construct one with new.
    Mesh() = default;
    ~Mesh() override;

protected:
    void refreshMeshCommand();
    void resetLightArrays();
    void applyLightUniforms(Pass* pass, Scene* scene, const Vec4& color, uint32_t lightMask);
    static Texture2D* getPlaceholderTexture();

    // Each retained.
    std::map<TextureData::Usage, Texture2D*> _textures;
    MeshSkin* _skin = nullptr;
    bool _visible = true;
    bool _isTransparent = false;
    bool _force2D = false;
    std::string _name;
    MeshCommand _meshCommand;
    MeshIndexData* _meshIndexData = nullptr;
    BlendFunc _blend{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
    bool _blendDirty = true;
    Material* _material = nullptr;
    AABB _aabb;
    std::function<void()> _visibilityChanged;

    // The program states read these by pointer when they draw, so they live
    // here and keep their storage from frame to frame.
    std::vector<Vec3> _dirLightUniformColorValues;
    std::vector<Vec3> _dirLightUniformDirValues;
    std::vector<Vec3> _pointLightUniformColorValues;
    std::vector<Vec3> _pointLightUniformPositionValues;
    std::vector<float> _pointLightUniformRangeInverseValues;
    std::vector<Vec3> _spotLightUniformColorValues;
    std::vector<Vec3> _spotLightUniformPositionValues;
    std::vector<Vec3> _spotLightUniformDirValues;
    std::vector<float> _spotLightUniformInnerAngleCosValues;
    std::vector<float> _spotLightUniformOuterAngleCosValues;
    std::vector<float> _spotLightUniformRangeInverseValues;
    std::string _texFile;
};

} // namespace fw
