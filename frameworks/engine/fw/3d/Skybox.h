// A cube map drawn around the camera as the scene's background: one
// screen-covering quad that looks the sky up along the viewing direction, so
// only the camera's rotation and field of view matter.
#pragma once

#include <GLES2/gl2.h>

#include <string>

#include "2d/Node.h"
#include "renderer/CustomCommand.h"
#include "renderer/SkyBoxDrawing.h"

namespace fw {

class TextureCube;

class Skybox : public Node {
public:
    // Untextured until setTexture.
    static Skybox* create();
    // Faces +X, -X, +Y, -Y, +Z, -Z. Returns the sky box even when the cube
    // texture cannot be made (it then draws untextured).
    static Skybox* create(const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
                          const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ);

    Skybox() = default;
    ~Skybox() override;

    bool init() override;
    bool init(const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
              const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ);

    void setTexture(TextureCube* texture);
    TextureCube* getTexture() const { return _texture; }

    // Builds the GL buffers again, after the GL context was recreated.
    void reload();

    void draw(Renderer* renderer, const Mat4& transform, uint32_t flags) override;

protected:
    void onDraw(const Mat4& transform, uint32_t flags);

    // The program, buffers and draw shared with the camera's sky-box brush.
    SkyBoxDrawing _drawing;
    CustomCommand _customCommand;
    // What the queued command draws with (kept here so queueing copies nothing).
    Mat4 _drawTransform;
    uint32_t _drawFlags = 0;
    TextureCube* _texture = nullptr;
};

} // namespace fw
