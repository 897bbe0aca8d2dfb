/*
 * Moves the vertices of a Grid3D mesh for effects that bend, flip or shake a picture. The create
 * functions pass their settings to an init method, and a running action then gets update(time)
 * with the progress of the run. An update reads base vertices, displaces them and writes them
 * back, so nothing adds up from one update to the next, and the result follows from the time and
 * the current settings. The exceptions are the shaking effect, which draws random numbers, and the
 * lens, which works only while its dirty flag is set. An update without a grid returns without
 * doing anything.
 */
#include "2d/actions/ActionGrid3D.h"

#include <cmath>
#include <cstdlib>

#include "base/fwCreate.h"

namespace fw {

namespace {

using gridfx::kPi;
using gridfx::randomOffset;
using gridfx::wavePhase;

// Calls fn(position, vertex) for every point of a columns x rows mesh, edges
// included, with the point's base vertex, and writes back what fn leaves in
// the vertex: each update starts from the base shape.
template <class Fn>
void forEachPoint(Grid3D* grid, const Size& gridSize, Fn&& fn)
{
    // The sizes count tiles, while the loops below include both ends: a 4 x 3 grid has 5 x 4 = 20
    // points to visit.
    const int columns = static_cast<int>(gridSize.width);
    const int rows = static_cast<int>(gridSize.height);
    for (int x = 0; x <= columns; ++x) {
        for (int y = 0; y <= rows; ++y) {
            const Vec2 position(static_cast<float>(x), static_cast<float>(y));
            Vec3 vertex = grid->getBaseVertex(position);
            fn(position, vertex);
            grid->setVertex(position, vertex);
        }
    }
}

// Half a turn of a one-tile mesh about its vertical axis (alongX) or its
// horizontal one, at the time (0 to 1) of the run. The edge at the lower
// grid index swings over while the picture faces the front (its far corner
// lies further along the axis than its near one), the other edge otherwise;
// the swinging edge comes forward in depth and the other goes back.
void flipOneTile(Grid3D* grid, float time, bool alongX)
{
    // The pointer to member picks the coordinate once, so the same arithmetic serves both flips.
    float Vec3::*const axis = alongX ? &Vec3::x : &Vec3::y;
    // The sine uses the whole angle and so peaks half way through the run, where the depth shift
    // is largest. The cosine uses half the angle, so m falls steadily from 1 to about 0 and
    // carries the edges right across. At time 0.5, mz is 1 and m about 0.707.
    const float angle = kPi * time;
    const float mz = std::sin(angle);
    const float m = std::cos(angle / 2.0f);

    // The base shape tells which way the picture faces: when it is already mirrored, index 1 holds
    // the smaller coordinate. In both cases edge ends up as the larger of the two.
    const float high = grid->getBaseVertex(Vec2(1.0f, 1.0f)).*axis;
    const float low = grid->getBaseVertex(Vec2(0.0f, 0.0f)).*axis;
    const bool facingFront = high > low;
    const float edge = facingFront ? high : low;
    // With edges at 0 and 480, d is 0 at the start, about 141 half way and about 480 at the end.
    // The swinging edge sits at d and the other at 480 - d, so they go from 0 and 480 through 141
    // and 339 to swapped places.
    const float d = edge - edge * m;
    const float dz = std::fabs(std::floor(edge * mz / 4.0f));

    for (int x = 0; x <= 1; ++x) {
        for (int y = 0; y <= 1; ++y) {
            const Vec2 corner(static_cast<float>(x), static_cast<float>(y));
            const int index = alongX ? x : y;
            Vec3 v = grid->getBaseVertex(corner);
            if (index == (facingFront ? 0 : 1)) {
                // This edge is set to d outright, while the other has d taken off its base
                // coordinate, so the two cross only if the smaller edge of the base shape is at 0.
                v.*axis = d;
                v.z += dz;
            } else {
                v.*axis -= d;
                v.z -= dz;
            }
            grid->setVertex(corner, v);
        }
    }
}

} // namespace

// ---------------------------------------------------------------- Waves3D

void Waves3D::update(float time)
{
    Grid3D* grid = grid3D();
    if (grid == nullptr) {
        return;
    }
    // Whole waves make the phase span a multiple of 2 pi, so the shape at time 1 matches the one
    // at time 0 up to rounding, while the amplitude and its rate stay the same.
    const float phase = wavePhase(time, _waves);
    forEachPoint(grid, _gridSize, [&](const Vec2&, Vec3& v) {
        // At 0.01 radians per unit a crest repeats about every 628 units of x + y. Points with the
        // same sum rise together, which is what makes the waves diagonal.
        v.z += std::sin(phase + (v.y + v.x) * 0.01f) * _amplitude * _amplitudeRate;
    });
}

// ---------------------------------------------------------------- FlipX3D, FlipY3D

FlipX3D* FlipX3D::create(float duration)
{
    return createInitialized<FlipX3D>(&FlipX3D::initWithDuration, duration);
}

bool FlipX3D::initWithDuration(float duration)
{
    return GridAction::initWithDuration(duration, Size(1.0f, 1.0f));
}

// The flip arithmetic writes the four corners with indices 0 and 1 and no other point, so a finer
// mesh would be turned only in part. Whole numbers this small are exact in a float, so a direct
// comparison is enough.
bool FlipX3D::initWithSize(const Size& gridSize, float duration)
{
    if (gridSize.width != 1.0f || gridSize.height != 1.0f) {
        return false;
    }
    return GridAction::initWithDuration(duration, gridSize);
}

FlipX3D* FlipX3D::clone() const
{
    // The nothrow form gives null when memory runs out, and the clone is then null too.
    auto* copy = new (std::nothrow) FlipX3D();
    if (copy) {
        copy->initWithSize(_gridSize, _duration);
        copy->autorelease();
    }
    return copy;
}

void FlipX3D::update(float time)
{
    if (Grid3D* grid = grid3D()) {
        flipOneTile(grid, time, true);
    }
}

FlipY3D* FlipY3D::create(float duration)
{
    // There is no init method of its own here: the inherited one supplies the 1 x 1 grid, and only
    // update differs between the two flips.
    return createInitialized<FlipY3D>(&FlipY3D::initWithDuration, duration);
}

FlipY3D* FlipY3D::clone() const
{
    auto* copy = new (std::nothrow) FlipY3D();
    if (copy) {
        // An action without a 1 x 1 grid, such as one made with the default constructor and not
        // initialised, is cloned as a default object without going through initWithSize.
        if (_gridSize.width == 1.0f && _gridSize.height == 1.0f) {
            copy->initWithSize(_gridSize, _duration);
        }
        copy->autorelease();
    }
    return copy;
}

void FlipY3D::update(float time)
{
    if (Grid3D* grid = grid3D()) {
        flipOneTile(grid, time, false);
    }
}

// ---------------------------------------------------------------- Lens3D

Lens3D* Lens3D::create(float duration, const Size& gridSize, const Vec2& position, float radius)
{
    return createInitialized<Lens3D>(&Lens3D::initWithDuration, duration, gridSize, position, radius);
}

bool Lens3D::initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius)
{
    if (!GridAction::initWithDuration(duration, gridSize)) {
        return false;
    }
    // If the caller passes this same position, setPosition sees no change and leaves the flag
    // alone. That does no harm, as the flag is set unconditionally further down.
    _position = Vec2(-1.0f, -1.0f);
    setPosition(position);
    _radius = radius;
    _lensEffect = 0.7f;
    _concave = false;
    _dirty = true;
    return true;
}

void Lens3D::setPosition(const Vec2& position)
{
    if (!position.equals(_position)) {
        _position = position;
        _dirty = true;
    }
}

Lens3D* Lens3D::clone() const
{
    return Lens3D::create(_duration, _gridSize, _position, _radius);
}

void Lens3D::update(float /*time*/)
{
    Grid3D* grid = grid3D();
    // Returning for a missing grid leaves _dirty set, so the lens is still worked out at the first
    // update that finds one.
    if (!_dirty || grid == nullptr) {
        return;
    }
    const float sign = _concave ? -1.0f : 1.0f;
    forEachPoint(grid, _gridSize, [&](const Vec2&, Vec3& v) {
        // This vector points from the vertex to the lens centre, and its length decides whether
        // the vertex is under the lens. A radius of 0 or less covers no vertex, so the division
        // below is not reached with a zero radius.
        Vec2 w = _position - Vec2(v.x, v.y);
        const float r = w.length();
        if (r < _radius) {
            // Runs from 1 at the centre down to 0 at the rim. A value rounded to 0 is raised
            // slightly, because the logarithm of 0 is minus infinity.
            float pre = (_radius - r) / _radius;
            if (pre == 0.0f) {
                pre = 0.001f;
            }
            // This is pre raised to the power _lensEffect, scaled back to the radius. With radius
            // 100, a vertex 75 from the centre and an effect of 0.7, pre is 0.25, newR about 37.9
            // and the depth shift about 26.5.
            const float newR = std::exp(std::log(pre) * _lensEffect) * _radius;
            // At the exact centre the vector has no direction to normalise, so that vertex keeps
            // its base depth.
            if (r > 0.0f) {
                w.normalize();
                const Vec2 lens = w * newR;
                v.z += sign * lens.length() * _lensEffect;
            }
        }
    });
    // Cleared only after a full pass. Later updates leave the mesh as it stands until setPosition
    // or a new initialisation sets the flag again.
    _dirty = false;
}

// ---------------------------------------------------------------- Ripple3D

Ripple3D* Ripple3D::create(float duration, const Size& gridSize, const Vec2& position, float radius, unsigned int waves,
                           float amplitude)
{
    return createInitialized<Ripple3D>(&Ripple3D::initWithDuration, duration, gridSize, position, radius, waves,
                                       amplitude);
}

bool Ripple3D::initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius,
                                unsigned int waves, float amplitude)
{
    // This also puts the amplitude rate at 1. The fields below are written only after the grid
    // checks pass.
    if (!initWithAmplitude(duration, gridSize, amplitude)) {
        return false;
    }
    _position = position;
    _radius = radius;
    _waves = waves;
    return true;
}

Ripple3D* Ripple3D::clone() const
{
    return Ripple3D::create(_duration, _gridSize, _position, _radius, _waves, _amplitude);
}

void Ripple3D::update(float time)
{
    Grid3D* grid = grid3D();
    if (grid == nullptr) {
        return;
    }
    const float phase = wavePhase(time, _waves);
    forEachPoint(grid, _gridSize, [&](const Vec2&, Vec3& v) {
        const float r = _position.distance(Vec2(v.x, v.y));
        if (r < _radius) {
            // Distance is counted inwards from the rim. As the phase grows, a given crest needs a
            // smaller d, so it moves outwards.
            const float d = _radius - r;
            // The square makes the fade smooth: with radius 100 a point 50 from the centre moves
            // by a quarter of the full height, and one close to the rim hardly at all. Being
            // inside the test, the division cannot meet a zero radius.
            const float rate = (d / _radius) * (d / _radius);
            v.z += rate * std::sin(d * 0.1f + phase) * _amplitude * _amplitudeRate;
        }
    });
}

// ---------------------------------------------------------------- Shaky3D

void Shaky3D::update(float /*time*/)
{
    Grid3D* grid = grid3D();
    if (grid == nullptr) {
        return;
    }
    forEachPoint(grid, _gridSize, [&](const Vec2&, Vec3& v) {
        // Separate draws for the axes let a point move in any direction. A range of 5 gives whole
        // offsets from -5 to 4, added to the base position, so the mesh does not drift away over a
        // long run.
        v.x += randomOffset(_randrange);
        v.y += randomOffset(_randrange);
        if (_shakeZ) {
            v.z += randomOffset(_randrange);
        }
    });
}

// ---------------------------------------------------------------- Liquid

void Liquid::update(float time)
{
    Grid3D* grid = grid3D();
    if (grid == nullptr) {
        return;
    }
    const float phase = wavePhase(time, _waves);
    const float lift = _amplitude * _amplitudeRate;
    const int columns = static_cast<int>(_gridSize.width);
    const int rows = static_cast<int>(_gridSize.height);
    // The border is never written, so it keeps the base shape.
    for (int x = 1; x < columns; ++x) {
        // A 4 x 3 grid has 3 x 2 = 6 inner points. A grid one tile wide or high has none, and the
        // effect then changes nothing.
        for (int y = 1; y < rows; ++y) {
            const Vec2 position(static_cast<float>(x), static_cast<float>(y));
            Vec3 v = grid->getBaseVertex(position);
            // Each coordinate is shifted by a sine of itself alone, so the order of these two
            // lines does not matter. The picture is squeezed and stretched along both axes rather
            // than bent.
            v.x = v.x + std::sin(v.x * 0.01f + phase) * lift;
            v.y = v.y + std::sin(v.y * 0.01f + phase) * lift;
            grid->setVertex(position, v);
        }
    }
}

// ---------------------------------------------------------------- Waves

Waves* Waves::create(float duration, const Size& gridSize, unsigned int waves, float amplitude, bool horizontal,
                     bool vertical)
{
    return createInitialized<Waves>(&Waves::initWithDuration, duration, gridSize, waves, amplitude, horizontal,
                                    vertical);
}

bool Waves::initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude, bool horizontal,
                             bool vertical)
{
    // The base call is qualified because this class's own initWithDuration hides the inherited one
    // with four arguments.
    if (!WaveCountGridAction::initWithDuration(duration, gridSize, waves, amplitude)) {
        return false;
    }
    _horizontal = horizontal;
    _vertical = vertical;
    return true;
}

Waves* Waves::clone() const
{
    // cloneSettings would not do here: it goes through the inherited four-argument create, which
    // knows nothing of the two direction flags.
    return Waves::create(_duration, _gridSize, _waves, _amplitude, _horizontal, _vertical);
}

void Waves::update(float time)
{
    Grid3D* grid = grid3D();
    if (grid == nullptr) {
        return;
    }
    const float phase = wavePhase(time, _waves);
    forEachPoint(grid, _gridSize, [&](const Vec2&, Vec3& v) {
        // The order of the two blocks shapes the result when both flags are set, since the second
        // reads the coordinate the first has moved. With neither flag the base shape is written
        // back.
        if (_vertical) {
            v.x += std::sin(v.y * 0.01f + phase) * _amplitude * _amplitudeRate;
        }
        if (_horizontal) {
            v.y += std::sin(v.x * 0.01f + phase) * _amplitude * _amplitudeRate;
        }
    });
}

// ---------------------------------------------------------------- Twirl

Twirl* Twirl::create(float duration, const Size& gridSize, const Vec2& position, unsigned int twirls, float amplitude)
{
    return createInitialized<Twirl>(&Twirl::initWithDuration, duration, gridSize, position, twirls, amplitude);
}

bool Twirl::initWithDuration(float duration, const Size& gridSize, const Vec2& position, unsigned int twirls,
                             float amplitude)
{
    if (!initWithAmplitude(duration, gridSize, amplitude)) {
        return false;
    }
    _position = position;
    _twirls = twirls;
    return true;
}

Twirl* Twirl::clone() const
{
    return Twirl::create(_duration, _gridSize, _position, _twirls, _amplitude);
}

void Twirl::update(float time)
{
    Grid3D* grid = grid3D();
    if (grid == nullptr) {
        return;
    }
    // The centre of rotation is in the units of the vertices, whereas the middle below is in grid
    // cells. The two need not be the same point.
    const Vec2 c = _position;
    const Vec2 middle(_gridSize.width * 0.5f, _gridSize.height * 0.5f);
    // Adding a quarter turn makes this minus the sine of the phase, so the swirl starts at 0 and
    // passes through 0 again after each whole twirl. With one twirl it is -1 at time 0.25 and 1 at
    // time 0.75.
    const float turn = std::cos(kPi / 2.0f + time * kPi * static_cast<float>(_twirls) * 2.0f);
    forEachPoint(grid, _gridSize, [&](const Vec2& position, Vec3& v) {
        // Measured in grid cells from the grid's middle.
        const float r = (position - middle).length();
        // The angle is in radians and grows with the distance from the middle: 5 cells out, with
        // amplitude 2, rate 1 and turn at -1, it is -1.
        const float a = r * turn * _amplitude * 0.1f * _amplitudeRate;
        const float sinA = std::sin(a);
        const float cosA = std::cos(a);
        // Both offsets are taken before v is written, as each new coordinate needs the old x and
        // the old y. The rotation keeps the point's distance from the centre.
        const float dx = v.x - c.x;
        const float dy = v.y - c.y;
        v.x = c.x + sinA * dy + cosA * dx;
        v.y = c.y + cosA * dy - sinA * dx;
    });
}

} // namespace fw
