/*
 * Draws a rectangle filled with one colour or with a two-colour gradient, in two stages. Size and
 * colour changes are written at once into four local corners and four corner colours held by the
 * layer. Each frame draw() transforms the corners on the CPU and queues the layer's own command;
 * when the renderer runs it, renderColorQuad() points the GL at those same member arrays. The
 * gradient changes only how updateColor() fills the corner colours and shares the rest. What is
 * drawn is therefore whatever the arrays hold when the command runs, not when it was queued.
 */
#include "2d/menus/LayerColor.h"

#include <GLES2/gl2.h>

#include <array>
#include <cmath>
#include <cstdio>

#include "2d/core/Director.h"
#include "base/fwCreate.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/VertexStreams.h"

namespace fw {

// The corners go to the GL as client arrays of plain floats.
static_assert(sizeof(Vec3) == 3 * sizeof(float), "Vec3 is three packed floats");
static_assert(sizeof(Color4F) == 4 * sizeof(float), "Color4F is four packed floats");

// ---------------------------------------------------------------- LayerColor

LayerColor* LayerColor::create()
{
    return createInitialized<LayerColor>(&LayerColor::init);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height)
{
    // initWithColor is overloaded, so a lambda picks the overload; a plain member pointer would be
    // ambiguous here.
    return createInitialized<LayerColor>(
        [&](LayerColor* object) { return object->initWithColor(color, width, height); });
}

LayerColor* LayerColor::create(const Color4B& color)
{
    return createInitialized<LayerColor>([&](LayerColor* object) { return object->initWithColor(color); });
}

LayerColor::LayerColor()
{
    // Bound once to this layer: queuing the command each frame allocates
    // nothing.
    _customCommand.func = [this]() { renderColorQuad(); };
}

bool LayerColor::init()
{
    const Size& win = _director->getWinSize();
    return initWithColor(Color4B(0, 0, 0, 0), win.width, win.height);
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height)
{
    if (!Layer::init()) {
        return false;
    }
    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    _displayedColor = _realColor = Color3B(color.r, color.g, color.b);
    _displayedOpacity = _realOpacity = color.a;
    // setContentSize() writes only the coordinates that depend on the size, so the others have to
    // be zero beforehand.
    for (Vec2& vertex : _squareVertices) {
        vertex = Vec2(0.0f, 0.0f);
    }
    // Virtual: for a LayerGradient this runs the gradient's version, which reads the gradient's
    // fields, so those have to be set before this init is called.
    updateColor();
    setContentSize(Size(width, height));
    // The corners reach the GL already multiplied by the model-view matrix in draw(), so the
    // program has to be one that does not apply it again.
    setGLProgramState(GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP));
    return true;
}

bool LayerColor::initWithColor(const Color4B& color)
{
    const Size& win = _director->getWinSize();
    return initWithColor(color, win.width, win.height);
}

void LayerColor::changeWidthAndHeight(float width, float height)
{
    setContentSize(Size(width, height));
}

void LayerColor::changeWidth(float width)
{
    setContentSize(Size(width, _contentSize.height));
}

void LayerColor::changeHeight(float height)
{
    setContentSize(Size(_contentSize.width, height));
}

std::string LayerColor::getDescription() const
{
    // The fixed text takes 21 characters and a 32-bit int at most 11, so 48 bytes are enough;
    // snprintf would cut the text rather than overrun.
    char buf[48];
    std::snprintf(buf, sizeof(buf), "<LayerColor | Tag = %d>", _tag);
    return buf;
}

void LayerColor::setContentSize(const Size& size)
{
    // Corner 0 stays at the origin. A size of 200 x 100 gives (0, 0), (200, 0), (0, 100) and (200,
    // 100), the order that the triangle strip and the gradient's shares both depend on.
    _squareVertices[1].x = size.width;
    _squareVertices[2].y = size.height;
    _squareVertices[3] = Vec2(size.width, size.height);
    Layer::setContentSize(size);
}

void LayerColor::updateColor()
{
    // Bytes become floats from 0 to 1, so a component of 51 turns into 0.2. The displayed values
    // are used, not the ones set on the node itself.
    const Color4F color(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                        _displayedOpacity / 255.0f);
    for (Color4F& corner : _squareColors) {
        corner = color;
    }
}

void LayerColor::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    _customCommand.init(_globalZOrder, transform, flags);
    _drawTransform = transform;
    _drawRenderer = renderer;
    // The renderer receives the address of a member, so the layer must stay alive until the
    // command has run. The corners are computed after this call, which relies on the command being
    // run later and not inside addCommand().
    renderer->addCommand(&_customCommand);

    for (int i = 0; i < 4; ++i) {
        Vec4 p(_squareVertices[i].x, _squareVertices[i].y, _positionZ, 1.0f);
        _modelViewTransform.transformVector(&p);
        // The shader input has three components, so the division by w is done here. Under an
        // affine matrix w stays 1 and the division changes nothing.
        _noMVPVertices[i] = Vec3(p.x / p.w, p.y / p.w, p.z / p.w);
    }
}

void LayerColor::renderColorQuad()
{
    GLProgramState* state = getGLProgramState();
    // Without a state or a program nothing is drawn, and the renderer's counters stay as they
    // were.
    GLProgram* program = state ? state->getGLProgram() : nullptr;
    if (!program) {
        return;
    }
    program->use();
    program->setUniformsForBuiltins(_drawTransform);

    // Client memory: no vertex array object and no buffer may be bound.
    GL::bindVAO(0);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POSITION | GL::VERTEX_ATTRIB_FLAG_COLOR);
    const std::array<VertexAttribute, 2> attributes{{
        {GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _noMVPVertices},
        {GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_FLOAT, GL_FALSE, 0, _squareColors},
    }};
    // The attributes point straight into this layer's arrays. They are tightly packed, which is
    // why the sizes of Vec3 and Color4F are asserted above.
    VertexStreams::pointAtClientMemory(attributes);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    // The strip makes the triangles 0-1-2 and 1-2-3, which share the diagonal from (width, 0) to
    // (0, height). Another corner order would leave part of the rectangle unfilled.
    VertexStreams::drawArrays(GL_TRIANGLE_STRIP, 0, 4);

    if (_drawRenderer) {
        _drawRenderer->addDrawnBatches(1);
        _drawRenderer->addDrawnVertices(4);
    }
}

// ---------------------------------------------------------------- LayerGradient

LayerGradient* LayerGradient::create()
{
    return createInitialized<LayerGradient>(&LayerGradient::init);
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end)
{
    return createInitialized<LayerGradient>([&](LayerGradient* object) { return object->initWithColor(start, end); });
}

LayerGradient* LayerGradient::create(const Color4B& start, const Color4B& end, const Vec2& direction)
{
    return createInitialized<LayerGradient>(
        [&](LayerGradient* object) { return object->initWithColor(start, end, direction); });
}

bool LayerGradient::init()
{
    return initWithColor(Color4B(0, 0, 0, 255), Color4B(0, 0, 0, 255));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end)
{
    return initWithColor(start, end, Vec2(0.0f, -1.0f));
}

bool LayerGradient::initWithColor(const Color4B& start, const Color4B& end, const Vec2& direction)
{
    // These fields are set before the base init because that init calls the virtual updateColor(),
    // which already blends with them.
    _endColor = Color3B(end.r, end.g, end.b);
    _endOpacity = end.a;
    _startOpacity = start.a;
    _alongVector = direction;
    _compressedInterpolation = true;
    // The layer's own opacity stays full: the two ends carry theirs.
    return LayerColor::initWithColor(Color4B(start.r, start.g, start.b, 255));
}

void LayerGradient::setStartColor(const Color3B& color)
{
    setColor(color);
}

const Color3B& LayerGradient::getStartColor() const
{
    // Returns the colour set on the node, while updateColor() paints with _displayedColor; the two
    // can differ.
    return _realColor;
}

void LayerGradient::setEndColor(const Color3B& color)
{
    _endColor = color;
    updateColor();
}

void LayerGradient::setStartOpacity(uint8_t opacity)
{
    _startOpacity = opacity;
    updateColor();
}

void LayerGradient::setEndOpacity(uint8_t opacity)
{
    _endOpacity = opacity;
    updateColor();
}

void LayerGradient::setVector(const Vec2& direction)
{
    _alongVector = direction;
    updateColor();
}

void LayerGradient::setCompressedInterpolation(bool compressed)
{
    _compressedInterpolation = compressed;
    updateColor();
}

std::string LayerGradient::getDescription() const
{
    char buf[48];
    std::snprintf(buf, sizeof(buf), "<LayerGradient | Tag = %d>", _tag);
    return buf;
}

void LayerGradient::updateColor()
{
    // Fills all corners with the start colour first, so that the early return below leaves a
    // complete flat fill.
    LayerColor::updateColor();

    const float length = _alongVector.length();
    // No direction (or one that is not a number): the flat colours stay.
    if (!(length > 0.0f)) {
        return;
    }
    // The square root of 2 is the largest value |u.x| + |u.y| can have for a unit vector, reached
    // on a diagonal. Using it as the scale keeps every corner's share between 0 and 1.
    const float c = std::sqrt(2.0f);
    Vec2 u(_alongVector.x / length, _alongVector.y / length);
    if (_compressedInterpolation) {
        // Stretch the unit vector so that its larger reach meets the edges.
        const float stretch = c / (std::fabs(u.x) + std::fabs(u.y));
        // Afterwards |u.x| + |u.y| equals c for any direction. For (0, -1) the stretch is 1.414
        // and u becomes (0, -1.414); a diagonal already sums to c and stays as it is.
        u = Vec2(u.x * stretch, u.y * stretch);
    }

    // The layer's displayed opacity scales both ends. At 51 the factor is 0.2, so a start opacity
    // of 255 gives an alpha of 0.2 and an end opacity of 0 stays 0.
    const float opacity = _displayedOpacity / 255.0f;
    const Color4F S(_displayedColor.r / 255.0f, _displayedColor.g / 255.0f, _displayedColor.b / 255.0f,
                    _startOpacity * opacity / 255.0f);
    const Color4F E(_endColor.r / 255.0f, _endColor.g / 255.0f, _endColor.b / 255.0f, _endOpacity * opacity / 255.0f);

    // Each corner's share of the start colour; corners in the order
    // (0, 0), (width, 0), (0, height), (width, height).
    const float twoC = 2.0f * c;
    // Compressed and pointing down, u is (0, -1.414): the two lower corners get (1.414 - 1.414) /
    // 2.828 = 0 and the two upper ones 2.828 / 2.828 = 1. Uncompressed, u is (0, -1) and the
    // shares are 0.146 and 0.854.
    const float t[4] = {
        (c + u.x + u.y) / twoC,
        (c - u.x + u.y) / twoC,
        (c + u.x - u.y) / twoC,
        (c - u.x - u.y) / twoC,
    };
    for (int i = 0; i < 4; ++i) {
        // A share of 1 gives exactly S and a share of 0 exactly E; the GL interpolates between the
        // corners.
        _squareColors[i] = Color4F(E.r + (S.r - E.r) * t[i], E.g + (S.g - E.g) * t[i], E.b + (S.b - E.b) * t[i],
                                   E.a + (S.a - E.a) * t[i]);
    }
}

} // namespace fw
