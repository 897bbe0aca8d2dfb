// The game surface of the Linux host, in place of the device's GL view: it
// owns the renderer and its frame buffer, knows its size in points and pixels,
// presents frames (headless, or copied into a GLFW window), and turns window
// input into touches and typed text handed to whoever installed a hook.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/linux-host/GLContext.h"
#include "platform/linux-host/SurfaceFormats.h"
#include "platform/linux-host/SurfaceRenderer.h"

namespace fw::host {

struct SurfaceConfig {
    // Size in points; the surface has width x contentScaleFactor pixels across.
    float width = 0.0f;
    float height = 0.0f;
    // Pixels per point headless. In a window the window's own ratio of
    // drawable pixels to screen units is used instead.
    float contentScaleFactor = 1.0f;
    std::string pixelFormat = kColorFormatRGB565;
    unsigned depthFormat = 0;
    // Kept for the caller's sake: the surface's own frame buffer always
    // keeps its contents between frames.
    bool preserveBackbuffer = false;
    bool multiSampling = false;
    unsigned numberOfSamples = 0;
    // A GLFW window when a display exists; headless otherwise (and when the
    // window cannot be opened, which is logged).
    bool windowed = false;
    std::string title = "Farrowind";
    // Makes the GL context; unset means EGL headless or a GLFW window as
    // asked above. Null from it means no context could be made.
    std::function<std::unique_ptr<GLContext>(const SurfaceConfig&, std::string* error)> contextFactory;
};

enum class TouchPhase { Began, Moved, Ended, Cancelled };

// One finger as the window reports it: location in points, origin top left.
struct TouchPoint {
    intptr_t id = 0;
    float x = 0.0f;
    float y = 0.0f;
    float force = 0.0f;
    float maxForce = 0.0f;
};

// What one platform call hands on: at most kMaxTouches fingers, locations in
// pixels with the origin at the top left.
struct TouchBatch {
    static constexpr int kMaxTouches = 10;
    int count = 0;
    intptr_t ids[kMaxTouches] = {};
    float xs[kMaxTouches] = {};
    float ys[kMaxTouches] = {};
    // Filled for Moved only; zeros when the input has no pressure.
    float forces[kMaxTouches] = {};
    float maxForces[kMaxTouches] = {};
};

// A frame as 8-bit RGBA rows, top row first.
struct FramePixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};

class SurfaceView {
public:
    // The text logged (after the reason) when no ES 2.0 context can be made.
    static constexpr const char* kNoContextMessage = "OpenGL ES 2.O is required.";
    // The identifier the mouse gets as the single finger of a window.
    static constexpr intptr_t kMouseTouchId = 1;

    // Creates the context and renderer and lays the surface out once. Null,
    // after logging kNoContextMessage, when there is no usable context.
    static std::unique_ptr<SurfaceView> create(const SurfaceConfig& config);
    ~SurfaceView();
    SurfaceView(const SurfaceView&) = delete;
    SurfaceView& operator=(const SurfaceView&) = delete;

    // Size in pixels: (int)((int)points x content scale factor).
    int getWidth() const;
    int getHeight() const;
    float getBoundsWidth() const { return _boundsWidth; }
    float getBoundsHeight() const { return _boundsHeight; }
    // The renderer's backing size after the latest layout, in pixels.
    int getSurfaceWidth() const { return _surfaceWidth; }
    int getSurfaceHeight() const { return _surfaceHeight; }

    float getContentScaleFactor() const { return _contentScaleFactor; }
    // Ignores factors that are not finite and positive; otherwise lays out again.
    void setContentScaleFactor(float factor);
    // New size in points (the window is resized too); lays out again.
    void setFrameSize(float width, float height);
    // Reallocates the buffers for the current size. willLayout may veto it;
    // didLayout runs after it.
    void layoutSubviews();
    void setLayoutHooks(std::function<bool()> willLayout, std::function<void()> didLayout);

    const std::string& getPixelFormat() const { return _pixelFormat; }
    unsigned getDepthFormat() const { return _depthFormat; }
    bool isMultiSampling() const { return _multiSampling; }
    unsigned getRequestedSamples() const { return _requestedSamples; }
    bool isPreserveBackbuffer() const { return _preserveBackbuffer; }
    bool isDiscardFramebufferSupported() const { return _discardFramebufferSupported; }

    SurfaceRenderer& renderer() { return *_renderer; }
    bool makeCurrent();
    bool isContextCurrent() const;

    // Ends the frame: drops the depth contents where GL can, then shows the
    // colour buffer (copied into the window, or flushed headless).
    void swapBuffers();
    // The surface's current colour contents; false when GL cannot read them.
    bool readPixels(FramePixels& out);

    bool isWindowed() const;
    void pollEvents();
    bool shouldClose() const;

    // Input. The window's mouse and keyboard feed these; tests call them directly.
    using TouchHandler = std::function<void(TouchPhase, const TouchBatch&)>;
    using TextHandler = std::function<void(const char* utf8, size_t length)>;
    using ActivationHandler = std::function<void(bool active)>;
    void setTouchHandler(TouchHandler handler) { _touchHandler = std::move(handler); }
    void setTextHandler(TextHandler handler) { _textHandler = std::move(handler); }
    void setDeleteBackwardHandler(std::function<void()> handler) { _deleteBackwardHandler = std::move(handler); }
    // Called when the window gains or loses focus or is iconified/restored.
    void setActivationHandler(ActivationHandler handler) { _activationHandler = std::move(handler); }

    // Points in, pixels out; more than TouchBatch::kMaxTouches are cut off.
    void deliverTouches(TouchPhase phase, const TouchPoint* points, size_t count);
    // A typed Unicode code point, handed on as UTF-8; surrogates and values
    // past U+10FFFF are dropped.
    void deliverCodepoint(uint32_t codepoint);
    void deliverDeleteBackward();
    void deliverActivation(bool focused, bool iconified);

private:
    SurfaceView() = default;
    void installWindowCallbacks();
    void syncBoundsWithWindow();

    std::unique_ptr<SurfaceRenderer> _renderer;
    std::string _pixelFormat;
    unsigned _depthFormat = 0;
    bool _preserveBackbuffer = false;
    bool _multiSampling = false;
    unsigned _requestedSamples = 0;
    bool _discardFramebufferSupported = false;
    float _boundsWidth = 0.0f;
    float _boundsHeight = 0.0f;
    float _contentScaleFactor = 1.0f;
    int _surfaceWidth = 0;
    int _surfaceHeight = 0;

    std::function<bool()> _willLayout;
    std::function<void()> _didLayout;
    TouchHandler _touchHandler;
    TextHandler _textHandler;
    std::function<void()> _deleteBackwardHandler;
    ActivationHandler _activationHandler;

    bool _mouseDown = false;
    bool _focused = true;
    bool _iconified = false;
};

} // namespace fw::host
