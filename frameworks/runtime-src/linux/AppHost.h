// The Linux host's start of the application, in place of the system's: it
// makes the application shell's delegate (AppController) the shared
// application's delegate, ties the system's activity notices to the audio
// session and the frame driver, and delivers the launch and the first
// becoming active. The host's window then delivers focus changes, and tests
// deliver any life-cycle event through plat::SystemApplication. The store
// stand-in sells the products the game folder's StoreProducts.plist lists.
#pragma once

#include "AppController.h"
#include "math/Geometry.h"
#include "plat/Value.h"

class AppHost {
public:
    static constexpr const char* kStoreProductsFile = "StoreProducts.plist";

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

    // The store stand-in sells what the game folder's StoreProducts.plist
    // lists: an array of dictionaries with the texts productIdentifier,
    // price ("0.99") and priceLocaleIdentifier ("en_US@currency=USD").
    // Without the file the store is left as it is (in the program: selling
    // nothing); a broken one, or one that is not a regular file of at most
    // plat::kMaxSettingsFileBytes, is named in one log line and the store
    // sells nothing. start() calls it.
    static void loadStoreProducts();
};
