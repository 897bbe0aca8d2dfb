// The host's stand-in for the device's system sounds: it knows the device
// model text and records every sound the engine asks to play, with the model
// it was asked on, so callers can see what a device would have played.
#pragma once

#include <string>
#include <vector>

namespace fw::host {

class SystemSounds {
public:
    enum class Kind { SystemSound, AlertSound };

    struct Played {
        std::string model;
        Kind kind;
        unsigned soundId;
    };

    // The model text the device reports ("iPhone", "iPad", ...); "iPhone" until set.
    static void setModel(const std::string& model);
    static std::string getModel();

    static void playSystemSound(unsigned soundId);
    static void playAlertSound(unsigned soundId);

    // The calls so far, oldest first; the record keeps the latest 256.
    static std::vector<Played> played();
    static void clearPlayed();
};

} // namespace fw::host
