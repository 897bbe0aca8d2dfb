// A bone's transform and colour; also the base of key frames.
#pragma once

#include "base/Ref.h"
#include "math/Color.h"

namespace atelier {

class BaseData : public fw::Ref {
public:
    static BaseData* create();
    BaseData() = default;

    // Takes every field of the other record.
    virtual void copy(const BaseData* other);
    // This record becomes the change from `from` to `to`: position, skews
    // and scales always, the colour when any of the three records has one.
    // With `limit` each skew change is folded once into [-pi, pi]; turns on
    // `to` are added to skew x and taken from skew y. Z order and turns of
    // this record are kept.
    virtual void setToDifference(const BaseData* from, const BaseData* to, bool limit);
    // Sets the four channels; `hasColor` is left alone.
    virtual void setColor(const fw::Color4B& color);
    // The low byte of each channel.
    virtual fw::Color4B getColor() const;

    float x = 0.0f;
    float y = 0.0f;
    int zOrder = 0;
    float skewX = 0.0f; // radians
    float skewY = 0.0f; // radians
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float tweenTurns = 0.0f; // whole turns added when tweening towards this record
    bool hasColor = false;
    int a = 255;
    int r = 255;
    int g = 255;
    int b = 255;
};

} // namespace atelier
