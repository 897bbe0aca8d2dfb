// The position indicator of a scroll view: a pill of two half-circle caps and
// a stretched body along the view's right edge (vertical) or bottom edge
// (horizontal). Its length shows how much of the container is visible, it
// shrinks while the container is pulled past an edge, and it fades out
// shortly after the scrolling stops.
#pragma once

#include <cstdint>

#include "2d/ProtectedNode.h"
#include "ui/scrollviews/ScrollView.h"

namespace fw {

class Sprite;

namespace ui {

class ScrollViewBar : public ProtectedNode {
public:
    // Hidden until the container first moves; null when init fails.
    static ScrollViewBar* create(ScrollView* parent, ScrollView::Direction direction);
    ScrollViewBar(ScrollView* parent, ScrollView::Direction direction);

    bool init() override;
    void onEnter() override;
    // Advances the fade.
    void update(float dt) override;

    // The opacity the bar shows with; the shown opacity itself follows the
    // fade alone.
    void setOpacity(uint8_t opacity) override { _opacity = opacity; }
    uint8_t getOpacity() const override { return _opacity; }

    // (distance from the view's side, distance kept free at each end),
    // ordered as x and y of the bar's corner.
    void setPositionFromCorner(const Vec2& offset);
    Vec2 getPositionFromCorner() const;
    void setWidth(float width);
    float getWidth() const;

    // Off: the bar stays as this call leaves it (shown when idle).
    void setAutoHideEnabled(bool enabled);
    bool isAutoHideEnabled() const { return _autoHideEnabled; }
    void setAutoHideTime(float seconds) { _autoHideTime = seconds; }
    float getAutoHideTime() const { return _autoHideTime; }

    // A finger down holds the bar shown; lifting it restarts the fade.
    void notifyTouchBegan();
    void notifyTouchEnded();

    // Places and sizes the bar for the container's position; outOfBoundary
    // is how far it is pulled past an edge.
    virtual void onScrolled(const Vec2& outOfBoundary);

    static const Color3B DEFAULT_COLOR;

protected:
    ~ScrollViewBar() override;

private:
    void stepAutoHide(float dt);
    // The node's own opacity, which is what is drawn.
    void showOpacity(uint8_t opacity) { ProtectedNode::setOpacity(opacity); }

    // The owner; not retained: it owns the bar.
    ScrollView* _parent;
    ScrollView::Direction _direction;
    // Protected children; owned by the node tree.
    Sprite* _upperHalfCircle = nullptr;
    Sprite* _lowerHalfCircle = nullptr;
    Sprite* _body = nullptr;
    uint8_t _opacity = 102;
    float _marginFromBoundary = 20.0f;
    float _marginForLength = 20.0f;
    bool _touching = false;
    bool _autoHideEnabled = true;
    float _autoHideTime = 0.2f;
    float _autoHideRemainingTime = 0.0f;
};

} // namespace ui
} // namespace fw
