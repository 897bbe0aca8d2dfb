/*
 * Keeps a map from sheet path to the frames of that sheet, each holding one extra reference.
 * Adding loads the sheet into the engine's sprite-frame cache first, because the frames to retain
 * are then looked up there by name. Removing drops the sheet from the cache and then gives those
 * references back, and the destructor does the same for what is left.
 */
#include "editor-support/atelier/armature/SpriteFrameCacheHelper.h"

#include "2d/SpriteFrame.h"
#include "2d/SpriteFrameCache.h"
#include "base/Value.h"
#include "platform/FileUtils.h"

namespace atelier {

namespace {
fw::LazyInstance<SpriteFrameCacheHelper> s_spriteFrameCacheHelper;
}

SpriteFrameCacheHelper* SpriteFrameCacheHelper::getInstance()
{
    return s_spriteFrameCacheHelper.get();
}

void SpriteFrameCacheHelper::purge()
{
    s_spriteFrameCacheHelper.destroy();
}

SpriteFrameCacheHelper::~SpriteFrameCacheHelper()
{
    while (!_retainedFrames.empty()) {
        // Releasing erases the entry this key came from, so each round shortens the map and the
        // loop ends.
        const std::string plist = _retainedFrames.begin()->first;
        fw::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plist);
        releaseSpriteFrames(plist);
    }
}

void SpriteFrameCacheHelper::addSpriteFrameFromFile(const std::string& plistPath, const std::string& imagePath)
{
    fw::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(plistPath, imagePath);
    retainSpriteFrames(plistPath);
}

void SpriteFrameCacheHelper::removeSpriteFrameFromFile(const std::string& plistPath)
{
    fw::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plistPath);
    releaseSpriteFrames(plistPath);
}

void SpriteFrameCacheHelper::retainSpriteFrames(const std::string& plistPath)
{
    // emplace keeps an existing entry, so frames retained a second time would be in no list and
    // never be released.
    if (_retainedFrames.count(plistPath)) {
        return;
    }
    fw::FileUtils* files = fw::FileUtils::getInstance();
    const fw::ValueMap root = files->getValueMapFromFile(files->fullPathForFilename(plistPath));
    std::vector<fw::SpriteFrame*> frames;
    auto it = root.find("frames");
    if (it != root.end() && it->second.getType() == fw::Value::Type::MAP) {
        fw::SpriteFrameCache* cache = fw::SpriteFrameCache::getInstance();
        for (const auto& entry : it->second.asValueMap()) {
            if (fw::SpriteFrame* frame = cache->getSpriteFrameByName(entry.first)) {
                frame->retain();
                frames.push_back(frame);
            }
        }
    }
    // Recorded even when no frame was found, so later calls do not parse the file again.
    _retainedFrames.emplace(plistPath, std::move(frames));
}

void SpriteFrameCacheHelper::releaseSpriteFrames(const std::string& plistPath)
{
    auto it = _retainedFrames.find(plistPath);
    if (it == _retainedFrames.end()) {
        return;
    }
    for (fw::SpriteFrame* frame : it->second) {
        frame->release();
    }
    _retainedFrames.erase(it);
}

} // namespace atelier
