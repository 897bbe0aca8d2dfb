// Turns a frame's render commands into GL calls: files them into render
// queues during the visit, sorts each queue, walks it list by list with fixed
// GL state, batches 2D triangles and 3D meshes of equal material, and forgets
// every command at the end of the frame. Also clears the frame and keeps the
// draw statistics the director shows.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <vector>

#include "math/Color.h"
#include "math/Geometry.h"
#include "math/Mat4.h"
#include "renderer/RenderCommand.h"
#include "renderer/VertexTypes.h"

namespace fw {

class GroupCommandManager;
class MeshCommand;
class RenderCommand;
struct RenderPassView;
class TrianglesCommand;

// One queue's commands in five lists by global order and 3D kind, plus the GL
// state saved while the queue is drawn.
class RenderQueue {
public:
    enum QUEUE_GROUP {
        // Global order < 0.
        GLOBALZ_NEG = 0,
        // Global order 0, 3D, opaque.
        OPAQUE_3D = 1,
        // Global order 0, 3D, transparent: sorted far to near.
        TRANSPARENT_3D = 2,
        // Global order 0, 2D (also NaN orders).
        GLOBALZ_ZERO = 3,
        // Global order > 0.
        GLOBALZ_POS = 4,
        QUEUE_COUNT = 5,
    };

    void push_back(RenderCommand* command)
    {
        const float z = command->getGlobalOrder();
        if (z < 0) {
            _commands[GLOBALZ_NEG].push_back(command);
        } else if (z > 0) {
            _commands[GLOBALZ_POS].push_back(command);
        } else if (!command->is3D()) {
            // NaN lands here too: it is neither below nor above 0.
            _commands[GLOBALZ_ZERO].push_back(command);
        } else if (command->isTransparent()) {
            _commands[TRANSPARENT_3D].push_back(command);
        } else {
            _commands[OPAQUE_3D].push_back(command);
        }
    }
    size_t size() const;
    void sort();
    // Empties the lists; their room is kept for the next frame.
    void clear();

    const std::vector<RenderCommand*>& getSubQueue(QUEUE_GROUP group) const { return _commands[group]; }
    size_t getSubQueueSize(QUEUE_GROUP group) const { return _commands[group].size(); }

    void saveRenderState();
    void restoreRenderState();

private:
    friend class Renderer;

    std::vector<RenderCommand*> _commands[QUEUE_COUNT];
    bool _isCullEnabled = false;
    bool _isDepthEnabled = false;
    GLboolean _isDepthWrite = GL_FALSE;
    // Set while the queue is drawn, so a group command inside it that names
    // it (or an enclosing queue) cannot recurse forever.
    bool _visiting = false;
};

class Renderer {
public:
    // The 2D batch: vertices and indices of consecutive triangles commands.
    static constexpr int VBO_SIZE = 65536;
    static constexpr int INDEX_VBO_SIZE = VBO_SIZE * 6 / 4;
    static constexpr int BATCH_TRIAGCOMMAND_RESERVED_SIZE = 64;
    static constexpr int INITIAL_BATCH_CAPACITY = 500;

    Renderer();
    ~Renderer();

    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Sets up the GL buffers; until then nothing touches GL and render()
    // draws nothing (but still forgets the queued commands).
    void initGLView();
    bool isGLViewAssigned() const { return _glViewAssigned; }

    // Files the command into the queue on top of the group stack. Not retained.
    void addCommand(RenderCommand* command)
    {
        if (command) {
            _renderGroups[static_cast<size_t>(_commandGroupStack.back())].push_back(command);
        }
    }
    void pushGroup(int renderQueueID);
    // The bottom entry (the main queue) is never popped.
    void popGroup();
    // Appends an empty queue and returns its id.
    int createRenderQueue();

    // Draws what the frame queued, then forgets it.
    void render();
    // Forgets what the frame queued.
    void clean();

    // Clears colour and depth with the clear colour.
    void clear();
    // The frame's clears: the renderer's own (above), then every frame
    // buffer's (FrameBuffer::clearAllFBOs). Where the default frame buffer
    // is the bound one the two cover the same target, and one clear leaves
    // what the two would: its colour and stencil, and the depth the
    // renderer's clear writes (the frame buffer's own clear runs with depth
    // writes off).
    void clearFrame();
    void setClearColor(const Color4F& clearColor) { _clearColor = clearColor; }
    const Color4F& getClearColor() const { return _clearColor; }

    // Depth test and write for the 2D lists.
    void setDepthTest(bool enable);
    bool getDepthTest() const { return _isDepthTestFor2D; }

    // The camera pass being drawn, as the scene describes it: set when each
    // camera's pass begins, null outside passes. Not owned.
    void setPassView(const RenderPassView* view) { _passView = view; }
    const RenderPassView* getPassView() const { return _passView; }

    // False when a node of this size under this transform would fall outside
    // the visible rectangle; only the running scene's default camera culls
    // (the pass view says whether it is drawing).
    bool checkVisibility(const Mat4& transform, const Size& size);

    void clearDrawStats()
    {
        _drawnBatches = 0;
        _drawnVertices = 0;
    }
    void addDrawnBatches(uint64_t number) { _drawnBatches += number; }
    void addDrawnVertices(uint64_t number) { _drawnVertices += number; }
    uint64_t getDrawnBatches() const { return _drawnBatches; }
    uint64_t getDrawnVertices() const { return _drawnVertices; }

    // Whether a batch of texel-aligned commands (TrianglesCommand::
    // setTexelAligned) that the projection shows one unit to one window
    // pixel is sampled nearest, which draws the same picture as the
    // texture's linear filtering with less work. On by default; off, every
    // batch samples as its texture says.
    void setNearestWhenTexelAligned(bool enabled) { _nearestWhenTexelAligned = enabled; }
    bool isNearestWhenTexelAligned() const { return _nearestWhenTexelAligned; }

    GroupCommandManager* getGroupCommandManager() const { return _groupCommandManager; }
    size_t getRenderQueueCount() const { return _renderGroups.size(); }
    // `id` below getRenderQueueCount().
    const RenderQueue& getRenderQueue(int id) const { return _renderGroups[static_cast<size_t>(id)]; }
    // Entries of the table that describes one flush's draw calls.
    int getBatchCapacity() const { return _triBatchesToDrawCapacity; }

private:
    // One draw call of a flush: a run of indices drawn with one command's material.
    struct TriBatchToDraw {
        TrianglesCommand* cmd;
        GLsizei indicesToDraw;
        GLsizei offset;
        // Every command of the run is texel-aligned and moved by whole units.
        bool texelAligned;
    };

    void setupBuffer();
    void setupVBOAndVAO();
    void setupVBO();

    void visitRenderQueue(RenderQueue& queue);
    void processRenderCommand(RenderCommand* command);
    void set2DState();
    void set3DState(bool transparent);

    void flush();
    void flush2D();
    void flush3D();
    void drawBatchedTriangles();
    // Gives the bound buffer at `target` (`which`: 0 vertices, 1 indices)
    // the bytes at `data`: new storage only when they do not fit in what it has.
    void uploadBatch(GLenum target, int which, GLsizeiptr bytes, const void* data);
    void setupQuadIndexBuffer();
    bool acceptsTriangles(const TrianglesCommand* cmd) const;

    Color4F _clearColor{0.0f, 0.0f, 0.0f, 1.0f};
    std::vector<int> _commandGroupStack;
    std::vector<RenderQueue> _renderGroups;

    MeshCommand* _lastBatchedMeshCommand = nullptr;
    std::vector<TrianglesCommand*> _queuedTriangleCommands;

    V3F_C4B_T2F _verts[VBO_SIZE];
    GLushort _indices[INDEX_VBO_SIZE];

    GLuint _buffersVAO = 0;
    // [0] vertices, [1] indices.
    GLuint _buffersVBO[2] = {0, 0};
    // Bytes of storage GL holds for each of them: a batch that fits is
    // written into it, and only a larger one gives it new storage.
    GLsizeiptr _bufferBytes[2] = {0, 0};
    // The quad index pattern (0 1 2 3 2 1, then the same 4 on) for a full
    // batch, uploaded once: a batch of quads alone draws with it and
    // uploads no indices.
    GLuint _quadIndexBuffer = 0;
    // Decided when the buffers are set up, so the draw path always matches
    // the objects that exist.
    bool _useVAO = false;
    bool _useMapBuffer = false;

    int _triBatchesToDrawCapacity = INITIAL_BATCH_CAPACITY;
    std::vector<TriBatchToDraw> _triBatchesToDraw;

    int _filledVertex = 0;
    int _filledIndex = 0;

    bool _glViewAssigned = false;
    uint64_t _drawnBatches = 0;
    uint64_t _drawnVertices = 0;
    bool _isDepthTestFor2D = false;
    bool _nearestWhenTexelAligned = true;

    GroupCommandManager* _groupCommandManager = nullptr;
    const RenderPassView* _passView = nullptr;
};

} // namespace fw
