// The device's GL view: the engine's window over the platform view that owns
// the GL surface (FWEAGLView). The app shell creates the platform view with
// the formats convertAttrs chose, wraps it here and hands it to the director.
#pragma once

#include <string>

#include "platform/GLView.h"

namespace fw {

class FWEAGLView;

class GLViewImpl : public GLView {
public:
    // Over a platform view made by the app shell: frame and design size are
    // its size in pixels. Autoreleased; null when allocation fails.
    static GLViewImpl* createWithEAGLView(FWEAGLView* eaglview);
    // A platform view of the main screen's size (the name is not kept).
    static GLViewImpl* create(const std::string& viewName);
    static GLViewImpl* createWithFullScreen(const std::string& viewName);
    // A platform view of the rectangle, in the formats of the GL context
    // attributes, with multiple touch on. Null when no GL context can be
    // made. The name and zoom factor are not kept.
    static GLViewImpl* createWithRect(const std::string& viewName, const Rect& rect, float frameZoomFactor = 1.0f);

    // Turns the GL context attributes into the formats new platform views
    // get: colour RGBA8 for 8/8/8/8 and RGB565 for 5/6/5/0; depth
    // GL_DEPTH24_STENCIL8_OES for 24/8 and none for 0/0. Any other
    // combination keeps the previous format.
    static void convertAttrs();
    // The platform colour format name ("EAGLColorFormat565" at start).
    static const std::string& getPixelFormat();
    // A GL enumerant; GL_DEPTH_COMPONENT16 at start, 0 for no depth buffer.
    static unsigned getDepthFormat();

    ~GLViewImpl() override;

    // Stops the frame driver, takes the platform view out of its window and
    // drops the reference the director held.
    void end() override;
    bool isOpenGLReady() override;
    void swapBuffers() override;
    // Open gives the platform view the keyboard; closed takes it away.
    void setIMEKeyboardState(bool open) override;
    // Sets both scales to the factor and lays the platform view out again.
    bool setContentScaleFactor(float contentScaleFactor) override;
    // The platform view's own density.
    float getContentScaleFactor() const override;
    // Exactly 2.0 is a retina display (3.0 is not).
    bool isRetinaDisplay() const override;
    // The FWEAGLView.
    void* getEAGLView() const override;
    // The FWEAGLView, which native text inputs sit on.
    NativeViewHost* getNativeViewHost() const override;
    // The FWEAGLView's.
    NativeViewLayer* getNativeViewLayer() const override;

protected:
    GLViewImpl() = default;
    bool initWithEAGLView(FWEAGLView* eaglview);
    bool initWithRect(const Rect& rect);

    // Retained: on the device the view hierarchy keeps the platform view
    // alive, here nothing else may, and the GL view must never outlive it.
    FWEAGLView* _eaglview = nullptr;
};

} // namespace fw
