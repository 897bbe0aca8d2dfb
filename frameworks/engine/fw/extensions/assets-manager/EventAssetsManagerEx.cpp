/*
 * Derives a manager's event name from its address and fills an event with the values passed at
 * construction; no setter changes them afterwards.
 */
#include "extensions/assets-manager/EventAssetsManagerEx.h"

#include "base/fwUTF8.h"

namespace fw::extension {

std::string EventAssetsManagerEx::eventNameFor(const AssetsManagerEx* manager)
{
    // Unique only among living managers: a later one at a reused address gets the same name. The
    // cast is there because %p expects a void pointer.
    return StringUtils::format("__fw_assets_manager_%p", static_cast<const void*>(manager));
}

// Copies the strings but keeps the manager as a bare pointer without retaining it, so the event
// does not prolong its life.
EventAssetsManagerEx::EventAssetsManagerEx(const std::string& eventName, AssetsManagerEx* manager, EventCode code,
                                           float percent, double totalSize, float percentByFile,
                                           const std::string& assetId, const std::string& message, int32_t curleCode,
                                           int32_t curlmCode)
    : EventCustom(eventName), _code(code), _manager(manager), _message(message), _assetId(assetId),
      _curleCode(curleCode), _curlmCode(curlmCode), _percent(percent), _totalSize(totalSize),
      _percentByFile(percentByFile)
{
}

EventAssetsManagerEx::~EventAssetsManagerEx() = default;

} // namespace fw::extension
