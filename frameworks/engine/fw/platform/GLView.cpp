/*
 * Fits a design-sized scene onto the screen and turns platform finger events into touches in
 * design units. Setting a design resolution recomputes the two scales and the viewport rectangle,
 * and viewport, scissor and touch conversions all read those, so they hold the last computed
 * mapping. A finger gets a slot when it begins, is found again through its platform identifier as
 * it moves, and gives the slot up when it ends or is cancelled. The slot table, the mask and the
 * identifier map are shared by all views and must change together. Events and size changes go out
 * through the delegate, if one is installed.
 */
#include "platform/GLView.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <new>

#include "base/EventTouch.h"
#include "base/Touch.h"

namespace fw {

namespace {

// The fingers down, process-wide: a slot table, the mask of used slots and
// the platform's finger identifiers mapped to their slots. Main thread only.
Touch* s_touches[GLView::kMaxTouches] = {};
// Bit i stands for slot i, so the 15 slots fit in one unsigned int.
unsigned int s_indexBitsUsed = 0;
// An entry lasts while its finger is down; an identifier without one is ignored by move, end and
// cancel.
std::map<intptr_t, int> s_touchIdReorderMap;

// The lowest free slot, marked used; -1 when all are taken.
int takeUnusedIndex()
{
    // Searching from 0 keeps slot numbers small: with slots 0 and 2 taken (mask 5) it returns 1
    // and the mask becomes 7.
    for (int i = 0; i < GLView::kMaxTouches; ++i) {
        const unsigned int bit = 1u << i;
        if (!(s_indexBitsUsed & bit)) {
            s_indexBitsUsed |= bit;
            return i;
        }
    }
    return -1;
}

// Clears only the mask bit. Emptying the table entry and erasing the identifier are left to the
// caller.
void freeIndex(int index)
{
    if (index >= 0 && index < GLView::kMaxTouches) {
        s_indexBitsUsed &= ~(1u << index);
    }
}

bool usableTouchArrays(int num, const intptr_t* ids, const float* xs, const float* ys)
{
    return num > 0 && ids && xs && ys;
}

// Calls visit(i, slot, touch) for each ids[i] this view saw begin, in order,
// skipping the others. Stops and answers false at a slot left empty: the
// table no longer matches the map.
template <typename Visit>
bool forEachTrackedTouch(int num, const intptr_t* ids, Visit visit)
{
    for (int i = 0; i < num; ++i) {
        const auto found = s_touchIdReorderMap.find(ids[i]);
        if (found == s_touchIdReorderMap.end()) {
            continue;
        }
        // The slot is copied out before the visit because the end handler erases this map entry,
        // after which found is no longer valid. An identifier repeated in an end call then misses
        // the lookup and is skipped.
        const int slot = found->second;
        Touch* touch = s_touches[slot];
        if (!touch) {
            return false;
        }
        visit(i, slot, touch);
    }
    return true;
}

// Sends the fingers gathered in event as code; an event that gathered none
// is not sent.
void dispatchTouches(EventTouch& event, EventTouch::EventCode code)
{
    if (event.getTouches().empty()) {
        return;
    }
    event.setEventCode(code);
    // With no delegate the event goes nowhere, but the slot changes made while gathering it stand.
    if (GLViewDelegate* delegate = GLView::getDelegate()) {
        delegate->dispatchTouchEvent(event);
    }
}

} // namespace

// In field order: 5, 6 and 5 bits of red, green and blue, no alpha, 16 bits of depth, no stencil.
GLContextAttrs GLView::s_glContextAttrs = {5, 6, 5, 0, 16, 0};

void GLView::setGLContextAttrs(GLContextAttrs& glContextAttrs)
{
    s_glContextAttrs = glContextAttrs;
}

GLContextAttrs GLView::getGLContextAttrs()
{
    return s_glContextAttrs;
}

void GLView::setFrameSize(float width, float height)
{
    _screenSize = Size(width, height);
    // Only a design size that is still zero is filled in, so one chosen earlier survives a resize.
    // Touches keep converting with the old scales until setDesignResolutionSize runs again.
    if (_designResolutionSize.equals(Size::ZERO)) {
        _designResolutionSize = _screenSize;
    }
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy)
{
    if (width == 0.0f || height == 0.0f) {
        return;
    }
    _designResolutionSize.setSize(width, height);
    _resolutionPolicy = resolutionPolicy;
    // If no frame size is known yet, the size and policy are stored but the scales and viewport
    // stay as they are.
    updateDesignResolutionSize();
}

// Takes a 1920 x 1080 screen and a 960 x 640 design as the example for the cases below: the raw
// scales are 2 across and 1.6875 down.
void GLView::updateDesignResolutionSize()
{
    // All four sides must be positive, since they become divisors here and the scales become
    // divisors in the touch and scissor conversions. Written as a negation, the test also turns
    // away NaN.
    if (!(_screenSize.width > 0 && _screenSize.height > 0 && _designResolutionSize.width > 0 &&
          _designResolutionSize.height > 0)) {
        return;
    }
    _scaleX = _screenSize.width / _designResolutionSize.width;
    _scaleY = _screenSize.height / _designResolutionSize.height;

    switch (_resolutionPolicy) {
    case ResolutionPolicy::NO_BORDER:
        // The larger scale covers the screen and crops the design: at 2 the viewport is 1920 x
        // 1280 and starts at y = -100.
        _scaleX = _scaleY = std::max(_scaleX, _scaleY);
        break;
    case ResolutionPolicy::SHOW_ALL:
        // The smaller scale keeps the whole design visible and leaves bars: at 1.6875 the viewport
        // is 1620 x 1080 and starts at x = 150.
        _scaleX = _scaleY = std::min(_scaleX, _scaleY);
        break;
    case ResolutionPolicy::FIXED_HEIGHT:
        _scaleX = _scaleY;
        // The design width is replaced by what the screen can show: 1920 / 1.6875 rounds up to
        // 1138. Rounding up avoids an uncovered strip at the edge.
        _designResolutionSize.width = std::ceil(_screenSize.width / _scaleX);
        break;
    case ResolutionPolicy::FIXED_WIDTH:
        _scaleY = _scaleX;
        // The same with the axes exchanged: at scale 2 the design height becomes 1080 / 2 = 540.
        _designResolutionSize.height = std::ceil(_screenSize.height / _scaleY);
        break;
    // EXACT_FIT and UNKNOWN keep the two scales apart, so the design fills the screen and may be
    // stretched.
    default:
        break;
    }

    const float viewPortW = _designResolutionSize.width * _scaleX;
    const float viewPortH = _designResolutionSize.height * _scaleY;
    _viewPortRect.setRect((_screenSize.width - viewPortW) / 2, (_screenSize.height - viewPortH) / 2, viewPortW,
                          viewPortH);

    // Told only after scales and viewport are final, so the delegate can read them from the view,
    // and given the design size as the policy adjusted it.
    if (s_delegate) {
        s_delegate->designResolutionChanged(getDesignResolutionSize());
    }

    // Only a view whose context is up can take GL calls.
    if (isOpenGLReady()) {
        glViewport(0, 0, static_cast<GLsizei>(_screenSize.width), static_cast<GLsizei>(_screenSize.height));
    }
}

Size GLView::getVisibleSize() const
{
    // Under NO_BORDER part of the design lies off screen. In the 1920 x 1080 example at scale 2,
    // the visible part is 960 x 540 of the 960 x 640 design.
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER) {
        return Size(_screenSize.width / _scaleX, _screenSize.height / _scaleY);
    }
    return _designResolutionSize;
}

Vec2 GLView::getVisibleOrigin() const
{
    if (_resolutionPolicy == ResolutionPolicy::NO_BORDER) {
        // Half of the cropped amount on each side: (640 - 540) / 2 puts the visible area's lower
        // edge at 50.
        return Vec2((_designResolutionSize.width - _screenSize.width / _scaleX) / 2,
                    (_designResolutionSize.height - _screenSize.height / _scaleY) / 2);
    }
    return Vec2::ZERO;
}

Rect GLView::getVisibleRect() const
{
    return Rect(getVisibleOrigin(), getVisibleSize());
}

void GLView::setViewPortInPoints(float x, float y, float w, float h)
{
    if (s_delegate) {
        // Positions are scaled and then shifted by the viewport origin, sizes only scaled. With
        // scale 2 and origin -100, a design y of 50 lands on pixel 0.
        s_delegate->setDefaultViewport(x * _scaleX + _viewPortRect.origin.x, y * _scaleY + _viewPortRect.origin.y,
                                       w * _scaleX, h * _scaleY);
    }
}

void GLView::setScissorInPoints(float x, float y, float w, float h)
{
    glScissor(static_cast<GLint>(x * _scaleX + _viewPortRect.origin.x),
              static_cast<GLint>(y * _scaleY + _viewPortRect.origin.y), static_cast<GLsizei>(w * _scaleX),
              static_cast<GLsizei>(h * _scaleY));
}

bool GLView::isScissorEnabled()
{
    return glIsEnabled(GL_SCISSOR_TEST) == GL_TRUE;
}

Rect GLView::getScissorRect() const
{
    // The zeros remain if GL writes nothing, so the result is never computed from uninitialised
    // values.
    GLfloat box[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    glGetFloatv(GL_SCISSOR_BOX, box);
    return Rect((box[0] - _viewPortRect.origin.x) / _scaleX, (box[1] - _viewPortRect.origin.y) / _scaleY,
                box[2] / _scaleX, box[3] / _scaleY);
}

void GLView::renderScene(ViewScene& scene)
{
    if (_vrImpl) {
        _vrImpl->render(scene);
    } else {
        scene.render(&Mat4::IDENTITY, nullptr, 1);
    }
}

// The view takes over the renderer and later frees it with delete, so it must come from new.
// Passing null goes back to plain drawing.
void GLView::setVR(VRIRenderer* vrRenderer)
{
    // Without this, installing the current renderer again would delete it and then use it.
    if (_vrImpl == vrRenderer) {
        return;
    }
    if (_vrImpl) {
        _vrImpl->cleanup();
        delete _vrImpl;
    }
    if (vrRenderer) {
        vrRenderer->setup(this);
    }
    _vrImpl = vrRenderer;
}

// ---- Touches ----

void GLView::handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[])
{
    if (!usableTouchArrays(num, ids, xs, ys)) {
        return;
    }
    EventTouch touchEvent;
    for (int i = 0; i < num; ++i) {
        const intptr_t id = ids[i];
        // Also catches an identifier listed twice in one call, because the map is updated inside
        // the loop.
        if (s_touchIdReorderMap.count(id)) {
            continue; // this finger is already down
        }
        const int unusedIndex = takeUnusedIndex();
        if (unusedIndex < 0) {
            continue; // every slot is taken: the finger is not tracked
        }
        Touch* touch = new (std::nothrow) Touch();
        if (!touch) {
            // Without handing the slot back it would stay marked with no finger in it, and no
            // later end could free it.
            freeIndex(unusedIndex);
            continue;
        }
        s_touches[unusedIndex] = touch;
        // Undoes the viewport mapping: with scale 2 and a viewport origin of -100, pixel 0 becomes
        // (0 + 100) / 2 = 50.
        touch->setTouchInfo(unusedIndex, (xs[i] - _viewPortRect.origin.x) / _scaleX,
                            (ys[i] - _viewPortRect.origin.y) / _scaleY);
        // Entered only once the table holds the touch, which is what lets forEachTrackedTouch
        // treat an empty slot as a mismatch.
        s_touchIdReorderMap.emplace(id, unusedIndex);
        touchEvent.addTouch(touch);
    }
    dispatchTouches(touchEvent, EventTouch::EventCode::BEGAN);
}

void GLView::handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[])
{
    handleTouchesMove(num, ids, xs, ys, nullptr, nullptr);
}

void GLView::handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[], float fs[], float ms[])
{
    if (!usableTouchArrays(num, ids, xs, ys)) {
        return;
    }
    EventTouch touchEvent;
    const bool intact = forEachTrackedTouch(num, ids, [&](int i, int slot, Touch* touch) {
        touch->setTouchInfo(slot, (xs[i] - _viewPortRect.origin.x) / _scaleX,
                            (ys[i] - _viewPortRect.origin.y) / _scaleY, fs ? fs[i] : 0.0f, ms ? ms[i] : 0.0f);
        touchEvent.addTouch(touch);
    });
    // Touches visited before the mismatch keep their new locations; only the event is withheld.
    if (!intact) {
        return; // drop the whole call
    }
    dispatchTouches(touchEvent, EventTouch::EventCode::MOVED);
}

void GLView::handleTouchesOfEndOrCancel(int eventCode, int num, intptr_t ids[], float xs[], float ys[])
{
    if (!usableTouchArrays(num, ids, xs, ys)) {
        return;
    }
    EventTouch touchEvent;
    const bool intact = forEachTrackedTouch(num, ids, [&](int i, int slot, Touch* touch) {
        touch->setTouchInfo(slot, (xs[i] - _viewPortRect.origin.x) / _scaleX,
                            (ys[i] - _viewPortRect.origin.y) / _scaleY);
        touchEvent.addTouch(touch);
        // The finger leaves table, mask and map before dispatch, so getAllTouches called from a
        // listener no longer reports it. From here the event's list is the only way to reach the
        // touch for its release.
        s_touches[slot] = nullptr;
        freeIndex(slot);
        s_touchIdReorderMap.erase(ids[i]);
    });
    if (!intact) {
        // Drop the call. Fingers already taken out of their slots would
        // otherwise be lost.
        for (Touch* taken : touchEvent.getTouches()) {
            taken->release();
        }
        return;
    }
    dispatchTouches(touchEvent, static_cast<EventTouch::EventCode>(eventCode));
    // The slots owned the fingers; a listener that wants one longer retains it.
    for (Touch* touch : touchEvent.getTouches()) {
        touch->release();
    }
}

void GLView::handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[])
{
    handleTouchesOfEndOrCancel(static_cast<int>(EventTouch::EventCode::ENDED), num, ids, xs, ys);
}

void GLView::handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[])
{
    handleTouchesOfEndOrCancel(static_cast<int>(EventTouch::EventCode::CANCELLED), num, ids, xs, ys);
}

std::vector<Touch*> GLView::getAllTouches() const
{
    std::vector<Touch*> touches;
    for (int i = 0; i < kMaxTouches; ++i) {
        // The pointers are borrowed: nothing is retained for the caller, and a touch may go away
        // once its finger ends.
        if ((s_indexBitsUsed & (1u << i)) && s_touches[i]) {
            touches.push_back(s_touches[i]);
        }
    }
    return touches;
}

} // namespace fw
