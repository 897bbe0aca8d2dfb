/*
 * Holds what key frames share: a placeholder action for a frame of no kind, and the easing step. A
 * kind builds a plain action from its value and passes it to wrapWithEasing, which picks the
 * wrapper by the easing type, so the type and its parameters must be set before the action is
 * asked for.
 */
#include "editor-support/atelier/action/ActionFrame.h"

#include "2d/actions/ActionEase.h"
#include "base/fwLog.h"

namespace atelier {

namespace {

// One period serves types 22 to 24, so changing it alters all three elastic curves.
constexpr float kElasticPeriod = 0.3f;

} // namespace

fw::ActionInterval* ActionFrame::getAction(float /*duration*/)
{
    fw::log("Need a definition of <getAction> for ActionFrame");
    return nullptr;
}

// The previous frame is ignored here and the call goes on to the kind's own override, so a kind
// that needs only its own value overrides just the one-argument form.
fw::ActionInterval* ActionFrame::getAction(float duration, ActionFrame* /*srcFrame*/)
{
    return getAction(duration);
}

void ActionFrame::setEasingParameter(std::vector<float>& parameter)
{
    _easingParameter = parameter;
}

fw::ActionInterval* ActionFrame::wrapWithEasing(fw::ActionInterval* action)
{
    if (!action) {
        return nullptr;
    }
    using namespace fw;
    switch (_easingType) {
    case -1: {
        EaseBezierAction* bezier = EaseBezierAction::create(action);
        // Files that carry fewer than four values get 0 for the rest.
        float p[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        // Two stored values 0.2 and 0.4 give 0.2, 0.4, 0, 0; a fifth value is ignored.
        for (size_t i = 0; i < 4 && i < _easingParameter.size(); ++i) {
            p[i] = _easingParameter[i];
        }
        bezier->setBezierParamer(p[0], p[1], p[2], p[3]);
        return bezier;
    }
    // Types 1 to 30 run in threes, ease in, ease out, then both, so (type - 1) / 3 picks the curve
    // and the remainder the direction: 14 gives 4 remainder 1, quintic out.
    case 1:
        return EaseSineIn::create(action);
    case 2:
        return EaseSineOut::create(action);
    case 3:
        return EaseSineInOut::create(action);
    case 4:
        return EaseQuadraticActionIn::create(action);
    case 5:
        return EaseQuadraticActionOut::create(action);
    case 6:
        return EaseQuadraticActionInOut::create(action);
    case 7:
        return EaseCubicActionIn::create(action);
    case 8:
        return EaseCubicActionOut::create(action);
    case 9:
        return EaseCubicActionInOut::create(action);
    case 10:
        return EaseQuarticActionIn::create(action);
    case 11:
        return EaseQuarticActionOut::create(action);
    case 12:
        return EaseQuarticActionInOut::create(action);
    case 13:
        return EaseQuinticActionIn::create(action);
    case 14:
        return EaseQuinticActionOut::create(action);
    case 15:
        return EaseQuinticActionInOut::create(action);
    case 16:
        return EaseExponentialIn::create(action);
    case 17:
        return EaseExponentialOut::create(action);
    case 18:
        return EaseExponentialInOut::create(action);
    case 19:
        return EaseCircleActionIn::create(action);
    case 20:
        return EaseCircleActionOut::create(action);
    case 21:
        return EaseCircleActionInOut::create(action);
    case 22:
        return EaseElasticIn::create(action, kElasticPeriod);
    case 23:
        return EaseElasticOut::create(action, kElasticPeriod);
    case 24:
        return EaseElasticInOut::create(action, kElasticPeriod);
    case 25:
        return EaseBackIn::create(action);
    case 26:
        return EaseBackOut::create(action);
    case 27:
        return EaseBackInOut::create(action);
    case 28:
        return EaseBounceIn::create(action);
    case 29:
        return EaseBounceOut::create(action);
    case 30:
        return EaseBounceInOut::create(action);
    default:
        return action;
    }
}

} // namespace atelier
