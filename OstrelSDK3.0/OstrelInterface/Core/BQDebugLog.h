// Corvanel's debug output: while the user-defaults flag
// "Ostrel_Log_DebugMessage" is on, a line "method:\ntext"; nothing at all
// otherwise. Texts that may hold secrets go through BQRedaction first.
#pragma once

#include <string>

namespace cv {

class BQDebugLog {
public:
    static const char* const kFlagKey; // "Ostrel_Log_DebugMessage"

    static bool isOn();
    static void write(const char* method, const std::string& text);
};

} // namespace cv
