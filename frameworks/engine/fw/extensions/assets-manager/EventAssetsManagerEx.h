// What a hot-update manager reports, as one kind of custom event dispatched
// on the main thread under the manager's own event name, so the listeners of
// one manager never hear another. Every event carries the manager's progress
// at the moment it is sent.
#pragma once

#include <cstdint>
#include <string>

#include "base/EventCustom.h"

namespace fw::extension {

class AssetsManagerEx;

class EventAssetsManagerEx : public EventCustom {
public:
    enum class EventCode : int32_t {
        LOCAL_MANIFEST_MISSING = 0,
        MANIFEST_DOWNLOAD_FAILED = 1,
        MANIFEST_PARSE_FAILED = 2,
        UPDATE_AVAILABLE = 3,
        ALREADY_CURRENT = 4,
        // Asset id "@version", "@manifest" or "@manifest.zip": that download's
        // own percent; a file's name: the pass's byte percent changed its
        // integer part; "": a file was verified (see the percent by file).
        PROGRESS = 5,
        // 6 is not used.
        FILE_FAILED = 7,
        UPDATE_DONE = 8,
        UPDATE_INCOMPLETE = 9,
        UNPACK_FAILED = 10,
    };

    // Besides a download error's two codes, the manager's own for a file
    // whose size or MD5 is not the manifest's.
    static constexpr int32_t SIZE_MISMATCH = -100;
    static constexpr int32_t MD5_MISMATCH = -101;

    // "__fw_assets_manager_" and the manager's address: the manager's event
    // name and the id of the listeners bound to it.
    static std::string eventNameFor(const AssetsManagerEx* manager);

    EventAssetsManagerEx(const std::string& eventName, AssetsManagerEx* manager, EventCode code, float percent = 0,
                         double totalSize = 0, float percentByFile = 0, const std::string& assetId = "",
                         const std::string& message = "", int32_t curleCode = 0, int32_t curlmCode = 0);
    ~EventAssetsManagerEx() override;

    EventCode getEventCode() const { return _code; }
    // Good only while the event is dispatched.
    AssetsManagerEx* getAssetsManagerEx() const { return _manager; }
    const std::string& getMessage() const { return _message; }
    const std::string& getAssetId() const { return _assetId; }
    // A download error's error code and internal code; the manager's own
    // codes for a wrong size or MD5; 0 otherwise.
    int32_t getCURLECode() const { return _curleCode; }
    int32_t getCURLMCode() const { return _curlmCode; }
    float getPercent() const { return _percent; }
    float getPercentByFile() const { return _percentByFile; }
    double getTotalSize() const { return _totalSize; }

private:
    EventCode _code;
    AssetsManagerEx* _manager;
    std::string _message;
    std::string _assetId;
    int32_t _curleCode;
    int32_t _curlmCode;
    float _percent;
    double _totalSize;
    float _percentByFile;
};

} // namespace fw::extension
