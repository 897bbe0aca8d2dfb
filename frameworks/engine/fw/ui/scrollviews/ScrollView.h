// A clipping layout that shows a window onto a larger inner container: the
// finger drags the container (taking drags over from child widgets once they
// travel far enough), a flick carries on with inertia, a container pulled past
// an edge springs back when bounce is on, and programs jump or scroll it to
// edges and percentages. Everything added to the view lands in the container.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "ui/Layout.h"
#include "ui/WidgetKind.h"

namespace fw {

class Touch;

namespace ui {

class ScrollViewBar;

class ScrollView : public WidgetKind<ScrollView, Layout> {
public:
    // The axes the container moves on.
    enum class Direction : int32_t {
        NONE = 0, // never takes a child's touch over; its own drags move both ways
        VERTICAL = 1,
        HORIZONTAL = 2,
        BOTH = 3,
    };
    // The codes the scroll callback gets; the generic callback gets them as
    // integers.
    enum class EventType : int32_t {
        REACHED_TOP = 0,
        REACHED_BOTTOM = 1,
        REACHED_LEFT = 2,
        REACHED_RIGHT = 3,
        SCROLLING = 4,
        BOUNCED_TOP = 5,
        BOUNCED_BOTTOM = 6,
        BOUNCED_LEFT = 7,
        BOUNCED_RIGHT = 8,
        CONTAINER_MOVED = 9,
        AUTO_SCROLL_ENDED = 10,
    };
    using ScrollViewCallback = std::function<void(Ref*, EventType)>;

    // Vertical, clipping, touch on; null when init fails.
    static ScrollView* create();
    ScrollView();

    bool init() override;
    // "ScrollView".
    std::string getDescription() const override;

    // ---- settings
    // With the scroll bar on, the bars are rebuilt for the new direction.
    virtual void setDirection(Direction direction);
    Direction getDirection() const { return _direction; }
    void setBounceEnabled(bool enabled) { _bounceEnabled = enabled; }
    bool isBounceEnabled() const { return _bounceEnabled; }
    void setInertiaScrollEnabled(bool enabled) { _inertiaScrollEnabled = enabled; }
    bool isInertiaScrollEnabled() const { return _inertiaScrollEnabled; }
    // A finger that rested this long before lifting gives no inertia.
    void setTouchTotalTimeThreshold(float seconds) { _touchTotalTimeThreshold = seconds; }
    float getTouchTotalTimeThreshold() const { return _touchTotalTimeThreshold; }

    // ---- motion: stops where the container stands, raising nothing.
    virtual void stopAutoScroll();
    // Animated moves over timeInSec, eased when attenuated. The corners
    // move only a BOTH view.
    virtual void scrollToBottom(float timeInSec, bool attenuated);
    virtual void scrollToTop(float timeInSec, bool attenuated);
    virtual void scrollToLeft(float timeInSec, bool attenuated);
    virtual void scrollToRight(float timeInSec, bool attenuated);
    virtual void scrollToTopLeft(float timeInSec, bool attenuated);
    virtual void scrollToTopRight(float timeInSec, bool attenuated);
    virtual void scrollToBottomLeft(float timeInSec, bool attenuated);
    virtual void scrollToBottomRight(float timeInSec, bool attenuated);
    // Vertical 0 is the top and 100 the bottom; horizontal 0 the left edge.
    virtual void scrollToPercentVertical(float percent, float timeInSec, bool attenuated);
    virtual void scrollToPercentHorizontal(float percent, float timeInSec, bool attenuated);
    virtual void scrollToPercentBothDirection(const Vec2& percent, float timeInSec, bool attenuated);
    // Immediate moves; a running motion stops. A destination out of bounds
    // springs back when bounce is on.
    virtual void jumpToBottom();
    virtual void jumpToTop();
    virtual void jumpToLeft();
    virtual void jumpToRight();
    virtual void jumpToTopLeft();
    virtual void jumpToTopRight();
    virtual void jumpToBottomLeft();
    virtual void jumpToBottomRight();
    virtual void jumpToPercentVertical(float percent);
    virtual void jumpToPercentHorizontal(float percent);
    virtual void jumpToPercentBothDirection(const Vec2& percent);

    // ---- events: an empty callback clears it.
    virtual void addEventListener(const ScrollViewCallback& callback);

    // ---- the inner container
    Layout* getInnerContainer() const { return _innerContainer; }
    // Never smaller than the view; shows the top-left corner unless the
    // container already sits there.
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const;
    // Nothing, and no event, when unchanged.
    void setInnerContainerPosition(const Vec2& position);
    const Vec2& getInnerContainerPosition() const;

    // ---- scroll bars: one per scrolling axis while enabled.
    void setScrollBarEnabled(bool enabled);
    bool isScrollBarEnabled() const { return _scrollBarEnabled; }
    // The forms that name one bar do nothing (or report zero) without it.
    void setScrollBarPositionFromCorner(const Vec2& offset);
    void setScrollBarPositionFromCornerForVertical(const Vec2& offset);
    Vec2 getScrollBarPositionFromCornerForVertical() const;
    void setScrollBarPositionFromCornerForHorizontal(const Vec2& offset);
    Vec2 getScrollBarPositionFromCornerForHorizontal() const;
    // Applied to each bar there is; read from the vertical bar, else the
    // horizontal one, else a default.
    void setScrollBarWidth(float width);
    float getScrollBarWidth() const;
    void setScrollBarColor(const Color3B& color);
    const Color3B& getScrollBarColor() const;
    void setScrollBarOpacity(uint8_t opacity);
    uint8_t getScrollBarOpacity() const;
    void setScrollBarAutoHideEnabled(bool enabled);
    bool isScrollBarAutoHideEnabled() const;
    void setScrollBarAutoHideTime(float seconds);
    float getScrollBarAutoHideTime() const;

    // ---- children: all of them the inner container's.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    Node* getChildByTag(int tag) const override;
    Node* getChildByName(const std::string& name) const override;
    Vector<Node*>& getChildren() override;
    const Vector<Node*>& getChildren() const override;
    ptrdiff_t getChildrenCount() const override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildren() override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // ---- layout: the inner container arranges the children.
    void setLayoutType(Type type) override;
    Type getLayoutType() const override;
    void doLayout() override;
    Widget* findNextFocusedWidget(FocusDirection direction, Widget* current) override;

    // ---- node
    void onEnter() override;
    // Advances a running motion.
    void update(float dt) override;

    // ---- touch
    bool handleTouchBegan(Touch* touch, Event* event) override;
    void handleTouchMoved(Touch* touch, Event* event) override;
    void handleTouchEnded(Touch* touch, Event* event) override;
    void handleTouchCancelled(Touch* touch, Event* event) override;
    // Takes a descendant's drag over once the finger is far enough from
    // where it went down on it.
    void interceptTouchEvent(TouchEventType event, Widget* sender, Touch* touch) override;

protected:
    enum class Edge : int32_t {
        TOP = 0,
        BOTTOM = 1,
        LEFT = 2,
        RIGHT = 3,
    };

    ~ScrollView() override;

    virtual void createScrollBars();
    virtual void removeScrollBars();
    // How far the container would lie outside the view after moving by
    // addition, as the move that brings it back. Cached for a zero move.
    virtual Vec2 getOutOfBoundaryAmount(const Vec2& addition);
    // The one way touches and motions move the container.
    virtual void moveInnerContainer(const Vec2& delta, bool canStartBounceBack);
    virtual void startAutoScrollWithSpeed(const Vec2& delta, const Vec2& initialVelocity);
    virtual void dragInnerContainer(const Vec2& delta);
    virtual void handlePress(Touch* touch);
    virtual void handleMove(Touch* touch);
    virtual void handleRelease(Touch* touch);
    // How near 1 the motion's progress must come for it to end.
    virtual float getAutoScrollEndTolerance() const;

    void onContentSizeChanged() override;
    void initRenderer() override;
    void copyKindProperties(ScrollView& model) override;
    // Runs the step on each scroll bar the view has.
    template <class Step>
    void forEachScrollBar(Step step)
    {
        for (ScrollViewBar* bar : {_verticalScrollBar, _horizontalScrollBar}) {
            if (bar) {
                step(bar);
            }
        }
    }

    // ---- motion (ScrollViewMotion.cpp)
    void beginAutoScroll(const Vec2& delta, float timeInSec, bool attenuated);
    void beginAutoScrollTo(const Vec2& destination, float timeInSec, bool attenuated);
    // Starts a spring back to the nearest in-bounds position; false when
    // bounce is off or the container is inside.
    bool startBounceBack();
    // Points per second over the recent finger moves; zero after a rest.
    Vec2 computeTouchVelocity() const;
    bool needsAutoScrollBrake();
    void stepAutoScroll(float dt);

    // ---- helpers
    Vec2 flattenByDirection(const Vec2& vector) const;
    bool isOutOfBoundaryAt(Edge edge);
    void raiseEdgeEvent(Edge edge, bool bounced);
    void raiseScrollEvent(EventType event);
    void jumpToPosition(const Vec2& destination);
    // Both points in the view's space; false when either lies outside it or
    // there is no hitting camera.
    bool getTouchPointsInView(Touch* touch, Vec2* current, Vec2* previous) const;
    void recordTouchMove(const Vec2& delta);
    // The length of an offset in points, in inches on the screen.
    static float pointsToInches(const Vec2& offset);
    void notifyBarsScrolled(const Vec2& outOfBoundary);
    void setBoundaries();

    // The protected child that holds every child; owned by the node tree.
    Layout* _innerContainer = nullptr;
    Direction _direction = Direction::VERTICAL;
    float _topBoundary = 0.0f;
    float _bottomBoundary = 0.0f;
    float _leftBoundary = 0.0f;
    float _rightBoundary = 0.0f;
    bool _pressed = false;
    // Inches a finger travels on a child before the view takes it over.
    float _childFocusCancelOffsetInInch = 0.04375f;

    // The last moves of the finger and their durations, oldest first; a
    // fixed ring, so that a move allocates nothing.
    static constexpr int kTouchHistory = 5;
    Vec2 _touchMoveDisplacements[kTouchHistory];
    float _touchMoveTimeDeltas[kTouchHistory] = {};
    int _touchMoveCount = 0;
    int _touchMoveFirst = 0;
    int64_t _touchMovePreviousTimestamp = 0;
    float _touchTotalTimeThreshold = 0.5f;

    bool _autoScrolling = false;
    bool _autoScrollAttenuate = true;
    Vec2 _autoScrollStartPosition;
    Vec2 _autoScrollTargetDelta;
    float _autoScrollTotalTime = 0.0f;
    float _autoScrollAccumulatedTime = 0.0f;
    bool _autoScrollCurrentlyOutOfBoundary = false;
    bool _autoScrollBraking = false;
    Vec2 _autoScrollBrakingStartPosition;

    bool _inertiaScrollEnabled = true;
    bool _bounceEnabled = false;

    Vec2 _outOfBoundaryAmount;
    bool _outOfBoundaryAmountDirty = true;

    bool _scrollBarEnabled = false;
    // Protected children; owned by the node tree.
    ScrollViewBar* _verticalScrollBar = nullptr;
    ScrollViewBar* _horizontalScrollBar = nullptr;

    ScrollViewCallback _eventCallback;
};

} // namespace ui
} // namespace fw
