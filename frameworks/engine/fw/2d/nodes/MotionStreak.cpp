#include "2d/nodes/MotionStreak.h"

#include <array>
#include <cmath>
#include <new>

#include "2d/StreakRibbon.h"
#include "2d/core/Director.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "math/VertexLine.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"
#include "renderer/VertexStreams.h"

namespace fw {

MotionStreak::MotionStreak()
{
    _customCommand.func = [this]() { onDraw(_drawTransform, 0); };
}

MotionStreak::~MotionStreak()
{
    if (_texture) {
        _texture->release();
    }
}

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color,
                                   const std::string& path)
{
    return createInitialized<MotionStreak>(
        [&](MotionStreak* object) { return object->initWithFade(fade, minSeg, stroke, color, path); });
}

MotionStreak* MotionStreak::create(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture)
{
    return createInitialized<MotionStreak>(
        [&](MotionStreak* object) { return object->initWithFade(fade, minSeg, stroke, color, texture); });
}

bool MotionStreak::initWithFade(float fade, float minSeg, float stroke, const Color3B& color, const std::string& path)
{
    Texture2D* texture = streak::loadTexture(_director->getTextureCache(), path, "MotionStreak");
    return texture != nullptr && initWithFade(fade, minSeg, stroke, color, texture);
}

bool MotionStreak::initWithFade(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture)
{
    // The capacity is taken in float and multiplied in double, then cut:
    // with 1/30 s frames, one second of fade holds 29 + 2 points, not 32.
    const float framesPerSecond = 1.0f / _director->getAnimationInterval();
    const double points = static_cast<double>(fade) * framesPerSecond;
    if (!(fade > 0.0f) || !(points >= 0.0 && points < streak::kMostPoints)) {
        log("MotionStreak: a fade of %g s gives no usable number of points", static_cast<double>(fade));
        return false;
    }
    const auto maxPoints = static_cast<unsigned int>(static_cast<int>(points)) + 2;
    streak::RibbonArrays<Vec2> arrays;
    if (!arrays.allocate(maxPoints, "MotionStreak")) {
        return false;
    }

    Node::setPosition(Vec2::ZERO);
    setAnchorPoint(Vec2::ZERO);
    setIgnoreAnchorPointForPosition(true);
    _startingPositionInitialized = false;
    _positionR = Vec2::ZERO;
    _fastMode = true;
    if (minSeg == -1.0f) {
        minSeg = stroke / 5.0f;
    }
    _minSeg = minSeg * minSeg;
    _stroke = stroke;
    _fadeDelta = 1.0f / fade;

    _maxPoints = maxPoints;
    _nuPoints = 0;
    _previousNuPoints = 0;
    _pointVertexes = std::move(arrays.points);
    _pointState = std::move(arrays.states);
    _vertices = std::move(arrays.vertices);
    _colorPointer = std::move(arrays.colors);
    _texCoords = std::move(arrays.texCoords);

    _blendFunc = BlendFunc::ALPHA_NON_PREMULTIPLIED;
    setGLProgramState(
        GLProgramState::getOrCreateWithGLProgramName(GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, texture));
    setTexture(texture);
    setColor(color);
    scheduleUpdate();
    return true;
}

void MotionStreak::setTexture(Texture2D* texture)
{
    if (_texture == texture) {
        return;
    }
    if (texture) {
        texture->retain();
    }
    if (_texture) {
        _texture->release();
    }
    _texture = texture;
}

void MotionStreak::tintWithColor(const Color3B& colors)
{
    setColor(colors);
    for (unsigned int i = 0; i < _nuPoints * 2; ++i) {
        _colorPointer[i].r = colors.r;
        _colorPointer[i].g = colors.g;
        _colorPointer[i].b = colors.b;
    }
}

void MotionStreak::reset()
{
    _nuPoints = 0;
}

// ---------------------------------------------------------------- the followed point

void MotionStreak::setPosition(const Vec2& position)
{
    _startingPositionInitialized = true;
    _positionR = position;
}

void MotionStreak::setPosition(float x, float y)
{
    _startingPositionInitialized = true;
    _positionR.x = x;
    _positionR.y = y;
}

void MotionStreak::getPosition(float* x, float* y) const
{
    *x = _positionR.x;
    *y = _positionR.y;
}

void MotionStreak::setPositionX(float x)
{
    _startingPositionInitialized = true;
    _positionR.x = x;
}

void MotionStreak::setPositionY(float y)
{
    _startingPositionInitialized = true;
    _positionR.y = y;
}

// ---------------------------------------------------------------- the frame

void MotionStreak::update(float delta)
{
    if (!_startingPositionInitialized) {
        return;
    }
    delta *= _fadeDelta;

    // Age the points and close the gaps the dead ones leave.
    unsigned int removed = 0;
    for (unsigned int i = 0; i < _nuPoints; ++i) {
        _pointState[i] -= delta;
        if (_pointState[i] <= 0.0f) {
            ++removed;
            continue;
        }
        const unsigned int k = i - removed;
        if (removed > 0) {
            _pointState[k] = _pointState[i];
            _pointVertexes[k] = _pointVertexes[i];
            for (unsigned int side = 0; side < 2; ++side) {
                _vertices[k * 2 + side] = _vertices[i * 2 + side];
                Color4B& to = _colorPointer[k * 2 + side];
                const Color4B& from = _colorPointer[i * 2 + side];
                to.r = from.r;
                to.g = from.g;
                to.b = from.b;
            }
        }
        const uint8_t alpha = streak::alphaOf(_pointState[k]);
        _colorPointer[k * 2].a = alpha;
        _colorPointer[k * 2 + 1].a = alpha;
    }
    _nuPoints -= removed;

    // Append the followed point when there is room and it moved far enough.
    bool append = _nuPoints < _maxPoints;
    if (append && _nuPoints > 0) {
        const bool nearLast = _pointVertexes[_nuPoints - 1].distanceSquared(_positionR) < _minSeg;
        const bool nearSecondLast =
            _nuPoints > 1 && _pointVertexes[_nuPoints - 2].distanceSquared(_positionR) < _minSeg * 2.0f;
        append = !nearLast && !nearSecondLast;
    }
    if (append) {
        const unsigned int n = _nuPoints;
        _pointVertexes[n] = _positionR;
        _pointState[n] = 1.0f;
        const Color4B color(_displayedColor, 255);
        _colorPointer[n * 2] = color;
        _colorPointer[n * 2 + 1] = color;
        if (_fastMode && n > 0) {
            if (n > 1) {
                fwVertexLineToPolygon(_pointVertexes.get(), _stroke, _vertices.get(), n, 1);
            } else {
                fwVertexLineToPolygon(_pointVertexes.get(), _stroke, _vertices.get(), 0, 2);
            }
        }
        ++_nuPoints;
    }
    if (!_fastMode) {
        fwVertexLineToPolygon(_pointVertexes.get(), _stroke, _vertices.get(), 0, _nuPoints);
    }

    // The texture runs along the ribbon once, whatever its length.
    if (_nuPoints > 0 && _previousNuPoints != _nuPoints) {
        const float texDelta = 1.0f / static_cast<float>(_nuPoints);
        for (unsigned int i = 0; i < _nuPoints; ++i) {
            _texCoords[i * 2] = Tex2F(0.0f, texDelta * static_cast<float>(i));
            _texCoords[i * 2 + 1] = Tex2F(1.0f, texDelta * static_cast<float>(i));
        }
        _previousNuPoints = _nuPoints;
    }
}

void MotionStreak::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (_nuPoints < 2) {
        return;
    }
    _drawTransform = transform;
    _customCommand.init(_globalZOrder, transform, flags);
    renderer->addCommand(&_customCommand);
}

void MotionStreak::onDraw(const Mat4& transform, uint32_t /*flags*/)
{
    GLProgramState* state = getGLProgramState();
    if (state == nullptr || _nuPoints < 2) {
        return;
    }
    state->apply(transform);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    GL::bindTexture2D(_texture);
    // The arrays live in this node: no buffer object is bound.
    const std::array<VertexAttribute, 3> attributes{{
        {GLProgram::VERTEX_ATTRIB_POSITION, 2, GL_FLOAT, GL_FALSE, 0, _vertices.get()},
        {GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, _texCoords.get()},
        {GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, _colorPointer.get()},
    }};
    VertexStreams::pointAtClientMemory(attributes);
    const auto count = static_cast<GLsizei>(_nuPoints * 2);
    VertexStreams::drawArrays(GL_TRIANGLE_STRIP, 0, count);
    if (Renderer* renderer = _director->getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(static_cast<uint64_t>(count));
    }
}

} // namespace fw
