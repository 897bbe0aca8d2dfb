// The 3D physics world's debug lines: the physics library describes bodies,
// contacts and constraints as coloured segments, gathered in one vertex
// array and drawn once a frame with a single custom command (GL lines, depth
// tested, in world coordinates under the current camera). Owned by its world.
#pragma once

#include <GLES2/gl2.h>
#include <LinearMath/btIDebugDraw.h>

#include "math/Mat4.h"
#include "renderer/CustomCommand.h"

namespace fw {

class GLProgram;
class Renderer;

class Physics3DDebugDrawer : public btIDebugDraw {
public:
    // 28 bytes: position, then red, green, blue, alpha.
    struct Vertex {
        float x, y, z;
        float r, g, b, a;
    };
    static constexpr int INITIAL_CAPACITY = 512;
    // Wireframe, constraints and constraint limits.
    static constexpr int DEFAULT_DEBUG_MODE = DBG_DrawWireframe | DBG_DrawConstraints | DBG_DrawConstraintLimits;

    // Needs the current GL context: it makes its buffer at once.
    Physics3DDebugDrawer();
    ~Physics3DDebugDrawer() override;

    Physics3DDebugDrawer(const Physics3DDebugDrawer&) = delete;
    Physics3DDebugDrawer& operator=(const Physics3DDebugDrawer&) = delete;

    using btIDebugDraw::drawLine;
    void drawLine(const btVector3& from, const btVector3& to, const btVector3& color) override;
    // The segment from the point along the normal for the distance.
    void drawContactPoint(const btVector3& PointOnB, const btVector3& normalOnB, btScalar distance, int lifeTime,
                          const btVector3& color) override;
    void reportErrorWarning(const char* warningString) override;
    void draw3dText(const btVector3& location, const char* textString) override;
    void setDebugMode(int debugMode) override { _debugMode = debugMode; }
    int getDebugMode() const override { return _debugMode; }

    // Forgets this frame's lines; the memory and the GL buffer stay.
    void clearLines() { _vertexCount = 0; }
    // Queues the lines (also none) for the renderer's next render.
    void draw(Renderer* renderer);

    int getVertexCount() const { return _vertexCount; }
    int getCapacity() const { return _capacity; }
    const Vertex* getVertices() const { return _vertices; }
    const CustomCommand& getCommand() const { return _command; }

private:
    void initBuffers();
    void reserveVertices(int count);
    void renderLines();

    GLuint _vertexArray = 0;
    GLuint _vertexBuffer = 0;
    int _capacity = 0;
    int _vertexCount = 0;
    Vertex* _vertices = nullptr;
    GLenum _blendSrc = GL_ONE;
    GLenum _blendDst = GL_ZERO;
    CustomCommand _command;
    // The renderer the command was last queued on, whose statistics it adds to.
    Renderer* _renderer = nullptr;
    GLProgram* _program = nullptr;
    bool _dirty = true;
    int _debugMode = DEFAULT_DEBUG_MODE;
};

} // namespace fw
