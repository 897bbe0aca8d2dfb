#include "3d/MotionStreak3D.h"

#include <new>

#include "2d/StreakRibbon.h"
#include "2d/core/Director.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

namespace fw {

namespace {

// Points a second of fade holds: the ribbon is laid out for 60 frames a
// second whatever the director's interval.
constexpr double kPointsPerSecond = 60.0;

} // namespace

MotionStreak3D::MotionStreak3D()
{
    _customCommand.func = [this]() { onDraw(_drawTransform, 0); };
}

MotionStreak3D::~MotionStreak3D()
{
    if (_texture) {
        _texture->release();
    }
}

MotionStreak3D* MotionStreak3D::create(float fade, float minSeg, float stroke, const Color3B& color,
                                       const std::string& path)
{
    return createInitialized<MotionStreak3D>(
        [&](MotionStreak3D* object) { return object->initWithFade(fade, minSeg, stroke, color, path); });
}

MotionStreak3D* MotionStreak3D::create(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture)
{
    return createInitialized<MotionStreak3D>(
        [&](MotionStreak3D* object) { return object->initWithFade(fade, minSeg, stroke, color, texture); });
}

bool MotionStreak3D::initWithFade(float fade, float minSeg, float stroke, const Color3B& color, const std::string& path)
{
    Texture2D* texture = streak::loadTexture(_director->getTextureCache(), path, "MotionStreak3D");
    return texture != nullptr && initWithFade(fade, minSeg, stroke, color, texture);
}

bool MotionStreak3D::initWithFade(float fade, float minSeg, float stroke, const Color3B& color, Texture2D* texture)
{
    const double points = static_cast<double>(fade) * kPointsPerSecond;
    if (!(fade > 0.0f) || !(points < streak::kMostPoints)) {
        log("MotionStreak3D: a fade of %g s gives no usable number of points", static_cast<double>(fade));
        return false;
    }
    const auto maxPoints = static_cast<unsigned int>(static_cast<int>(fade * 60.0f)) + 2;
    streak::RibbonArrays<Vec3> arrays;
    if (!arrays.allocate(maxPoints, "MotionStreak3D")) {
        return false;
    }

    Node::setPosition(Vec2::ZERO);
    setAnchorPoint(Vec2::ZERO);
    setIgnoreAnchorPointForPosition(true);
    _startingPositionInitialized = false;
    _positionR = Vec3::ZERO;
    _positionR2D = Vec2::ZERO;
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

void MotionStreak3D::setTexture(Texture2D* texture)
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

void MotionStreak3D::setSweepAxis(const Vec3& axis)
{
    _sweepAxis = axis.getNormalized();
}

void MotionStreak3D::tintWithColor(const Color3B& colors)
{
    setColor(colors);
    for (unsigned int i = 0; i < _nuPoints * 2; ++i) {
        _colorPointer[i].r = colors.r;
        _colorPointer[i].g = colors.g;
        _colorPointer[i].b = colors.b;
    }
}

void MotionStreak3D::reset()
{
    _nuPoints = 0;
}

// ---------------------------------------------------------------- the head

void MotionStreak3D::setHead(const Vec3& head)
{
    _startingPositionInitialized = true;
    _positionR = head;
    _positionR2D = Vec2(head.x, head.y);
}

void MotionStreak3D::setPosition(const Vec2& position)
{
    setHead(Vec3(position.x, position.y, 0.0f));
}

void MotionStreak3D::setPosition(float x, float y)
{
    setHead(Vec3(x, y, _positionR.z));
}

void MotionStreak3D::getPosition(float* x, float* y) const
{
    *x = _positionR.x;
    *y = _positionR.y;
}

void MotionStreak3D::setPositionX(float x)
{
    setHead(Vec3(x, _positionR.y, _positionR.z));
}

void MotionStreak3D::setPositionY(float y)
{
    setHead(Vec3(_positionR.x, y, _positionR.z));
}

void MotionStreak3D::setPosition3D(const Vec3& position)
{
    setHead(position);
}

// ---------------------------------------------------------------- the frame

void MotionStreak3D::update(float delta)
{
    // A streak made bare (without initWithFade) has no arrays to fill.
    if (!_startingPositionInitialized || _maxPoints == 0) {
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

    // Append the head when there is room and it moved far enough.
    bool append = _nuPoints < _maxPoints;
    if (append && _nuPoints > 0) {
        const bool farFromLast = _pointVertexes[_nuPoints - 1].distanceSquared(_positionR) >= _minSeg;
        const bool farFromSecondLast =
            _nuPoints < 2 || _pointVertexes[_nuPoints - 2].distanceSquared(_positionR) >= _minSeg * 2.0f;
        append = farFromLast && farFromSecondLast;
    }
    if (append) {
        const unsigned int n = _nuPoints;
        _pointVertexes[n] = _positionR;
        _pointState[n] = 1.0f;
        const Color4B color(_displayedColor, 255);
        _colorPointer[n * 2] = color;
        _colorPointer[n * 2 + 1] = color;
        const Vec3 half = _sweepAxis * (_stroke * 0.5f);
        _vertices[n * 2] = _positionR + half;
        _vertices[n * 2 + 1] = _positionR - half;
        ++_nuPoints;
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

void MotionStreak3D::draw(Renderer* renderer, const Mat4& transform, uint32_t flags)
{
    if (_nuPoints < 2 || renderer == nullptr) {
        return;
    }
    _drawTransform = transform;
    _customCommand.init(_globalZOrder, transform, flags);
    renderer->addCommand(&_customCommand);
}

void MotionStreak3D::onDraw(const Mat4& transform, uint32_t /*flags*/)
{
    GLProgramState* state = getGLProgramState();
    if (state == nullptr || _nuPoints < 2) {
        return;
    }
    state->apply(transform);
    GL::enableVertexAttribs(GL::VERTEX_ATTRIB_FLAG_POS_COLOR_TEX);
    GL::blendFunc(_blendFunc.src, _blendFunc.dst);
    GL::bindTexture2D(_texture);
    // A ribbon is seen from both sides, and hides behind what is nearer.
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    if (RenderState::StateBlock* defaults = RenderState::StateBlock::getDefault()) {
        defaults->setCullFace(false);
        defaults->setDepthTest(true);
    }
    // The arrays live in this node: no buffer object is bound.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_POSITION, 3, GL_FLOAT, GL_FALSE, 0, _vertices.get());
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_TEX_COORD, 2, GL_FLOAT, GL_FALSE, 0, _texCoords.get());
    glVertexAttribPointer(GLProgram::VERTEX_ATTRIB_COLOR, 4, GL_UNSIGNED_BYTE, GL_TRUE, 0, _colorPointer.get());
    const auto count = static_cast<GLsizei>(_nuPoints * 2);
    glDrawArrays(GL_TRIANGLE_STRIP, 0, count);
    if (Renderer* renderer = _director->getRenderer()) {
        renderer->addDrawnBatches(1);
        renderer->addDrawnVertices(static_cast<uint64_t>(count));
    }
}

} // namespace fw
