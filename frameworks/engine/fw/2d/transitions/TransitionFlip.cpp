/*
 * Builds the action sequences that turn two scenes past each other, one sequence per scene, in a
 * single routine shared by six transition classes. A macro gives each class its creators and an
 * onEnter that enters the base first and starts the turns only when both scenes are present. Both
 * sequences last the full duration: the outgoing scene turns and then waits, while the incoming
 * one waits and then turns. The finish action closes the incoming scene's sequence, so the
 * hand-over depends on that sequence running to its end.
 */
#include "2d/transitions/TransitionFlip.h"

#include "2d/actions/ActionCamera.h"
#include "2d/actions/ActionInstant.h"
#include "2d/actions/ActionInterval.h"
#include "2d/actions/ActionTransform.h"
#include "base/fwCreate.h"

namespace fw {

namespace {

enum class Axis { X, Y, Angular };

// The axis sets the starting angles and which orientation value counts as the first way; zoom adds
// scaling to the same turns.
struct FlipKind {
    Axis axis;
    bool zoom;
};

// Hides the incoming scene and starts the turns: the outgoing scene turns
// away during the first half and is hidden; the incoming one is shown and
// turns in during the second half, then `finish` runs.
void runFlip(Scene* in, Scene* out, float duration, int orientation, FlipKind kind, FiniteTimeAction* finish)
{
    in->setVisible(false);

    // Orientation 1 gives the X and angular kinds a change of +90 degrees but the Y kinds -90,
    // since their first way is orientation 0.
    const bool firstWay = kind.axis == Axis::Y ? orientation == 0 : orientation == 1;
    // The start is picked so that the turn ends facing front: 270 + 90 = 360, or 90 - 90 = 0. The
    // outgoing scene uses the same change from 0 and ends a quarter turn away.
    const float inAngleZ = firstWay ? 270.0f : 90.0f;
    const float deltaZ = firstWay ? 90.0f : -90.0f;
    float inAngleX = 0.0f;
    float outAngleX = 0.0f;
    if (kind.axis == Axis::Y) {
        inAngleX = 90.0f;
        outAngleX = 90.0f;
    } else if (kind.axis == Axis::Angular) {
        inAngleX = -45.0f;
        outAngleX = 45.0f;
    }

    const float half = duration / 2;
    // The radius of 1 and the X angle stay fixed for the whole turn, as their changes are 0; only
    // the Z angle moves.
    auto orbit = [half](float angleZ, float deltaAngleZ, float angleX) {
        return OrbitCamera::create(half, 1.0f, 0.0f, angleZ, deltaAngleZ, angleX, 0.0f);
    };

    if (!kind.zoom) {
        // Show comes after the wait and takes no time, so finish runs at half + half, the full
        // duration.
        in->runAction(Sequence::create(DelayTime::create(half), Show::create(), orbit(inAngleZ, deltaZ, inAngleX),
                                       finish, nullptr));
        out->runAction(
            Sequence::create(orbit(0.0f, deltaZ, outAngleX), Hide::create(), DelayTime::create(half), nullptr));
        return;
    }

    // ScaleTo grows from whatever scale the scene has when it starts, so the half size must be in
    // place before then.
    in->setScale(0.5f);
    FiniteTimeAction* turnIn =
        Spawn::create(orbit(inAngleZ, deltaZ, inAngleX), ScaleTo::create(half, 1.0f), Show::create(), nullptr);
    if (kind.axis == Axis::Angular) {
        in->runAction(Sequence::create(DelayTime::create(half), turnIn, Show::create(), finish, nullptr));
    } else {
        in->runAction(Sequence::create(DelayTime::create(half), turnIn, finish, nullptr));
    }
    out->runAction(Sequence::create(Spawn::create(orbit(0.0f, deltaZ, outAngleX), ScaleTo::create(half, 0.5f), nullptr),
                                    Hide::create(), DelayTime::create(half), nullptr));
}

} // namespace

// The two creators and the entry of one flip class.
#define FW_FLIP_TRANSITION(Class, axis, zoom)                                                                          \
    Class* Class::create(float t, Scene* scene, int orientation)                                                       \
    {                                                                                                                  \
        return createInitialized<Class>(                                                                               \
            [&](Class* object) { return object->initWithDuration(t, scene, orientation); });                           \
    }                                                                                                                  \
    Class* Class::create(float t, Scene* scene)                                                                        \
    {                                                                                                                  \
        return create(t, scene, 1);                                                                                    \
    }                                                                                                                  \
    void Class::onEnter()                                                                                              \
    {                                                                                                                  \
        TransitionSceneOriented::onEnter();                                                                            \
        if (_inScene && _outScene) {                                                                                   \
            runFlip(_inScene, _outScene, _duration, _orientation, FlipKind{axis, zoom}, finishAction());               \
        }                                                                                                              \
    }

FW_FLIP_TRANSITION(TransitionFlipX, Axis::X, false)
FW_FLIP_TRANSITION(TransitionFlipY, Axis::Y, false)
FW_FLIP_TRANSITION(TransitionFlipAngular, Axis::Angular, false)
FW_FLIP_TRANSITION(TransitionZoomFlipX, Axis::X, true)
FW_FLIP_TRANSITION(TransitionZoomFlipY, Axis::Y, true)
FW_FLIP_TRANSITION(TransitionZoomFlipAngular, Axis::Angular, true)

#undef FW_FLIP_TRANSITION

} // namespace fw
