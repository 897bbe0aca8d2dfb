// Drawing a cube map around the camera with the built-in sky-box program:
// the program state, the buffers (inside a vertex array when one is usable)
// and the draw with its render states. Shared by the camera's sky-box brush
// and the sky-box node, which differ only in geometry and depth test.
#pragma once

#include <GLES2/gl2.h>

#include <cstddef>

#include "math/Mat4.h"
#include "math/Vec3.h"
#include "math/Vec4.h"

namespace fw {

class GLProgramState;
class TextureCube;

class SkyBoxDrawing {
public:
    SkyBoxDrawing() = default;
    ~SkyBoxDrawing();
    SkyBoxDrawing(const SkyBoxDrawing&) = delete;
    SkyBoxDrawing& operator=(const SkyBoxDrawing&) = delete;

    // A program state of "Shader3DSkybox" reading "a_position" as 3 floats;
    // false without the program.
    bool init();
    GLProgramState* getGLProgramState() const { return _glProgramState; }

    // Builds the GL objects (again, after the context was recreated): the
    // positions and the unsigned-byte triangle indices. Needs init().
    void build(const Vec3* vertices, size_t vertexCount, const unsigned char* indices, size_t indexCount);
    void deleteBuffers();

    // Sets "u_Env" (0 without a texture); the caller keeps the texture alive.
    void setTexture(const TextureCube* texture);

    // Draws with "u_color" and "u_cameraRot": depth test on with depthFunc
    // (depth writes switched on when writeDepth), back faces culled, no
    // blending, each applied to GL and recorded in the default state block.
    // Counts one batch and the vertices to the renderer's statistics.
    void draw(const Mat4& transform, const Vec4& color, const Mat4& cameraRotation, GLenum depthFunc, bool writeDepth);

private:
    GLProgramState* _glProgramState = nullptr;
    GLuint _vao = 0;
    GLuint _vertexBuffer = 0;
    GLuint _indexBuffer = 0;
    GLsizei _vertexCount = 0;
    GLsizei _indexCount = 0;
    // Whether the buffers were set up inside a vertex-array object.
    bool _usesVAO = false;
};

} // namespace fw
