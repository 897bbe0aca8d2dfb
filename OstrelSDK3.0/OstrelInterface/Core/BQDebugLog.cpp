/*
 * Prints debug texts to the platform log while a defaults flag is set, asking for the flag at each
 * call instead of keeping it.
 */
#include "Core/BQDebugLog.h"

#include "Core/BQRedaction.h"
#include "plat/DefaultsStore.h"
#include "plat/Error.h"
#include "plat/Log.h"

namespace cv {

const char* const BQDebugLog::kFlagKey = "Ostrel_Log_DebugMessage";

bool BQDebugLog::isOn()
{
    auto flag = plat::DefaultsStore::standard().get(kFlagKey);
    return flag && flag->boolValue();
}

void BQDebugLog::write(const char* method, const std::string& text)
{
    if (isOn()) {
        plat::log("%s:\n%s", method, text.c_str());
    }
}

void BQDebugLog::writeResult(const char* method, const Value* reply, const plat::Error* error)
{
    // Tested before write tests it again, so that no reply is copied and masked for nothing.
    if (!isOn()) {
        return;
    }
    write(method, reply != nullptr ? BQRedaction::redactValue(*reply).description()
                                   : (error != nullptr ? error->localizedDescription() : std::string()));
}

} // namespace cv
