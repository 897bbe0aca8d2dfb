// Ease actions: wrappers that run another interval action (the inner action)
// over the same duration but hand it an eased time, so that a move or a
// scale speeds up, slows down, overshoots or bounces. The curves are those
// of TweenFunction.h.
#pragma once

#include "2d/actions/ActionInterval.h"
#include "2d/actions/TweenFunction.h"

namespace fw {

// The base: starts, steps and stops the inner action with itself, and passes
// the time on unchanged. It has no copy and no reverse of its own.
class ActionEase : public ActionInterval {
public:
    // False for a missing action; otherwise takes its duration and keeps it.
    bool initWithAction(ActionInterval* action);
    virtual ActionInterval* getInnerAction() { return _inner; }

    ActionEase* clone() const override { return nullptr; }
    ActionEase* reverse() const override { return nullptr; }
    // Refused (after a log) without a target or an inner action.
    void startWithTarget(Node* target) override;
    // Stops the inner action first.
    void stop() override;
    void update(float time) override;

protected:
    ActionEase() = default;
    ~ActionEase() override;

    // Hands the inner action a time, when there is one.
    void updateInner(float time)
    {
        if (_inner) {
            _inner->update(time);
        }
    }

    ActionInterval* _inner = nullptr;
};

// An ease with a rate, the exponent of its curve. Used directly it passes
// the time on unchanged.
class EaseRateAction : public ActionEase {
public:
    // Null for a missing action.
    static EaseRateAction* create(ActionInterval* action, float rate);
    bool initWithAction(ActionInterval* action, float rate);

    void setRate(float rate) { _rate = rate; }
    float getRate() const { return _rate; }

    EaseRateAction() = default;

protected:
    float _rate = 0.0f;
};

// An ease with the period of an elastic curve.
class EaseElastic : public ActionEase {
public:
    bool initWithAction(ActionInterval* action, float period = tweenfunc::DEFAULT_ELASTIC_PERIOD);

    void setPeriod(float period) { _period = period; }
    float getPeriod() const { return _period; }

protected:
    EaseElastic() = default;

    float _period = tweenfunc::DEFAULT_ELASTIC_PERIOD;
};

// An ease of one fixed curve. Self is the concrete class, Reverse the class
// its reverse makes (over the inner action's reverse).
template <class Self, class Reverse, float (*Curve)(float)>
class EaseCurveAction : public ActionEase {
public:
    // Null for a missing action.
    static Self* create(ActionInterval* action);

    // A copy over a copy of the inner action: the two never share it.
    ActionEase* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override { updateInner(Curve(time)); }
};

// An ease whose curve takes the rate; its reverse inverts the rate.
template <class Self, class Reverse, float (*Curve)(float, float)>
class EaseRateCurveAction : public EaseRateAction {
public:
    static Self* create(ActionInterval* action, float rate);

    ActionEase* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override { updateInner(Curve(time, _rate)); }
};

// An ease whose curve takes the period; its reverse keeps the period.
template <class Self, class Reverse, float (*Curve)(float, float)>
class EaseElasticCurveAction : public EaseElastic {
public:
    static Self* create(ActionInterval* action, float period = tweenfunc::DEFAULT_ELASTIC_PERIOD);

    ActionEase* clone() const override;
    ActionEase* reverse() const override;
    void update(float time) override { updateInner(Curve(time, _period)); }
};

// The concrete eases. A class's reverse is named beside it: the sine,
// exponential, back, bounce and elastic ins and outs swap, the polynomial
// and circular ones keep their class.
class EaseIn;
class EaseOut;
class EaseInOut;
class EaseExponentialIn;
class EaseExponentialOut;
class EaseExponentialInOut;
class EaseSineIn;
class EaseSineOut;
class EaseSineInOut;
class EaseElasticIn;
class EaseElasticOut;
class EaseElasticInOut;
class EaseBounceIn;
class EaseBounceOut;
class EaseBounceInOut;
class EaseBackIn;
class EaseBackOut;
class EaseBackInOut;
class EaseQuadraticActionIn;
class EaseQuadraticActionOut;
class EaseQuadraticActionInOut;
class EaseQuarticActionIn;
class EaseQuarticActionOut;
class EaseQuarticActionInOut;
class EaseQuinticActionIn;
class EaseQuinticActionOut;
class EaseQuinticActionInOut;
class EaseCircleActionIn;
class EaseCircleActionOut;
class EaseCircleActionInOut;
class EaseCubicActionIn;
class EaseCubicActionOut;
class EaseCubicActionInOut;

class EaseIn : public EaseRateCurveAction<EaseIn, EaseIn, tweenfunc::easeIn> {};
class EaseOut : public EaseRateCurveAction<EaseOut, EaseOut, tweenfunc::easeOut> {};
class EaseInOut : public EaseRateCurveAction<EaseInOut, EaseInOut, tweenfunc::easeInOut> {};

class EaseExponentialIn : public EaseCurveAction<EaseExponentialIn, EaseExponentialOut, tweenfunc::expoEaseIn> {};
class EaseExponentialOut : public EaseCurveAction<EaseExponentialOut, EaseExponentialIn, tweenfunc::expoEaseOut> {};
class EaseExponentialInOut
    : public EaseCurveAction<EaseExponentialInOut, EaseExponentialInOut, tweenfunc::expoEaseInOut> {};

class EaseSineIn : public EaseCurveAction<EaseSineIn, EaseSineOut, tweenfunc::sineEaseIn> {};
class EaseSineOut : public EaseCurveAction<EaseSineOut, EaseSineIn, tweenfunc::sineEaseOut> {};
class EaseSineInOut : public EaseCurveAction<EaseSineInOut, EaseSineInOut, tweenfunc::sineEaseInOut> {};

class EaseElasticIn : public EaseElasticCurveAction<EaseElasticIn, EaseElasticOut, tweenfunc::elasticEaseIn> {};
class EaseElasticOut : public EaseElasticCurveAction<EaseElasticOut, EaseElasticIn, tweenfunc::elasticEaseOut> {};
class EaseElasticInOut
    : public EaseElasticCurveAction<EaseElasticInOut, EaseElasticInOut, tweenfunc::elasticEaseInOut> {};

class EaseBounceIn : public EaseCurveAction<EaseBounceIn, EaseBounceOut, tweenfunc::bounceEaseIn> {};
class EaseBounceOut : public EaseCurveAction<EaseBounceOut, EaseBounceIn, tweenfunc::bounceEaseOut> {};
class EaseBounceInOut : public EaseCurveAction<EaseBounceInOut, EaseBounceInOut, tweenfunc::bounceEaseInOut> {};

class EaseBackIn : public EaseCurveAction<EaseBackIn, EaseBackOut, tweenfunc::backEaseIn> {};
class EaseBackOut : public EaseCurveAction<EaseBackOut, EaseBackIn, tweenfunc::backEaseOut> {};
class EaseBackInOut : public EaseCurveAction<EaseBackInOut, EaseBackInOut, tweenfunc::backEaseInOut> {};

class EaseQuadraticActionIn
    : public EaseCurveAction<EaseQuadraticActionIn, EaseQuadraticActionIn, tweenfunc::quadEaseIn> {};
class EaseQuadraticActionOut
    : public EaseCurveAction<EaseQuadraticActionOut, EaseQuadraticActionOut, tweenfunc::quadEaseOut> {};
class EaseQuadraticActionInOut
    : public EaseCurveAction<EaseQuadraticActionInOut, EaseQuadraticActionInOut, tweenfunc::quadEaseInOut> {};

class EaseQuarticActionIn : public EaseCurveAction<EaseQuarticActionIn, EaseQuarticActionIn, tweenfunc::quartEaseIn> {};
class EaseQuarticActionOut
    : public EaseCurveAction<EaseQuarticActionOut, EaseQuarticActionOut, tweenfunc::quartEaseOut> {};
class EaseQuarticActionInOut
    : public EaseCurveAction<EaseQuarticActionInOut, EaseQuarticActionInOut, tweenfunc::quartEaseInOut> {};

class EaseQuinticActionIn : public EaseCurveAction<EaseQuinticActionIn, EaseQuinticActionIn, tweenfunc::quintEaseIn> {};
class EaseQuinticActionOut
    : public EaseCurveAction<EaseQuinticActionOut, EaseQuinticActionOut, tweenfunc::quintEaseOut> {};
class EaseQuinticActionInOut
    : public EaseCurveAction<EaseQuinticActionInOut, EaseQuinticActionInOut, tweenfunc::quintEaseInOut> {};

class EaseCircleActionIn : public EaseCurveAction<EaseCircleActionIn, EaseCircleActionIn, tweenfunc::circEaseIn> {};
class EaseCircleActionOut : public EaseCurveAction<EaseCircleActionOut, EaseCircleActionOut, tweenfunc::circEaseOut> {};
class EaseCircleActionInOut
    : public EaseCurveAction<EaseCircleActionInOut, EaseCircleActionInOut, tweenfunc::circEaseInOut> {};

class EaseCubicActionIn : public EaseCurveAction<EaseCubicActionIn, EaseCubicActionIn, tweenfunc::cubicEaseIn> {};
class EaseCubicActionOut : public EaseCurveAction<EaseCubicActionOut, EaseCubicActionOut, tweenfunc::cubicEaseOut> {};
class EaseCubicActionInOut
    : public EaseCurveAction<EaseCubicActionInOut, EaseCubicActionInOut, tweenfunc::cubicEaseInOut> {};

// An ease along a cubic Bezier of four values, which start at 0 until set.
// Its reverse runs the values backwards.
class EaseBezierAction : public ActionEase {
public:
    static EaseBezierAction* create(ActionInterval* action);
    virtual void setBezierParamer(float p0, float p1, float p2, float p3);

    EaseBezierAction* clone() const override;
    EaseBezierAction* reverse() const override;
    void update(float time) override;

    // Public so that scripts can make one with "new" (no init runs).
    EaseBezierAction() = default;

protected:
    float _p0 = 0.0f;
    float _p1 = 0.0f;
    float _p2 = 0.0f;
    float _p3 = 0.0f;
};

} // namespace fw
