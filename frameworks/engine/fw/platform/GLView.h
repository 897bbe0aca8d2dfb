// The engine's abstract window: the drawable's size in pixels (frame size),
// the size the game is designed for (design resolution) and the policy that
// maps one onto the other, and from these the scale factors and viewport
// that drawing, scissoring and touches use. It also turns the platform's raw
// touches into fingers with slots and dispatches them. Each platform derives
// its own view from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "math/Geometry.h"
#include "math/Mat4.h"
#include "math/Vec2.h"

namespace fw {

class EventTouch;
class GLView;
class NativeViewHost;
class NativeViewLayer;
class Touch;

enum class ResolutionPolicy {
    EXACT_FIT = 0,
    NO_BORDER = 1,
    SHOW_ALL = 2,
    FIXED_HEIGHT = 3,
    FIXED_WIDTH = 4,
    UNKNOWN = 5,
};

// Bit counts of the GL context's buffers.
struct GLContextAttrs {
    int redBits;
    int greenBits;
    int blueBits;
    int alphaBits;
    int depthBits;
    int stencilBits;
};

// A scene as the view draws it. The layers above hand the view one to draw
// (the scene graph: a scene with the renderer that draws it); the view never
// looks inside.
class ViewScene {
public:
    // Draws the scene once per eye: each eye's view transform, and its
    // projection when eyeProjections is not null.
    virtual void render(const Mat4* eyeTransforms, const Mat4* eyeProjections, unsigned int eyeCount) = 0;

protected:
    ~ViewScene() = default;
};

// A renderer that takes over drawing the scene (for head-mounted displays).
// None ships with the engine; a script may install one.
class VRIRenderer {
public:
    virtual ~VRIRenderer() = default;
    virtual void setup(GLView* glview) = 0;
    virtual void cleanup() = 0;
    // Draws the scene for the display's eyes.
    virtual void render(ViewScene& scene) = 0;
};

// What the view needs of the engine drawn in it: where touches go, who
// adopts a new design size and the cameras' default viewport. The director
// installs itself when it starts and leaves when it goes; until then the
// view keeps its answers to itself.
class GLViewDelegate {
public:
    virtual void dispatchTouchEvent(EventTouch& event) = 0;
    // The design resolution or its policy changed.
    virtual void designResolutionChanged(const Size& designSize) = 0;
    // In frame pixels.
    virtual void setDefaultViewport(float x, float y, float width, float height) = 0;

protected:
    ~GLViewDelegate() = default;
};

class GLView : public Ref {
public:
    // Process-wide, like the fingers; null removes it. Not owned.
    static void setDelegate(GLViewDelegate* delegate) { s_delegate = delegate; }
    static GLViewDelegate* getDelegate() { return s_delegate; }

    // The number of fingers tracked at once; slots are 0 to kMaxTouches - 1.
    static constexpr int kMaxTouches = 15;

    ~GLView() override = default;

    // Stops presenting and drops the view's own reference to itself.
    virtual void end() = 0;
    virtual bool isOpenGLReady() = 0;
    virtual void swapBuffers() = 0;
    virtual void setIMEKeyboardState(bool open) = 0;
    virtual bool windowShouldClose() { return false; }
    virtual void pollInputEvents() { pollEvents(); }
    // Nothing to poll on this platform: input arrives as callbacks.
    virtual void pollEvents() {}

    virtual const Size& getFrameSize() const { return _screenSize; }
    // The design resolution follows the first frame size. Scales and view
    // port are not recomputed.
    virtual void setFrameSize(float width, float height);
    virtual void setFrameZoomFactor(float zoomFactor) {}
    virtual float getFrameZoomFactor() const { return 1.0f; }
    virtual void setCursorVisible(bool isVisible) {}
    virtual int getRetinaFactor() const { return 1; }
    virtual bool setContentScaleFactor(float scaleFactor) { return false; }
    virtual float getContentScaleFactor() const { return 1.0f; }
    virtual bool isRetinaDisplay() const { return false; }
    virtual void* getEAGLView() const { return nullptr; }
    // The platform view native text inputs sit on; null where there is none.
    virtual NativeViewHost* getNativeViewHost() const { return nullptr; }
    // Where native views (web pages, movies) are laid over the surface; null
    // on a view that has no such place.
    virtual NativeViewLayer* getNativeViewLayer() const { return nullptr; }

    virtual Size getVisibleSize() const;
    virtual Vec2 getVisibleOrigin() const;
    virtual Rect getVisibleRect() const;

    // Ignored, policy included, when either side is 0.
    virtual void setDesignResolutionSize(float width, float height, ResolutionPolicy resolutionPolicy);
    virtual const Size& getDesignResolutionSize() const { return _designResolutionSize; }

    // Installs the rectangle, in design units, as the cameras' default
    // viewport in frame pixels.
    virtual void setViewPortInPoints(float x, float y, float w, float h);
    // Sets the GL scissor box to the rectangle, in design units, converted
    // to frame pixels (each value truncated).
    virtual void setScissorInPoints(float x, float y, float w, float h);
    virtual bool isScissorEnabled();
    // The GL scissor box converted back to design units.
    virtual Rect getScissorRect() const;

    virtual void setViewName(const std::string& viewname) { _viewName = viewname; }
    const std::string& getViewName() const { return _viewName; }

    // Touch entry. Locations are frame pixels with the origin at the top
    // left; ids are the platform's identifiers of the fingers. Each call
    // dispatches one touch event through the director's event dispatcher
    // when at least one finger took part.
    virtual void handleTouchesBegin(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[]);
    // fs and ms (current and maximum force) may be null: the forces are then 0.
    virtual void handleTouchesMove(int num, intptr_t ids[], float xs[], float ys[], float fs[], float ms[]);
    virtual void handleTouchesEnd(int num, intptr_t ids[], float xs[], float ys[]);
    virtual void handleTouchesCancel(int num, intptr_t ids[], float xs[], float ys[]);

    // The fingers down now, in slot order.
    std::vector<Touch*> getAllTouches() const;

    const Rect& getViewPortRect() const { return _viewPortRect; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    ResolutionPolicy getResolutionPolicy() const { return _resolutionPolicy; }

    // The installed VR renderer draws the scene; otherwise it is drawn once
    // with the identity eye transform.
    void renderScene(ViewScene& scene);
    // Cleans up and deletes the renderer installed before (not when the view
    // itself goes) and sets the new one up with this view.
    void setVR(VRIRenderer* vrrenderer);
    VRIRenderer* getVR() const { return _vrImpl; }

    static void setGLContextAttrs(GLContextAttrs& glContextAttrs);
    static GLContextAttrs getGLContextAttrs();

protected:
    GLView() = default;

    void updateDesignResolutionSize();
    // Shared by end and cancel: the fingers leave their slots.
    void handleTouchesOfEndOrCancel(int eventCode, int num, intptr_t ids[], float xs[], float ys[]);

    Size _screenSize;
    Size _designResolutionSize;
    Rect _viewPortRect;
    std::string _viewName;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    ResolutionPolicy _resolutionPolicy = ResolutionPolicy::UNKNOWN;
    VRIRenderer* _vrImpl = nullptr;

    static GLContextAttrs s_glContextAttrs;
    static inline GLViewDelegate* s_delegate = nullptr;
};

} // namespace fw
