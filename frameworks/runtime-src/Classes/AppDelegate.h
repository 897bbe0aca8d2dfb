// The game's application delegate: the one application object. It sets the
// frame rate and the GL surface's formats, starts the game on launch and
// stops and restarts the frames around the background.
#pragma once

#include "platform/Application.h"

class AppDelegate : public fw::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override = default;

    // 8-bit colour and alpha, 24-bit depth, 8-bit stencil.
    void initGLContextAttrs() override;
    // Frames every 1/30 s. Until the Lua host runs "src/main.lua", the game
    // is an empty scene with the statistics on.
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
