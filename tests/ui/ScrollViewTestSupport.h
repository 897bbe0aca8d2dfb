// Shared by the scroll view tests: a scroll view that shows its motion and
// touch state, a log of its events by name, and a finger that sends touches
// through the event dispatcher on the 480 x 320 headless view.
#pragma once

#include <string>
#include <vector>

#include "UiTestSupport.h"
#include "base/EventTouch.h"
#include "base/Touch.h"
#include "ui/scrollviews/ScrollView.h"
#include "ui/scrollviews/ScrollViewBar.h"

namespace fw::test {

using ui::ScrollView;
using ui::ScrollViewBar;
using Direction = ScrollView::Direction;
using ScrollEvent = ScrollView::EventType;

// One frame of the scroll tests' updates, in seconds.
constexpr float kFrame = 1.0f / 60.0f;

inline const char* scrollEventName(ScrollEvent event)
{
    static const char* const names[] = {
        "REACHED_TOP",    "REACHED_BOTTOM", "REACHED_LEFT",  "REACHED_RIGHT",   "SCROLLING",         "BOUNCED_TOP",
        "BOUNCED_BOTTOM", "BOUNCED_LEFT",   "BOUNCED_RIGHT", "CONTAINER_MOVED", "AUTO_SCROLL_ENDED",
    };
    const auto index = static_cast<size_t>(event);
    return index < sizeof names / sizeof names[0] ? names[index] : "?";
}

class ProbeScrollView : public ScrollView {
public:
    static ProbeScrollView* create()
    {
        auto* view = new ProbeScrollView();
        view->init();
        view->autorelease();
        return view;
    }

    using ScrollView::beginAutoScroll;
    using ScrollView::computeTouchVelocity;
    using ScrollView::dragInnerContainer;
    using ScrollView::pointsToInches;
    using ScrollView::startAutoScrollWithSpeed;
    bool isAutoScrolling() const { return _autoScrolling; }
    bool isBraking() const { return _autoScrollBraking; }
    float autoScrollTotalTime() const { return _autoScrollTotalTime; }
    bool isPressed() const { return _pressed; }
    bool isIntercepting() const { return _interceptingTouch; }
    ScrollViewBar* verticalBar() const { return _verticalScrollBar; }
    ScrollViewBar* horizontalBar() const { return _horizontalScrollBar; }
    int zeroMoveEvaluations = 0;

    Vec2 getOutOfBoundaryAmount(const Vec2& addition) override
    {
        if (addition == Vec2::ZERO && _outOfBoundaryAmountDirty) {
            ++zeroMoveEvaluations;
        }
        return ScrollView::getOutOfBoundaryAmount(addition);
    }
};

// Every scroll event of the view, by name.
inline void followScrollEvents(ScrollView* view, Log* log)
{
    view->addEventListener([log](Ref*, ScrollEvent event) { log->push_back(scrollEventName(event)); });
}

// A finger on the 480 x 320 view, in GL coordinates.
class Finger {
public:
    Finger(EventDispatcher* dispatcher, float viewHeight) : _dispatcher(dispatcher), _viewHeight(viewHeight) {}
    void down(const Vec2& at) { send(EventTouch::EventCode::BEGAN, at); }
    void move(const Vec2& at) { send(EventTouch::EventCode::MOVED, at); }
    void up(const Vec2& at) { send(EventTouch::EventCode::ENDED, at); }

private:
    void send(EventTouch::EventCode code, const Vec2& at)
    {
        _touch.setTouchInfo(0, at.x, _viewHeight - at.y);
        EventTouch event;
        event.setEventCode(code);
        event.setTouches({&_touch});
        _dispatcher->dispatchEvent(&event);
    }

    EventDispatcher* _dispatcher;
    float _viewHeight;
    Touch _touch;
};

} // namespace fw::test
