// Records what Recast's debug routines draw (points, lines, triangles) into
// one vertex array with a list of primitives, and plays lines and triangles
// back through one custom render command. Points are kept but not drawn.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

#include <DebugDraw.h>

#include "math/Color.h"
#include "math/Mat4.h"
#include "math/Vec3.h"
#include "renderer/CustomCommand.h"
#include "renderer/RenderState.h"

namespace fw {

class GLProgram;
class Renderer;

class NavMeshDebugDraw : public duDebugDraw {
public:
    struct Vertex {
        Vec3 position;
        Color4F color;
    };
    struct Primitive {
        GLenum type = GL_POINTS;
        bool depthMask = true;
        // Vertex indices [start, end): 32-bit, so a busy frame cannot wrap.
        uint32_t start = 0;
        uint32_t end = 0;
        float size = 1.0f;
    };

    NavMeshDebugDraw();
    ~NavMeshDebugDraw() override;
    NavMeshDebugDraw(const NavMeshDebugDraw&) = delete;
    NavMeshDebugDraw& operator=(const NavMeshDebugDraw&) = delete;

    void depthMask(bool state) override;
    void texture(bool state) override;
    void begin(duDebugDrawPrimitives prim, float size = 1.0f) override;
    void vertex(const float* pos, unsigned int color) override;
    void vertex(float x, float y, float z, unsigned int color) override;
    void vertex(const float* pos, unsigned int color, const float* uv) override;
    void vertex(float x, float y, float z, unsigned int color, float u, float v) override;
    void end() override;

    // Empties the vertices and primitives.
    void reset();
    // Queues the playback command.
    void draw(Renderer* renderer);

    const std::vector<Vertex>& getVertices() const { return _vertices; }
    const std::vector<Primitive>& getPrimitives() const { return _primitives; }
    bool isPrimitiveOpen() const { return _open; }
    const CustomCommand& getCommand() const { return _command; }

private:
    void onDraw(const Mat4& transform, uint32_t flags);

    std::vector<Vertex> _vertices;
    std::vector<Primitive> _primitives;
    Primitive _current;
    bool _open = false;
    Renderer* _renderer = nullptr;
    CustomCommand _command;
    RenderState::StateBlock* _stateBlock = nullptr;
    bool _currentDepthMask = true;
    // Made at the first playback, so a mesh can load without a GL context.
    GLuint _vbo = 0;
    bool _dirtyBuffer = true;
};

} // namespace fw
