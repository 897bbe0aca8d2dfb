// The platform view that owns the game's GL surface and is the platform's
// entry point for touches, typed text and keyboard notices. On this host the
// surface is the Linux host's SurfaceView (EGL headless or a GLFW window);
// this class keeps the device view's behaviour on top of it: touches in
// pixels to the GL view, text to the text-input dispatcher only while the
// engine has opened the keyboard, and keyboard notices in design units.
// Native text inputs (the edit box's) sit on it as subviews; while one has
// the keyboard, typed text goes to it instead.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/PlatformViewOverlay.h"
#include "base/Ref.h"
#include "math/Geometry.h"
#include "platform/NativeViewHost.h"
#include "platform/NativeViewLayer.h"
#include "platform/linux-host/SurfaceView.h"

namespace fw {

class FWEAGLView : public Ref, public NativeViewHost {
public:
    // How new views reach the screen on this host.
    struct HostOptions {
        // A GLFW window when a display exists; EGL headless otherwise.
        bool windowed = false;
        std::string title = "Farrowind";
        // The main screen's size in points: what full-screen views take.
        Size screenSize = Size(960.0f, 640.0f);
        // Replaces how the GL context is made (tests); unset means EGL.
        std::function<std::unique_ptr<host::GLContext>(const host::SurfaceConfig&, std::string* error)> contextFactory;
    };
    static void setHostOptions(const HostOptions& options);
    static const HostOptions& getHostOptions();

    // A keyboard notice as the platform posts it: the keyboard's frames in
    // the view's points (origin top left) before and after its animation.
    struct KeyboardNotification {
        enum class Kind { WillShow, DidShow, WillHide, DidHide };
        Kind kind = Kind::WillShow;
        Rect begin;
        Rect end;
        float duration = 0.0f;
    };
    // The keyboard this host pretends to show: full width, this many points
    // high, sliding in from the bottom edge over this many seconds.
    static constexpr float kKeyboardHeight = 216.0f;
    static constexpr float kKeyboardAnimationDuration = 0.25f;
    // The platform's small system font size, in points (caret placement).
    static constexpr int kSmallSystemFontSize = 12;

    // Autoreleased views; null (after logging "OpenGL ES 2.O is required.")
    // when no GL context can be made. Unnamed arguments default to colour
    // format RGB565, no depth buffer, no preserved back buffer, no
    // multisampling and 0 samples. Multisampling is not available on this
    // host: a request is recorded and the surface drawn without samples.
    static FWEAGLView* viewWithFrame(const Rect& frame);
    static FWEAGLView* viewWithFrame(const Rect& frame, const std::string& pixelFormat);
    static FWEAGLView* viewWithFrame(const Rect& frame, const std::string& pixelFormat, unsigned depthFormat);
    static FWEAGLView* viewWithFrame(const Rect& frame, const std::string& pixelFormat, unsigned depthFormat,
                                     bool preserveBackbuffer, bool multiSampling, unsigned numberOfSamples);

    ~FWEAGLView() override;

    // The surface in pixels: (int)((int)points x content scale factor).
    int getWidth() const;
    int getHeight() const;
    // The backing size after the latest layout.
    Size getSurfaceSize() const { return _size; }
    float getContentScaleFactor() const override;
    // Lays the surface out again at the new density.
    void setContentScaleFactor(float factor);
    // Reallocates the buffers for the current size. Nothing while the
    // director is stopped; afterwards, on the main thread, a frame is drawn.
    void layoutSubviews();

    const std::string& getPixelFormat() const;
    unsigned getDepthFormat() const;
    bool isMultiSampling() const;
    bool isDiscardFramebufferSupported() const;

    bool makeCurrent();
    void swapBuffers();
    host::SurfaceView& surface() { return *_surface; }

    // The view's frame in points: where it was created, moved while the
    // keyboard is avoided.
    const Rect& getFrame() const { return _frame; }
    const Rect& getOriginalRect() const { return _originalRect; }
    Vec2 convertPointFromViewToSurface(const Vec2& point) const;
    Rect convertRectFromViewToSurface(const Rect& rect) const;

    // With multiple touch off only the first finger down is passed on.
    void setMultipleTouchEnabled(bool enabled) { _multipleTouchEnabled = enabled; }
    bool isMultipleTouchEnabled() const { return _multipleTouchEnabled; }

    // The native views (web pages, movies) laid over the surface.
    NativeViewLayer& getNativeViewLayer() { return _nativeViews; }

    // The platform's views (the key window's screens and alerts) over the
    // game: drawn over each finished frame before it is shown, and offered
    // every touch first.
    PlatformViewOverlay& getPlatformViews() { return _platformViews; }
    void drawPlatformViews();

    // The view hierarchy: a window keeps the view it shows.
    void addToWindow();
    void removeFromSuperview();
    bool isInWindow() const { return _inWindow; }

    // Touches in pixels (origin top left), at most 10 per call, handed to the
    // director's GL view. The window's mouse and tests feed them through the
    // surface (surface().deliverTouches).
    void touchesBegan(const host::TouchBatch& batch);
    void touchesMoved(const host::TouchBatch& batch);
    void touchesEnded(const host::TouchBatch& batch);
    void touchesCancelled(const host::TouchBatch& batch);
    // A tap on the game while the keyboard is up first closes the keyboard of
    // a native text input (or what the installed resigner closes).
    void handleTouchesAfterKeyboardShow();
    void setTextFieldResigner(std::function<void()> resigner) { _textFieldResigner = std::move(resigner); }

    // First responder: the view takes the keyboard only when the engine opens
    // it (setIMEKeyboardState), never by a tap of its own.
    bool canBecomeFirstResponder();
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const { return _isFirstResponder; }

    // Text input, as the platform's keyboard delivers it. The window's keys
    // arrive here only while the view is first responder.
    bool hasText() const { return false; }
    void insertText(const std::string& text);
    void deleteBackward();
    void setMarkedText(const std::string& markedText);
    void unmarkText();
    const std::optional<std::string>& getMarkedText() const { return _markedText; }

    // Keyboard notices: converted to design units and dispatched to the
    // text-input delegates.
    void onUIKeyboardNotification(const KeyboardNotification& notification);
    bool isKeyboardShown() const override { return _isKeyboardShown; }
    const Rect& getCaretRect() const { return _caretRect; }
    const std::optional<KeyboardNotification>& getKeyboardShowNotification() const { return _keyboardShowNotification; }
    // Slides the view up by distance design units (negative counts as 0)
    // from where it was created, so the keyboard does not cover an edit box.
    void doAnimationWhenKeyboardMoveWithDuration(float duration, float distance) override;
    // Replays the kept keyboard-will-show notice.
    void doAnimationWhenAnotherEditBeClicked() override;

    // ---- native text inputs
    void addSubview(NativeTextInput* input) override;
    void removeSubview(NativeTextInput* input) override;
    void textInputDidBeginEditing(NativeTextInput* input) override;
    void textInputDidEndEditing(NativeTextInput* input) override;
    const std::vector<NativeTextInput*>& getSubviews() const { return _subviews; }
    // The input that has the keyboard, or null.
    NativeTextInput* getEditingTextInput() const { return _editingInput; }

private:
    FWEAGLView() = default;
    bool initWithFrame(const Rect& frame, const std::string& pixelFormat, unsigned depthFormat, bool preserveBackbuffer,
                       bool multiSampling, unsigned numberOfSamples);
    void onTouches(host::TouchPhase phase, const host::TouchBatch& batch);
    bool filterSingleTouch(host::TouchPhase phase, host::TouchBatch& batch);
    void postKeyboardNotices(bool show);
    void followWindowSize();
    // Takes out of the batch the touches the platform's views take or own.
    void offerToPlatformViews(host::TouchPhase phase, host::TouchBatch& batch);

    std::unique_ptr<host::SurfaceView> _surface;
    NativeViewLayer _nativeViews;
    PlatformViewOverlay _platformViews;
    bool _preserveBackbuffer = false;
    Size _size;
    bool _isUseUITextField = true;
    std::optional<std::string> _markedText;
    Rect _caretRect;
    Rect _frame;
    Rect _originalRect;
    std::optional<KeyboardNotification> _keyboardShowNotification;
    bool _isKeyboardShown = false;
    bool _isFirstResponder = false;
    bool _multipleTouchEnabled = false;
    bool _inWindow = false;
    // The finger passed on while multiple touch is off; 0 when none.
    intptr_t _singleTouchId = 0;
    bool _singleTouchDown = false;
    std::function<void()> _textFieldResigner;
    std::thread::id _mainThread;
    std::vector<NativeTextInput*> _subviews;
    NativeTextInput* _editingInput = nullptr;
    // Editing moves from one input to another: the keyboard stays up.
    bool _switchingInput = false;
};

} // namespace fw
