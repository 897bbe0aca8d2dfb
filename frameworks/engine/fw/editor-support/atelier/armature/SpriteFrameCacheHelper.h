// Keeps an extra reference on the sprite frames of each sheet that armatures
// use, for as long as the armature system needs them.
#pragma once

#include "base/SharedInstance.h"
#include <map>
#include <string>
#include <vector>

namespace fw {
class SpriteFrame;
}

namespace atelier {

class SpriteFrameCacheHelper {
    friend class fw::LazyInstance<SpriteFrameCacheHelper>;

public:
    static SpriteFrameCacheHelper* getInstance();
    // Removes every retained sheet from the sprite-frame cache and destroys
    // the helper.
    static void purge();

    void addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath);
    void removeSpriteFrameFromFile(const std::string& plistPath);
    // Once per sheet: a sheet already recorded is not retained again.
    void retainSpriteFrames(const std::string& plistPath);
    void releaseSpriteFrames(const std::string& plistPath);

    bool hasRetainedFrames(const std::string& plistPath) const { return _retainedFrames.count(plistPath) != 0; }

private:
    SpriteFrameCacheHelper() = default;
    ~SpriteFrameCacheHelper();

    std::map<std::string, std::vector<fw::SpriteFrame*>> _retainedFrames;
};

} // namespace atelier
