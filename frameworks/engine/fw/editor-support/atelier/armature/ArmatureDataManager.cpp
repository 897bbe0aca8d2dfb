/*
 * Holds armature, animation and texture records in maps keyed by name, and beside them a record
 * per configuration path of the names and sheets added under it. The file-loading functions open
 * that record, set the sheet flag and pass the path to DataReaderHelper; the add functions note a
 * name under its path before storing the data. Unloading reads the record back and undoes it name
 * by name. A mutex guards the armature map alone, because the loader's worker reads it; the other
 * maps and the path records must stay on the main thread.
 */
#include "editor-support/atelier/armature/ArmatureDataManager.h"

#include <new>

#include "editor-support/atelier/armature/ArmatureDatas.h"
#include "editor-support/atelier/armature/DataReaderHelper.h"
#include "editor-support/atelier/armature/SpriteFrameCacheHelper.h"

namespace atelier {

namespace {
ArmatureDataManager* s_armatureDataManager = nullptr;
}

ArmatureDataManager* ArmatureDataManager::getInstance()
{
    // A manager whose init fails is deleted and the pointer stays null, so the caller gets null
    // and the next call tries again.
    if (!s_armatureDataManager) {
        auto* manager = new (std::nothrow) ArmatureDataManager();
        if (manager && !manager->init()) {
            delete manager;
            manager = nullptr;
        }
        s_armatureDataManager = manager;
    }
    return s_armatureDataManager;
}

void ArmatureDataManager::destroyInstance()
{
    SpriteFrameCacheHelper::purge();
    // The reader goes before the manager because its worker may still be inside readArmatureData,
    // using the manager's map and mutex.
    DataReaderHelper::destroyInstance();
    if (s_armatureDataManager) {
        ArmatureDataManager* manager = s_armatureDataManager;
        // Cleared before the release, so getInstance cannot hand out a manager that is being
        // destroyed.
        s_armatureDataManager = nullptr;
        manager->release();
    }
}

ArmatureDataManager::~ArmatureDataManager()
{
    // The loader, and with it its worker, ended before the manager.
    _armatureDatas.clear();
    _animationDatas.clear();
    _textureDatas.clear();
    _relativeDatas.clear();
    // Covers a last release that did not come through destroyInstance, which would leave the
    // pointer dangling. The comparison keeps a different, newer instance in place.
    if (s_armatureDataManager == this) {
        s_armatureDataManager = nullptr;
    }
}

bool ArmatureDataManager::init()
{
    _armatureDatas.clear();
    _animationDatas.clear();
    _textureDatas.clear();
    return true;
}

void ArmatureDataManager::addRelativeData(const std::string& configFilePath)
{
    // emplace leaves an existing record alone, so adding a path again keeps the names already
    // noted for it.
    _relativeDatas.emplace(configFilePath, RelativeData());
}

const RelativeData* ArmatureDataManager::getRelativeData(const std::string& configFilePath) const
{
    // The pointer leads into the map: it survives the adding of other paths, but not
    // removeArmatureFileInfo for this one.
    auto it = _relativeDatas.find(configFilePath);
    return it == _relativeDatas.end() ? nullptr : &it->second;
}

void ArmatureDataManager::addArmatureData(const std::string& id, ArmatureData* data, const std::string& configFilePath)
{
    if (!data) {
        return;
    }
    // Outside the lock, since the mutex does not cover the path records. The subscript creates the
    // record if the path has none yet.
    _relativeDatas[configFilePath].armatures.push_back(id);
    std::lock_guard<std::mutex> lock(_armatureLock);
    _armatureDatas.insert(id, data);
}

void ArmatureDataManager::readArmatureData(const std::string& id,
                                           const std::function<void(const ArmatureData*)>& reader) const
{
    // The lock is held while the reader runs. The reader must not add or remove armatures, as the
    // mutex is not recursive and would deadlock, and should not keep the pointer, because the main
    // thread may drop the record once the lock is free.
    std::lock_guard<std::mutex> lock(_armatureLock);
    reader(_armatureDatas.at(id));
}

ArmatureData* ArmatureDataManager::getArmatureData(const std::string& id) const
{
    // Takes no lock: the map changes on the main thread only, so a lookup there cannot race.
    // Another thread has to use readArmatureData.
    return _armatureDatas.at(id);
}

bool ArmatureDataManager::removeArmatureData(const std::string& id)
{
    std::lock_guard<std::mutex> lock(_armatureLock);
    return _armatureDatas.erase(id) > 0;
}

void ArmatureDataManager::addAnimationData(const std::string& id, AnimationData* data,
                                           const std::string& configFilePath)
{
    if (!data) {
        return;
    }
    _relativeDatas[configFilePath].animations.push_back(id);
    _animationDatas.insert(id, data);
}

AnimationData* ArmatureDataManager::getAnimationData(const std::string& id) const
{
    return _animationDatas.at(id);
}

bool ArmatureDataManager::removeAnimationData(const std::string& id)
{
    return _animationDatas.erase(id) > 0;
}

void ArmatureDataManager::addTextureData(const std::string& id, TextureData* data, const std::string& configFilePath)
{
    if (!data) {
        return;
    }
    _relativeDatas[configFilePath].textures.push_back(id);
    _textureDatas.insert(id, data);
}

TextureData* ArmatureDataManager::getTextureData(const std::string& id) const
{
    return _textureDatas.at(id);
}

bool ArmatureDataManager::removeTextureData(const std::string& id)
{
    return _textureDatas.erase(id) > 0;
}

void ArmatureDataManager::addArmatureFileInfo(const std::string& configFilePath)
{
    addRelativeData(configFilePath);
    // Set before the load starts, so that code asking isAutoLoadSpriteFile during it sees this
    // call's choice. The flag belongs to the manager, not to a file, and keeps the value of the
    // latest call.
    _autoLoadSpriteFile = true;
    DataReaderHelper::getInstance()->loadArmatureFile(configFilePath);
}

void ArmatureDataManager::addArmatureFileInfo(const std::string& imagePath, const std::string& plistPath,
                                              const std::string& configFilePath)
{
    addRelativeData(configFilePath);
    _autoLoadSpriteFile = false;
    DataReaderHelper::getInstance()->loadArmatureFile(configFilePath);
    addSpriteFrameFromFile(plistPath, imagePath, configFilePath);
}

void ArmatureDataManager::addArmatureFileInfoAsync(const std::string& configFilePath, fw::Ref* target,
                                                   fw::SEL_SCHEDULE selector)
{
    addRelativeData(configFilePath);
    _autoLoadSpriteFile = true;
    DataReaderHelper::getInstance()->loadArmatureFileAsync("", "", configFilePath, target, selector);
}

void ArmatureDataManager::addArmatureFileInfoAsync(const std::string& imagePath, const std::string& plistPath,
                                                   const std::string& configFilePath, fw::Ref* target,
                                                   fw::SEL_SCHEDULE selector)
{
    addRelativeData(configFilePath);
    _autoLoadSpriteFile = false;
    DataReaderHelper::getInstance()->loadArmatureFileAsync(imagePath, plistPath, configFilePath, target, selector);
    // Runs on the calling thread as soon as the request is handed over, without waiting for the
    // target's callback.
    addSpriteFrameFromFile(plistPath, imagePath, configFilePath);
}

// A path without a record gets an empty one from the subscript, which the erase at the end drops
// again. Repeated names do no harm: with "hero" noted twice, the first pass erases it and the
// second finds nothing and returns false.
void ArmatureDataManager::removeArmatureFileInfo(const std::string& configFilePath)
{
    // A copy: the removals below must not walk a record that changes.
    const RelativeData data = _relativeDatas[configFilePath];
    for (const std::string& name : data.armatures) {
        removeArmatureData(name);
    }
    for (const std::string& name : data.animations) {
        removeAnimationData(name);
    }
    for (const std::string& name : data.textures) {
        removeTextureData(name);
    }
    for (const std::string& plist : data.plistFiles) {
        SpriteFrameCacheHelper::getInstance()->removeSpriteFrameFromFile(plist);
    }
    _relativeDatas.erase(configFilePath);
    DataReaderHelper::getInstance()->forgetArmatureFile(configFilePath);
}

void ArmatureDataManager::addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath,
                                                 const std::string& configFilePath)
{
    // Noted so that removeArmatureFileInfo can take the sheet out again. The plist comes before
    // the image here, the reverse of addArmatureFileInfo, so callers swap the two.
    _relativeDatas[configFilePath].plistFiles.push_back(plistPath);
    SpriteFrameCacheHelper::getInstance()->addSpriteFrameFromFile(plistPath, imagePath);
}

} // namespace atelier
