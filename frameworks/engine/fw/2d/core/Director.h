// The singleton that drives the engine: it owns the scene stack and the
// running scene, the GL view, the scheduler, the action manager, the event
// dispatcher, the renderer, the texture cache and the debug console, keeps
// the matrix stacks that drawing reads, and draws one frame per mainLoop. It
// publishes the services nodes take (FrameServices) and hands the dispatchers
// the running scene.
#pragma once

#include <chrono>
#include <thread>
#include <vector>

#include "2d/Scene.h"
#include "base/Ref.h"
#include "base/fwClock.h"
#include "base/fwVector.h"
#include "math/Color.h"
#include "math/Geometry.h"
#include "math/Mat4.h"
#include "math/MatrixStackCompat.h"
#include "math/Vec2.h"
#include "platform/GLView.h"
#include "renderer/DirectorBridge.h"

namespace fw {

class ActionManager;
class Console;
class EventCustom;
class EventDispatcher;
class GLView;
class LabelAtlas;
class Node;
class Renderer;
class Scheduler;
class TextureCache;

namespace experimental {
class FrameBuffer;
}

// Selects a matrix stack: 0 model-view, 1 projection (the first eye's), 2 texture.
enum class MATRIX_STACK_TYPE {
    MATRIX_STACK_MODELVIEW = 0,
    MATRIX_STACK_PROJECTION = 1,
    MATRIX_STACK_TEXTURE = 2,
};

class Director : public Ref {
public:
    static const char* EVENT_PROJECTION_CHANGED;
    static const char* EVENT_AFTER_DRAW;
    static const char* EVENT_AFTER_VISIT;
    static const char* EVENT_BEFORE_UPDATE;
    static const char* EVENT_AFTER_UPDATE;
    static const char* EVENT_RESET;

    enum class Projection {
        _2D = 0,
        _3D = 1,
        CUSTOM = 2,
        DEFAULT = _3D,
    };

    // Created and initialised on first use; null when it cannot be allocated.
    static Director* getInstance();

    ~Director() override;

    // Life cycle and timing.
    void setDefaultValues();
    void setOpenGLView(GLView* openGLView);
    GLView* getOpenGLView() const { return _openGLView; }
    void setGLDefaultValues();
    void setAlphaBlending(bool on);
    void setDepthTest(bool on);
    void setClearColor(const Color4F& clearColor);

    void startAnimation();
    void stopAnimation();
    void setAnimationInterval(float interval);
    float getAnimationInterval() const { return _animationInterval; }
    void pause();
    void resume();
    bool isPaused() const { return _paused; }
    bool isValid() const { return !_invalid; }

    // One frame, or a pending purge or restart instead.
    void mainLoop();
    void drawScene();
    // Draws the scene with the renderer in the view: through the view's VR
    // renderer when one is installed, else once with the identity eye
    // transform. Without a scene or a renderer nothing is drawn.
    static void renderScene(GLView* view, Scene* scene, Renderer* renderer);
    // The next mainLoop purges the director and everything it owns.
    void end();
    // The next mainLoop resets everything and runs again with no scene.
    void restart();
    // Called on a memory warning.
    void purgeCachedData();

    // A cache above the scene graph's core (the fonts, for instance) hands the
    // director what to run on a memory warning (`purge`) and when the director
    // resets (`release`; it runs before the sprite frames and programs go).
    // Hooks run in the order they were added and stay for the process; the
    // same pair again, or a pair without functions, changes nothing.
    using CacheHook = void (*)();
    static void addCacheHook(CacheHook purge, CacheHook release);

    float getDeltaTime() const { return _deltaTime; }
    void setNextDeltaTimeZero(bool nextDeltaTimeZero) { _nextDeltaTimeZero = nextDeltaTimeZero; }
    bool isNextDeltaTimeZero() const { return _nextDeltaTimeZero; }
    float getFrameRate() const { return _frameRate; }
    float getSecondsPerFrame() const { return _secondsPerFrame; }
    unsigned int getTotalFrames() const { return _totalFrames; }
    void setDisplayStats(bool displayStats) { _displayStats = displayStats; }
    bool isDisplayStats() const { return _displayStats; }
    void setContentScaleFactor(float scaleFactor);
    float getContentScaleFactor() const { return _contentScaleFactor; }

    // Owned services. A setter does nothing for the current object; otherwise
    // it retains the new one and releases the old one.
    Scheduler* getScheduler() const { return _scheduler; }
    void setScheduler(Scheduler* scheduler);
    ActionManager* getActionManager() const { return _actionManager; }
    void setActionManager(ActionManager* actionManager);
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    void setEventDispatcher(EventDispatcher* dispatcher);
    TextureCache* getTextureCache() const { return _textureCache; }
    Renderer* getRenderer() const { return _renderer; }
    Console* getConsole() const { return _console; }

    // The statistics labels, null until first shown.
    LabelAtlas* getFPSLabel() const { return _FPSLabel; }
    LabelAtlas* getDrawnBatchesLabel() const { return _drawnBatchesLabel; }
    LabelAtlas* getDrawnVerticesLabel() const { return _drawnVerticesLabel; }

    // Scenes.
    void runWithScene(Scene* scene);
    void pushScene(Scene* scene);
    void popScene();
    void popToRootScene();
    void popToSceneStackLevel(int level);
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return _runningScene; }
    const Vector<Scene*>& getSceneStack() const { return _scenesStack; }
    bool isSendCleanupToScene() const { return _sendCleanupToScene; }
    void setNotificationNode(Node* node);
    Node* getNotificationNode() const { return _notificationNode; }

    // Matrix stacks.
    void pushMatrix(MATRIX_STACK_TYPE type);
    void popMatrix(MATRIX_STACK_TYPE type);
    // What a node's visit does with the model-view stack: pushMatrix and
    // loadMatrix in one, its matrix on top while it and its children draw;
    // popModelView takes it off again. The stack keeps only the address of
    // the node's matrix, which must not change until the pop, and copies the
    // matrix in when something changes the stack under it (a custom draw's
    // push or load, a script's matrix call): a visit that draws nothing of
    // its own moves no matrices, and everyone else sees the stack as if the
    // copy had been made at once.
    void pushModelView(const Mat4& modelView) { _visitModelViews.push_back(&modelView); }
    void popModelView()
    {
        if (_visitModelViews.empty()) {
            popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        } else {
            _visitModelViews.pop_back();
        }
    }
    void loadIdentityMatrix(MATRIX_STACK_TYPE type);
    void loadMatrix(MATRIX_STACK_TYPE type, const Mat4& mat);
    void multiplyMatrix(MATRIX_STACK_TYPE type, const Mat4& mat);
    const Mat4& getMatrix(MATRIX_STACK_TYPE type) const;
    void resetMatrixStack();

    // Per-eye projection stacks; eye must be below the stack count.
    void initProjectionMatrixStack(size_t stackCount);
    size_t getProjectionMatrixStackSize() const { return _projectionMatrixStackList.size(); }
    // How many matrices one stack holds; 0 for an eye or selector that names
    // no stack. Lets callers refuse a pop or index the stacks cannot take.
    size_t getProjectionMatrixStackDepth(size_t index) const
    {
        return index < _projectionMatrixStackList.size() ? _projectionMatrixStackList[index].size() : 0;
    }
    size_t getMatrixStackDepth(MATRIX_STACK_TYPE type) const
    {
        switch (type) {
        case MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW:
            return _modelViewMatrixStack.size() + _visitModelViews.size();
        case MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION:
            return getProjectionMatrixStackDepth(0);
        case MATRIX_STACK_TYPE::MATRIX_STACK_TEXTURE:
            return _textureMatrixStack.size();
        default:
            return 0;
        }
    }
    void pushProjectionMatrix(size_t index);
    void popProjectionMatrix(size_t index);
    void loadProjectionIdentityMatrix(size_t index);
    void loadProjectionMatrix(const Mat4& mat, size_t index);
    void multiplyProjectionMatrix(const Mat4& mat, size_t index);
    const Mat4& getProjectionMatrix(size_t index) const;

    // Projection and coordinates.
    void setProjection(Projection projection);
    Projection getProjection() const { return _projection; }
    void setViewport();
    float getZEye() const;
    // The vertical field of view of the 3D projection, in degrees: the angle
    // at which the window's height, seen from getZEye(), exactly fills the
    // view, so the z = 0 plane is shown at one point per point as in the 2D
    // projection. The eye distance's divisor, 1.1566, is a little more than
    // 2 tan 30 degrees (1.1547), so this is a little more than 60 degrees; a
    // field of view of exactly 60 would show the plane 0.16% too large about
    // the window's centre, moving edges near the window's sides by most of a
    // pixel.
    float getFieldOfView3D() const;
    Vec2 convertToGL(const Vec2& point) const;
    Vec2 convertToUI(const Vec2& point) const;
    const Size& getWinSize() const { return _winSizeInPoints; }
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

protected:
    Director();
    bool init();

    void reset();
    void purgeDirector();
    void restartDirector();
    // What nodes made from now on take (FrameServices).
    void publishServices();
    void setNextScene();
    // Copies the visits' pending model-view matrices onto the stack, before
    // anything changes it.
    void settleModelViews();
    void calculateDeltaTime();
    void calculateMPF();
    void showStats();
    void createStatsLabel();

    // Lets the fixed-function matrix helpers reach the stacks.
    class MatrixStacks : public MatrixStackHost {
    public:
        explicit MatrixStacks(Director* director) : _director(director) {}
        void pushMatrixStack(int selector) override;
        void popMatrixStack(int selector) override;
        void loadMatrixStack(int selector, const Mat4& m) override;
        void multiplyMatrixStack(int selector, const Mat4& m) override;

    private:
        Director* _director;
    };

    // What the GL layer reads of the director: matrices, frames, listeners.
    class Bridge : public DirectorBridge {
    public:
        explicit Bridge(Director* director) : _director(director) {}
        void resetMatrixStack() override { _director->resetMatrixStack(); }
        Mat4 getMatrix(int selector) const override
        {
            return _director->getMatrix(static_cast<MATRIX_STACK_TYPE>(selector));
        }
        size_t getProjectionMatrixStackSize() const override { return _director->getProjectionMatrixStackSize(); }
        Mat4 getProjectionMatrix(size_t eye) const override { return _director->getProjectionMatrix(eye); }
        unsigned int getTotalFrames() const override { return _director->getTotalFrames(); }
        double getAnimationInterval() const override { return _director->getAnimationInterval(); }
        void addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority) override;
        void removeEventListener(EventListener* listener) override;
        Scheduler* getScheduler() const override { return _director->getScheduler(); }
        Renderer* getRenderer() const override { return _director->getRenderer(); }
        float getContentScaleFactor() const override { return _director->getContentScaleFactor(); }
        TextureCache* getTextureCache() const override { return _director->getTextureCache(); }

    private:
        Director* _director;
    };

    // What the GL view hands the engine: touches, a new design size and the
    // default viewport.
    class ViewDelegate : public GLViewDelegate {
    public:
        explicit ViewDelegate(Director* director) : _director(director) {}
        void dispatchTouchEvent(EventTouch& event) override;
        void designResolutionChanged(const Size& designSize) override;
        void setDefaultViewport(float x, float y, float width, float height) override;

    private:
        Director* _director;
    };

    bool _purgeDirectorInNextLoop = false;
    bool _restartDirectorInNextLoop = false;

    // Vectors used as stacks (the top is the back): they keep their room, so
    // pushes and pops during a frame allocate nothing.
    std::vector<Mat4> _modelViewMatrixStack;
    // The model-view matrices visits pushed (pushModelView) that are not
    // copied onto _modelViewMatrixStack yet; they sit above it, last on top.
    std::vector<const Mat4*> _visitModelViews;
    std::vector<std::vector<Mat4>> _projectionMatrixStackList;
    std::vector<Mat4> _textureMatrixStack;

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    EventCustom* _eventProjectionChanged = nullptr;
    EventCustom* _eventAfterDraw = nullptr;
    EventCustom* _eventAfterVisit = nullptr;
    EventCustom* _eventBeforeUpdate = nullptr;
    EventCustom* _eventAfterUpdate = nullptr;
    EventCustom* _eventResetDirector = nullptr;

    float _deltaTime = 0.0f;
    GLView* _openGLView = nullptr;
    TextureCache* _textureCache = nullptr;
    float _animationInterval = 0.0f;
    float _oldAnimationInterval = 0.0f;
    bool _displayStats = false;
    float _accumDt = 0.0f;
    float _frameRate = 0.0f;
    LabelAtlas* _FPSLabel = nullptr;
    LabelAtlas* _drawnBatchesLabel = nullptr;
    LabelAtlas* _drawnVerticesLabel = nullptr;
    bool _paused = false;
    unsigned int _totalFrames = 0;
    float _secondsPerFrame = 1.0f;

    Scene* _runningScene = nullptr;
    Scene* _nextScene = nullptr;
    bool _sendCleanupToScene = false;
    Vector<Scene*> _scenesStack;

    Clock::TimePoint _lastUpdate;
    bool _nextDeltaTimeZero = false;
    Projection _projection = Projection::DEFAULT;
    Size _winSizeInPoints;
    float _contentScaleFactor = 1.0f;
    Node* _notificationNode = nullptr;
    Renderer* _renderer = nullptr;
    experimental::FrameBuffer* _defaultFBO = nullptr;
    Console* _console = nullptr;
    bool _isStatusLabelUpdated = true;
    std::thread::id _fwThreadId;
    bool _invalid = true;

    MatrixStacks _matrixStacks{this};
    Bridge _bridge{this};
    ViewDelegate _viewDelegate{this};
};

} // namespace fw
