// The base of the renders that draw every live particle as geometry of its
// own (quads, boxes, spheres) in one batched triangle mesh per frame. It owns
// the drawing resources: the mesh command, its state block, the texture and
// program state, and GL buffers sized once, at the first draw, for the
// system's quota.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/fwCreate.h"
#include "extensions/Particle3D/PA/renderers/PARender.h"
#include "math/BlendFunc.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "renderer/RenderState.h"

namespace fw {

class GLProgram;
class GLProgramState;
class IndexBuffer;
class MeshCommand;
class Texture2D;
class VertexBuffer;

// The vertex of the entity renders: 36 bytes, no padding.
struct ParticleVertex {
    Vec3 position;
    Vec2 texCoord;
    Vec4 color;
};

// The drawing resources of a render that draws one batched triangle mesh of
// ParticleVertex a frame: the mesh command, its state block (no culling, no
// depth test or write, blending; back faces named for when culling is
// turned on), the texture and program state, the GL buffers and their CPU
// arrays. It releases what it holds.
struct PAParticleMesh {
    PAParticleMesh();
    ~PAParticleMesh();
    PAParticleMesh(const PAParticleMesh&) = delete;
    PAParticleMesh& operator=(const PAParticleMesh&) = delete;

    // Replaces the program state with a retained one for program whose
    // position, texture and colour attributes read ParticleVertex's fields
    // (none without a program), and the command with a fresh transparent
    // one that is never batched.
    void useProgram(GLProgram* program);

    MeshCommand* command = nullptr;
    RenderState::StateBlock* stateBlock = nullptr;
    Texture2D* texture = nullptr;
    GLProgramState* programState = nullptr;
    IndexBuffer* indexBuffer = nullptr;
    VertexBuffer* vertexBuffer = nullptr;
    std::vector<ParticleVertex> vertices;
    std::vector<uint16_t> indices;
    std::string texFile;
};

class PAParticle3DEntityRender : public PARender {
public:
    // 16-bit indices can name at most this many vertices.
    static constexpr unsigned int MAX_VERTICES = 65536;

    ~PAParticle3DEntityRender() override;

    // Rebuilds the program state and the mesh command from the texture file,
    // and takes the depth flags into the drawing state again.
    void reset() override;

    MeshCommand* getMeshCommand() const { return _mesh.command; }
    RenderState::StateBlock* getMeshStateBlock() const { return _mesh.stateBlock; }
    Texture2D* getTexture() const { return _mesh.texture; }
    GLProgramState* getGLProgramState() const { return _mesh.programState; }
    VertexBuffer* getVertexBuffer() const { return _mesh.vertexBuffer; }
    IndexBuffer* getIndexBuffer() const { return _mesh.indexBuffer; }
    const std::string& getTexFile() const { return _mesh.texFile; }
    // This frame's vertices and indices as uploaded.
    const std::vector<ParticleVertex>& getVertices() const { return _mesh.vertices; }
    const std::vector<uint16_t>& getIndices() const { return _mesh.indices; }
    // How many particles the buffers hold: 0 before the first draw, then the
    // quota of that draw, cut to what 16-bit indices can reach. Live
    // particles beyond it are not drawn.
    unsigned int getParticleCapacity() const { return _capacity; }

protected:
    // fresh set up to draw texFile, autoreleased: the entity renders'
    // create(). Null stays null.
    template <class Render>
    static Render* autoreleasedWithTexture(Render* fresh, const std::string& texFile)
    {
        if (fresh) {
            fresh->setupRender(texFile);
            fresh->_mesh.texFile = texFile;
        }
        return autoreleased(fresh);
    }

    PAParticle3DEntityRender();

    // Program, texture, program state and mesh command for texFile; the
    // depth flags are read into the drawing state here, once.
    void setupRender(const std::string& texFile);
    // Creates both buffers for the quota (cut to the 16-bit range) on the
    // first call, and reserves the CPU arrays so later frames never
    // allocate. False when a buffer cannot be made: the frame is skipped.
    bool createBuffers(unsigned int quota, unsigned int verticesPerParticle, unsigned int indicesPerParticle);
    // Uploads the first vertexCount vertices and indexCount indices and
    // queues the mesh command.
    void submit(Renderer* renderer, const Mat4& transform, const BlendFunc& blendFunc, unsigned int vertexCount,
                unsigned int indexCount);
    // The visiting camera's right, up and backward axes in world space; the
    // world axes when no camera is visiting.
    static void cameraAxes(Vec3* right, Vec3* up, Vec3* backward);

    PAParticleMesh _mesh;
    unsigned int _capacity = 0;
};

} // namespace fw
