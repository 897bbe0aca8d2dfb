// The Linux host's start of the application, in place of the system's: it
// makes the application shell's delegate (AppController) the shared
// application's delegate, ties the system's activity notices to the audio
// session and the frame driver, and delivers the launch and the first
// becoming active. The host's window then delivers focus changes, and tests
// deliver any life-cycle event through plat::SystemApplication.
#pragma once

#include "AppController.h"
#include "math/Geometry.h"
#include "plat/Value.h"

class AppHost {
public:
    struct Options {
        // The main screen's size in points.
        fw::Size screenSize = fw::Size(960.0f, 640.0f);
        // A window when a display exists; headless otherwise.
        bool windowed = false;
        plat::Value launchOptions = plat::Value(plat::Value::Dict());
    };

    // Launches the application; the controller lives until stop().
    static AppController* start(const Options& options);
    // Forgets the delegate and the ties, and ends the controller.
    static void stop();
    static AppController* controller();
};
