#include "renderer/Renderer.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/Configuration.h"
#include "base/fwLog.h"
#include "renderer/BatchCommand.h"
#include "renderer/CustomCommand.h"
#include "renderer/DirectorBridge.h"
#include "renderer/FrameBuffer.h"
#include "renderer/GLExtensions.h"
#include "renderer/GLFrameState.h"
#include "renderer/GLStateCache.h"
#include "renderer/GroupCommand.h"
#include "renderer/MeshCommand.h"
#include "renderer/PrimitiveCommand.h"
#include "renderer/QuadCommand.h"
#include "renderer/RenderPassView.h"
#include "renderer/RenderState.h"
#include "renderer/TrianglesCommand.h"

namespace fw {

namespace {

// The default block mirrors the context; it is absent only outside the
// director's life, when there is nothing to record into.
template <typename Change>
void recordDefault(Change change)
{
    if (RenderState::StateBlock* defaults = RenderState::StateBlock::getDefault()) {
        change(defaults);
    }
}

void enableCap(GLenum cap, bool on)
{
    if (on) {
        glEnable(cap);
    } else {
        glDisable(cap);
    }
}

// NaN depths sort as the nearest, so the order stays a strict weak one.
float depthKey(const RenderCommand* command)
{
    const float depth = command->getDepth();
    return std::isnan(depth) ? -INFINITY : depth;
}

void setVertexPointers()
{
    constexpr GLsizei stride = sizeof(V3F_C4B_T2F);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const GLvoid*>(offsetof(V3F_C4B_T2F, vertices)));
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                          reinterpret_cast<const GLvoid*>(offsetof(V3F_C4B_T2F, colors)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<const GLvoid*>(offsetof(V3F_C4B_T2F, texCoords)));
}

} // namespace

// ---- RenderQueue

size_t RenderQueue::size() const
{
    size_t total = 0;
    for (const auto& list : _commands) {
        total += list.size();
    }
    return total;
}

void RenderQueue::sort()
{
    std::sort(_commands[TRANSPARENT_3D].begin(), _commands[TRANSPARENT_3D].end(),
              [](const RenderCommand* a, const RenderCommand* b) { return depthKey(a) > depthKey(b); });
    const auto byGlobalOrder = [](const RenderCommand* a, const RenderCommand* b) {
        return a->getGlobalOrder() < b->getGlobalOrder();
    };
    std::sort(_commands[GLOBALZ_NEG].begin(), _commands[GLOBALZ_NEG].end(), byGlobalOrder);
    std::sort(_commands[GLOBALZ_POS].begin(), _commands[GLOBALZ_POS].end(), byGlobalOrder);
}

void RenderQueue::clear()
{
    for (auto& list : _commands) {
        list.clear();
    }
}

void RenderQueue::saveRenderState()
{
    _isDepthEnabled = glIsEnabled(GL_DEPTH_TEST) == GL_TRUE;
    _isCullEnabled = glIsEnabled(GL_CULL_FACE) == GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &_isDepthWrite);
}

void RenderQueue::restoreRenderState()
{
    enableCap(GL_CULL_FACE, _isCullEnabled);
    enableCap(GL_DEPTH_TEST, _isDepthEnabled);
    glDepthMask(_isDepthWrite);
    const bool cull = _isCullEnabled;
    const bool depthTest = _isDepthEnabled;
    const bool depthWrite = _isDepthWrite == GL_TRUE;
    recordDefault([&](RenderState::StateBlock* defaults) {
        defaults->setCullFace(cull);
        defaults->setDepthTest(depthTest);
        defaults->setDepthWrite(depthWrite);
    });
}

// ---- Renderer: life and frame-level operations

Renderer::Renderer()
{
    _groupCommandManager = new (std::nothrow) GroupCommandManager(this);
    _commandGroupStack.push_back(0);
    _renderGroups.emplace_back();
    _queuedTriangleCommands.reserve(BATCH_TRIAGCOMMAND_RESERVED_SIZE);
    _triBatchesToDrawCapacity = INITIAL_BATCH_CAPACITY;
    _triBatchesToDraw.resize(static_cast<size_t>(_triBatchesToDrawCapacity));
}

Renderer::~Renderer()
{
    _renderGroups.clear();
    if (_groupCommandManager) {
        // Group commands may outlive the renderer; their pool must not reach it.
        _groupCommandManager->_renderer = nullptr;
        _groupCommandManager->release();
        _groupCommandManager = nullptr;
    }
    if (_glViewAssigned) {
        glDeleteBuffers(2, _buffersVBO);
        glDeleteBuffers(1, &_quadIndexBuffer);
    }
    if (_buffersVAO != 0) {
        if (const auto deleteVertexArrays = glExt().deleteVertexArraysOES) {
            deleteVertexArrays(1, &_buffersVAO);
        }
        GL::bindVAO(0);
    }
}

void Renderer::initGLView()
{
    // A second view reuses the buffers made for the first.
    if (!_glViewAssigned) {
        setupBuffer();
    }
    _glViewAssigned = true;
}

void Renderer::setupBuffer()
{
    const Configuration* configuration = Configuration::getInstance();
    const GLExtFunctions& ext = glExt();
    _useVAO = configuration && configuration->supportsShareableVAO() && ext.genVertexArraysOES &&
              ext.bindVertexArrayOES && ext.deleteVertexArraysOES;
    // Buffer mapping only where the context names the extension and gave its
    // entry points; otherwise the upload copies through glBufferData.
    _useMapBuffer = configuration && configuration->supportsMapBuffer() &&
                    configuration->checkForGLExtension("GL_OES_mapbuffer") && ext.mapBufferOES && ext.unmapBufferOES;
    if (_useVAO) {
        setupVBOAndVAO();
    } else {
        setupVBO();
    }
    setupQuadIndexBuffer();
}

void Renderer::setupQuadIndexBuffer()
{
    // _indices is only scratch between batches: it lends its room for the
    // pattern's upload.
    fillQuadIndices(_indices, INDEX_VBO_SIZE / 6);
    glGenBuffers(1, &_quadIndexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadIndexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(_indices), _indices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void Renderer::uploadBatch(GLenum target, int which, GLsizeiptr bytes, const void* data)
{
    if (bytes > _bufferBytes[which]) {
        glBufferData(target, bytes, data, GL_DYNAMIC_DRAW);
        _bufferBytes[which] = bytes;
    } else if (bytes > 0) {
        glBufferSubData(target, 0, bytes, data);
    }
}

void Renderer::setupVBOAndVAO()
{
    glExt().genVertexArraysOES(1, &_buffersVAO);
    GL::bindVAO(_buffersVAO);

    glGenBuffers(2, _buffersVBO);
    glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
    glBufferData(GL_ARRAY_BUFFER, sizeof(_verts), nullptr, GL_DYNAMIC_DRAW);
    _bufferBytes[0] = sizeof(_verts);
    for (GLuint attribute = 0; attribute < 3; ++attribute) {
        glEnableVertexAttribArray(attribute);
    }
    setVertexPointers();

    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(_indices), nullptr, GL_DYNAMIC_DRAW);
    _bufferBytes[1] = sizeof(_indices);

    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

void Renderer::setupVBO()
{
    glGenBuffers(2, _buffersVBO);
}

void Renderer::pushGroup(int renderQueueID)
{
    // A group without a valid queue keeps its commands in the main queue, and
    // the stack stays balanced for the matching pop.
    if (renderQueueID < 0 || static_cast<size_t>(renderQueueID) >= _renderGroups.size()) {
        log("Renderer::pushGroup: no render queue %d; its commands go to the main queue", renderQueueID);
        renderQueueID = 0;
    }
    _commandGroupStack.push_back(renderQueueID);
}

void Renderer::popGroup()
{
    if (_commandGroupStack.size() <= 1) {
        log("Renderer::popGroup: the main queue is never popped");
        return;
    }
    _commandGroupStack.pop_back();
}

int Renderer::createRenderQueue()
{
    _renderGroups.emplace_back();
    return static_cast<int>(_renderGroups.size()) - 1;
}

void Renderer::render()
{
    if (_glViewAssigned) {
        for (RenderQueue& queue : _renderGroups) {
            queue.sort();
        }
        visitRenderQueue(_renderGroups[0]);
    }
    clean();
}

void Renderer::clean()
{
    for (RenderQueue& queue : _renderGroups) {
        queue.clear();
    }
    _queuedTriangleCommands.clear();
    _filledVertex = 0;
    _filledIndex = 0;
    _lastBatchedMeshCommand = nullptr;
}

void Renderer::clear()
{
    // Without a GL view there is no context to clear; the frame still runs.
    if (!_glViewAssigned) {
        return;
    }
    glDepthMask(GL_TRUE);
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    recordDefault([](RenderState::StateBlock* defaults) { defaults->setDepthWrite(false); });
}

void Renderer::clearFrame()
{
    experimental::FrameBuffer* frameBuffer = experimental::FrameBuffer::getDefaultFBO();
    GLint bound = -1;
    if (_glViewAssigned && frameBuffer) {
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    }
    if (!frameBuffer || bound < 0 || static_cast<GLuint>(bound) != frameBuffer->getFBO()) {
        clear();
        experimental::FrameBuffer::clearAllFBOs();
        return;
    }
    const Color4F& color = frameBuffer->getClearColor();
    glDepthMask(GL_TRUE);
    glClearColor(color.r, color.g, color.b, color.a);
    glClearStencil(frameBuffer->getClearStencil());
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glDepthMask(GL_FALSE);
    recordDefault([](RenderState::StateBlock* defaults) { defaults->setDepthWrite(false); });
    experimental::FrameBuffer::clearAllFBOs(frameBuffer);
}

void Renderer::setDepthTest(bool enable)
{
    if (_glViewAssigned) {
        if (enable) {
            glClearDepthf(1.0f);
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(GL_LEQUAL);
            recordDefault([](RenderState::StateBlock* defaults) {
                defaults->setDepthTest(true);
                defaults->setDepthFunction(GL_LEQUAL);
            });
        } else {
            glDisable(GL_DEPTH_TEST);
            recordDefault([](RenderState::StateBlock* defaults) { defaults->setDepthTest(false); });
        }
    }
    _isDepthTestFor2D = enable;
}

bool Renderer::checkVisibility(const Mat4& transform, const Size& size)
{
    const RenderPassView* view = _passView;
    // No pass, or a camera other than the running scene's default one: no culling.
    if (!view || !view->culls) {
        return true;
    }

    const float halfW = size.width * 0.5f;
    const float halfH = size.height * 0.5f;
    const float* m = transform.m;
    // The box's half extents along x and y: the larger of |a + b| and
    // |a - b|, which is |a| + |b| in floating point too.
    const float ex = std::fabs(halfW * m[0]) + std::fabs(halfH * m[4]);
    const float ey = std::fabs(halfW * m[1]) + std::fabs(halfH * m[5]);

    // A box on the z = 0 plane under a camera that shows that plane as it
    // is: its centre is tested in world units, without projecting it.
    if (view->worldCulls && m[2] == 0.0f && m[6] == 0.0f && m[14] == 0.0f && m[3] == 0.0f && m[7] == 0.0f &&
        m[15] == 1.0f) {
        const Rect& visible = view->worldVisibleRect;
        const float x = m[0] * halfW + m[4] * halfH + m[12];
        const float y = m[1] * halfW + m[5] * halfH + m[13];
        return x >= visible.origin.x - ex && x <= visible.origin.x + visible.size.width + ex &&
               y >= visible.origin.y - ey && y <= visible.origin.y + visible.size.height + ey;
    }

    Rect visibleRect = view->visibleRect;
    Vec3 center(halfW, halfH, 0.0f);
    transform.transformPoint(&center);
    const Vec2 screen = view->project(center);

    visibleRect.origin.x -= ex;
    visibleRect.origin.y -= ey;
    visibleRect.size.width += ex * 2.0f;
    visibleRect.size.height += ey * 2.0f;
    return visibleRect.containsPoint(screen);
}

// ---- Walking the queues

void Renderer::visitRenderQueue(RenderQueue& queue)
{
    queue._visiting = true;
    queue.saveRenderState();

    const auto processList = [this, &queue](RenderQueue::QUEUE_GROUP group) {
        // Indexed: the list does not change while it is drawn, and a command
        // must not be able to invalidate an iterator.
        const std::vector<RenderCommand*>& list = queue._commands[group];
        for (size_t i = 0; i < list.size(); ++i) {
            // Commands live in their nodes, far apart: ask for one ahead.
            if (i + 4 < list.size()) {
                __builtin_prefetch(list[i + 4]);
            }
            processRenderCommand(list[i]);
        }
        flush();
    };

    if (!queue._commands[RenderQueue::GLOBALZ_NEG].empty()) {
        set2DState();
        processList(RenderQueue::GLOBALZ_NEG);
    }
    if (!queue._commands[RenderQueue::OPAQUE_3D].empty()) {
        set3DState(false);
        processList(RenderQueue::OPAQUE_3D);
    }
    if (!queue._commands[RenderQueue::TRANSPARENT_3D].empty()) {
        set3DState(true);
        processList(RenderQueue::TRANSPARENT_3D);
    }
    if (!queue._commands[RenderQueue::GLOBALZ_ZERO].empty()) {
        set2DState();
        processList(RenderQueue::GLOBALZ_ZERO);
    }
    if (!queue._commands[RenderQueue::GLOBALZ_POS].empty()) {
        set2DState();
        processList(RenderQueue::GLOBALZ_POS);
    }

    queue.restoreRenderState();
    queue._visiting = false;
}

void Renderer::set2DState()
{
    const bool depth = _isDepthTestFor2D;
    enableCap(GL_DEPTH_TEST, depth);
    glDepthMask(depth ? GL_TRUE : GL_FALSE);
    glEnable(GL_BLEND);
    GL::forgetBlendFunc();
    glDisable(GL_CULL_FACE);
    recordDefault([depth](RenderState::StateBlock* defaults) {
        defaults->setDepthTest(depth);
        defaults->setDepthWrite(depth);
        defaults->setBlend(true);
        defaults->setCullFace(false);
    });
}

void Renderer::set3DState(bool transparent)
{
    glEnable(GL_DEPTH_TEST);
    glDepthMask(transparent ? GL_FALSE : GL_TRUE);
    enableCap(GL_BLEND, transparent);
    GL::forgetBlendFunc();
    glEnable(GL_CULL_FACE);
    recordDefault([transparent](RenderState::StateBlock* defaults) {
        defaults->setDepthTest(true);
        defaults->setDepthWrite(!transparent);
        defaults->setBlend(transparent);
        defaults->setCullFace(true);
    });
}

bool Renderer::acceptsTriangles(const TrianglesCommand* cmd) const
{
    const int vertexCount = cmd->getVertexCount();
    const int indexCount = cmd->getIndexCount();
    if (vertexCount < 0 || indexCount < 0 || vertexCount > VBO_SIZE || indexCount > INDEX_VBO_SIZE) {
        // It could never fit the batch arrays; copying it would write past them.
        log("Renderer: a triangles command with %d vertices and %d indices exceeds the batch of %d vertices and "
            "%d indices; it is not drawn",
            vertexCount, indexCount, VBO_SIZE, INDEX_VBO_SIZE);
        return false;
    }
    if ((vertexCount > 0 && !cmd->getVertices()) || (indexCount > 0 && !cmd->getIndices())) {
        log("Renderer: a triangles command without its vertex or index array is not drawn");
        return false;
    }
    return true;
}

void Renderer::processRenderCommand(RenderCommand* command)
{
    switch (command->getType()) {
    case RenderCommand::Type::TRIANGLES_COMMAND: {
        flush3D();
        auto* cmd = static_cast<TrianglesCommand*>(command);
        if (!acceptsTriangles(cmd)) {
            return;
        }
        if (_filledVertex + cmd->getVertexCount() > VBO_SIZE || _filledIndex + cmd->getIndexCount() > INDEX_VBO_SIZE) {
            drawBatchedTriangles();
        }
        _queuedTriangleCommands.push_back(cmd);
        _filledVertex += cmd->getVertexCount();
        _filledIndex += cmd->getIndexCount();
        break;
    }
    case RenderCommand::Type::MESH_COMMAND: {
        flush2D();
        auto* cmd = static_cast<MeshCommand*>(command);
        if (!cmd->isSkipBatching() && _lastBatchedMeshCommand &&
            _lastBatchedMeshCommand->getMaterialID() == cmd->getMaterialID()) {
            cmd->batchDraw();
            return;
        }
        flush3D();
        if (cmd->isSkipBatching()) {
            cmd->execute();
        } else {
            cmd->preBatchDraw();
            cmd->batchDraw();
            _lastBatchedMeshCommand = cmd;
        }
        break;
    }
    case RenderCommand::Type::GROUP_COMMAND: {
        flush();
        const int queueID = static_cast<GroupCommand*>(command)->getRenderQueueID();
        // The main queue, an unknown id or a queue being drawn would recurse
        // or read past the queues.
        if (queueID <= 0 || static_cast<size_t>(queueID) >= _renderGroups.size() ||
            _renderGroups[static_cast<size_t>(queueID)]._visiting) {
            return;
        }
        visitRenderQueue(_renderGroups[static_cast<size_t>(queueID)]);
        break;
    }
    case RenderCommand::Type::CUSTOM_COMMAND:
        flush();
        static_cast<CustomCommand*>(command)->execute();
        break;
    case RenderCommand::Type::BATCH_COMMAND:
        flush();
        static_cast<BatchCommand*>(command)->execute();
        break;
    case RenderCommand::Type::PRIMITIVE_COMMAND:
        flush();
        static_cast<PrimitiveCommand*>(command)->execute();
        break;
    default:
        break;
    }
}

// ---- Batching

void Renderer::flush()
{
    flush2D();
    flush3D();
}

void Renderer::flush2D()
{
    drawBatchedTriangles();
}

void Renderer::flush3D()
{
    if (_lastBatchedMeshCommand) {
        _lastBatchedMeshCommand->postBatchDraw();
        _lastBatchedMeshCommand = nullptr;
    }
}

namespace {

// A vertex colour times a command's tint, per channel, rounded as a colour
// uniform's product is when the fragment's colour is stored in bytes.
inline Color4B tinted(const Color4B& color, const Color4B& tint)
{
    auto channel = [](unsigned a, unsigned b) { return static_cast<uint8_t>((a * b + 127) / 255); };
    return Color4B(channel(color.r, tint.r), channel(color.g, tint.g), channel(color.b, tint.b),
                   channel(color.a, tint.a));
}

// A command's vertices moved into world space by its model-view, written at
// out, their colours times the command's tint when it has one. World space
// on the CPU lets commands with different model-views share a draw. A 2D
// model-view moves x and y by an affine map and scales z; the arithmetic is
// that of Mat4::transformPoint without its terms that are zero.
template <bool Tinted>
void writeVerticesOf(const TrianglesCommand* cmd, V3F_C4B_T2F* out)
{
    const int count = cmd->getVertexCount();
    const V3F_C4B_T2F* in = cmd->getVertices();
    const Mat4& modelView = cmd->getModelView();
    const Color4B tint = cmd->getColorTint();
    if (modelView.isFlat()) {
        const float* m = modelView.m;
        const float m0 = m[0], m1 = m[1], m4 = m[4], m5 = m[5], m10 = m[10], m12 = m[12], m13 = m[13];
        for (int i = 0; i < count; ++i) {
            const V3F_C4B_T2F& vertex = in[i];
            const float x = vertex.vertices.x;
            const float y = vertex.vertices.y;
            out[i].vertices.x = m0 * x + m4 * y + m12;
            out[i].vertices.y = m1 * x + m5 * y + m13;
            out[i].vertices.z = m10 * vertex.vertices.z;
            out[i].colors = Tinted ? tinted(vertex.colors, tint) : vertex.colors;
            out[i].texCoords = vertex.texCoords;
        }
        return;
    }
    if (count > 0) {
        std::memcpy(out, in, sizeof(V3F_C4B_T2F) * static_cast<size_t>(count));
    }
    for (int i = 0; i < count; ++i) {
        modelView.transformPoint(&out[i].vertices);
        if (Tinted) {
            out[i].colors = tinted(in[i].colors, tint);
        }
    }
}

// How far from whole pixels each step that places a texel-aligned vertex
// (the model-view's move; the projection's scale, skew and offset) may land
// it and still be sampled nearest: together far below the rasteriser's
// sub-pixel step, so the picture cannot tell the two filters apart.
constexpr float kPixelTolerance = QuadCommand::TEXEL_TOLERANCE;

bool isWhole(float value, float tolerance)
{
    return std::fabs(value - std::nearbyint(value)) <= tolerance;
}

// Whether the model-view moves a point of the plane z = 0 by whole units and
// nothing else.
bool movesByWholeUnits(const Mat4& modelView)
{
    const float* m = modelView.m;
    return modelView.isFlat() && m[0] == 1.0f && m[5] == 1.0f && m[1] == 0.0f && m[4] == 0.0f &&
           isWhole(m[12], kPixelTolerance) && isWhole(m[13], kPixelTolerance);
}

// Whether the director's projection (the one the programs of texel-aligned
// commands draw with) and the GL's viewport show a world point (x, y, 0) at
// window pixel (x + a, y + b) for whole a and b, anywhere in the viewport.
bool projectionShowsUnitsAsPixels()
{
    DirectorBridge* director = DirectorBridge::get();
    if (!director) {
        return false;
    }
    const Mat4 projection = director->getMatrix(DirectorBridge::MATRIX_STACK_PROJECTION);
    const float* p = projection.m;
    // On the plane z = 0 the clip w must not depend on x or y.
    if (p[3] != 0.0f || p[7] != 0.0f || !(p[15] > 0.0f)) {
        return false;
    }
    const GLFrameState::Viewport viewport = GLFrameState::getViewport();
    if (viewport.width <= 0 || viewport.height <= 0) {
        return false;
    }
    // In double, so the test adds no rounding of its own to the matrix's.
    const double w = p[15];
    const double halfWidth = static_cast<double>(viewport.width) * 0.5 / w;
    const double halfHeight = static_cast<double>(viewport.height) * 0.5 / w;
    // Window x = scaleX x + skewX y + offsetX, window y likewise.
    const double scaleX = p[0] * halfWidth;
    const double skewX = p[4] * halfWidth;
    const double offsetX = (p[12] + w) * halfWidth + viewport.x;
    const double scaleY = p[5] * halfHeight;
    const double skewY = p[1] * halfHeight;
    const double offsetY = (p[13] + w) * halfHeight + viewport.y;
    // Errors of scale and skew grow with the distance from the origin: at
    // most the viewport's extent plus its origin.
    const double extent = std::max(viewport.width + std::abs(viewport.x), viewport.height + std::abs(viewport.y));
    const double tolerance = kPixelTolerance;
    const auto whole = [tolerance](double value) { return std::fabs(value - std::nearbyint(value)) <= tolerance; };
    return std::fabs(scaleX - 1.0) * extent <= tolerance && std::fabs(scaleY - 1.0) * extent <= tolerance &&
           std::fabs(skewX) * extent <= tolerance && std::fabs(skewY) * extent <= tolerance && whole(offsetX) &&
           whole(offsetY);
}

// Whether the command's indices are the quad pattern over its own vertices,
// as sprites' and quad commands' are.
bool isQuadPattern(const TrianglesCommand* cmd)
{
    const int vertexCount = cmd->getVertexCount();
    const int indexCount = cmd->getIndexCount();
    if (vertexCount % 4 != 0 || indexCount != vertexCount / 4 * 6) {
        return false;
    }
    const unsigned short* indices = cmd->getIndices();
    if (indexCount == 0 || indices == QuadCommand::getSharedIndices()) {
        return true;
    }
    for (int first = 0, i = 0; i < indexCount; first += 4, i += 6) {
        if (indices[i] != first || indices[i + 1] != first + 1 || indices[i + 2] != first + 2 ||
            indices[i + 3] != first + 3 || indices[i + 4] != first + 2 || indices[i + 5] != first + 1) {
            return false;
        }
    }
    return true;
}

void writeVertices(const TrianglesCommand* cmd, V3F_C4B_T2F* out)
{
    if (cmd->isColorTinted()) {
        writeVerticesOf<true>(cmd, out);
    } else {
        writeVerticesOf<false>(cmd, out);
    }
}

// How many commands ahead the flush asks for the vertices and model-view it
// will read: they were written during the visit, long before.
constexpr size_t kPrefetchAhead = 8;

} // namespace

void Renderer::drawBatchedTriangles()
{
    if (_queuedTriangleCommands.empty()) {
        return;
    }

    // The vertices are written once, already in world space: straight into
    // the mapped buffer when mapping works, else into the batch array that
    // glBufferData copies. The queue's totals are known from queueing.
    const auto vertexBytes = static_cast<GLsizeiptr>(sizeof(_verts[0]) * static_cast<size_t>(_filledVertex));
    V3F_C4B_T2F* vertexOut = _verts;
    bool mapped = false;
    if (_useVAO) {
        GL::bindVAO(_buffersVAO);
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        if (_useMapBuffer && vertexBytes > 0) {
            // The draws of earlier batches have taken their vertices by the
            // time they return, so the storage is written over in place; new
            // storage only when it is too small.
            if (vertexBytes > _bufferBytes[0]) {
                glBufferData(GL_ARRAY_BUFFER, vertexBytes, nullptr, GL_DYNAMIC_DRAW);
                _bufferBytes[0] = vertexBytes;
            }
            if (void* buffer = glExt().mapBufferOES(GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES)) {
                vertexOut = static_cast<V3F_C4B_T2F*>(buffer);
                mapped = true;
            }
        }
    }

    // One pass over the commands: the draw calls (runs of one material),
    // the vertices and the indices, offset by the vertices before them. While
    // every command is quads the indices are the pattern uploaded once and
    // are not written; the first other command writes the pattern so far.
    _triBatchesToDraw[0] = TriBatchToDraw{nullptr, 0, 0, false};
    int batchesTotal = 0;
    uint32_t prevMaterialID = 0;
    // The previous command could take company (it did not skip batching).
    bool prevBatchable = false;
    bool firstCommand = true;
    int vertexBase = 0;
    int indexBase = 0;
    bool quadsOnly = true;
    const size_t commandCount = _queuedTriangleCommands.size();
    for (size_t c = 0; c < commandCount; ++c) {
        TrianglesCommand* cmd = _queuedTriangleCommands[c];
        if (c + kPrefetchAhead < commandCount) {
            const TrianglesCommand* ahead = _queuedTriangleCommands[c + kPrefetchAhead];
            // A quad's four vertices span two or three cache lines.
            const char* vertices = reinterpret_cast<const char*>(ahead->getVertices());
            __builtin_prefetch(vertices);
            __builtin_prefetch(vertices + 64);
            __builtin_prefetch(vertices + 4 * sizeof(V3F_C4B_T2F) - 1);
            __builtin_prefetch(&ahead->getModelView());
        }
        const uint32_t materialID = cmd->getMaterialID();
        const bool batchable = !cmd->isSkipBatching();
        const int indexCount = cmd->getIndexCount();
        // A batch is texel-aligned only when every command in it is.
        const bool texelAligned = cmd->isTexelAligned() && movesByWholeUnits(cmd->getModelView());

        if (batchable && (firstCommand || (prevBatchable && materialID == prevMaterialID))) {
            TriBatchToDraw& batch = _triBatchesToDraw[static_cast<size_t>(batchesTotal)];
            batch.indicesToDraw += indexCount;
            batch.cmd = cmd;
            batch.texelAligned = (firstCommand || batch.texelAligned) && texelAligned;
        } else {
            if (!firstCommand) {
                ++batchesTotal;
                const TriBatchToDraw& previous = _triBatchesToDraw[static_cast<size_t>(batchesTotal - 1)];
                _triBatchesToDraw[static_cast<size_t>(batchesTotal)].offset = previous.offset + previous.indicesToDraw;
            }
            TriBatchToDraw& batch = _triBatchesToDraw[static_cast<size_t>(batchesTotal)];
            batch.cmd = cmd;
            batch.indicesToDraw = indexCount;
            batch.texelAligned = texelAligned;
        }
        if (batchesTotal + 1 >= _triBatchesToDrawCapacity) {
            _triBatchesToDrawCapacity = static_cast<int>(static_cast<float>(_triBatchesToDrawCapacity) * 1.4f);
            _triBatchesToDraw.resize(static_cast<size_t>(_triBatchesToDrawCapacity));
        }
        prevMaterialID = materialID;
        prevBatchable = batchable;
        firstCommand = false;

        writeVertices(cmd, vertexOut + vertexBase);
        if (quadsOnly && !isQuadPattern(cmd)) {
            quadsOnly = false;
            fillQuadIndices(_indices, indexBase / 6);
        }
        if (!quadsOnly) {
            const unsigned short* indices = cmd->getIndices();
            const auto base = static_cast<unsigned short>(vertexBase);
            GLushort* indexOut = _indices + indexBase;
            for (int i = 0; i < indexCount; ++i) {
                indexOut[i] = static_cast<GLushort>(base + indices[i]);
            }
        }
        indexBase += indexCount;
        vertexBase += cmd->getVertexCount();
    }

    if (_useVAO) {
        const bool uploaded = mapped && glExt().unmapBufferOES(GL_ARRAY_BUFFER) == GL_TRUE;
        if (!uploaded) {
            // A mapping that could not be kept loses what was written there.
            if (mapped) {
                V3F_C4B_T2F* out = _verts;
                for (const TrianglesCommand* cmd : _queuedTriangleCommands) {
                    writeVertices(cmd, out);
                    out += cmd->getVertexCount();
                }
            }
            uploadBatch(GL_ARRAY_BUFFER, 0, vertexBytes, _verts);
        }
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, _buffersVBO[0]);
        uploadBatch(GL_ARRAY_BUFFER, 0, vertexBytes, _verts);
        GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
        setVertexPointers();
    }
    if (quadsOnly) {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _quadIndexBuffer);
    } else {
        const auto indexBytes = static_cast<GLsizeiptr>(sizeof(_indices[0]) * static_cast<size_t>(indexBase));
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _buffersVBO[1]);
        uploadBatch(GL_ELEMENT_ARRAY_BUFFER, 1, indexBytes, _indices);
    }

    // Asked once per flush, at the first texel-aligned batch: the
    // projection and viewport do not change between its draws.
    enum class Projection { Unknown, OneToOne, Other };
    Projection projection = _nearestWhenTexelAligned ? Projection::Unknown : Projection::Other;
    for (int i = 0; i <= batchesTotal; ++i) {
        const TriBatchToDraw& batch = _triBatchesToDraw[static_cast<size_t>(i)];
        batch.cmd->useMaterial();
        if (batch.texelAligned && projection == Projection::Unknown) {
            projection = projectionShowsUnitsAsPixels() ? Projection::OneToOne : Projection::Other;
        }
        // Every fragment of the batch samples a texel's centre, where linear
        // filtering returns that texel: nearest gives the same picture for
        // less of the rasteriser's work. The texture is linear again for
        // whatever draws it next.
        const bool nearest = batch.texelAligned && projection == Projection::OneToOne;
        if (nearest) {
            GL::setTexture2DFilter(batch.cmd->getTextureID(), GL_NEAREST);
        }
        glDrawElements(GL_TRIANGLES, batch.indicesToDraw, GL_UNSIGNED_SHORT,
                       reinterpret_cast<const GLvoid*>(static_cast<intptr_t>(batch.offset) * sizeof(_indices[0])));
        if (nearest) {
            GL::setTexture2DFilter(batch.cmd->getTextureID(), GL_LINEAR);
        }
        _drawnBatches += 1;
        _drawnVertices += static_cast<uint64_t>(batch.indicesToDraw);
    }

    if (_useVAO) {
        GL::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
    _queuedTriangleCommands.clear();
    _filledVertex = 0;
    _filledIndex = 0;
}

} // namespace fw
