// The game's application delegate: the one application object. It sets the
// frame rate and the GL surface's formats; on launch it builds the Lua
// environment (modules, script key, crash reporter), sets the platform
// configuration items, clears downloads of another version, sets the search
// paths and runs the game's first script; it stops and restarts the frames
// around the background, telling the scripts (event LUASCRIPT).
#pragma once

#include <string>

#include "app/Application.h"

class AppDelegate : public fw::Application {
public:
    AppDelegate() = default;
    ~AppDelegate() override = default;

    // 8-bit colour and alpha, 24-bit depth, 8-bit stencil.
    void initGLContextAttrs() override;
    // Frames every 1/30 s; installs the Lua engine, registers the script
    // modules, sets the search paths and runs "FW_DEBUG=0" and then
    // "src/main.lua". True when the script ran to its end without an error
    // and returned nothing (or 0).
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;

    // Whether the launch handler has run, and what it answered. The
    // application's run does not pass the answer on, and the host must still
    // end with an error when it was false.
    bool launchRan() const { return _launchRan; }
    bool launched() const { return _launched; }
    // Errors that reached the host's own error handler after a launch that
    // succeeded, and the first one's message (without its traceback). A
    // game that sets its own "__G__TRACKBACK__" reports its errors itself.
    int playScriptErrors() const;
    const std::string& firstPlayScriptError() const;

private:
    bool _launchRan = false;
    bool _launched = false;
};
