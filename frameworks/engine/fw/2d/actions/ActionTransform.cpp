/*
 * Moves, turns, skews and scales a node over a run. The init methods keep the settings,
 * startWithTarget reads the node's current state and works out a start and a difference from it,
 * and update writes the start plus the share of the difference due at the given time. The actions
 * towards an absolute goal turn it into a difference at each start, after the base start has
 * recorded where the node is. Moves, jumps and Bezier paths go through stackedStep, so several can
 * run on one node, while rotation, skew and scale overwrite what they find. clone and reverse
 * build new actions from the settings, not from the progress of a run.
 */
#include "2d/actions/ActionTransform.h"

#include <cmath>
#include <type_traits>

#include "2d/Node.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"

namespace fw {

namespace {

// The start angle reduced into (-period, period) with the sign it had, and
// the turn from it to the destination taken the short way, within
// [-180, 180].
void shortestTurn(float& start, float& diff, float destination, float period = 360.0f)
{
    // std::fmod keeps the sign of its first argument and ignores that of the divisor: 450 becomes
    // 90 and -450 becomes -90.
    start = start > 0 ? std::fmod(start, period) : std::fmod(start, -period);
    diff = destination - start;
    // From 350 to 10 the plain difference is -340, which the second test turns into 20. Only one
    // full turn is added or taken away, so the short way is reached while the plain difference
    // lies within 540 degrees either way; a destination within [-180, 180] ensures that.
    if (diff > 180) {
        diff -= 360;
    }
    if (diff < -180) {
        diff += 360;
    }
}

// Where a rotation starts: the node's 3D rotation, or its two skew
// rotations (the depth part left as it was).
void readRotation(const Node* target, bool is3D, Vec3& angle)
{
    if (is3D) {
        angle = target->getRotation3D();
    } else {
        angle.x = target->getRotationSkewX();
        angle.y = target->getRotationSkewY();
    }
}

// A rotation of both skew angles: one rotation when they agree, else each.
void applyRotation(Node* target, const Vec3& start, const Vec3& diff, float t, bool is3D)
{
    if (is3D) {
        target->setRotation3D(Vec3(start.x + diff.x * t, start.y + diff.y * t, start.z + diff.z * t));
    } else if (start.x == start.y && diff.x == diff.y) {
        // Taken only when both angles start equal and change equally, so one value describes them
        // for the whole run.
        target->setRotation(start.x + diff.x * t);
    } else {
        target->setRotationSkewX(start.x + diff.x * t);
        target->setRotationSkewY(start.y + diff.y * t);
    }
}

// One step of a position action that stacks with others: whatever else moved
// the node since the last step moves the path's start along, then the node
// goes to the start plus this step's offset. V is Vec2 (the node's position)
// or Vec3 (its position with depth).
template <class V>
void stackedStep(Node* target, V& start, V& previous, const V& offset)
{
    V current;
    // The choice is made at compile time, and the branch not taken is dropped for that V, so it
    // need not compile with the other vector type.
    if constexpr (std::is_same_v<V, Vec3>) {
        current = target->getPosition3D();
    } else {
        current = target->getPosition();
    }
    // If the last step left x at 10 and something else has moved it to 15, a start of 0 becomes 5.
    // An offset of 20 then puts the node at 25, keeping both movements.
    start = start + (current - previous);
    const V newPos = start + offset;
    if constexpr (std::is_same_v<V, Vec3>) {
        target->setPosition3D(newPos);
    } else {
        target->setPosition(newPos);
    }
    // Must be the position just set: the next step takes any difference from it as movement from
    // outside, and would otherwise count this step twice.
    previous = newPos;
}

// The cubic Bezier formula for one coordinate. The four weights add up to 1: at t = 0 only a
// counts, at t = 1 only d, and at t = 0.5 they are 1/8, 3/8, 3/8 and 1/8.
float bezierAt(float a, float b, float c, float d, float t)
{
    return std::pow(1 - t, 3.0f) * a + 3 * t * std::pow(1 - t, 2.0f) * b + 3 * std::pow(t, 2.0f) * (1 - t) * c +
           std::pow(t, 3.0f) * d;
}

} // namespace

// ---------------------------------------------------------------- RotateTo

RotateTo* RotateTo::create(float duration, float dstAngle)
{
    // A lambda picks the overload by its arguments; a plain pointer to the overloaded
    // initWithDuration would be ambiguous here.
    return createInitialized<RotateTo>(
        [&](RotateTo* object) { return object->initWithDuration(duration, dstAngle, dstAngle); });
}

RotateTo* RotateTo::create(float duration, float dstAngleX, float dstAngleY)
{
    return createInitialized<RotateTo>(
        [&](RotateTo* object) { return object->initWithDuration(duration, dstAngleX, dstAngleY); });
}

RotateTo* RotateTo::create(float duration, const Vec3& dstAngle3D)
{
    return createInitialized<RotateTo>(
        [&](RotateTo* object) { return object->initWithDuration(duration, dstAngle3D); });
}

bool RotateTo::initWithDuration(float duration, float dstAngleX, float dstAngleY)
{
    ActionInterval::initWithDuration(duration);
    _dstAngle.x = dstAngleX;
    _dstAngle.y = dstAngleY;
    return true;
}

bool RotateTo::initWithDuration(float duration, const Vec3& dstAngle3D)
{
    ActionInterval::initWithDuration(duration);
    _dstAngle = dstAngle3D;
    // Decides which rotation of the node is read at the start and written at each update, and
    // which overload clone uses.
    _is3D = true;
    return true;
}

RotateTo* RotateTo::clone() const
{
    // Goes through the overload the action was set up with, so that the copy also works on the
    // same kind of rotation.
    return _is3D ? RotateTo::create(_duration, _dstAngle) : RotateTo::create(_duration, _dstAngle.x, _dstAngle.y);
}

void RotateTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target) {
        return;
    }
    // Read before the turns are worked out, since shortestTurn reduces the start angles in place.
    // Without 3D only x and y are filled in, and applyRotation does not use z in that case.
    readRotation(target, _is3D, _startAngle);
    shortestTurn(_startAngle.x, _diffAngle.x, _dstAngle.x);
    shortestTurn(_startAngle.y, _diffAngle.y, _dstAngle.y);
    shortestTurn(_startAngle.z, _diffAngle.z, _dstAngle.z);
}

void RotateTo::update(float time)
{
    // Does nothing while there is no target, which matches the early return in startWithTarget.
    if (_target) {
        applyRotation(_target, _startAngle, _diffAngle, time, _is3D);
    }
}

// ---------------------------------------------------------------- RotateBy

RotateBy* RotateBy::create(float duration, float deltaAngle)
{
    return createInitialized<RotateBy>(
        [&](RotateBy* object) { return object->initWithDuration(duration, deltaAngle); });
}

RotateBy* RotateBy::create(float duration, float deltaAngleZ_X, float deltaAngleZ_Y)
{
    return createInitialized<RotateBy>(
        [&](RotateBy* object) { return object->initWithDuration(duration, deltaAngleZ_X, deltaAngleZ_Y); });
}

RotateBy* RotateBy::create(float duration, const Vec3& deltaAngle3D)
{
    return createInitialized<RotateBy>(
        [&](RotateBy* object) { return object->initWithDuration(duration, deltaAngle3D); });
}

bool RotateBy::initWithDuration(float duration, float deltaAngle)
{
    // One angle is given to both skew rotations, so a node that starts with equal angles keeps
    // turning as a whole.
    return initWithDuration(duration, deltaAngle, deltaAngle);
}

bool RotateBy::initWithDuration(float duration, float deltaAngleZ_X, float deltaAngleZ_Y)
{
    ActionInterval::initWithDuration(duration);
    _deltaAngle.x = deltaAngleZ_X;
    _deltaAngle.y = deltaAngleZ_Y;
    return true;
}

bool RotateBy::initWithDuration(float duration, const Vec3& deltaAngle3D)
{
    ActionInterval::initWithDuration(duration);
    _deltaAngle = deltaAngle3D;
    _is3D = true;
    return true;
}

RotateBy* RotateBy::clone() const
{
    return _is3D ? RotateBy::create(_duration, _deltaAngle) : RotateBy::create(_duration, _deltaAngle.x, _deltaAngle.y);
}

RotateBy* RotateBy::reverse() const
{
    // Only the change is negated; the start is read from the node when the reversed action itself
    // starts.
    return _is3D ? RotateBy::create(_duration, -_deltaAngle)
                 : RotateBy::create(_duration, -_deltaAngle.x, -_deltaAngle.y);
}

void RotateBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target) {
        return;
    }
    // The start is not reduced and the change is not shortened, unlike in RotateTo: a change of
    // 720 makes two full turns.
    readRotation(target, _is3D, _startAngle);
}

void RotateBy::update(float time)
{
    if (_target) {
        applyRotation(_target, _startAngle, _deltaAngle, time, _is3D);
    }
}

// ---------------------------------------------------------------- MoveBy

MoveBy* MoveBy::create(float duration, const Vec2& deltaPosition)
{
    return createInitialized<MoveBy>([&](MoveBy* object) { return object->initWithDuration(duration, deltaPosition); });
}

MoveBy* MoveBy::create(float duration, const Vec3& deltaPosition)
{
    return createInitialized<MoveBy>([&](MoveBy* object) { return object->initWithDuration(duration, deltaPosition); });
}

bool MoveBy::initWithDuration(float duration, const Vec2& deltaPosition)
{
    // A change of 0 in z leaves the depth of the node alone.
    return initWithDuration(duration, Vec3(deltaPosition.x, deltaPosition.y, 0.0f));
}

bool MoveBy::initWithDuration(float duration, const Vec3& deltaPosition)
{
    ActionInterval::initWithDuration(duration);
    _positionDelta = deltaPosition;
    return true;
}

MoveBy* MoveBy::clone() const
{
    return MoveBy::create(_duration, _positionDelta);
}

MoveBy* MoveBy::reverse() const
{
    // Goes back by the same amount from wherever the node is when the reversed action starts, not
    // to a remembered place.
    return MoveBy::create(_duration, -_positionDelta);
}

void MoveBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target) {
        // Both begin at the same point, so the first step finds no outside movement unless
        // something moves the node after the start.
        _previousPosition = _startPosition = target->getPosition3D();
    }
}

void MoveBy::update(float time)
{
    if (!_target) {
        return;
    }
    // Passes the offset from the start of the path, not the part added since the last step, so
    // skipped or uneven frames do not change where the path ends.
    stackedStep(_target, _startPosition, _previousPosition, _positionDelta * time);
}

// ---------------------------------------------------------------- MoveTo

MoveTo* MoveTo::create(float duration, const Vec2& position)
{
    return createInitialized<MoveTo>([&](MoveTo* object) { return object->initWithDuration(duration, position); });
}

MoveTo* MoveTo::create(float duration, const Vec3& position)
{
    return createInitialized<MoveTo>([&](MoveTo* object) { return object->initWithDuration(duration, position); });
}

bool MoveTo::initWithDuration(float duration, const Vec2& position)
{
    // The goal gets depth 0, so a node that starts at another depth also moves to 0, unlike with
    // the 2D form of MoveBy, which keeps the depth.
    return initWithDuration(duration, Vec3(position.x, position.y, 0.0f));
}

bool MoveTo::initWithDuration(float duration, const Vec3& position)
{
    ActionInterval::initWithDuration(duration);
    _endPosition = position;
    return true;
}

MoveTo* MoveTo::clone() const
{
    return MoveTo::create(_duration, _endPosition);
}

void MoveTo::startWithTarget(Node* target)
{
    // Records the start and the previous position, which the stacked steps need.
    MoveBy::startWithTarget(target);
    if (target) {
        // Worked out anew at every start, so the action can be run again from another place. The
        // difference is then fixed: if something else moves the node during the run, the end point
        // shifts by the same amount.
        _positionDelta = _endPosition - target->getPosition3D();
    }
}

// ---------------------------------------------------------------- SkewTo

SkewTo* SkewTo::create(float t, float sx, float sy)
{
    return createInitialized<SkewTo>(&SkewTo::initWithDuration, t, sx, sy);
}

bool SkewTo::initWithDuration(float t, float sx, float sy)
{
    ActionInterval::initWithDuration(t);
    _endSkewX = sx;
    _endSkewY = sy;
    return true;
}

SkewTo* SkewTo::clone() const
{
    return SkewTo::create(_duration, _endSkewX, _endSkewY);
}

void SkewTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target) {
        return;
    }
    // X is reduced modulo 180, Y modulo 360; both turn the short way.
    _startSkewX = target->getSkewX();
    // A node skewed by 200 starts from 20, so a goal of 30 is a turn of 10.
    shortestTurn(_startSkewX, _deltaX, _endSkewX, 180.0f);
    _startSkewY = target->getSkewY();
    shortestTurn(_startSkewY, _deltaY, _endSkewY);
}

void SkewTo::update(float time)
{
    if (_target) {
        _target->setSkewX(_startSkewX + _deltaX * time);
        _target->setSkewY(_startSkewY + _deltaY * time);
    }
}

// ---------------------------------------------------------------- SkewBy

SkewBy* SkewBy::create(float t, float deltaSkewX, float deltaSkewY)
{
    return createInitialized<SkewBy>(&SkewBy::initWithDuration, t, deltaSkewX, deltaSkewY);
}

bool SkewBy::initWithDuration(float t, float sx, float sy)
{
    // Stores the change as if it were a goal; startWithTarget replaces those end values once the
    // start skew is known.
    SkewTo::initWithDuration(t, sx, sy);
    // The requested change is kept apart from the end values because a start overwrites those, and
    // clone and reverse still need the original numbers.
    _skewX = sx;
    _skewY = sy;
    return true;
}

SkewBy* SkewBy::clone() const
{
    return SkewBy::create(_duration, _skewX, _skewY);
}

SkewBy* SkewBy::reverse() const
{
    return SkewBy::create(_duration, -_skewX, -_skewY);
}

void SkewBy::startWithTarget(Node* target)
{
    // Has to come first: it reads and reduces the start skew. The short-way differences it works
    // out are replaced below, so a change of 270 is carried out in full and not as -90.
    SkewTo::startWithTarget(target);
    _deltaX = _skewX;
    _deltaY = _skewY;
    _endSkewX = _startSkewX + _deltaX;
    _endSkewY = _startSkewY + _deltaY;
}

// ---------------------------------------------------------------- JumpBy

JumpBy* JumpBy::create(float duration, const Vec2& position, float height, int jumps)
{
    return createInitialized<JumpBy>(&JumpBy::initWithDuration, duration, position, height, jumps);
}

bool JumpBy::initWithDuration(float duration, const Vec2& position, float height, int jumps)
{
    // Checked before anything is stored. Zero jumps are allowed: the hop part is then always 0 and
    // the node moves in a straight line.
    if (jumps < 0) {
        log("JumpBy::initWithDuration error: Number of jumps must be >= 0");
        return false;
    }
    ActionInterval::initWithDuration(duration);
    _delta = position;
    _height = height;
    _jumps = jumps;
    return true;
}

JumpBy* JumpBy::clone() const
{
    return JumpBy::create(_duration, _delta, _height, _jumps);
}

JumpBy* JumpBy::reverse() const
{
    // Only the path is turned round; the height keeps its sign, so the hops still go the same way.
    return JumpBy::create(_duration, -_delta, _height, _jumps);
}

void JumpBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target) {
        _previousPos = _startPosition = target->getPosition();
    }
}

void JumpBy::update(float time)
{
    if (!_target) {
        return;
    }
    // Each hop is a parabola over its share of the time.
    const float frac = std::fmod(time * static_cast<float>(_jumps), 1.0f);
    // The factor 4 makes the hop reach exactly _height halfway, where frac * (1 - frac) is 1/4.
    // With 2 jumps, height 50 and a rise of 100, time 0.25 gives frac 0.5 and y = 50 + 25 = 75. At
    // time 1 frac is 0 again, so the node lands on _delta.
    const float y = _height * 4 * frac * (1 - frac) + _delta.y * time;
    const float x = _delta.x * time;
    stackedStep(_target, _startPosition, _previousPos, Vec2(x, y));
}

// ---------------------------------------------------------------- JumpTo

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, int jumps)
{
    return createInitialized<JumpTo>(&JumpTo::initWithDuration, duration, position, height, jumps);
}

bool JumpTo::initWithDuration(float duration, const Vec2& position, float height, int jumps)
{
    if (jumps < 0) {
        log("JumpTo::initWithDuration error:Number of jumps must be >= 0");
        return false;
    }
    ActionInterval::initWithDuration(duration);
    // The absolute goal is kept apart from _delta, which each start works out again, so clone
    // passes on the goal whether or not the action has run.
    _endPosition = position;
    _height = height;
    _jumps = jumps;
    return true;
}

JumpTo* JumpTo::clone() const
{
    return JumpTo::create(_duration, _endPosition, _height, _jumps);
}

void JumpTo::startWithTarget(Node* target)
{
    // Must run before the subtraction, as it records the start position used there.
    JumpBy::startWithTarget(target);
    _delta = _endPosition - _startPosition;
}

// ---------------------------------------------------------------- BezierBy

BezierBy* BezierBy::create(float t, const BezierConfig& c)
{
    return createInitialized<BezierBy>(&BezierBy::initWithDuration, t, c);
}

bool BezierBy::initWithDuration(float t, const BezierConfig& c)
{
    ActionInterval::initWithDuration(t);
    _config = c;
    return true;
}

BezierBy* BezierBy::clone() const
{
    return BezierBy::create(_duration, _config);
}

BezierBy* BezierBy::reverse() const
{
    BezierConfig r;
    r.endPosition = -_config.endPosition;
    // The same curve seen from its other end: the control points change places and all points are
    // measured from the old end. End (100, 0) with controls (20, 50) and (80, 50) becomes end
    // (-100, 0) with controls (-20, 50) and (-80, 50).
    r.controlPoint_1 = _config.controlPoint_2 + (-_config.endPosition);
    r.controlPoint_2 = _config.controlPoint_1 + (-_config.endPosition);
    return BezierBy::create(_duration, r);
}

void BezierBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target) {
        _previousPosition = _startPosition = target->getPosition();
    }
}

void BezierBy::update(float time)
{
    if (!_target) {
        return;
    }
    // The first point is 0 because the configured points are offsets from where the node started;
    // stackedStep adds the start.
    const float x = bezierAt(0, _config.controlPoint_1.x, _config.controlPoint_2.x, _config.endPosition.x, time);
    const float y = bezierAt(0, _config.controlPoint_1.y, _config.controlPoint_2.y, _config.endPosition.y, time);
    stackedStep(_target, _startPosition, _previousPosition, Vec2(x, y));
}

// ---------------------------------------------------------------- BezierTo

BezierTo* BezierTo::create(float t, const BezierConfig& c)
{
    return createInitialized<BezierTo>(&BezierTo::initWithDuration, t, c);
}

bool BezierTo::initWithDuration(float t, const BezierConfig& c)
{
    ActionInterval::initWithDuration(t);
    // Holds the absolute points. The offsets in _config are derived from them at each start, which
    // is why clone copies this one.
    _toConfig = c;
    return true;
}

BezierTo* BezierTo::clone() const
{
    return BezierTo::create(_duration, _toConfig);
}

void BezierTo::startWithTarget(Node* target)
{
    // Records _startPosition first. A node at (50, 0) with an end point of (150, 0) then gets the
    // offset (100, 0), which the relative update can use unchanged.
    BezierBy::startWithTarget(target);
    _config.controlPoint_1 = _toConfig.controlPoint_1 - _startPosition;
    _config.controlPoint_2 = _toConfig.controlPoint_2 - _startPosition;
    _config.endPosition = _toConfig.endPosition - _startPosition;
}

// ---------------------------------------------------------------- ScaleTo

ScaleTo* ScaleTo::create(float duration, float s)
{
    return createInitialized<ScaleTo>([&](ScaleTo* object) { return object->initWithDuration(duration, s); });
}

ScaleTo* ScaleTo::create(float duration, float sx, float sy)
{
    return createInitialized<ScaleTo>([&](ScaleTo* object) { return object->initWithDuration(duration, sx, sy); });
}

ScaleTo* ScaleTo::create(float duration, float sx, float sy, float sz)
{
    return createInitialized<ScaleTo>([&](ScaleTo* object) { return object->initWithDuration(duration, sx, sy, sz); });
}

bool ScaleTo::initWithDuration(float duration, float s)
{
    return initWithDuration(duration, s, s, s);
}

bool ScaleTo::initWithDuration(float duration, float sx, float sy)
{
    // Depth gets 1: as a goal in ScaleTo it brings the depth scale to 1, while as a factor in
    // ScaleBy it leaves that scale as it is.
    return initWithDuration(duration, sx, sy, 1.0f);
}

bool ScaleTo::initWithDuration(float duration, float sx, float sy, float sz)
{
    ActionInterval::initWithDuration(duration);
    _endScaleX = sx;
    _endScaleY = sy;
    _endScaleZ = sz;
    return true;
}

ScaleTo* ScaleTo::clone() const
{
    return ScaleTo::create(_duration, _endScaleX, _endScaleY, _endScaleZ);
}

void ScaleTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (!target) {
        return;
    }
    _startScaleX = target->getScaleX();
    _startScaleY = target->getScaleY();
    _startScaleZ = target->getScaleZ();
    // Taken from the scale at this start, so update gives the start scale at time 0 and the goal
    // at time 1.
    _deltaX = _endScaleX - _startScaleX;
    _deltaY = _endScaleY - _startScaleY;
    _deltaZ = _endScaleZ - _startScaleZ;
}

void ScaleTo::update(float time)
{
    if (_target) {
        // Written from the stored start each time, so a scale set by something else during the run
        // is overwritten, not added to.
        _target->setScaleX(_startScaleX + _deltaX * time);
        _target->setScaleY(_startScaleY + _deltaY * time);
        _target->setScaleZ(_startScaleZ + _deltaZ * time);
    }
}

// ---------------------------------------------------------------- ScaleBy

ScaleBy* ScaleBy::create(float duration, float s)
{
    return createInitialized<ScaleBy>([&](ScaleBy* object) { return object->initWithDuration(duration, s); });
}

ScaleBy* ScaleBy::create(float duration, float sx, float sy)
{
    return createInitialized<ScaleBy>([&](ScaleBy* object) { return object->initWithDuration(duration, sx, sy); });
}

ScaleBy* ScaleBy::create(float duration, float sx, float sy, float sz)
{
    return createInitialized<ScaleBy>([&](ScaleBy* object) { return object->initWithDuration(duration, sx, sy, sz); });
}

ScaleBy* ScaleBy::clone() const
{
    // Here the end values are factors. A start does not change them, so a copy made during or
    // after a run has the same factors.
    return ScaleBy::create(_duration, _endScaleX, _endScaleY, _endScaleZ);
}

ScaleBy* ScaleBy::reverse() const
{
    // The reciprocal undoes the multiplication: a factor of 2 is reversed by 0.5. This needs
    // factors other than 0.
    return ScaleBy::create(_duration, 1 / _endScaleX, 1 / _endScaleY, 1 / _endScaleZ);
}

void ScaleBy::startWithTarget(Node* target)
{
    // Reads the start scale needed below; the differences it works out treat the factors as goals
    // and are replaced at once.
    ScaleTo::startWithTarget(target);
    // Turns the factor into a difference: a start scale of 2 with factor 3 gives 2 * 3 - 2 = 4, so
    // the run ends at 6.
    _deltaX = _startScaleX * _endScaleX - _startScaleX;
    _deltaY = _startScaleY * _endScaleY - _startScaleY;
    _deltaZ = _startScaleZ * _endScaleZ - _startScaleZ;
}

} // namespace fw
