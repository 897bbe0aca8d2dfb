// Loads armature files for the armature data manager, once per name until
// the name is forgotten. Asynchronous requests are delivered on the main
// thread, one per frame, from a scheduled step; the data manager's maps are
// only ever touched there.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/Scheduler.h"

namespace atelier {

class DataReaderHelper : public fw::Ref {
public:
    static DataReaderHelper* getInstance();
    static void destroyInstance();

    // Synchronous: returns when the file's records are in the data manager.
    void loadArmatureFile(const std::string& fileName);
    // The target hears the batch's progress (0 to 1) through the selector,
    // on the main thread.
    void loadArmatureFileAsync(const std::string& imagePath, const std::string& plistPath, const std::string& fileName,
                               fw::Ref* target, fw::SEL_SCHEDULE selector);
    // The next load of the name reads the file again.
    void forgetArmatureFile(const std::string& fileName);
    bool isArmatureFileLoaded(const std::string& fileName) const;

    ~DataReaderHelper() override;

private:
    struct Delivery {
        std::string fileName;
        std::string imagePath;
        std::string plistPath;
        fw::Ref* target = nullptr;
        fw::SEL_SCHEDULE selector = nullptr;
    };

    DataReaderHelper() = default;
    void deliverOne(float delta);
    float batchProgress() const;

    std::vector<std::string> _loadedFiles;
    std::deque<Delivery> _deliveries;
    uint64_t _pendingCount = 0;
    uint64_t _batchTotal = 0;
};

} // namespace atelier
