// The process-wide store of armature data: bone trees, animations and
// texture regions by name, plus what each configuration file added so that a
// whole file can be unloaded again. Main thread only, except that the file
// loader's worker may look an armature up through readArmatureData.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "base/Scheduler.h"
#include "base/fwMap.h"
#include "editor-support/atelier/armature/ArmatureDatas.h"

namespace atelier {

// What one configuration file added; names are appended, never de-duplicated.
struct RelativeData {
    std::vector<std::string> plistFiles;
    std::vector<std::string> armatures;
    std::vector<std::string> animations;
    std::vector<std::string> textures;
};

class ArmatureDataManager : public fw::Ref {
public:
    static ArmatureDataManager* getInstance();
    // Purges the sprite-frame helper and the data reader, then the manager;
    // the next getInstance starts empty.
    static void destroyInstance();

    ~ArmatureDataManager() override;
    virtual bool init();

    // Each add records the name under the configuration path ("" without
    // one); a name already present is replaced and its record released.
    void addArmatureData(const std::string& id, ArmatureData* data, const std::string& configFilePath = "");
    ArmatureData* getArmatureData(const std::string& id) const;
    // Runs `reader` on the armature of that name (null when absent) under
    // the lock that every change of the armature map takes; safe from the
    // loader's worker thread.
    void readArmatureData(const std::string& id, const std::function<void(const ArmatureData*)>& reader) const;
    bool removeArmatureData(const std::string& id);
    void addAnimationData(const std::string& id, AnimationData* data, const std::string& configFilePath = "");
    AnimationData* getAnimationData(const std::string& id) const;
    bool removeAnimationData(const std::string& id);
    void addTextureData(const std::string& id, TextureData* data, const std::string& configFilePath = "");
    TextureData* getTextureData(const std::string& id) const;
    bool removeTextureData(const std::string& id);

    // Loads a file with the sheets it names.
    void addArmatureFileInfo(const std::string& configFilePath);
    // Loads a file with one given sheet.
    void addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                             const std::string& configFilePath);
    void addArmatureFileInfoAsync(const std::string& configFilePath, fw::Ref* target, fw::SEL_SCHEDULE selector);
    void addArmatureFileInfoAsync(const std::string& imagePath, const std::string& plistPath,
                                  const std::string& configFilePath, fw::Ref* target, fw::SEL_SCHEDULE selector);
    // Removes every name and sheet the file added, even names another file
    // added later, and lets the file be loaded again.
    virtual void removeArmatureFileInfo(const std::string& configFilePath);

    void addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                                const std::string& configFilePath = "");
    bool isAutoLoadSpriteFile() const { return _autoLoadSpriteFile; }

    const fw::Map<std::string, ArmatureData*>& getArmatureDatas() const { return _armatureDatas; }
    const fw::Map<std::string, AnimationData*>& getAnimationDatas() const { return _animationDatas; }
    const fw::Map<std::string, TextureData*>& getTextureDatas() const { return _textureDatas; }

    void addRelativeData(const std::string& configFilePath);
    // Null when the path has no record.
    const RelativeData* getRelativeData(const std::string& configFilePath) const;

private:
    ArmatureDataManager() = default;

    fw::Map<std::string, ArmatureData*> _armatureDatas;
    mutable std::mutex _armatureLock; // held by every change of _armatureDatas
    fw::Map<std::string, AnimationData*> _animationDatas;
    fw::Map<std::string, TextureData*> _textureDatas;
    bool _autoLoadSpriteFile = false;
    std::unordered_map<std::string, RelativeData> _relativeDatas;
};

} // namespace atelier
