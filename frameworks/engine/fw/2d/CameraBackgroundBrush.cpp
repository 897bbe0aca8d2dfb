/*
 * Fills the viewport behind a camera's scene with a depth, a colour and depth, or a sky box, by
 * issuing GL calls directly. The factories run init() first, which obtains the shader program
 * state, and then put in the depth, colour or texture; a brush that has no program state draws
 * nothing. The colour brush reuses the depth brush's quad and drawing, differing by a flag that
 * lets colour through. The sky box hands its cube, texture and drawing to a helper object and
 * supplies the camera's rotation. GL state is shared with the rest of the renderer, so the quad
 * drawing puts back or resets what it changes.
 */
#include "2d/CameraBackgroundBrush.h"

#include <cstdint>
#include <new>

#include "2d/Camera.h"
#include "2d/core/Director.h"
#include "base/Configuration.h"
#include "base/NumberCast.h"
#include "base/RefAssign.h"
#include "base/fwCreate.h"
#include "renderer/GLFrameState.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/TextureCube.h"
#include "renderer/VertexStreams.h"

namespace fw {

namespace {

// Each component x 255, truncated and clamped to a byte.
Color4B toBytes(const Color4F& c)
{
    // For example 0.5 gives 127.5 and so 127, 1.5 is held at 255 and -0.2 at 0.
    auto byte = [](float v) { return saturatingCast<uint8_t>(static_cast<double>(v) * 255.0); };
    return Color4B(byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

} // namespace

// ---------------------------------------------------------------- base

CameraBackgroundBrush::~CameraBackgroundBrush()
{
    // Pairs with the retain in the subclasses' init(); the none brush holds null here.
    FW_SAFE_RELEASE(_glProgramState);
}

CameraBackgroundBrush* CameraBackgroundBrush::createNoneBrush()
{
    return createInitialized<CameraBackgroundBrush>(&CameraBackgroundBrush::init);
}

CameraBackgroundDepthBrush* CameraBackgroundBrush::createDepthBrush(float depth)
{
    return CameraBackgroundDepthBrush::create(depth);
}

CameraBackgroundColorBrush* CameraBackgroundBrush::createColorBrush(const Color4F& color, float depth)
{
    return CameraBackgroundColorBrush::create(color, depth);
}

CameraBackgroundSkyBoxBrush*
CameraBackgroundBrush::createSkyboxBrush(const std::string& positiveX, const std::string& negativeX,
                                         const std::string& positiveY, const std::string& negativeY,
                                         const std::string& positiveZ, const std::string& negativeZ)
{
    return CameraBackgroundSkyBoxBrush::create(positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ);
}

// ---------------------------------------------------------------- depth

CameraBackgroundDepthBrush* CameraBackgroundDepthBrush::create(float depth)
{
    // Creation yields null when the callable returns false, so a brush whose program state is
    // unavailable does not reach the caller.
    return createInitialized<CameraBackgroundDepthBrush>([&](CameraBackgroundDepthBrush* brush) {
        if (!brush->init()) {
            return false;
        }
        brush->_depth = depth;
        return true;
    });
}

bool CameraBackgroundDepthBrush::init()
{
    GLProgram* program = GLProgramCache::getInstance()->getGLProgram(GLProgram::SHADER_CAMERA_CLEAR);
    GLProgramState* state = GLProgramState::getOrCreateWithGLProgram(program);
    if (!state) {
        return false;
    }
    // Drops the state held from an earlier init(), so that repeated calls do not pile up
    // references.
    FW_SAFE_RELEASE(_glProgramState);
    _glProgramState = state;
    _glProgramState->retain();

    const Color4B black(0, 0, 0, 1);
    // Corners at -1 and 1 are the edges of device space, so the quad needs no camera matrix. Their
    // z stays 0 because the depth travels separately, as a uniform set when drawing.
    _quad.tl = {Vec3(-1.0f, 1.0f, 0.0f), black, Tex2F(0.0f, 1.0f)};
    _quad.bl = {Vec3(-1.0f, -1.0f, 0.0f), black, Tex2F(0.0f, 0.0f)};
    _quad.tr = {Vec3(1.0f, 1.0f, 0.0f), black, Tex2F(1.0f, 1.0f)};
    _quad.br = {Vec3(1.0f, -1.0f, 0.0f), black, Tex2F(1.0f, 0.0f)};
    return true;
}

void CameraBackgroundDepthBrush::drawBackground(Camera* /*camera*/)
{
    // A brush made without init() has no program to draw with.
    if (!_glProgramState) {
        return;
    }
    // Depth alone, landing exactly on the near or far end of the depth
    // range (the default brush writes the far end): a depth clear over the
    // viewport leaves the very same depth buffer as the quad, at a fraction
    // of the cost; a depth between them keeps the quad, whose depth the
    // rasteriser may round otherwise than a clear value.
    if (!_clearColor) {
        const float window = GLFrameState::windowDepth(_depth);
        if (window == 0.0f || window == 1.0f) {
            GLFrameState::clearDepthInViewport(window);
            // Leaves the stencil mask and colour writes as the end of the quad path does, so later
            // drawing finds the same state whichever path ran.
            GLFrameState::setStencilWriteMask(0xFFFFF);
            GLFrameState::setColorWrite(true);
            return;
        }
    }
    // Off for the plain depth brush, on for the colour brush. The zero stencil mask keeps the quad
    // from altering the stencil buffer.
    GLFrameState::setColorWrite(_clearColor);
    GLFrameState::setStencilWriteMask(0);

    // These three settings are put back to what they were; colour writes and the stencil mask go
    // to fixed values instead.
    const bool oldDepthTest = GLFrameState::isDepthTestEnabled();
    const GLenum oldDepthFunc = GLFrameState::getDepthFunc();
    const bool oldDepthWrite = GLFrameState::isDepthWriteEnabled();

    GLFrameState::setDepthWrite(true);
    // GL writes depth only while the depth test is enabled, so the test is switched on even though
    // nothing is to be rejected; GL_ALWAYS then lets every fragment replace the stored depth.
    GLFrameState::setDepthTest(true);
    GLFrameState::setDepthFunc(GL_ALWAYS);

    // Set on every draw, so a setDepth() since the last frame takes effect without another init().
    _glProgramState->setUniformFloat("depth", _depth);
    _glProgramState->apply(Mat4::IDENTITY);

    // The vertices come straight from this object's memory, so the default vertex array is bound:
    // attribute pointers set here must not end up in some other mesh's array object.
    GL::bindVAO(0);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR |
                            GL::VERTEX_ATTRIB_FLAG_TEX_COORD);
    VertexStreams::pointAtClientMemory(VertexStreams::interleaved(&_quad.tl, 3));
    // Two triangles sharing the edge between vertices 1 and 2. Counting starts at the quad's tl
    // member, so the order of the corners in memory decides which one an index means.
    static const GLushort indices[6] = {0, 1, 2, 3, 2, 1};
    VertexStreams::drawClientElements(GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, indices);

    // The test was forced on above, so only a previous off needs undoing; the same goes for depth
    // writes below.
    if (!oldDepthTest) {
        GLFrameState::setDepthTest(false);
    }
    GLFrameState::setDepthFunc(oldDepthFunc);
    if (!oldDepthWrite) {
        GLFrameState::setDepthWrite(false);
    }

    GLFrameState::setStencilWriteMask(0xFFFFF);
    GLFrameState::setColorWrite(true);
}

// ---------------------------------------------------------------- colour

CameraBackgroundColorBrush* CameraBackgroundColorBrush::create(const Color4F& color, float depth)
{
    return createInitialized<CameraBackgroundColorBrush>([&](CameraBackgroundColorBrush* brush) {
        if (!brush->init()) {
            return false;
        }
        // Has to follow init(), which paints the four corners black and would overwrite the
        // colour.
        brush->setColor(color);
        brush->setDepth(depth);
        return true;
    });
}

bool CameraBackgroundColorBrush::init()
{
    CameraBackgroundDepthBrush::init();
    // Also rules out the depth-clear shortcut in drawBackground(), which would leave the colour
    // unwritten.
    _clearColor = true;
    return true;
}

void CameraBackgroundColorBrush::setColor(const Color4F& color)
{
    // All four corners get the same bytes, so interpolation across the quad yields one flat
    // colour. The quad is read at draw time: a change shows at the next draw.
    const Color4B bytes = toBytes(color);
    _quad.tl.colors = bytes;
    _quad.bl.colors = bytes;
    _quad.tr.colors = bytes;
    _quad.br.colors = bytes;
}

// ---------------------------------------------------------------- sky box

CameraBackgroundSkyBoxBrush*
CameraBackgroundSkyBoxBrush::create(const std::string& positiveX, const std::string& negativeX,
                                    const std::string& positiveY, const std::string& negativeY,
                                    const std::string& positiveZ, const std::string& negativeZ)
{
    // Made before the brush, so a failed load returns null without creating one.
    TextureCube* texture = TextureCube::create(positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ);
    if (!texture) {
        return nullptr;
    }
    // Clamping keeps linear filtering from blending in texels of a face's opposite edge, which
    // would show as seams along the cube's edges.
    texture->setTexParameters({GL_LINEAR, GL_LINEAR, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE});

    return createInitialized<CameraBackgroundSkyBoxBrush>([&](CameraBackgroundSkyBoxBrush* brush) {
        if (!brush->init()) {
            return false;
        }
        brush->setTexture(texture);
        return true;
    });
}

CameraBackgroundSkyBoxBrush* CameraBackgroundSkyBoxBrush::create()
{
    return createInitialized<CameraBackgroundSkyBoxBrush>(&CameraBackgroundSkyBoxBrush::init);
}

CameraBackgroundSkyBoxBrush::~CameraBackgroundSkyBoxBrush()
{
    FW_SAFE_RELEASE(_texture);
}

bool CameraBackgroundSkyBoxBrush::init()
{
    // Tested before anything is replaced: on failure the brush keeps the program state it had.
    if (!_drawing.init()) {
        return false;
    }
    FW_SAFE_RELEASE(_glProgramState);
    _glProgramState = _drawing.getGLProgramState();
    // The drawing object hands out its own state, so the brush takes a reference of its own for
    // the base destructor to release.
    _glProgramState->retain();
    // Passes on a texture set before init(); without one this is null.
    _drawing.setTexture(_texture);
    initBuffer();
    return true;
}

void CameraBackgroundSkyBoxBrush::initBuffer()
{
    // A cube around the camera, each face turned inwards.
    static const Vec3 vertices[8] = {
        Vec3(1, -1, 1),  Vec3(1, 1, 1),  Vec3(-1, 1, 1),  Vec3(-1, -1, 1),
        Vec3(1, -1, -1), Vec3(1, 1, -1), Vec3(-1, 1, -1), Vec3(-1, -1, -1),
    };
    // The winding decides which way a face looks. For 2, 1, 0 the edges from vertex 2 are (2, 0,
    // 0) and (2, -2, 0), whose cross product (0, 0, -4) points from the +Z face back to the
    // centre. Reordering a triple would turn its triangle outwards.
    static const unsigned char indices[36] = {
        2, 1, 0, 3, 2, 0, // +Z
        1, 5, 4, 1, 4, 0, // +X
        4, 5, 6, 4, 6, 7, // -Z
        7, 6, 2, 7, 2, 3, // -X
        2, 6, 5, 2, 5, 1, // +Y
        3, 0, 4, 3, 4, 7, // -Y
    };
    _drawing.build(vertices, 8, indices, 36);
}

void CameraBackgroundSkyBoxBrush::setTexture(TextureCube* texture)
{
    // Both the brush and the drawing object must learn of a change: getTexture() and a later
    // init() read the member, while drawing goes through the object.
    assignRetained(_texture, texture);
    // Without init() there is no program yet: init() hands it the texture.
    _drawing.setTexture(_texture);
}

void CameraBackgroundSkyBoxBrush::drawBackground(Camera* camera)
{
    if (!_actived || !camera || !_glProgramState) {
        return;
    }
    // A copy, so clearing its translation leaves the camera where it is. With only the rotation
    // left, the sky turns with the camera but does not shift as it travels, and so seems
    // infinitely far. This is the camera-to-world matrix, not the inverted one that
    // getViewMatrix() returns.
    Mat4 cameraModelMat = camera->getNodeToWorldTransform();
    cameraModelMat.m[12] = 0.0f;
    cameraModelMat.m[13] = 0.0f;
    cameraModelMat.m[14] = 0.0f;
    // Drawn over whatever the depth buffer holds, and leaves its own depth.
    _drawing.draw(Mat4::IDENTITY, Vec4(1.0f, 1.0f, 1.0f, 1.0f), cameraModelMat, GL_ALWAYS, true);
}

} // namespace fw
