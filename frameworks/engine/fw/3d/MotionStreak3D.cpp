/*
 * Grows and draws a fading ribbon behind a moving head. The position setters only record the head
 * through setHead; update then ages the stored points, may append the head as a new point with two
 * edge vertices, and lays the texture again. onDraw reads the arrays update left and draws them as
 * a strip. The ribbon's arrays come from initWithFade, and nothing is added until a position has
 * been set.
 */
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
    // Written as negated comparisons so that a NaN fade is refused too. An infinite fade fails the
    // second test, and both run before the product is cast to int below.
    if (!(fade > 0.0f) || !(points < streak::kMostPoints)) {
        log("MotionStreak3D: a fade of %g s gives no usable number of points", static_cast<double>(fade));
        return false;
    }
    // A fade of 0.5 s gives 30 + 2 = 32 points.
    const auto maxPoints = static_cast<unsigned int>(static_cast<int>(fade * 60.0f)) + 2;
    if (!initRibbon(maxPoints, fade, minSeg, stroke, color, texture, "MotionStreak3D")) {
        return false;
    }
    _positionR = Vec3::ZERO;
    _positionR2D = Vec2::ZERO;
    return true;
}

void MotionStreak3D::setSweepAxis(const Vec3& axis)
{
    // Unit length makes the stroke the true width in update. A new axis shows only on points
    // appended later, because each pair of edge vertices is computed once, when its point is
    // added.
    _sweepAxis = axis.getNormalized();
}

// ---------------------------------------------------------------- the head

void MotionStreak3D::setHead(const Vec3& head)
{
    _startingPositionInitialized = true;
    _positionR = head;
    // Kept in step with the 3D head because getPosition returns a reference to this copy.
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
    if (!_startingPositionInitialized || _ribbon.maxPoints == 0) {
        return;
    }
    // Ageing comes before the append, so a point added in this call starts unaged and the room
    // test sees the ribbon as ageing left it.
    _ribbon.age(delta * _fadeDelta);

    // Append the head when there is room and it moved far enough.
    if (_ribbon.takes(_positionR, _minSeg)) {
        const unsigned int n = _ribbon.append(_positionR, _displayedColor);
        // Half the stroke goes to each side of the head. With a stroke of 10, the axis (0, 1, 0)
        // and the head at (2, 3, 4), the edges are (2, 8, 4) and (2, -2, 4).
        const Vec3 half = _sweepAxis * (_stroke * 0.5f);
        _ribbon.vertices[n * 2] = _positionR + half;
        _ribbon.vertices[n * 2 + 1] = _positionR - half;
    }
    // Runs even when no point was added, since ageing alone can change the ribbon.
    _ribbon.layTexture();
}

void MotionStreak3D::onDraw(const Mat4& transform, uint32_t /*flags*/)
{
    GLProgramState* state = getGLProgramState();
    // One point has only two vertices, too few for a triangle.
    if (state == nullptr || _ribbon.count < 2) {
        return;
    }
    streak::bindStrip(state, transform, _blendFunc, _texture);
    // A ribbon is seen from both sides, and hides behind what is nearer.
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    if (RenderState::StateBlock* defaults = RenderState::StateBlock::getDefault()) {
        // Repeats the two GL settings made above on the default state block, so that its record
        // agrees with them.
        defaults->setCullFace(false);
        defaults->setDepthTest(true);
    }
    streak::drawStrip(_ribbon, _director->getRenderer());
}

} // namespace fw
