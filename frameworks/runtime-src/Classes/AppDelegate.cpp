#include "AppDelegate.h"

#include "2d/Director.h"
#include "2d/Scene.h"
#include "base/fwLog.h"
#include "platform/GLView.h"

namespace {

// Tells the game's scripts about a life-cycle change. The event bridge that
// carries it to their handlers comes with the Lua host; until then the
// notice is logged.
void sendScriptEvent(const char* text)
{
    fw::log("LUASCRIPT %s", text);
}

} // namespace

void AppDelegate::initGLContextAttrs()
{
    fw::GLContextAttrs attrs = {8, 8, 8, 8, 24, 8};
    fw::GLView::setGLContextAttrs(attrs);
}

bool AppDelegate::applicationDidFinishLaunching()
{
    fw::Director* director = fw::Director::getInstance();
    director->setAnimationInterval(1.0f / 30.0f);
    // The design resolution is what gives GL its viewport; until the game's
    // scripts choose one, the design is the frame itself.
    if (fw::GLView* glview = director->getOpenGLView()) {
        const fw::Size frame = glview->getFrameSize();
        glview->setDesignResolutionSize(frame.width, frame.height, fw::ResolutionPolicy::SHOW_ALL);
    }
    fw::Scene* scene = fw::Scene::create();
    if (!scene) {
        return false;
    }
    director->setDisplayStats(true);
    director->runWithScene(scene);
    return true;
}

void AppDelegate::applicationDidEnterBackground()
{
    fw::Director::getInstance()->stopAnimation();
    sendScriptEvent("applicationDidEnterBackground");
}

void AppDelegate::applicationWillEnterForeground()
{
    fw::Director::getInstance()->startAnimation();
    sendScriptEvent("applicationWillEnterForeground");
}
