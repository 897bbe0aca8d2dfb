/*
 * Runs the engine's frame loop and owns the services around it: scheduler, action manager, event
 * dispatcher, renderer, texture cache and console. init builds them and installs the hooks through
 * which other layers reach this director, and the destructor takes those that name it back. A call
 * of mainLoop either carries out a purge or restart asked for earlier or draws one frame. Scene
 * changes wait in the same way: push, replace and pop alter the stack and set _nextScene, and
 * drawScene makes the switch between update and drawing. Purge and restart share reset; purge then
 * releases the director, while restart rebuilds what reset took down.
 */
#include "2d/core/Director.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "2d/ActionManager.h"
#include "2d/AnimationCache.h"
#include "2d/Camera.h"
#include "2d/DrawPrimitives.h"
#include "2d/LabelAtlas.h"
#include "2d/Node.h"
#include "2d/Scene.h"
#include "2d/SpriteFrameCache.h"
#include "2d/core/ConsoleCommands.h"
#include "2d/core/EventDispatcher.h"
#include "2d/core/FrameServices.h"
#include "2d/core/StatsFont.h"
#include "base/AsyncTaskPool.h"
#include "base/AutoreleasePool.h"
#include "base/Configuration.h"
#include "base/Console.h"
#include "base/EngineLoop.h"
#include "base/EventCustom.h"
#include "base/EventTouch.h"
#include "base/RefAssign.h"
#include "base/Scheduler.h"
#include "base/ScriptSupport.h"
#include "base/SharedInstance.h"
#include "base/Value.h"
#include "base/fwLog.h"
#include "platform/ApplicationProtocol.h"
#include "platform/Device.h"
#include "platform/FileUtils.h"
#include "platform/GLView.h"
#include "platform/Image.h"
#include "platform/UserDefault.h"
#include "renderer/FrameBuffer.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"
#include "renderer/GLStateCache.h"
#include "renderer/NinePatchImageParser.h"
#include "renderer/Pass.h"
#include "renderer/RenderState.h"
#include "renderer/Renderer.h"
#include "renderer/Texture2D.h"
#include "renderer/TextureCache.h"

#include <GLES2/gl2.h>

namespace fw {

const char* Director::EVENT_PROJECTION_CHANGED = "director_projection_changed";
const char* Director::EVENT_AFTER_DRAW = "director_after_draw";
const char* Director::EVENT_AFTER_VISIT = "director_after_visit";
const char* Director::EVENT_BEFORE_UPDATE = "director_before_update";
const char* Director::EVENT_AFTER_UPDATE = "director_after_update";
const char* Director::EVENT_RESET = "director_reset";

namespace {

// The destructor clears this, so that a director can be made anew after a purge.
Director* s_SharedDirector = nullptr;

// The window height over the 3D projection's eye distance.
constexpr float kEyeDistanceDivisor = 1.1566f;

const char* const kStatsTextureKey = "/fw_fps_images";

// Counts whole microseconds first and turns them into float seconds last: 16667 microseconds give
// 0.016667.
float secondsSince(Clock::TimePoint start, Clock::TimePoint now)
{
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now - start).count();
    return static_cast<float>(micros) / 1000000.0f;
}

// The smoothed values are process-wide: they carry over a restart. The draw
// counts last shown belong to the labels and start again with new ones.
float s_prevSecondsPerFrame = 0.0f;
float s_prevDeltaTime = 0.016f;
unsigned long s_prevCalls = 0;
unsigned long s_prevVerts = 0;

// The engine loop that network and audio see: the director, made on first
// use as when they asked it directly.
class DirectorLoop final : public EngineLoop {
public:
    Scheduler* getScheduler() override
    {
        Director* director = Director::getInstance();
        return director ? director->getScheduler() : nullptr;
    }
    bool isPaused() override
    {
        Director* director = Director::getInstance();
        return director && director->isPaused();
    }
    void pause() override
    {
        if (Director* director = Director::getInstance()) {
            director->pause();
        }
    }
    void resume() override
    {
        if (Director* director = Director::getInstance()) {
            director->resume();
        }
    }
    using EngineLoop::notifyReset;
};

// Never freed: sockets and players that outlive the director at exit still
// remove their listeners from it.
DirectorLoop* const s_directorLoop = [] {
    // Installed while static objects are initialized. No director is made by that, since the
    // overrides look it up when they are called.
    auto* loop = new DirectorLoop();
    EngineLoop::install(loop);
    return loop;
}();

// The two callbacks of one cache: purgeCachedData calls purge, and reset calls release. Either may
// be null, but addCacheHook ignores a pair with neither.
struct CacheHooks {
    Director::CacheHook purge;
    Director::CacheHook release;
};

// Kept for the process: the caches register once, and the director is made
// and purged many times.
std::vector<CacheHooks>& cacheHooks()
{
    // Built on the first call, so a cache that registers from a static initializer in another file
    // finds the list ready.
    static std::vector<CacheHooks> hooks;
    return hooks;
}

} // namespace

Director* Director::getInstance()
{
    return sharedInstance(
        s_SharedDirector, [] { return new (std::nothrow) Director(); }, &Director::init);
}

Director::Director() = default;

// The order counts. The scheduler must exist before the action manager is scheduled and before the
// console is given it, and the event dispatcher before publishServices hands the pointers out.
bool Director::init()
{
    setDefaultValues();

    _runningScene = nullptr;
    _nextScene = nullptr;
    _notificationNode = nullptr;
    _scenesStack.reserve(15);

    _accumDt = 0.0f;
    _frameRate = 0.0f;
    _FPSLabel = _drawnBatchesLabel = _drawnVerticesLabel = nullptr;
    _totalFrames = 0;
    _lastUpdate = getEngineClock()->now();
    _secondsPerFrame = 1.0f;
    _paused = false;
    _purgeDirectorInNextLoop = false;
    _restartDirectorInNextLoop = false;
    _invalid = false;
    _winSizeInPoints = Size::ZERO;
    _openGLView = nullptr;
    _defaultFBO = nullptr;
    _contentScaleFactor = 1.0f;

    _console = new (std::nothrow) Console();
    _scheduler = new (std::nothrow) Scheduler();
    // Finished background tasks reach the main thread through this scheduler.
    AsyncTaskPool::setSchedulerSource(
        []() -> Scheduler* { return s_SharedDirector ? s_SharedDirector->getScheduler() : nullptr; });
    _actionManager = new (std::nothrow) ActionManager();
    if (_scheduler && _actionManager) {
        // The scheduler steps all actions through this one entry. reset removes it with
        // unscheduleAll, so restartDirector has to add it again.
        _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);
    }
    if (_console) {
        // The console hands its engine work to the main thread through the scheduler.
        _console->setScheduler(_scheduler);
        addConsoleEngineCommands(_console);
    }

    _eventDispatcher = new (std::nothrow) EventDispatcher();
    // Passes the address of the member and not its value, so the dispatcher sees later scene
    // switches without being told. The destructor must take the address back.
    EventDispatcher::setRunningSceneSource(&_runningScene);
    publishServices();
    // Accelerometer samples arrive on the main thread; this director's
    // dispatcher delivers them until the director goes.
    Device::setAccelerometerEventDispatch([this](Event* event) {
        if (_eventDispatcher) {
            _eventDispatcher->dispatchEvent(event);
        }
    });
    _eventAfterDraw = new (std::nothrow) EventCustom(EVENT_AFTER_DRAW);
    _eventAfterVisit = new (std::nothrow) EventCustom(EVENT_AFTER_VISIT);
    _eventBeforeUpdate = new (std::nothrow) EventCustom(EVENT_BEFORE_UPDATE);
    _eventAfterUpdate = new (std::nothrow) EventCustom(EVENT_AFTER_UPDATE);
    _eventProjectionChanged = new (std::nothrow) EventCustom(EVENT_PROJECTION_CHANGED);
    _eventResetDirector = new (std::nothrow) EventCustom(EVENT_RESET);
    // _eventResetDirector is not in this list, so its listeners get no director as user data;
    // listeners of the other five do.
    for (EventCustom* event :
         {_eventAfterDraw, _eventAfterVisit, _eventBeforeUpdate, _eventAfterUpdate, _eventProjectionChanged}) {
        if (event) {
            event->setUserData(this);
        }
    }

    _textureCache = new (std::nothrow) TextureCache();
    // The cache reads ".9.png" cap insets through the scene graph's parser.
    TextureCache::setNinePatchCapInsetReader(&NinePatchImageParser::readCapInsetsForTexture);
    // A material pass without its own program state draws with its target node's.
    Pass::setNodeProgramStateResolver([](Ref* node) { return static_cast<Node*>(node)->getGLProgramState(); });
    // The stacks are filled before setMatrixStackHost offers them to others further down.
    resetMatrixStack();
    _renderer = new (std::nothrow) Renderer();
    RenderState::initialize();
    setMatrixStackHost(&_matrixStacks);
    DirectorBridge::set(&_bridge);
    GLView::setDelegate(&_viewDelegate);
    return true;
}

Director::~Director()
{
    Device::setAccelerometerEventDispatch(nullptr);
    // The published services, the scene source, the matrix stack host, the bridge and the view
    // delegate are global slots. They are cleared only while they still point at this director, so
    // that values set by someone else stay.
    if (FrameServices::published().director == this) {
        FrameServices::publish({});
    }
    // Nodes may keep dispatchers past this director.
    if (EventDispatcher::getRunningSceneSource() == &_runningScene) {
        EventDispatcher::setRunningSceneSource(nullptr);
    }
    FW_SAFE_RELEASE(_FPSLabel);
    FW_SAFE_RELEASE(_drawnVerticesLabel);
    FW_SAFE_RELEASE(_drawnBatchesLabel);
    FW_SAFE_RELEASE(_runningScene);
    FW_SAFE_RELEASE(_notificationNode);
    FW_SAFE_RELEASE(_scheduler);
    FW_SAFE_RELEASE(_actionManager);
    FW_SAFE_RELEASE(_defaultFBO);

    for (EventCustom* event : {_eventBeforeUpdate, _eventAfterUpdate, _eventAfterDraw, _eventAfterVisit,
                               _eventProjectionChanged, _eventResetDirector}) {
        FW_SAFE_RELEASE(event);
    }
    // Deleted outright, as this director is its only owner, while the services around it are
    // counted references that others may still hold.
    delete _renderer;
    FW_SAFE_RELEASE(_console);
    FW_SAFE_RELEASE(_eventDispatcher);
    // A director destroyed without its reset still owns its cache.
    if (_textureCache) {
        // The loader thread has to stop before the cache it works for is released.
        _textureCache->waitForQuit();
        _textureCache->release();
    }

    Configuration::destroyInstance();
    if (getMatrixStackHost() == &_matrixStacks) {
        setMatrixStackHost(nullptr);
    }
    if (DirectorBridge::get() == &_bridge) {
        DirectorBridge::set(nullptr);
    }
    if (GLView::getDelegate() == &_viewDelegate) {
        GLView::setDelegate(nullptr);
    }
    s_SharedDirector = nullptr;
}

// Takes the start values from the configuration, with a fallback for a missing key. A projection
// or pixel format text that matches none of the branches changes nothing, so the earlier value
// stays.
void Director::setDefaultValues()
{
    Configuration* conf = Configuration::getInstance();

    // The fallback of 60 frames per second gives an interval of about 0.0167 seconds.
    const double fps = conf->getValue("fw.fps", Value(60)).asDouble();
    _oldAnimationInterval = _animationInterval = static_cast<float>(1.0 / fps);

    _displayStats = conf->getValue("fw.display_fps", Value(false)).asBool();

    const std::string projection = conf->getValue("fw.gl.projection", Value("3d")).asString();
    if (projection == "3d") {
        _projection = Projection::_3D;
    } else if (projection == "2d") {
        _projection = Projection::_2D;
    } else if (projection == "custom") {
        _projection = Projection::CUSTOM;
    }

    const std::string pixelFormat = conf->getValue("fw.texture.pixel_format_for_png", Value("rgba8888")).asString();
    if (pixelFormat == "rgba8888") {
        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA8888);
    } else if (pixelFormat == "rgba4444") {
        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA4444);
    } else if (pixelFormat == "rgba5551") {
        Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGB5A1);
    }

    const bool pvrAlphaPremultiplied =
        conf->getValue("fw.texture.pvrv2_has_alpha_premultiplied", Value(false)).asBool();
    Image::setPVRImagesHavePremultipliedAlpha(pvrAlphaPremultiplied);
}

void Director::setOpenGLView(GLView* openGLView)
{
    if (!openGLView) {
        log("Director::setOpenGLView: the view is null");
        return;
    }
    if (openGLView == _openGLView) {
        return;
    }
    // GPU facts can only be read with a current GL context, and that comes with the view.
    Configuration::getInstance()->gatherGPUInfo();

    // This reference belongs to _openGLView. It is given up when another view takes over or, in a
    // purge, by the view's own end.
    openGLView->retain();
    FW_SAFE_RELEASE(_openGLView);
    _openGLView = openGLView;
    // Must be set before setGLDefaultValues below, because setProjection returns early while the
    // window size is zero.
    _winSizeInPoints = _openGLView->getDesignResolutionSize();
    // Makes the next showStats rebuild its labels and their texture for the new view.
    _isStatusLabelUpdated = true;

    // A new view may come with a new GL context, which numbers its programs
    // from the start again: a request matching the old record would be skipped.
    GL::forgetContext();
    setGLDefaultValues();
    _renderer->initGLView();
    _eventDispatcher->setEnabled(true);

    experimental::FrameBuffer* fbo = experimental::FrameBuffer::getOrCreateDefaultFBO(openGLView);
    if (fbo != _defaultFBO) {
        assignRetained(_defaultFBO, fbo);
    }
}

void Director::setGLDefaultValues()
{
    setAlphaBlending(true);
    setDepthTest(false);
    // Passes the current projection back in; the point is to load its matrices and the viewport
    // for the present window size.
    setProjection(_projection);
}

void Director::setAlphaBlending(bool on)
{
    // GL state is only set where there is a context, that is with a view.
    if (!_openGLView) {
        return;
    }
    if (on) {
        // A source factor of GL_ONE expects colours already multiplied by their alpha. Half
        // transparent white is then (0.5, 0.5, 0.5, 0.5) and is added to half of what lies
        // beneath.
        GL::blendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
        GL::blendFunc(GL_ONE, GL_ZERO);
    }
}

void Director::setDepthTest(bool on)
{
    _renderer->setDepthTest(on);
}

void Director::setClearColor(const Color4F& clearColor)
{
    // The colour is kept by the renderer and by the default frame buffer, so both are set to keep
    // them alike.
    _renderer->setClearColor(clearColor);
    if (experimental::FrameBuffer* fbo = experimental::FrameBuffer::getOrCreateDefaultFBO(_openGLView)) {
        fbo->setClearColor(clearColor);
    }
}

// ---- Animation ----

void Director::startAnimation()
{
    // Time spent stopped must not count as frame time. The clock restarts here, and
    // _nextDeltaTimeZero makes the first step exactly 0.
    _lastUpdate = getEngineClock()->now();
    _invalid = false;
    // Records the id of the calling thread, so it matters which thread starts the animation.
    _fwThreadId = std::this_thread::get_id();
    // The application rebuilds its frame loop with the interval. Called
    // through the protocol: the application class itself lives above the
    // scene graph.
    if (ApplicationProtocol* application = ApplicationProtocol::getInstance()) {
        application->setAnimationInterval(_animationInterval);
    }
    _nextDeltaTimeZero = true;
}

void Director::stopAnimation()
{
    // mainLoop draws nothing while this is set, but it still carries out a purge or restart, since
    // it tests those marks first.
    _invalid = true;
}

void Director::setAnimationInterval(float interval)
{
    _animationInterval = interval;
    // While the animation runs, the stop and start pass the new interval to the application and
    // make the next time step 0. While it is stopped only the value is kept, and the next
    // startAnimation passes it on.
    if (!_invalid) {
        stopAnimation();
        startAnimation();
    }
}

void Director::pause()
{
    if (_paused) {
        return;
    }
    // Keeps the interval for resume and slows the loop to four frames a second. The early return
    // above matters: a second pause would otherwise store 0.25 as the interval to go back to.
    // Frames are still drawn while paused, but drawScene does not update the scheduler.
    _oldAnimationInterval = _animationInterval;
    setAnimationInterval(1.0f / 4.0f);
    _paused = true;
}

void Director::resume()
{
    if (!_paused) {
        return;
    }
    setAnimationInterval(_oldAnimationInterval);
    _paused = false;
    _deltaTime = 0.0f;
    // startAnimation sets this mark too, but setAnimationInterval does not call it while the
    // animation is stopped, so it is set here in either case.
    setNextDeltaTimeZero(true);
}

void Director::setContentScaleFactor(float scaleFactor)
{
    if (scaleFactor != _contentScaleFactor) {
        _contentScaleFactor = scaleFactor;
        // The statistics labels take their scale and line spacing from this factor, so they are
        // rebuilt at the next showStats.
        _isStatusLabelUpdated = true;
    }
}

// ---- The frame ----

void Director::mainLoop()
{
    if (_purgeDirectorInNextLoop) {
        // The mark is cleared before the call because purgeDirector releases this object and may
        // destroy it; no member may be touched afterwards.
        _purgeDirectorInNextLoop = false;
        purgeDirector();
    } else if (_restartDirectorInNextLoop) {
        _restartDirectorInNextLoop = false;
        restartDirector();
    } else if (!_invalid) {
        drawScene();
        // Emptied after the frame, so objects autoreleased during the update or the visit live
        // until the frame has been drawn.
        PoolManager::getInstance()->getCurrentPool()->clear();
    }
}

namespace {

// A scene and the renderer drawing it, as the view draws them.
class SceneInView final : public ViewScene {
public:
    // Holds plain pointers without a reference. That suffices because the object lives on the
    // stack of renderScene for one call.
    SceneInView(Scene* scene, Renderer* renderer) : _scene(scene), _renderer(renderer) {}

    void render(const Mat4* eyeTransforms, const Mat4* eyeProjections, unsigned int eyeCount) override
    {
        if (_scene && _renderer) {
            _scene->render(_renderer, eyeTransforms, eyeProjections, eyeCount);
        }
    }

private:
    Scene* _scene;
    Renderer* _renderer;
};

} // namespace

void Director::renderScene(GLView* view, Scene* scene, Renderer* renderer)
{
    // The view sees only a ViewScene and draws by calling render with its eye matrices. It must
    // not keep the reference past the call.
    SceneInView drawing(scene, renderer);
    view->renderScene(drawing);
}

void Director::drawScene()
{
    // Measured once at the start, so the scheduler and the physics step work with the same time
    // step.
    calculateDeltaTime();

    if (_openGLView) {
        _openGLView->pollEvents();
    }

    if (!_paused) {
        _eventDispatcher->dispatchEvent(_eventBeforeUpdate);
        _scheduler->update(_deltaTime);
        _eventDispatcher->dispatchEvent(_eventAfterUpdate);
    }

    _renderer->clearFrame();

    // Switched after the update, which may have asked for the change, and before anything is
    // drawn. The old scene is thus not released while the scheduler is still calling into its
    // nodes.
    if (_nextScene) {
        setNextScene();
    }

    // Paired with popMatrix after rendering, so that what the visit does to the model-view matrix
    // does not carry over into the next frame.
    pushMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);

    if (_runningScene) {
        _runningScene->stepPhysicsAndNavigation(_deltaTime);
        // Counting starts anew for the scene. showStats reads the counts before the last render
        // call of the frame, so they leave out what that call draws.
        _renderer->clearDrawStats();
        // Visiting needs a context to draw into; without a view the scene
        // still runs its updates but is not drawn.
        if (_openGLView) {
            renderScene(_openGLView, _runningScene, _renderer);
        }
        _eventDispatcher->dispatchEvent(_eventAfterVisit);
    }

    // Belongs to no scene, so it is visited separately, with the identity as parent transform, and
    // stays through scene switches.
    if (_notificationNode) {
        _notificationNode->visit(_renderer, Mat4::IDENTITY, 0);
    }

    if (_displayStats) {
        showStats();
    }

    // Comes after the notification node and the statistics labels have been visited, so that their
    // drawing is part of this frame.
    _renderer->render();
    _eventDispatcher->dispatchEvent(_eventAfterDraw);

    popMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);

    _totalFrames++;

    if (_openGLView) {
        _openGLView->swapBuffers();
    }

    // Measured after swapBuffers, so the time of the swap is included.
    if (_displayStats) {
        calculateMPF();
    }
}

void Director::calculateDeltaTime()
{
    const Clock::TimePoint now = getEngineClock()->now();
    // One frame with a step of 0 after a start or resume keeps loading or paused time from
    // reaching the scheduler as one large jump.
    if (_nextDeltaTimeZero) {
        _deltaTime = 0.0f;
        _nextDeltaTimeZero = false;
    } else {
        // The lower bound of 0 covers a clock that steps back; time never runs backwards for the
        // scheduler.
        _deltaTime = std::max(0.0f, secondsSince(_lastUpdate, now));
    }
    _lastUpdate = now;
}

void Director::calculateMPF()
{
    const Clock::TimePoint now = getEngineClock()->now();
    // One tenth of the new value plus nine tenths of the old: 0.020 seconds after a smoothed 0.010
    // gives 0.002 + 0.009 = 0.011. calculateDeltaTime set _lastUpdate at the start of this frame,
    // so the wait between two frames is not counted.
    _secondsPerFrame = secondsSince(_lastUpdate, now) * 0.1f + s_prevSecondsPerFrame * 0.9f;
    s_prevSecondsPerFrame = _secondsPerFrame;
}

void Director::end()
{
    // Only a mark: the running frame is finished, and the next mainLoop does the purge. That
    // allows a call from a scene or a callback, whose own objects the purge takes down.
    _purgeDirectorInNextLoop = true;
}

void Director::restart()
{
    _restartDirectorInNextLoop = true;
}

// ---- Scenes ----

void Director::setNextScene()
{
    // Both flags are read before anything is exited or released, because the release below may
    // free the running scene.
    const bool runningIsTransition = _runningScene && _runningScene->isTransition();
    const bool newIsTransition = _nextScene && _nextScene->isTransition();

    // A transition that comes in leaves the outgoing scene to it.
    if (!newIsTransition && _runningScene) {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        if (_sendCleanupToScene) {
            _runningScene->cleanup();
        }
    }

    if (_runningScene) {
        // Gives back the reference that kept the outgoing scene alive, even after popScene had
        // taken it off the stack.
        _runningScene->release();
    }
    // _nextScene holds no reference of its own; from here on _runningScene does.
    _runningScene = _nextScene;
    _nextScene->retain();
    _nextScene = nullptr;

    // A transition that goes has already entered the incoming scene.
    if (!runningIsTransition && _runningScene) {
        _runningScene->onEnter();
        _runningScene->onEnterTransitionDidFinish();
    }
}

// Meant for the first scene. It is not entered here but in setNextScene, during the next drawn
// frame.
void Director::runWithScene(Scene* scene)
{
    if (!scene) {
        log("Director::runWithScene: the scene is null");
        return;
    }
    pushScene(scene);
    startAnimation();
}

void Director::pushScene(Scene* scene)
{
    if (!scene) {
        log("Director::pushScene: the scene is null");
        return;
    }
    // The outgoing scene stays on the stack below the new one and can come back, so the switch
    // exits it without cleanup.
    _sendCleanupToScene = false;
    _scenesStack.pushBack(scene);
    _nextScene = scene;
}

void Director::replaceScene(Scene* scene)
{
    if (!scene) {
        log("Director::replaceScene: the scene is null");
        return;
    }
    if (!_runningScene) {
        runWithScene(scene);
        return;
    }
    if (scene == _nextScene) {
        return;
    }
    // A scene chosen earlier but not yet switched to loses its turn. It is cleaned up, and exited
    // first only if it is already running.
    if (_nextScene) {
        if (_nextScene->isRunning()) {
            _nextScene->onExit();
        }
        _nextScene->cleanup();
        _nextScene = nullptr;
    }

    _sendCleanupToScene = true;
    if (_scenesStack.empty()) {
        // Only after the last scene was popped (the director is ending):
        // there is no top to replace.
        _scenesStack.pushBack(scene);
    } else {
        // Only the top entry changes, so the scenes below stay where they were and the depth is
        // the same.
        _scenesStack.replace(_scenesStack.size() - 1, scene);
    }
    _nextScene = scene;
}

void Director::popScene()
{
    if (_scenesStack.empty()) {
        return;
    }
    // The scene goes from the stack at once, but _runningScene still holds it until the next
    // switch.
    _scenesStack.popBack();
    // Popping the last scene leaves nothing to show, so it ends the director instead of switching.
    if (_scenesStack.empty()) {
        end();
    } else {
        _sendCleanupToScene = true;
        _nextScene = _scenesStack.back();
    }
}

void Director::popToRootScene()
{
    popToSceneStackLevel(1);
}

// level is the number of scenes to keep. With A, B, C, D on the stack, D running and a level of 2,
// D is popped, C is cleaned up and popped, and B becomes the next scene; D exits and is cleaned up
// at the switch. Level 0 ends the director, and a level not below the stack size does nothing.
void Director::popToSceneStackLevel(int level)
{
    if (level < 0) {
        log("Director::popToSceneStackLevel: the level %d is negative", level);
        return;
    }
    if (level == 0) {
        end();
        return;
    }
    ptrdiff_t count = _scenesStack.size();
    if (level >= count) {
        return;
    }

    // The running scene leaves the stack now; it exits at the next switch.
    if (_scenesStack.back() == _runningScene) {
        _scenesStack.popBack();
        --count;
    }
    while (count > level) {
        Scene* current = _scenesStack.back();
        if (current->isRunning()) {
            current->onExit();
        }
        current->cleanup();
        _scenesStack.popBack();
        --count;
    }
    _nextScene = _scenesStack.back();
    _sendCleanupToScene = true;
}

void Director::setNotificationNode(Node* node)
{
    // The node is in no scene that would pass these calls on, so the director itself sends the
    // exit and cleanup to the old node and the enter calls to the new one.
    if (_notificationNode) {
        _notificationNode->onExitTransitionDidStart();
        _notificationNode->onExit();
        _notificationNode->cleanup();
    }
    FW_SAFE_RELEASE(_notificationNode);
    _notificationNode = node;
    if (node) {
        _notificationNode->onEnter();
        _notificationNode->onEnterTransitionDidFinish();
        FW_SAFE_RETAIN(_notificationNode);
    }
}

// ---- Services ----

void Director::setScheduler(Scheduler* scheduler)
{
    if (_scheduler != scheduler) {
        assignRetained(_scheduler, scheduler);
        if (_console) {
            // The console queues its main-thread work through the scheduler, so it must follow the
            // change.
            _console->setScheduler(scheduler);
        }
        publishServices();
    }
}

void Director::setActionManager(ActionManager* actionManager)
{
    if (_actionManager != actionManager) {
        assignRetained(_actionManager, actionManager);
        publishServices();
    }
}

void Director::setEventDispatcher(EventDispatcher* dispatcher)
{
    if (_eventDispatcher != dispatcher) {
        assignRetained(_eventDispatcher, dispatcher);
        publishServices();
    }
}

void Director::publishServices()
{
    // Hands out plain pointers as they are now. Each replacement of one of these services
    // therefore needs this call again, or readers would keep the old one.
    FrameServices::publish({this, _scheduler, _actionManager, _eventDispatcher});
}

// ---- Reset, purge, restart ----

void Director::reset()
{
    // The scene exits first, while the scheduler and the dispatcher still work, so its nodes can
    // take back their own timers and listeners.
    if (_runningScene) {
        _runningScene->onExit();
        _runningScene->cleanup();
        _runningScene->release();
    }
    _runningScene = nullptr;
    _nextScene = nullptr;

    // Has to come before removeAllEventListeners, or nobody would hear of the reset.
    _eventDispatcher->dispatchEvent(_eventResetDirector);
    s_directorLoop->notifyReset();
    _scheduler->unscheduleAll();
    _eventDispatcher->removeAllEventListeners();

    if (_notificationNode) {
        _notificationNode->onExit();
        _notificationNode->cleanup();
        _notificationNode->release();
    }
    _notificationNode = nullptr;

    _scenesStack.clear();
    stopAnimation();

    FW_SAFE_RELEASE_NULL(_FPSLabel);
    FW_SAFE_RELEASE_NULL(_drawnBatchesLabel);
    FW_SAFE_RELEASE_NULL(_drawnVerticesLabel);

    // The engine singletons, in teardown order; each is rebuilt on its next
    // use. The immediate-mode drawing program belongs to the program cache that goes below.
    DrawPrimitives::free();
    for (const CacheHooks& hooks : cacheHooks()) {
        if (hooks.release) {
            hooks.release();
        }
    }
    // Animations hold sprite frames, which hold textures: drop them in that order.
    AnimationCache::destroyInstance();
    SpriteFrameCache::destroyInstance();
    GLProgramCache::destroyInstance();
    GLProgramStateCache::destroyInstance();
    // Waits for the running tasks; their callbacks still reach the scheduler.
    AsyncTaskPool::destroyInstance();
    // The texture loader thread reads through the file utilities: stop it
    // before they go.
    if (_textureCache) {
        _textureCache->waitForQuit();
    }
    FileUtils::destroyInstance();
    UserDefault::destroyInstance();
    // Also resets the matrix stacks, through the bridge.
    GL::invalidateStateCache();
    RenderState::finalize();

    if (_textureCache) {
        _textureCache->waitForQuit();
        // Leaves the pointer null, so the destructor skips its own release and a restart has to
        // make a new cache.
        FW_SAFE_RELEASE_NULL(_textureCache);
    }
}

void Director::purgeDirector()
{
    reset();
    if (_openGLView) {
        // The view's end drops the reference this director holds.
        _openGLView->end();
        _openGLView = nullptr;
    }
    // Gives up the reference the director was made with. If nobody else holds one the destructor
    // runs here, so this must stay the last statement.
    release();
}

void Director::restartDirector()
{
    reset();

    // Puts back what reset took down and what does not come back on use: render state, texture
    // cache and the action manager's entry in the scheduler. Scheduler, dispatcher, renderer and
    // view were kept.
    RenderState::initialize();
    _textureCache = new (std::nothrow) TextureCache();
    _scheduler->scheduleUpdate(_actionManager, Scheduler::PRIORITY_SYSTEM, false);
    // Objects the old game left in the pool go before the new one begins.
    PoolManager::getInstance()->getCurrentPool()->clear();
    startAnimation();

    // Told last, when the services are back and the animation has started, so the script can build
    // its scene while it handles the event.
    if (ScriptEngineProtocol* engine = ScriptEngineManager::peekScriptEngine()) {
        ScriptEvent scriptEvent(kRestartGame, nullptr);
        engine->sendEvent(&scriptEvent);
    }
}

void Director::addCacheHook(CacheHook purge, CacheHook release)
{
    if (!purge && !release) {
        return;
    }
    std::vector<CacheHooks>& hooks = cacheHooks();
    for (const CacheHooks& known : hooks) {
        // A known pair is not added again, so a cache may register every time it is created. Hooks
        // run in the order of their registration.
        if (known.purge == purge && known.release == release) {
            return;
        }
    }
    hooks.push_back({purge, release});
}

void Director::purgeCachedData()
{
    log("%s\n", "purgeCachedData beg");
    for (const CacheHooks& hooks : cacheHooks()) {
        if (hooks.purge) {
            hooks.purge();
        }
    }
    // Freeing textures needs a GL context, so without a view this part is left out.
    if (_openGLView) {
        // Frames first: the textures only they held become unused too.
        SpriteFrameCache::getInstance()->removeUnusedSpriteFrames();
        if (_textureCache) {
            _textureCache->removeUnusedTextures();
        }
    }
    FileUtils::getInstance()->purgeCachedEntries();
    log("%s\n", "purgeCachedData end");
}

// ---- Statistics ----

void Director::showStats()
{
    if (_isStatusLabelUpdated) {
        createStatsLabel();
        _isStatusLabelUpdated = false;
    }

    _accumDt += _deltaTime;

    // createStatsLabel may end without labels when there is no texture; the statistics are then
    // not shown.
    if (!(_displayStats && _FPSLabel && _drawnBatchesLabel && _drawnVerticesLabel)) {
        return;
    }

    // Formatted on the stack: the frame path allocates nothing of its own.
    char buffer[64];
    // Smoothed like the frame time in calculateMPF: a step of 0.026 after 0.016 gives 0.0026 +
    // 0.0144 = 0.017, shown as about 58.8 frames per second.
    const float dt = _deltaTime * 0.1f + s_prevDeltaTime * 0.9f;
    s_prevDeltaTime = dt;
    _frameRate = 1.0f / dt;

    // The text is renewed only after more than a tenth of a second has gathered, which keeps the
    // figures readable.
    if (_accumDt > 0.1f) {
        std::snprintf(buffer, sizeof(buffer), "%.1f / %.3f", _frameRate, _secondsPerFrame);
        _FPSLabel->setString(buffer);
        _accumDt = 0.0f;
    }

    const auto currentCalls = static_cast<unsigned long>(_renderer->getDrawnBatches());
    const auto currentVerts = static_cast<unsigned long>(_renderer->getDrawnVertices());
    // The label is set only when the count differs from the one it shows, so s_prevCalls must
    // always match the label's text.
    if (currentCalls != s_prevCalls) {
        std::snprintf(buffer, sizeof(buffer), "GL calls:%6lu", currentCalls);
        _drawnBatchesLabel->setString(buffer);
        s_prevCalls = currentCalls;
    }
    if (currentVerts != s_prevVerts) {
        std::snprintf(buffer, sizeof(buffer), "GL verts:%6lu", currentVerts);
        _drawnVerticesLabel->setString(buffer);
        s_prevVerts = currentVerts;
    }

    _drawnVerticesLabel->visit(_renderer, Mat4::IDENTITY, 0);
    _drawnBatchesLabel->visit(_renderer, Mat4::IDENTITY, 0);
    _FPSLabel->visit(_renderer, Mat4::IDENTITY, 0);
}

void Director::createStatsLabel()
{
    std::string fpsString = "00.0";
    std::string drawBatchString = "000";
    std::string drawVerticesString = "00000";
    // A rebuild carries the old texts over. It has to: s_prevCalls and s_prevVerts keep their
    // values, and a count that has not changed would not be written again, leaving the label on
    // its start text.
    if (_FPSLabel) {
        fpsString = _FPSLabel->getString();
        drawBatchString = _drawnBatchesLabel->getString();
        drawVerticesString = _drawnVerticesLabel->getString();

        FW_SAFE_RELEASE_NULL(_FPSLabel);
        FW_SAFE_RELEASE_NULL(_drawnBatchesLabel);
        FW_SAFE_RELEASE_NULL(_drawnVerticesLabel);
        if (_textureCache) {
            // The old texture leaves the cache, so that the image is uploaded afresh under the
            // same key.
            _textureCache->removeTextureForKey(kStatsTextureKey);
        }
        FileUtils::getInstance()->purgeCachedEntries();
    } else {
        // Fresh labels show no count yet, whatever an earlier director showed.
        s_prevCalls = 0;
        s_prevVerts = 0;
    }

    // The default format is shared by the whole process. It is changed to 16 bits per pixel for
    // this one upload and put back on both ways out.
    const PixelFormat currentFormat = Texture2D::getDefaultAlphaPixelFormat();
    Texture2D::setDefaultAlphaPixelFormat(PixelFormat::RGBA4444);

    auto* image = new (std::nothrow) Image();
    const bool decoded =
        image && image->initWithImageData(getStatsFontPng(), static_cast<ssize_t>(getStatsFontPngSize()));
    Texture2D* texture = nullptr;
    if (decoded && _textureCache) {
        texture = _textureCache->addImage(image, kStatsTextureKey);
    }
    FW_SAFE_RELEASE(image);
    // Without a texture (no decoder, or no GL context to upload to) there is
    // nothing to show the statistics with.
    if (!texture) {
        Texture2D::setDefaultAlphaPixelFormat(currentFormat);
        return;
    }

    // Undoes the content scale: at a factor of 2 a cell of 12 x 32 pixels takes 6 x 16 points,
    // which is 12 x 32 pixels on the screen again.
    const float scaleFactor = 1.0f / _contentScaleFactor;
    auto makeLabel = [&](const std::string& text) {
        LabelAtlas* label = LabelAtlas::create();
        if (!label) {
            return label;
        }
        // The members own the labels, so each takes a reference here, which reset, a rebuild or
        // the destructor gives back.
        label->retain();
        label->setMeasureInPixels(true);
        label->initWithString(text, texture, 12, 32, '.');
        label->setScale(scaleFactor);
        return label;
    };
    _FPSLabel = makeLabel(fpsString);
    _drawnBatchesLabel = makeLabel(drawBatchString);
    _drawnVerticesLabel = makeLabel(drawVerticesString);

    Texture2D::setDefaultAlphaPixelFormat(currentFormat);

    // The lines stack upwards from the visible origin: frame rate, batches, vertices. At a factor
    // of 2 the spacing is 11 points, so the batches stand at 11 and the vertices at 22.
    const int heightSpacing = static_cast<int>(22 / _contentScaleFactor);
    const Vec2 origin = getVisibleOrigin();
    if (_drawnVerticesLabel) {
        _drawnVerticesLabel->setPosition(Vec2(0.0f, static_cast<float>(heightSpacing * 2)) + origin);
    }
    if (_drawnBatchesLabel) {
        _drawnBatchesLabel->setPosition(Vec2(0.0f, static_cast<float>(heightSpacing)) + origin);
    }
    if (_FPSLabel) {
        _FPSLabel->setPosition(origin);
    }
}

void Director::Bridge::addEventListenerWithFixedPriority(EventListener* listener, int fixedPriority)
{
    // Asked for on each call, so a dispatcher put in by setEventDispatcher is used at once.
    if (EventDispatcher* dispatcher = _director->getEventDispatcher()) {
        dispatcher->addEventListenerWithFixedPriority(listener, fixedPriority);
    }
}

void Director::Bridge::removeEventListener(EventListener* listener)
{
    if (EventDispatcher* dispatcher = _director->getEventDispatcher()) {
        dispatcher->removeEventListener(listener);
    }
}

// ---- Projection and coordinates ----

void Director::setViewport()
{
    if (_openGLView) {
        _openGLView->setViewPortInPoints(0, 0, _winSizeInPoints.width, _winSizeInPoints.height);
    }
}

void Director::setProjection(Projection projection)
{
    const Size size = _winSizeInPoints;
    // Without a size there is nothing to project, and the aspect ratio below would divide by zero.
    // The return comes before _projection is stored and before the event is sent.
    if (size.width == 0 || size.height == 0) {
        return;
    }

    setViewport();

    switch (projection) {
    case Projection::_2D: {
        Mat4 orthoMatrix;
        // One unit is one point, with the origin at the lower left; depths from -1024 to 1024 are
        // visible.
        Mat4::createOrthographicOffCenter(0, size.width, 0, size.height, -1024, 1024, &orthoMatrix);
        loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, orthoMatrix);
        loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        break;
    }
    case Projection::_3D: {
        const float zeye = getZEye();
        Mat4 matrixPerspective;
        Mat4 matrixLookup;
        // The far plane lies half a window height behind the plane z = 0. A height of 640 puts the
        // eye at about 553.3 and the far plane at about 873.3. Eye distance and angle fit each
        // other, so the plane z = 0 fills the window and one unit there is one point, as in 2D.
        Mat4::createPerspective(getFieldOfView3D(), size.width / size.height, 10, zeye + size.height / 2,
                                &matrixPerspective);
        Vec3 eye(size.width / 2, size.height / 2, zeye);
        Vec3 center(size.width / 2, size.height / 2, 0.0f);
        Vec3 up(0.0f, 1.0f, 0.0f);
        Mat4::createLookAt(eye, center, up, &matrixLookup);
        // The camera's view matrix is folded into the projection, so the model-view stack can
        // start from the identity.
        loadMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_PROJECTION, matrixPerspective * matrixLookup);
        loadIdentityMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
        break;
    }
    default:
        // A custom projection is set by a listener of the projection-changed event.
        break;
    }

    // Stored before the event is sent, so listeners that ask for the projection get the new one.
    _projection = projection;
    _eventDispatcher->dispatchEvent(_eventProjectionChanged);
}

float Director::getZEye() const
{
    return _winSizeInPoints.height / kEyeDistanceDivisor;
}

float Director::getFieldOfView3D() const
{
    // Half the height over the eye distance is tan(half the angle); the
    // height cancels out.
    constexpr double kDegreesPerRadian = 57.29577951308232;
    // atan(0.5783) is about 30.04 degrees, so the angle is about 60.08 degrees for any window
    // size.
    return static_cast<float>(2.0 * std::atan(static_cast<double>(kEyeDistanceDivisor) / 2.0) * kDegreesPerRadian);
}

Vec2 Director::convertToGL(const Vec2& uiPoint) const
{
    if (!_openGLView) {
        return Vec2::ZERO;
    }
    const Mat4 transform = getProjectionMatrix(0) * getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    const Mat4 transformInv = transform.getInversed();

    // The clip depth of the plane z = 0.
    const float zClip = transform.m[14] / transform.m[15];

    const Size glSize = _openGLView->getDesignResolutionSize();
    // Maps the point to clip space from -1 to 1 and turns y over, since UI points count down from
    // the top. In a 960 x 640 design, (0, 0) becomes (-1, 1) and (480, 320) becomes (0, 0).
    const Vec4 clipCoord(2.0f * uiPoint.x / glSize.width - 1.0f, 1.0f - 2.0f * uiPoint.y / glSize.height, zClip, 1);
    Vec4 glCoord;
    transformInv.transformVector(clipCoord, &glCoord);
    // The inverse of a perspective matrix gives a w other than 1; dividing by it returns to plain
    // coordinates.
    const float factor = 1.0f / glCoord.w;
    return Vec2(glCoord.x * factor, glCoord.y * factor);
}

// The reverse of convertToGL: projects the point at z = 0, divides by w and maps clip space back
// to UI points with y turned over. The clip centre (0, 0) lands in the middle of the design size.
Vec2 Director::convertToUI(const Vec2& glPoint) const
{
    if (!_openGLView) {
        return Vec2::ZERO;
    }
    const Mat4 transform = getProjectionMatrix(0) * getMatrix(MATRIX_STACK_TYPE::MATRIX_STACK_MODELVIEW);
    Vec4 clipCoord;
    transform.transformVector(Vec4(glPoint.x, glPoint.y, 0.0f, 1.0f), &clipCoord);
    clipCoord.x /= clipCoord.w;
    clipCoord.y /= clipCoord.w;
    clipCoord.z /= clipCoord.w;

    const Size glSize = _openGLView->getDesignResolutionSize();
    return Vec2(glSize.width * (clipCoord.x * 0.5f + 0.5f), glSize.height * (-clipCoord.y * 0.5f + 0.5f));
}

Size Director::getWinSizeInPixels() const
{
    return Size(_winSizeInPoints.width * _contentScaleFactor, _winSizeInPoints.height * _contentScaleFactor);
}

Size Director::getVisibleSize() const
{
    return _openGLView ? _openGLView->getVisibleSize() : Size::ZERO;
}

Vec2 Director::getVisibleOrigin() const
{
    return _openGLView ? _openGLView->getVisibleOrigin() : Vec2::ZERO;
}

// ---- What the GL view hands the director ----

void Director::ViewDelegate::dispatchTouchEvent(EventTouch& event)
{
    if (_director->_eventDispatcher) {
        _director->_eventDispatcher->dispatchEvent(&event);
    }
}

void Director::ViewDelegate::designResolutionChanged(const Size& designSize)
{
    // Stored first, because setProjection builds the viewport and the matrices from it. The kind
    // of projection stays the same and is applied again for the new size; the labels are rebuilt
    // because their place depends on the visible origin.
    _director->_winSizeInPoints = designSize;
    _director->_isStatusLabelUpdated = true;
    _director->setProjection(_director->getProjection());
}

void Director::ViewDelegate::setDefaultViewport(float x, float y, float width, float height)
{
    Camera::setDefaultViewport(x, y, width, height);
}

} // namespace fw
