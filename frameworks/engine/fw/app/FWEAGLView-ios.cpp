/*
 * Ties a host surface to the engine: it creates the surface and passes its touches, keys and size
 * changes to the director's GL view and the IME dispatcher. Touches go through the single-touch
 * filter, then past the platform views, and what is left reaches the GL view. Text goes to one
 * receiver: an editing platform field, else the native input being edited, else this view while it
 * is first responder. The host has no keyboard of its own here, so focus changes post made-up
 * keyboard notices, converted to design units. `initWithFrame` has to succeed first, since most
 * methods use the surface unchecked.
 */
#include "app/FWEAGLView-ios.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <utility>

#include "2d/core/Director.h"
#include "app/Application.h"
#include "app/HostGLExtensions.h"
#include "base/IMEDelegate.h"
#include "base/IMEDispatcher.h"
#include "base/fwCreate.h"
#include "plat/ScreenSettings.h"
#include "platform/GLView.h"
#include "platform/ios/UIEditBoxImplIOS.h"

namespace fw {

namespace {

// Moves touch `from` of a batch to place `to` (at or before it), as a filter
// keeps it.
void moveTouch(host::TouchBatch& batch, int from, int to)
{
    // The five arrays run in parallel, so a touch has to move in all of them; leaving one out
    // would pair an id with another touch's position or force.
    batch.ids[to] = batch.ids[from];
    batch.xs[to] = batch.xs[from];
    batch.ys[to] = batch.ys[from];
    batch.forces[to] = batch.forces[from];
    batch.maxForces[to] = batch.maxForces[from];
}

// One set of options for all views, built on first use so that it exists however early a setter is
// called.
FWEAGLView::HostOptions& hostOptions()
{
    static FWEAGLView::HostOptions options;
    return options;
}

// The director's GL view, if it has one.
GLView* directorGLView()
{
    Director* director = Director::getInstance();
    return director ? director->getOpenGLView() : nullptr;
}

} // namespace

// The options are read while a view is initialised, so a change reaches views created later, not
// those that already have their surface.
void FWEAGLView::setHostOptions(const HostOptions& options)
{
    hostOptions() = options;
}

const FWEAGLView::HostOptions& FWEAGLView::getHostOptions()
{
    return hostOptions();
}

FWEAGLView* FWEAGLView::viewWithFrame(const Rect& frame)
{
    return viewWithFrame(frame, host::kColorFormatRGB565, 0, false, false, 0);
}

FWEAGLView* FWEAGLView::viewWithFrame(const Rect& frame, const std::string& pixelFormat)
{
    return viewWithFrame(frame, pixelFormat, 0, false, false, 0);
}

FWEAGLView* FWEAGLView::viewWithFrame(const Rect& frame, const std::string& pixelFormat, unsigned depthFormat)
{
    return viewWithFrame(frame, pixelFormat, depthFormat, false, false, 0);
}

FWEAGLView* FWEAGLView::viewWithFrame(const Rect& frame, const std::string& pixelFormat, unsigned depthFormat,
                                      bool preserveBackbuffer, bool multiSampling, unsigned numberOfSamples)
{
    // An allocation that fails gives null here instead of throwing.
    return initAutoreleased(new (std::nothrow) FWEAGLView(), [&](FWEAGLView* object) {
        return object->initWithFrame(frame, pixelFormat, depthFormat, preserveBackbuffer, multiSampling,
                                     numberOfSamples);
    });
}

bool FWEAGLView::initWithFrame(const Rect& frame, const std::string& pixelFormat, unsigned depthFormat,
                               bool preserveBackbuffer, bool multiSampling, unsigned numberOfSamples)
{
    // While this is true `canBecomeFirstResponder` answers false; `becomeFirstResponder` clears it
    // before asking.
    _isUseUITextField = true;
    _preserveBackbuffer = preserveBackbuffer;
    _markedText.reset();
    // Kept so that the layout hook can tell whether it runs on the thread that made the view, the
    // one it may draw on.
    _mainThread = std::this_thread::get_id();

    const HostOptions& options = hostOptions();
    host::SurfaceConfig config;
    config.width = frame.size.width;
    config.height = frame.size.height;
    // The surface gets the main screen's pixel density.
    config.contentScaleFactor = plat::ScreenSettings::reportsScale() ? plat::ScreenSettings::getScale() : 1.0f;
    config.pixelFormat = pixelFormat;
    config.depthFormat = depthFormat;
    config.preserveBackbuffer = preserveBackbuffer;
    config.multiSampling = multiSampling;
    config.numberOfSamples = numberOfSamples;
    config.windowed = options.windowed;
    config.title = options.title;
    config.contextFactory = options.contextFactory;
    // Logs "OpenGL ES 2.O is required." when no ES 2.0 context can be made.
    _surface = host::SurfaceView::create(config);
    // A failed view stays without a surface; the destructor allows for that, the size and drawing
    // methods do not.
    if (!_surface) {
        return false;
    }
    // The surface's context is current: the renderer's extension table is
    // filled from it before anything draws.
    loadHostGLExtensions();
    // `_size` is in pixels and `_frame` in view units; the point and rect conversions work from
    // the ratio of the two. The frame keeps the requested origin but takes the size the surface
    // really got.
    _size = Size(static_cast<float>(_surface->getSurfaceWidth()), static_cast<float>(_surface->getSurfaceHeight()));
    _frame = Rect(frame.origin.x, frame.origin.y, _surface->getBoundsWidth(), _surface->getBoundsHeight());
    // The resting place of the view: keyboard moves start from it, and the keyboard's rectangles
    // are laid out on its size.
    _originalRect = _frame;
    _keyboardShowNotification.reset();

    _surface->setTouchHandler(
        [this](host::TouchPhase phase, const host::TouchBatch& batch) { onTouches(phase, batch); });
    // The platform sends keys only to the first responder.
    _surface->setTextHandler([this](const char* utf8, size_t length) {
        // A field of the platform's views that edits takes the keys first.
        if (PlatformViewOverlay::insertText(utf8, length)) {
            return;
        }
        // A native input being edited goes before the view's own first-responder state, so a key
        // is never inserted twice. The length is passed along, so the text needs no terminator.
        if (_editingInput) {
            _editingInput->insertText(std::string(utf8, length));
        } else if (_isFirstResponder) {
            insertText(std::string(utf8, length));
        }
    });
    _surface->setDeleteBackwardHandler([this]() {
        if (PlatformViewOverlay::deleteBackward()) {
            return;
        }
        if (_editingInput) {
            _editingInput->deleteBackward();
        } else if (_isFirstResponder) {
            deleteBackward();
        }
    });
    _surface->setLayoutHooks(
        []() {
            Director* director = Director::getInstance();
            return director && director->isValid();
        },
        [this]() {
            // Refreshed before anything else in the hook, so that code run by the resize or the
            // new frame already converts points with the new pixel size.
            _size =
                Size(static_cast<float>(_surface->getSurfaceWidth()), static_cast<float>(_surface->getSurfaceHeight()));
            followWindowSize();
            // The new buffers get a frame at once. Only the director's own
            // view is drawn: the director's GL state belongs to its context.
            GLView* glview = directorGLView();
            if (std::this_thread::get_id() == _mainThread && glview && glview->getEAGLView() == this) {
                Director::getInstance()->drawScene();
            }
        });
    return true;
}

FWEAGLView::~FWEAGLView()
{
    // The views' texture goes with the context it was made in.
    if (_platformViews.holdsTexture() && _surface && _surface->makeCurrent()) {
        _platformViews.releaseGL();
    }
    // Inputs still on the view forget it (their owners keep the GL view, and
    // so this view, alive; this is only the last line of defence).
    const std::vector<NativeTextInput*> inputs = _subviews;
    // Walks a copy, because `removeSubview` erases from `_subviews` and would upset a loop over
    // the list itself.
    for (NativeTextInput* input : inputs) {
        input->removeFromSuperview();
    }
    // Last on purpose: removing an input that is being edited can post the keyboard's hide
    // notices, and these still ask the surface for its scale factor.
    _surface.reset();
}

int FWEAGLView::getWidth() const
{
    return _surface->getWidth();
}

int FWEAGLView::getHeight() const
{
    return _surface->getHeight();
}

float FWEAGLView::getContentScaleFactor() const
{
    return _surface->getContentScaleFactor();
}

void FWEAGLView::setContentScaleFactor(float factor)
{
    _surface->setContentScaleFactor(factor);
}

void FWEAGLView::layoutSubviews()
{
    _surface->layoutSubviews();
}

const std::string& FWEAGLView::getPixelFormat() const
{
    return _surface->getPixelFormat();
}

unsigned FWEAGLView::getDepthFormat() const
{
    return _surface->getDepthFormat();
}

bool FWEAGLView::isMultiSampling() const
{
    return _surface->isMultiSampling();
}

bool FWEAGLView::isDiscardFramebufferSupported() const
{
    return _surface->isDiscardFramebufferSupported();
}

void FWEAGLView::drawPlatformViews()
{
    _platformViews.draw(getWidth(), getHeight());
}

bool FWEAGLView::makeCurrent()
{
    return _surface->makeCurrent();
}

void FWEAGLView::swapBuffers()
{
    _surface->swapBuffers();
}

// Scales by pixels per view unit on each axis. With bounds of 320 x 480 and a surface of 640 x
// 960, the point (100, 50) becomes (200, 100). Empty bounds give zero rather than a division by
// zero.
Vec2 FWEAGLView::convertPointFromViewToSurface(const Vec2& point) const
{
    const Size bounds = _frame.size;
    if (bounds.width <= 0.0f || bounds.height <= 0.0f) {
        return Vec2::ZERO;
    }
    return Vec2(point.x / bounds.width * _size.width, point.y / bounds.height * _size.height);
}

Rect FWEAGLView::convertRectFromViewToSurface(const Rect& rect) const
{
    const Size bounds = _frame.size;
    if (bounds.width <= 0.0f || bounds.height <= 0.0f) {
        return Rect::ZERO;
    }
    const Vec2 origin = convertPointFromViewToSurface(rect.origin);
    return Rect(origin.x, origin.y, rect.size.width * _size.width / bounds.width,
                rect.size.height * _size.height / bounds.height);
}

// Being in the window counts as one reference. The flag pairs each `retain` with one `release`,
// however often either method is called.
void FWEAGLView::addToWindow()
{
    if (!_inWindow) {
        _inWindow = true;
        retain();
    }
}

void FWEAGLView::removeFromSuperview()
{
    if (_inWindow) {
        _inWindow = false;
        release(); // may delete this view: nothing may follow
    }
}

// ---- Touches ----

bool FWEAGLView::filterSingleTouch(host::TouchPhase phase, host::TouchBatch& batch)
{
    // Follows the first finger down until it ends or is cancelled. If ids 7 and 9 begin together,
    // 7 is followed and 9 dropped; a later batch holding only 9 is emptied and answers false.
    // Phases other than Began are dropped while no finger is followed.
    if (phase == host::TouchPhase::Began && !_singleTouchDown && batch.count > 0) {
        _singleTouchDown = true;
        _singleTouchId = batch.ids[0];
    } else if (!_singleTouchDown) {
        batch.count = 0;
        return false;
    }
    int kept = 0;
    bool present = false;
    for (int i = 0; i < batch.count; ++i) {
        // A second entry with the followed id in the same batch is dropped as well, so at most one
        // touch is kept.
        if (batch.ids[i] != _singleTouchId || present) {
            continue;
        }
        present = true;
        moveTouch(batch, i, kept++);
    }
    batch.count = kept;
    // Tracking stops after the touch has been kept, so its own end or cancel is still delivered
    // and the next Began may pick a new finger.
    if (present && (phase == host::TouchPhase::Ended || phase == host::TouchPhase::Cancelled)) {
        _singleTouchDown = false;
    }
    return kept > 0;
}

// Closes the gaps in place: `kept` never runs ahead of `i`, so no touch is overwritten before it
// has been offered. When the second of three touches is taken, the third moves to place 1 and the
// count becomes 2.
void FWEAGLView::offerToPlatformViews(host::TouchPhase phase, host::TouchBatch& batch)
{
    const int width = getWidth();
    int kept = 0;
    for (int i = 0; i < batch.count; ++i) {
        const float x = batch.xs[i];
        const float y = batch.ys[i];
        bool taken = false;
        switch (phase) {
        case host::TouchPhase::Began:
            taken = _platformViews.touchBegan(batch.ids[i], x, y, width);
            break;
        case host::TouchPhase::Moved:
            taken = _platformViews.touchMoved(batch.ids[i], x, y, width);
            break;
        case host::TouchPhase::Ended:
            taken = _platformViews.touchEnded(batch.ids[i], x, y, width);
            break;
        case host::TouchPhase::Cancelled:
            taken = _platformViews.touchCancelled(batch.ids[i]);
            break;
        }
        if (taken) {
            continue;
        }
        moveTouch(batch, i, kept++);
    }
    batch.count = kept;
}

void FWEAGLView::onTouches(host::TouchPhase phase, const host::TouchBatch& batch)
{
    // The filters shrink and reorder the batch, so they work on a copy of the caller's.
    host::TouchBatch copy = batch;
    if (!_multipleTouchEnabled && !filterSingleTouch(phase, copy)) {
        return;
    }
    // The views over the game see every touch first; what they take never
    // reaches the game.
    offerToPlatformViews(phase, copy);
    // Stopping here also means that a touch the platform views took does not reach `touchesBegan`,
    // and so does not dismiss the keyboard.
    if (copy.count == 0) {
        return;
    }
    switch (phase) {
    case host::TouchPhase::Began:
        touchesBegan(copy);
        break;
    case host::TouchPhase::Moved:
        touchesMoved(copy);
        break;
    case host::TouchPhase::Ended:
        touchesEnded(copy);
        break;
    case host::TouchPhase::Cancelled:
        touchesCancelled(copy);
        break;
    }
}

void FWEAGLView::touchesBegan(const host::TouchBatch& batch)
{
    // The keyboard is asked to go before the touch is delivered, so the game handles the touch
    // after editing was told to end.
    if (_isKeyboardShown) {
        handleTouchesAfterKeyboardShow();
    }
    host::TouchBatch b = batch;
    if (GLView* glview = directorGLView()) {
        glview->handleTouchesBegin(b.count, b.ids, b.xs, b.ys);
    }
}

void FWEAGLView::touchesMoved(const host::TouchBatch& batch)
{
    host::TouchBatch b = batch;
    if (GLView* glview = directorGLView()) {
        // Only moves pass the forces on; the other phases send ids and positions.
        glview->handleTouchesMove(b.count, b.ids, b.xs, b.ys, b.forces, b.maxForces);
    }
}

void FWEAGLView::touchesEnded(const host::TouchBatch& batch)
{
    host::TouchBatch b = batch;
    if (GLView* glview = directorGLView()) {
        glview->handleTouchesEnd(b.count, b.ids, b.xs, b.ys);
    }
}

void FWEAGLView::touchesCancelled(const host::TouchBatch& batch)
{
    host::TouchBatch b = batch;
    if (GLView* glview = directorGLView()) {
        glview->handleTouchesCancel(b.count, b.ids, b.xs, b.ys);
    }
}

void FWEAGLView::handleTouchesAfterKeyboardShow()
{
    // Asks the native input and then the registered text field to give up the keyboard. This
    // method does not itself change the view's own first-responder state.
    if (_editingInput) {
        _editingInput->resignFirstResponder();
    }
    if (_textFieldResigner) {
        _textFieldResigner();
    }
}

// ---- First responder and text ----

bool FWEAGLView::canBecomeFirstResponder()
{
    // Asking has a side effect: text still being composed is thrown away, not committed.
    _markedText.reset();
    return !_isUseUITextField;
}

bool FWEAGLView::becomeFirstResponder()
{
    // Has to come before the question, which answers the opposite of this flag.
    _isUseUITextField = false;
    if (!canBecomeFirstResponder()) {
        return false;
    }
    // Notices go out only on a real change; asking again while already first responder just
    // answers true.
    if (!_isFirstResponder) {
        _isFirstResponder = true;
        postKeyboardNotices(true);
    }
    return true;
}

bool FWEAGLView::resignFirstResponder()
{
    _isUseUITextField = true;
    if (_isFirstResponder) {
        // Cleared before the notices, so a listener that resigns again from inside one does not
        // post them a second time.
        _isFirstResponder = false;
        postKeyboardNotices(false);
    }
    return true;
}

void FWEAGLView::insertText(const std::string& text)
{
    // Final text replaces whatever was being composed, so the marked text is dropped rather than
    // sent too.
    _markedText.reset();
    IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.data(), text.size());
}

void FWEAGLView::deleteBackward()
{
    _markedText.reset();
    IMEDispatcher::sharedDispatcher()->dispatchDeleteBackward();
}

void FWEAGLView::setMarkedText(const std::string& markedText)
{
    if (_editingInput) {
        _editingInput->setMarkedText(markedText);
        return;
    }
    // Only stored for now: the dispatcher hears of it when `unmarkText` commits it.
    _markedText = markedText;
}

void FWEAGLView::unmarkText()
{
    if (_editingInput) {
        _editingInput->unmarkText();
        return;
    }
    if (!_markedText) {
        return;
    }
    // Taken out and cleared before the dispatch, so a listener that calls back in cannot commit
    // the same text twice.
    const std::string text = std::move(*_markedText);
    _markedText.reset();
    IMEDispatcher::sharedDispatcher()->dispatchInsertText(text.data(), text.size());
}

// ---- Native text inputs ----

void FWEAGLView::addSubview(NativeTextInput* input)
{
    // Null and repeated inputs are ignored. The list holds bare pointers and takes no reference,
    // so an input has to be removed before it is destroyed.
    if (input && std::find(_subviews.begin(), _subviews.end(), input) == _subviews.end()) {
        _subviews.push_back(input);
    }
}

void FWEAGLView::removeSubview(NativeTextInput* input)
{
    _subviews.erase(std::remove(_subviews.begin(), _subviews.end(), input), _subviews.end());
    // Ends the editing too; otherwise `_editingInput` would keep pointing at an input that has
    // left, and keys would still go to it.
    if (input && input == _editingInput) {
        textInputDidEndEditing(input);
    }
}

void FWEAGLView::textInputDidBeginEditing(NativeTextInput* input)
{
    if (_editingInput == input) {
        return;
    }
    // The engine's own text input gives the keyboard up first.
    if (_isFirstResponder) {
        // This posts the hide notices and clears `_isKeyboardShown`, so the new input gets a full
        // set of show notices below.
        resignFirstResponder();
    }
    if (NativeTextInput* previous = _editingInput) {
        // While this is set, `textInputDidEndEditing` forgets the old input but does not hide the
        // keyboard. Moving from one field to the next therefore leaves the keyboard up and posts
        // nothing.
        _switchingInput = true;
        previous->resignFirstResponder();
        _switchingInput = false;
        // It refused to end: it loses the keyboard all the same.
        if (_editingInput == previous) {
            _editingInput = nullptr;
        }
    }
    _editingInput = input;
    if (!_isKeyboardShown) {
        postKeyboardNotices(true);
    }
}

void FWEAGLView::textInputDidEndEditing(NativeTextInput* input)
{
    // An end reported by an input that is no longer the current one must not close the keyboard of
    // its successor.
    if (input != _editingInput) {
        return;
    }
    _editingInput = nullptr;
    if (!_switchingInput && _isKeyboardShown) {
        postKeyboardNotices(false);
    }
}

// ---- Keyboard ----

void FWEAGLView::postKeyboardNotices(bool show)
{
    // The keyboard slides in from, and back out to, the bottom of the screen.
    const Size screen = _originalRect.size;
    // Capped so that a short screen never gets a keyboard taller than itself. On a screen 480
    // high, a keyboard of 200 would rest at y 280 and hide at y 480.
    const float height = std::fmin(kKeyboardHeight, screen.height);
    const Rect hidden(0.0f, screen.height, screen.width, height);
    const Rect shown(0.0f, screen.height - height, screen.width, height);
    KeyboardNotification notification;
    notification.duration = kKeyboardAnimationDuration;
    notification.begin = show ? hidden : shown;
    notification.end = show ? shown : hidden;
    notification.kind = show ? KeyboardNotification::Kind::WillShow : KeyboardNotification::Kind::WillHide;
    // The Will and Did notices follow each other at once; the duration is only passed on to
    // listeners, not waited for.
    onUIKeyboardNotification(notification);
    notification.kind = show ? KeyboardNotification::Kind::DidShow : KeyboardNotification::Kind::DidHide;
    onUIKeyboardNotification(notification);
}

void FWEAGLView::onUIKeyboardNotification(const KeyboardNotification& notification)
{
    Rect begin = notification.begin;
    Rect end = notification.end;
    const Size viewSize = _frame.size;

    // The interface is always taken as portrait: y measured from the bottom.
    begin.origin.y = viewSize.height - begin.origin.y - begin.size.height;
    // Flips to a bottom-left origin. In a view 480 high, a 200-high keyboard at y 280 lands at 480
    // - 280 - 200 = 0, and the hidden one at y 480 lands at -200.
    end.origin.y = viewSize.height - end.origin.y - end.size.height;

    // To pixels.
    const float scaleFactor = getContentScaleFactor();
    for (Rect* rect : {&begin, &end}) {
        rect->origin.x *= scaleFactor;
        rect->origin.y *= scaleFactor;
        rect->size.width *= scaleFactor;
        rect->size.height *= scaleFactor;
    }

    // To design units, allowing for a view port that starts below the frame.
    GLView* glview = directorGLView();
    // Without a GL view both scales stay 1 and the listeners get pixels.
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    if (glview) {
        const float viewPortY = glview->getViewPortRect().origin.y;
        if (viewPortY < 0.0f) {
            begin.origin.y += viewPortY;
            begin.size.height -= viewPortY;
            end.size.height -= viewPortY;
        }
        scaleX = glview->getScaleX();
        scaleY = glview->getScaleY();
    }
    // Dividing by the view's scale ends the conversion: a height of 200 at a scale factor of 2 is
    // 400 pixels, and with `scaleY` 4 it is 100 design units.
    for (Rect* rect : {&begin, &end}) {
        rect->origin.x /= scaleX;
        rect->origin.y /= scaleY;
        rect->size.width /= scaleX;
        rect->size.height /= scaleY;
    }

    IMEKeyboardNotificationInfo info;
    info.begin = begin;
    info.end = end;
    info.duration = notification.duration;
    IMEDispatcher* dispatcher = IMEDispatcher::sharedDispatcher();
    switch (notification.kind) {
    case KeyboardNotification::Kind::WillShow:
        // Kept in its unconverted form, so a replay works the rectangles out again with the scale
        // and view port of that moment.
        _keyboardShowNotification = notification;
        dispatcher->dispatchKeyboardWillShow(info);
        break;
    case KeyboardNotification::Kind::DidShow:
        dispatcher->dispatchKeyboardDidShow(info);
        _caretRect = end;
        _caretRect.origin.y = viewSize.height - (end.origin.y + end.size.height + kSmallSystemFontSize);
        _caretRect.size.height = 0.0f;
        // Set after the dispatch, so listeners to the DidShow notice still run with the flag
        // false; DidHide likewise clears it only after its dispatch.
        _isKeyboardShown = true;
        break;
    case KeyboardNotification::Kind::WillHide:
        dispatcher->dispatchKeyboardWillHide(info);
        break;
    case KeyboardNotification::Kind::DidHide:
        _caretRect = Rect::ZERO;
        dispatcher->dispatchKeyboardDidHide(info);
        _isKeyboardShown = false;
        break;
    }
}

void FWEAGLView::doAnimationWhenKeyboardMoveWithDuration(float duration, float distance)
{
    // Written as a negated test so that NaN becomes zero along with negative distances.
    if (!(distance > 0.0f)) {
        distance = 0.0f;
    }
    GLView* glview = directorGLView();
    const float scaleY = glview ? glview->getScaleY() : 1.0f;
    const float scaleFactor = getContentScaleFactor();
    // From design units to pixels, then to view units: a distance of 100 with `scaleY` 3 and a
    // scale factor of 2 moves the view by 150.
    distance = distance * scaleY / scaleFactor;
    // Portrait: the view moves up. The host shows the surface where it is;
    // the frame records where the device would have moved the view to.
    _frame = _originalRect;
    // Measured from the original rectangle, so repeated calls do not add up and a distance of zero
    // puts the view back.
    _frame.origin.y -= distance;
}

void FWEAGLView::doAnimationWhenAnotherEditBeClicked()
{
    if (_keyboardShowNotification) {
        // A copy, because handling a WillShow notice assigns `_keyboardShowNotification` while its
        // argument is still in use. Only WillShow is replayed, so `_isKeyboardShown` does not
        // change.
        const KeyboardNotification kept = *_keyboardShowNotification;
        onUIKeyboardNotification(kept);
    }
}

// ---- Window size ----

void FWEAGLView::followWindowSize()
{
    // Only a window changes size behind the engine's back; the GL view then
    // takes the new drawable size and works its design resolution out again.
    if (!_surface->isWindowed()) {
        return;
    }
    GLView* glview = directorGLView();
    // A view that is not the director's must not resize the director's GL view.
    if (!glview || glview->getEAGLView() != this) {
        return;
    }
    const float width = static_cast<float>(getWidth());
    const float height = static_cast<float>(getHeight());
    // An empty size, or one the GL view already has, leaves the design resolution alone, so a
    // layout that changes nothing costs little.
    if (width <= 0.0f || height <= 0.0f || glview->getFrameSize().equals(Size(width, height))) {
        return;
    }
    // Only the sizes follow the window; the origins stay, including any shift made for the
    // keyboard.
    _frame.size = Size(_surface->getBoundsWidth(), _surface->getBoundsHeight());
    _originalRect.size = _frame.size;
    glview->setFrameSize(width, height);
    const Size design = glview->getDesignResolutionSize();
    // The same design size and policy are set again after the new frame size, since the fit
    // between the two depends on both.
    glview->setDesignResolutionSize(design.width, design.height, glview->getResolutionPolicy());
    // Told last, when the view and the GL view already hold the new size. There may be no
    // application object yet.
    if (Application* application = Application::getInstance()) {
        application->applicationScreenSizeChanged(static_cast<int>(width), static_cast<int>(height));
    }
}

} // namespace fw
