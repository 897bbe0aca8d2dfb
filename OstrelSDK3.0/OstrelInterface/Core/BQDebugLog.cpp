#include "Core/BQDebugLog.h"

#include "plat/DefaultsStore.h"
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

} // namespace cv
