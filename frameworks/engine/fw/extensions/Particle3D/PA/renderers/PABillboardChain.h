// Chains of points drawn as camera-facing strips: each chain is a ring of
// elements (position, width, texture coordinate, colour), and each element
// becomes two vertices spread across the strip, perpendicular to the chain
// and to the eye. All chains of one object share one vertex buffer, one
// index buffer and one draw command. A plain object: its owner news and
// deletes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "extensions/Particle3D/PA/renderers/PAParticle3DEntityRender.h"
#include "math/Mat4.h"
#include "math/Quaternion.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "renderer/RenderState.h"

namespace fw {

class GLProgramState;
class IndexBuffer;
class MeshCommand;
class ParticleSystem3D;
class Renderer;
class Texture2D;
class VertexBuffer;

class PABillboardChain {
public:
    struct ChainElement {
        ChainElement() = default;
        ChainElement(const Vec3& position, float width, float texCoord, const Vec4& color,
                     const Quaternion& orientation)
            : position(position), width(width), texCoord(texCoord), color(color), orientation(orientation)
        {
        }

        Vec3 position;
        float width = 0.0f;
        float texCoord = 0.0f;
        Vec4 color;
        // Carried for the owner; not used for drawing.
        Quaternion orientation;
    };

    struct ChainSegment {
        size_t start = 0;
        size_t head = 0;
        size_t tail = 0;
    };

    enum TexCoordDirection : int32_t {
        // The chain's coordinate runs along u, the other range along v.
        TCD_U = 0,
        // The chain's coordinate runs along v, the other range along u.
        TCD_V = 1,
    };

    // Marks an empty chain's head and tail.
    static constexpr size_t NO_ELEMENT = static_cast<size_t>(-1);
    // Vertex numbers are 16-bit and every slot has two vertices, so one
    // object holds at most this many slots (chains x elements per chain);
    // larger requests are cut down to it.
    static constexpr size_t MAX_SLOTS = 32768;

    // The name is accepted and not kept.
    PABillboardChain(const std::string& name, const std::string& texFile = "", size_t maxElementsPerChain = 20,
                     size_t chainCount = 1, bool useTexCoords = true, bool useVertexColours = true,
                     bool dynamic = true);
    virtual ~PABillboardChain();

    PABillboardChain(const PABillboardChain&) = delete;
    PABillboardChain& operator=(const PABillboardChain&) = delete;

    // Both empty every chain; the count of slots stays within MAX_SLOTS.
    virtual void setMaxElementsPerChain(size_t maxElements);
    virtual size_t getMaxElementsPerChain() const { return _maxElementsPerChain; }
    virtual void setChainCount(size_t numChains);
    virtual size_t getChainCount() const { return _chainCount; }
    virtual void setUseTexCoords(bool use);
    virtual bool getUseTexCoords() const { return _useTexCoords; }
    virtual void setTexCoordDirection(TexCoordDirection direction);
    virtual TexCoordDirection getTexCoordDirection() const { return _texCoordDirection; }
    // Texture coordinates across the strip: first on the minus side, second
    // on the plus side.
    virtual void setOtherTexCoordRange(float start, float end);
    virtual const float* getOtherTexCoordRange() const { return _otherTexCoordRange; }
    virtual void setUseVertexColours(bool use);
    virtual bool getUseVertexColours() const { return _useVertexColours; }
    virtual void setDynamic(bool dynamic);
    virtual bool isDynamic() const { return _dynamic; }

    // Adds a newest element; a full chain drops its oldest. A chain number
    // out of range, or chains of no slots, take nothing.
    virtual void pushElement(size_t chainIndex, const ChainElement& element);
    // Drops the oldest element.
    virtual void popElement(size_t chainIndex);
    // Element 0 is the newest. Out of range: nothing is written, and the
    // getter returns a default element.
    virtual void setElement(size_t chainIndex, size_t elementIndex, const ChainElement& element);
    virtual const ChainElement& getElement(size_t chainIndex, size_t elementIndex) const;
    // 0 for an empty chain.
    virtual size_t getElementCount(size_t chainIndex) const;
    virtual void clearChain(size_t chainIndex);
    virtual void clearAllChains();

    // Queues one mesh command for every chain; nothing without chains.
    void render(Renderer* renderer, const Mat4& transform, ParticleSystem3D* system);
    // Straight onto the drawing state.
    void setDepthTestEnabled(bool enabled);
    void setDepthWriteEnabled(bool enabled);

    const std::vector<ParticleVertex>& getVertices() const { return _mesh.vertices; }
    const std::vector<uint16_t>& getIndices() const { return _mesh.indices; }
    const ChainSegment& getSegment(size_t chainIndex) const { return _segments[chainIndex]; }
    MeshCommand* getMeshCommand() const { return _mesh.command; }
    RenderState::StateBlock* getMeshStateBlock() const { return _mesh.stateBlock; }
    Texture2D* getTexture() const { return _mesh.texture; }
    VertexBuffer* getVertexBuffer() const { return _mesh.vertexBuffer; }
    IndexBuffer* getIndexBuffer() const { return _mesh.indexBuffer; }

protected:
    virtual void resizeContainers();
    virtual void setupVertexLayout() {}
    virtual void recreateBuffers();
    virtual void fillVertices(const Mat4& cameraTransform);
    virtual void fillIndices();

    // Program, program state and mesh command for the texture file; the
    // drawing state starts with depth test on, depth write off and back
    // faces culled.
    void setupRender(const std::string& texFile);
    // The slot after s in its ring (towards the tail), and before it.
    size_t nextSlot(size_t slot) const { return slot + 1 == _maxElementsPerChain ? 0 : slot + 1; }
    size_t previousSlot(size_t slot) const { return slot == 0 ? _maxElementsPerChain - 1 : slot - 1; }
    bool hasChain(size_t chainIndex) const { return chainIndex < _segments.size(); }
    void markAllDirty() { _verticesDirty = _indicesDirty = _buffersDirty = true; }

    size_t _maxElementsPerChain;
    size_t _chainCount;
    bool _useTexCoords;
    bool _useVertexColours;
    bool _dynamic;
    bool _buffersDirty = true;
    bool _indicesDirty = true;
    bool _verticesDirty = true;
    TexCoordDirection _texCoordDirection = TCD_U;
    float _otherTexCoordRange[2] = {0.0f, 1.0f};
    std::vector<ChainElement> _elements;
    std::vector<ChainSegment> _segments;

    PAParticleMesh _mesh;

private:
    // Rebuilds the program state and mesh command for textured or
    // colour-only drawing, leaving the drawing state as the owner set it.
    void useProgram(bool textured);
};

} // namespace fw
