// How a camera clears its background before the scene is visited through it:
// not at all, to a depth, to a colour and a depth, or with a sky box. Brushes
// draw at once with GL calls, not through render commands.
#pragma once

#include <GLES2/gl2.h>

#include <string>

#include "base/Ref.h"
#include "math/Color.h"
#include "renderer/SkyBoxDrawing.h"
#include "renderer/VertexTypes.h"

namespace fw {

class Camera;
class CameraBackgroundColorBrush;
class CameraBackgroundDepthBrush;
class CameraBackgroundSkyBoxBrush;
class GLProgramState;
class TextureCube;

class CameraBackgroundBrush : public Ref {
public:
    enum class BrushType {
        NONE = 0,
        DEPTH = 1,
        COLOR = 2,
        SKYBOX = 3,
    };

    // Autoreleased, or null when the brush cannot be made.
    static CameraBackgroundBrush* createNoneBrush();
    static CameraBackgroundDepthBrush* createDepthBrush(float depth = 1.0f);
    static CameraBackgroundColorBrush* createColorBrush(const Color4F& color, float depth);
    static CameraBackgroundSkyBoxBrush* createSkyboxBrush(const std::string& positiveX, const std::string& negativeX,
                                                          const std::string& positiveY, const std::string& negativeY,
                                                          const std::string& positiveZ, const std::string& negativeZ);

    // Not initialised: it draws nothing until init() has run.
    CameraBackgroundBrush() = default;
    ~CameraBackgroundBrush() override;

    virtual BrushType getBrushType() const { return BrushType::NONE; }
    // The none brush leaves the frame as it is.
    virtual void drawBackground(Camera* camera) { (void)camera; }
    virtual bool isValid() { return true; }
    virtual bool init() { return true; }

    GLProgramState* getGLProgramState() const { return _glProgramState; }

protected:
    GLProgramState* _glProgramState = nullptr;
};

// Writes a fixed depth over the whole viewport, colour writes off.
class CameraBackgroundDepthBrush : public CameraBackgroundBrush {
public:
    static CameraBackgroundDepthBrush* create(float depth);

    CameraBackgroundDepthBrush() = default;

    BrushType getBrushType() const override { return BrushType::DEPTH; }
    void drawBackground(Camera* camera) override;
    bool init() override;

    void setDepth(float depth) { _depth = depth; }
    float getDepth() const { return _depth; }

protected:
    float _depth = 0.0f;
    bool _clearColor = false;
    V3F_C4B_T2F_Quad _quad;
};

// The depth brush with colour writes on: the quad's colour fills the viewport.
class CameraBackgroundColorBrush : public CameraBackgroundDepthBrush {
public:
    static CameraBackgroundColorBrush* create(const Color4F& color, float depth);

    CameraBackgroundColorBrush() = default;

    BrushType getBrushType() const override { return BrushType::COLOR; }
    bool init() override;
    void setColor(const Color4F& color);
};

// A cube map drawn on the far plane around the camera, turned by the camera's
// rotation.
class CameraBackgroundSkyBoxBrush : public CameraBackgroundBrush {
public:
    // Faces +X, -X, +Y, -Y, +Z, -Z. Null when the cube texture cannot be made.
    static CameraBackgroundSkyBoxBrush* create(const std::string& positiveX, const std::string& negativeX,
                                               const std::string& positiveY, const std::string& negativeY,
                                               const std::string& positiveZ, const std::string& negativeZ);
    // Without a texture.
    static CameraBackgroundSkyBoxBrush* create();

    CameraBackgroundSkyBoxBrush() = default;
    ~CameraBackgroundSkyBoxBrush() override;

    BrushType getBrushType() const override { return BrushType::SKYBOX; }
    void drawBackground(Camera* camera) override;
    bool init() override;
    bool isValid() override { return _actived; }

    void setTexture(TextureCube* texture);
    TextureCube* getTexture() const { return _texture; }
    void setActived(bool actived) { _actived = actived; }
    bool isActived() const { return _actived; }
    void setTextureValid(bool valid) { _textureValid = valid; }

protected:
    void initBuffer();

    SkyBoxDrawing _drawing;
    TextureCube* _texture = nullptr;
    bool _actived = true;
    bool _textureValid = true;
};

} // namespace fw
