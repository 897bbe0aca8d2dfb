// Whether the game folder carries the publisher's settings, and so whether
// the program runs the publisher's SDK or the stand-in. A game that uses the
// SDK ships its resource bundle, "CorvanelResources.bundle", whose
// "CorvanelConfig.plist" holds the game's values at the publisher, and its
// "Info.plist" names the application. A folder without the bundle's
// configuration has no settings; one with it must give every required key,
// else the program says which file and key are wrong, in one line, and runs
// the stand-in. Only key names are ever reported: their values may be
// secrets.
#pragma once

#include <string>

class PublisherSettings {
public:
    static constexpr const char* kConfigFile = "CorvanelResources.bundle/CorvanelConfig.plist";
    static constexpr const char* kInfoFile = "Info.plist";

    enum class State { Absent, Valid, Invalid };
    struct Check {
        State state = State::Absent;
        // For Invalid: the file (its path) and what is wrong with it.
        std::string file;
        std::string problem;
    };

    // Looks at the game folder's two files. No values are kept.
    static Check check(const std::string& gameFolder);
    // The one log line of an invalid check.
    static std::string describe(const Check& check);
};
