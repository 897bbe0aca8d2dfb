// The game's application delegate: the one application object. It sets the
// frame rate and the GL surface's formats, builds the Lua environment and
// runs the game's first script on launch, and stops and restarts the frames
// around the background, telling the scripts.
#pragma once

#include "app/Application.h"

class AppDelegate : public fw::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override = default;

    // 8-bit colour and alpha, 24-bit depth, 8-bit stencil.
    void initGLContextAttrs() override;
    // Frames every 1/30 s; installs the Lua engine, registers the script
    // modules, sets the search paths and runs "src/main.lua". True when the
    // script ran to its end without an error and returned nothing (or 0).
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // What the last launch answered. The application's run does not pass the
    // answer on, and the host must still end with an error when it was false.
    bool launched() const { return _launched; }

private:
    bool _launched = false;
};
