// Corvanel's debug output: while the user-defaults flag
// "Ostrel_Log_DebugMessage" is on, a line "method:\ntext"; nothing at all
// otherwise. Texts that may hold secrets go through BQRedaction first.
#pragma once

#include <string>

#include "Core/CVValue.h"

namespace plat {
struct Error;
}

namespace cv {

class BQDebugLog {
public:
    static const char* const kFlagKey; // "Ostrel_Log_DebugMessage"

    static bool isOn();
    static void write(const char* method, const std::string& text);
    // A call's reply, its secrets masked, or else its error's description.
    static void writeResult(const char* method, const Value* reply, const plat::Error* error);
};

} // namespace cv
