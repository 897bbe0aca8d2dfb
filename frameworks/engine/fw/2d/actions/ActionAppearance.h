// Interval actions that change how a node is shown rather than where: Blink
// toggles visibility, FadeTo, FadeIn and FadeOut change opacity, TintTo and
// TintBy change colour. Opacity and colour values wrap modulo 256; they are
// not clamped.
#pragma once

#include <cstdint>

#include "2d/actions/ActionInterval.h"
#include "math/Color.h"

namespace fw {

// Hides and shows the node `blinks` times over the duration, then gives it
// back the visibility it had.
class Blink : public ActionInterval {
public:
    // Null (after a log) for a negative count.
    static Blink* create(float duration, int blinks);
    bool initWithDuration(float duration, int blinks);

    Blink* clone() const override;
    Blink* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float time) override;

    // Public so that scripts can make one with "new" (no init runs).
    Blink() = default;

protected:
    int _times = 0;
    bool _originalState = false;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool initWithDuration(float duration, uint8_t opacity);

    FadeTo* clone() const override;
    FadeTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float time) override;

    FadeTo() = default;

protected:
    friend class FadeIn;
    friend class FadeOut;

    uint8_t _toOpacity = 0;
    uint8_t _fromOpacity = 0;
};

// Fades to full opacity, or, when it is the reverse of a FadeOut, back to
// the opacity that fade started from.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float d);
    // The partner whose start opacity this fade ends at. It is kept alive
    // by this fade; a partner that leads back here is refused.
    void setReverseAction(FadeTo* ac);
    FadeTo* getReverseAction() const { return _reverseAction; }

    FadeIn* clone() const override;
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

    FadeIn() = default;
    ~FadeIn() override;

protected:
    FadeTo* _reverseAction = nullptr;
};

// Fades to nothing, or, when it is the reverse of a FadeIn, back to the
// opacity that fade started from.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float d);
    void setReverseAction(FadeTo* ac);
    FadeTo* getReverseAction() const { return _reverseAction; }

    FadeOut* clone() const override;
    FadeTo* reverse() const override;
    void startWithTarget(Node* target) override;

    FadeOut() = default;
    ~FadeOut() override;

protected:
    FadeTo* _reverseAction = nullptr;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, uint8_t red, uint8_t green, uint8_t blue);
    static TintTo* create(float duration, const Color3B& color);
    bool initWithDuration(float duration, uint8_t red, uint8_t green, uint8_t blue);

    TintTo* clone() const override;
    TintTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float time) override;

    TintTo() = default;

protected:
    Color3B _to;
    Color3B _from;
};

// Adds signed amounts to the colour's channels.
class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);
    bool initWithDuration(float duration, int16_t deltaRed, int16_t deltaGreen, int16_t deltaBlue);

    TintBy* clone() const override;
    TintBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float time) override;

    TintBy() = default;

protected:
    int16_t _deltaR = 0;
    int16_t _deltaG = 0;
    int16_t _deltaB = 0;
    int16_t _fromR = 0;
    int16_t _fromG = 0;
    int16_t _fromB = 0;
};

} // namespace fw
