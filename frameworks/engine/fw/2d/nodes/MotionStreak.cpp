/*
 * Draws a fading ribbon along the path of a followed point. The position setters only record that
 * point and mark it as given; update then ages the ribbon, appends the point if it has moved far
 * enough, rebuilds edge vertices and lays the texture, and onDraw submits the result.
 * Initialisation sizes the ribbon from the fade time and the frame interval, so it must succeed
 * before either runs.
 */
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
    // The comparisons are negated so that NaN is refused too, and an interval of 0, which makes
    // the product infinite, does not reach the cast to int.
    if (!(fade > 0.0f) || !(points >= 0.0 && points < streak::kMostPoints)) {
        log("MotionStreak: a fade of %g s gives no usable number of points", static_cast<double>(fade));
        return false;
    }
    // The extra 2 keeps the smallest ribbon drawable: a fade shorter than one frame cuts to 0 and
    // still gets 2 points, the least onDraw accepts.
    const auto maxPoints = static_cast<unsigned int>(static_cast<int>(points)) + 2;
    if (!initRibbon(maxPoints, fade, minSeg, stroke, color, texture, "MotionStreak")) {
        return false;
    }
    _positionR = Vec2::ZERO;
    _fastMode = true;
    return true;
}

// ---------------------------------------------------------------- the followed point

void MotionStreak::setPosition(const Vec2& position)
{
    // Until this flag is set update does nothing, so the trail does not begin at the zero point
    // set by initialisation.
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
    // Ageing comes before the append, so a new point is not aged in the frame it is added.
    _ribbon.age(delta * _fadeDelta);

    // Append the followed point when there is room and it moved far enough.
    if (_ribbon.takes(_positionR, _minSeg)) {
        const unsigned int n = _ribbon.append(_positionR, _displayedColor);
        if (_fastMode && n > 0) {
            // n is the new point's index. From the third point on only its own vertices are
            // computed; at n = 1 points 0 and 1 are done together, since a lone first point had no
            // direction to build edges from.
            if (n > 1) {
                fwVertexLineToPolygon(_ribbon.points.get(), _stroke, _ribbon.vertices.get(), n, 1);
            } else {
                fwVertexLineToPolygon(_ribbon.points.get(), _stroke, _ribbon.vertices.get(), 0, 2);
            }
        }
    }
    // Without fast mode the whole strip is recomputed here, even when no point was appended.
    if (!_fastMode) {
        fwVertexLineToPolygon(_ribbon.points.get(), _stroke, _ribbon.vertices.get(), 0, _ribbon.count);
    }
    _ribbon.layTexture();
}

void MotionStreak::onDraw(const Mat4& transform, uint32_t /*flags*/)
{
    GLProgramState* state = getGLProgramState();
    if (state == nullptr || _ribbon.count < 2) {
        return;
    }
    streak::bindStrip(state, transform, _blendFunc, _texture);
    streak::drawStrip(_ribbon, _director->getRenderer());
}

} // namespace fw
