/*
 * Changes a node's visibility, opacity or colour over time. Starting an action records what the
 * node currently shows; fades and tints compute each new value from that record and the progress,
 * so rounding does not build up from frame to frame, while Blink keeps the record to restore at
 * stop. FadeIn and FadeOut can be linked to a partner whose recorded start opacity replaces their
 * fixed end, so that partner has to have started first. Links are retained, and a link that would
 * close a ring is refused.
 */
#include "2d/actions/ActionAppearance.h"

#include <cmath>
#include <limits>

#include "2d/Node.h"
#include "base/NumberCast.h"
#include "base/RefAssign.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "base/fwMacros.h"

namespace fw {

namespace {

// A channel or opacity value: truncated towards zero, then its low 8 bits
// (a runaway progress saturates first).
uint8_t wrapByte(float value)
{
    // Converting an out-of-range float straight to an integer is undefined, hence the step through
    // a saturated int. 300.7 becomes 300 and then 44; -10 becomes 246.
    return static_cast<uint8_t>(saturatingCast<int>(value));
}

// The reverse partner of a fade, if it is a FadeIn or FadeOut that has one.
FadeTo* partnerOf(const FadeTo* fade);

// Whether following reverse partners from `start` reaches `target`.
bool leadsTo(const FadeTo* start, const FadeTo* target)
{
    // The walk ends because both setters refuse a link that would close a ring. The start itself
    // is compared too, so a fade cannot become its own partner.
    for (const FadeTo* at = start; at; at = partnerOf(at)) {
        if (at == target) {
            return true;
        }
    }
    return false;
}

} // namespace

// ---------------------------------------------------------------- Blink

Blink* Blink::create(float duration, int blinks)
{
    return createInitialized<Blink>(&Blink::initWithDuration, duration, blinks);
}

bool Blink::initWithDuration(float duration, int blinks)
{
    if (blinks < 0) {
        log("Blink::initWithDuration error:blinks should be >= 0");
        return false;
    }
    ActionInterval::initWithDuration(duration);
    _times = blinks;
    return true;
}

Blink* Blink::clone() const
{
    return Blink::create(_duration, _times);
}

Blink* Blink::reverse() const
{
    // The reverse is an equal action that also hides first in each slice, not a mirrored pattern.
    return Blink::create(_duration, _times);
}

void Blink::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target) {
        _originalState = target->isVisible();
    }
}

void Blink::stop()
{
    // An action cut short in the first half of a slice would otherwise leave the node hidden.
    if (_target) {
        _target->setVisible(_originalState);
    }
    ActionInterval::stop();
}

void Blink::update(float time)
{
    // A finished action leaves the node alone: with 2 blinks, progress 1 gives fmod(1, 0.5) = 0,
    // which would hide it again.
    if (!_target || isDone()) {
        return;
    }
    // No blinks: one endless slice, hidden for the whole run.
    const float slice = _times > 0 ? 1.0f / static_cast<float>(_times) : std::numeric_limits<float>::infinity();
    // Each slice is hidden up to its middle and shown after it. With 2 blinks a slice is 0.5:
    // progress 0.6 leaves 0.1 and hides the node, 0.8 leaves 0.3, past 0.25, and shows it.
    const float m = std::fmod(time, slice);
    _target->setVisible(m > slice / 2);
}

// ---------------------------------------------------------------- FadeTo

FadeTo* FadeTo::create(float duration, uint8_t opacity)
{
    return createInitialized<FadeTo>(&FadeTo::initWithDuration, duration, opacity);
}

bool FadeTo::initWithDuration(float duration, uint8_t opacity)
{
    ActionInterval::initWithDuration(duration);
    _toOpacity = opacity;
    return true;
}

FadeTo* FadeTo::clone() const
{
    return FadeTo::create(_duration, _toOpacity);
}

void FadeTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target) {
        _fromOpacity = target->getOpacity();
    }
}

void FadeTo::update(float time)
{
    if (_target) {
        // The bytes are subtracted as int, so a downward fade keeps its sign: from 200 to 100 at
        // progress 0.25 gives 200 - 25 = 175.
        _target->setOpacity(wrapByte(_fromOpacity + (_toOpacity - _fromOpacity) * time));
    }
}

// ---------------------------------------------------------------- FadeIn

FadeIn* FadeIn::create(float d)
{
    return createInitialized<FadeIn>(&FadeIn::initWithDuration, d, static_cast<uint8_t>(255));
}

FadeIn::~FadeIn()
{
    FW_SAFE_RELEASE(_reverseAction);
}

void FadeIn::setReverseAction(FadeTo* ac)
{
    if (ac == _reverseAction) {
        return;
    }
    // Partners are retained: a ring of them would keep itself alive.
    if (ac && leadsTo(ac, this)) {
        log("FadeIn::setReverseAction error: the fade leads back to this one");
        return;
    }
    assignRetained(_reverseAction, ac);
}

FadeIn* FadeIn::clone() const
{
    // The partner is not carried over, so the clone ends at 255 until it is given one of its own.
    return FadeIn::create(_duration);
}

// The returned FadeOut retains this fade and reads its start opacity only when it starts itself.
// If this fade began at 40, the reverse ends at 40; if it has not run yet, the recorded value is
// still the initial 0.
FadeTo* FadeIn::reverse() const
{
    FadeOut* action = FadeOut::create(_duration);
    if (action) {
        action->setReverseAction(const_cast<FadeIn*>(this));
    }
    return action;
}

void FadeIn::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    // Chosen anew at each start, overriding the end set by init, because the partner's start
    // opacity is known only once the partner has run.
    _toOpacity = _reverseAction ? _reverseAction->_fromOpacity : 255;
    if (target) {
        _fromOpacity = target->getOpacity();
    }
}

// ---------------------------------------------------------------- FadeOut

FadeOut* FadeOut::create(float d)
{
    return createInitialized<FadeOut>(&FadeOut::initWithDuration, d, static_cast<uint8_t>(0));
}

FadeOut::~FadeOut()
{
    FW_SAFE_RELEASE(_reverseAction);
}

void FadeOut::setReverseAction(FadeTo* ac)
{
    if (ac == _reverseAction) {
        return;
    }
    // The same ring check as in FadeIn, as a chain of partners can pass through both classes.
    if (ac && leadsTo(ac, this)) {
        log("FadeOut::setReverseAction error: the fade leads back to this one");
        return;
    }
    assignRetained(_reverseAction, ac);
}

FadeOut* FadeOut::clone() const
{
    return FadeOut::create(_duration);
}

// Works as FadeIn::reverse does: a node that was at 180 when this fade started is brought back to
// 180, not to 255.
FadeTo* FadeOut::reverse() const
{
    FadeIn* action = FadeIn::create(_duration);
    if (action) {
        action->setReverseAction(const_cast<FadeOut*>(this));
    }
    return action;
}

void FadeOut::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    _toOpacity = _reverseAction ? _reverseAction->_fromOpacity : 0;
    if (target) {
        _fromOpacity = target->getOpacity();
    }
}

namespace {

// Each class has its own partner member, so the dynamic type picks the getter. A plain FadeTo has
// no partner and ends the walk.
FadeTo* partnerOf(const FadeTo* fade)
{
    if (auto* in = dynamic_cast<const FadeIn*>(fade)) {
        return in->getReverseAction();
    }
    if (auto* out = dynamic_cast<const FadeOut*>(fade)) {
        return out->getReverseAction();
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------- TintTo

TintTo* TintTo::create(float duration, uint8_t red, uint8_t green, uint8_t blue)
{
    return createInitialized<TintTo>(&TintTo::initWithDuration, duration, red, green, blue);
}

TintTo* TintTo::create(float duration, const Color3B& color)
{
    return create(duration, color.r, color.g, color.b);
}

bool TintTo::initWithDuration(float duration, uint8_t red, uint8_t green, uint8_t blue)
{
    ActionInterval::initWithDuration(duration);
    _to = Color3B(red, green, blue);
    return true;
}

TintTo* TintTo::clone() const
{
    return TintTo::create(_duration, _to);
}

void TintTo::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target) {
        _from = target->getColor();
    }
}

void TintTo::update(float time)
{
    if (_target) {
        // The channels move independently but share one progress: red going from 100 to 200 is at
        // 150 halfway.
        _target->setColor(Color3B(wrapByte(_from.r + (_to.r - _from.r) * time),
                                  wrapByte(_from.g + (_to.g - _from.g) * time),
                                  wrapByte(_from.b + (_to.b - _from.b) * time)));
    }
}

// ---------------------------------------------------------------- TintBy

TintBy* TintBy::create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue)
{
    return createInitialized<TintBy>(&TintBy::initWithDuration, duration, deltaRed, deltaGreen, deltaBlue);
}

bool TintBy::initWithDuration(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue)
{
    ActionInterval::initWithDuration(duration);
    _deltaR = deltaRed;
    _deltaG = deltaGreen;
    _deltaB = deltaBlue;
    return true;
}

TintBy* TintBy::clone() const
{
    return TintBy::create(_duration, _deltaR, _deltaG, _deltaB);
}

TintBy* TintBy::reverse() const
{
    // Negation promotes to int, hence the casts back. The reverse subtracts the amounts from
    // whatever colour the node has when it starts.
    return TintBy::create(_duration, static_cast<int16_t>(-_deltaR), static_cast<int16_t>(-_deltaG),
                          static_cast<int16_t>(-_deltaB));
}

void TintBy::startWithTarget(Node* target)
{
    ActionInterval::startWithTarget(target);
    if (target) {
        // Read at every start, so running the action again adds the amounts to the colour the node
        // has by then.
        const Color3B& color = target->getColor();
        _fromR = color.r;
        _fromG = color.g;
        _fromB = color.b;
    }
}

void TintBy::update(float time)
{
    if (_target) {
        // Red 200 with a delta of 100 reaches 300 at progress 1 and is shown as 44.
        _target->setColor(Color3B(wrapByte(_fromR + _deltaR * time), wrapByte(_fromG + _deltaG * time),
                                  wrapByte(_fromB + _deltaB * time)));
    }
}

} // namespace fw
