// Effects that bend a grid node's continuous mesh (a Grid3D): waves in depth,
// page flips, a lens, ripples, shaking, liquid, planar waves and a twirl.
// Every update rebuilds the points from the grid's base shape. Positions,
// radii and amplitudes are in the units of the grid rectangle.
#pragma once

#include "2d/actions/ActionGridAmplitude.h"
#include "math/Vec2.h"

namespace fw {

// Lifts the points in depth along waves running diagonally over the grid.
class Waves3D : public WaveCountGridAction<Grid3DAction, Waves3D> {
public:
    Waves3D* clone() const override { return cloneSettings(); }
    void update(float time) override;

    Waves3D() = default;
};

// Turns the picture about its vertical axis, half a turn over the run, on a
// grid of one tile.
class FlipX3D : public Grid3DAction {
public:
    static FlipX3D* create(float duration);
    bool initWithDuration(float duration);
    // False unless the grid size is exactly 1 x 1.
    virtual bool initWithSize(const Size& gridSize, float duration);

    FlipX3D* clone() const override;
    void update(float time) override;

    FlipX3D() = default;
};

// The same about the horizontal axis.
class FlipY3D : public FlipX3D {
public:
    static FlipY3D* create(float duration);

    FlipY3D* clone() const override;
    void update(float time) override;

    FlipY3D() = default;
};

// A lens over a circle of the picture. The lens is worked out at the first
// update and again only when its position moves: a running lens shows a still
// picture, and a new lens effect or concavity shows with the next move.
class Lens3D : public Grid3DAction {
public:
    static Lens3D* create(float duration, const Size& gridSize, const Vec2& position, float radius);
    bool initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius);

    const Vec2& getPosition() const { return _position; }
    // Marks the lens for a new pass only when the position really moves
    // (by the vector equality tolerance or more).
    void setPosition(const Vec2& position);
    float getLensEffect() const { return _lensEffect; }
    void setLensEffect(float lensEffect) { _lensEffect = lensEffect; }
    bool isConcave() const { return _concave; }
    void setConcave(bool concave) { _concave = concave; }

    Lens3D* clone() const override;
    void update(float time) override;

    Lens3D() = default;

protected:
    Vec2 _position;
    float _radius = 0.0f;
    float _lensEffect = 0.0f;
    bool _concave = false;
    bool _dirty = false;
};

// Rings spreading in depth from a centre, fading out towards the radius.
class Ripple3D : public AmplitudeGridAction<Grid3DAction> {
public:
    static Ripple3D* create(float duration, const Size& gridSize, const Vec2& position, float radius,
                            unsigned int waves, float amplitude);
    bool initWithDuration(float duration, const Size& gridSize, const Vec2& position, float radius, unsigned int waves,
                          float amplitude);

    const Vec2& getPosition() const { return _position; }
    void setPosition(const Vec2& position) { _position = position; }

    Ripple3D* clone() const override;
    void update(float time) override;

    Ripple3D() = default;

protected:
    Vec2 _position;
    float _radius = 0.0f;
    unsigned int _waves = 0;
};

// Moves every point by a fresh random offset of up to `range` each update
// (in depth too when asked). A range below 1 does not shake.
class Shaky3D : public ShakingGridAction<Grid3DAction, Shaky3D> {
public:
    Shaky3D* clone() const override { return cloneSettings(); }
    void update(float time) override;

    Shaky3D() = default;
};

// Waves through the inside of the picture; its border stays put.
class Liquid : public WaveCountGridAction<Grid3DAction, Liquid> {
public:
    Liquid* clone() const override { return cloneSettings(); }
    void update(float time) override;

    Liquid() = default;
};

// Waves in the picture's plane: horizontal waves move the points up and down
// along x, vertical waves move them sideways along y (over the x already
// moved when both run).
class Waves : public WaveCountGridAction<Grid3DAction, Waves> {
public:
    static Waves* create(float duration, const Size& gridSize, unsigned int waves, float amplitude, bool horizontal,
                         bool vertical);
    bool initWithDuration(float duration, const Size& gridSize, unsigned int waves, float amplitude, bool horizontal,
                          bool vertical);

    Waves* clone() const override;
    void update(float time) override;

    Waves() = default;

protected:
    // Sideways movement (x from y) and up-and-down movement (y from x).
    bool _vertical = false;
    bool _horizontal = false;
};

// Swirls the picture about a centre, more the further a point lies from the
// grid's middle.
class Twirl : public AmplitudeGridAction<Grid3DAction> {
public:
    static Twirl* create(float duration, const Size& gridSize, const Vec2& position, unsigned int twirls,
                         float amplitude);
    bool initWithDuration(float duration, const Size& gridSize, const Vec2& position, unsigned int twirls,
                          float amplitude);

    const Vec2& getPosition() const { return _position; }
    void setPosition(const Vec2& position) { _position = position; }

    Twirl* clone() const override;
    void update(float time) override;

    Twirl() = default;

protected:
    Vec2 _position;
    unsigned int _twirls = 0;
};

} // namespace fw
