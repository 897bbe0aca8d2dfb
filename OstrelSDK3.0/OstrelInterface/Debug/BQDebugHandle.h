// The short call history the SDK keeps of the game's calls into it, for the
// integration debug window: per entry point, its latest calls with their
// time and the values given, kept in the user defaults under "DebugData"
// (a dictionary: name -> array of {"time", "info"}, oldest first). Main
// thread.
#pragma once

#include <string>
#include <vector>

#include "Core/CVValue.h"

namespace cv {

class BQDebugHandle {
public:
    static const char* const kDebugDataKey; // "DebugData"
    static constexpr size_t kMaxEntries = 6;

    // Appends a call to the name's history, dropping the oldest beyond six.
    static void apiRuningWithName(const std::string& name, const Text& info);
    // Keeps this call alone as the name's history.
    static void apiRuningOneWithName(const std::string& name, const Text& info);
    // The stored histories, or an empty dictionary.
    static Value getDebugData();
    // Now, local time, as "MM/dd hh:mm:ss" (12-hour clock).
    static std::string date();

    // The fourteen entry points in the order the debug window lists them.
    static const std::vector<std::string>& apiArray();
    // What the entry point is, or nothing (the open-address hooks).
    static Text getDetailWithName(const std::string& name);
    // Whether a game that never calls it is missing something.
    static bool isApiRequiredWithName(const std::string& name);
};

} // namespace cv
