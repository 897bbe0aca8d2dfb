/*
 * Keeps animations by name and fills the table from property lists in two formats. A file is read
 * into a dictionary, its properties choose the format and name the sprite sheets to load, and the
 * reader for that format turns the entries into animations. The sheets have to be loaded first,
 * because both readers look sprite frames up by name in the shared SpriteFrameCache. Malformed
 * entries are skipped one by one, so the rest of a list still loads.
 */
#include "2d/AnimationCache.h"

#include <new>

#include "2d/Animation.h"
#include "2d/SpriteFrameCache.h"
#include "base/SharedInstance.h"
#include "base/ValueLookup.h"
#include "base/fwLog.h"
#include "base/fwMacros.h"
#include "platform/AssetName.h"
#include "platform/FileUtils.h"

namespace fw {

using namespace valuelookup;

namespace {

AnimationCache* s_sharedAnimationCache = nullptr;

} // namespace

AnimationCache* AnimationCache::getInstance()
{
    return sharedInstance(
        s_sharedAnimationCache, [] { return new (std::nothrow) AnimationCache(); }, &AnimationCache::init);
}

void AnimationCache::destroyInstance()
{
    // Leaves the pointer null as well as giving up the reference, so getInstance does not hand out
    // the old object afterwards.
    FW_SAFE_RELEASE_NULL(s_sharedAnimationCache);
}

AnimationCache::~AnimationCache() = default;

bool AnimationCache::init()
{
    return true;
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name)
{
    // A null animation is dropped here, which lets readAnimationsFormat1 pass on the result of
    // create without a check of its own.
    if (animation) {
        _animations.insert(name, animation);
    }
}

void AnimationCache::removeAnimation(const std::string& name)
{
    if (!name.empty()) {
        _animations.erase(name);
    }
}

Animation* AnimationCache::getAnimation(const std::string& name)
{
    return _animations.at(name);
}

void AnimationCache::addAnimationsWithFile(const std::string& plist)
{
    if (plist.empty()) {
        log("%s error:file name is empty!", "addAnimationsWithFile");
        return;
    }
    ValueMap dictionary = FileUtils::getInstance()->getValueMapFromFile(plist);
    // An empty dictionary is only logged; the call below then finds no animations entry and
    // returns without changing the table.
    if (dictionary.empty()) {
        log("AnimationCache::addAnimationsWithFile error:%s not exist!", plist.c_str());
    }
    addAnimationsWithDictionary(dictionary, plist);
}

void AnimationCache::addAnimationsWithDictionary(const ValueMap& dictionary, const std::string& plist)
{
    const ValueMap* animations = findMap(dictionary, "animations");
    if (!animations) {
        return;
    }
    // A list without a properties entry is read as format 1.
    int version = 1;
    if (const Value* propertiesValue = findValue(dictionary, "properties")) {
        // A properties entry that says nothing usable names no known format.
        const ValueMap* properties =
            propertiesValue->getType() == Value::Type::MAP ? &propertiesValue->asValueMap() : nullptr;
        if (!properties) {
            return;
        }
        const Value* format = findValue(*properties, "format");
        // A missing or non-scalar format becomes 0, which matches neither reader: the sheets below
        // are still loaded, but no animation is added.
        version = isScalar(format) ? format->asInt() : 0;
        if (const ValueVector* sheets = findVector(*properties, "spritesheets")) {
            FileUtils* fileUtils = FileUtils::getInstance();
            for (const Value& sheet : *sheets) {
                // (npos + 1 is 0: no folder.)
                if (isScalar(&sheet) &&
                    acceptReferencedName("AnimationCache", sheet.asString(), plist.substr(0, plist.rfind('/') + 1))) {
                    // Only names accepted for the list's own folder get here. For
                    // "anim/hero.plist" the last slash is at 4, so the folder passed to the check
                    // is the first 5 characters, "anim/".
                    SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
                        fileUtils->fullPathFromRelativeFile(sheet.asString(), plist));
                }
            }
        }
        if (version == 2) {
            readAnimationsFormat2(*animations);
            return;
        }
        if (version != 1) {
            return;
        }
    }
    readAnimationsFormat1(*animations);
}

void AnimationCache::readAnimationsFormat1(const ValueMap& animations)
{
    SpriteFrameCache* frameCache = SpriteFrameCache::getInstance();
    // In this format an animation is a list of frame names with one common delay. Every frame
    // counts one unit, the delay is the length of that unit and the animation plays once: 5 frames
    // found at a delay of 0.2 last 1 second.
    for (const auto& entry : animations) {
        if (entry.second.getType() != Value::Type::MAP) {
            continue;
        }
        const ValueMap& animationDict = entry.second.asValueMap();
        const ValueVector* frameNames = findVector(animationDict, "frames");
        const Value* delay = findValue(animationDict, "delay");
        // The delay is required here, unlike delayPerUnit in format 2, which falls back to 0.
        if (!frameNames || !isScalar(delay) || frameNames->empty()) {
            continue;
        }
        Vector<AnimationFrame*> frames(static_cast<ptrdiff_t>(frameNames->size()));
        for (const Value& frameName : *frameNames) {
            if (!isScalar(&frameName)) {
                continue;
            }
            SpriteFrame* spriteFrame = frameCache->getSpriteFrameByName(frameName.asString());
            // A name the frame cache does not know shortens the animation by one frame instead of
            // rejecting it.
            if (!spriteFrame) {
                continue;
            }
            if (AnimationFrame* frame = AnimationFrame::create(spriteFrame, 1.0f, ValueMap())) {
                frames.pushBack(frame);
            }
        }
        // When none of the names could be resolved, nothing is stored under this name.
        if (frames.empty()) {
            continue;
        }
        addAnimation(Animation::create(frames, delay->asFloat(), 1), entry.first);
    }
}

void AnimationCache::readAnimationsFormat2(const ValueMap& animations)
{
    SpriteFrameCache* frameCache = SpriteFrameCache::getInstance();
    // Here a frame is a map with its own delay units and optional user data, and the animation
    // sets the unit length, the loop count and the restore flag. Frames of 2 and 1 units at a
    // delayPerUnit of 0.5 last 1.5 seconds.
    for (const auto& entry : animations) {
        if (entry.second.getType() != Value::Type::MAP) {
            continue;
        }
        const ValueMap& animationDict = entry.second.asValueMap();
        const Value* restore = findValue(animationDict, "restoreOriginalFrame");
        // The scalar test comes first because the entry may be absent; the flag is then false.
        bool restoreOriginalFrame = isScalar(restore) && restore->asBool();
        const ValueVector* frameArray = findVector(animationDict, "frames");
        if (!frameArray || frameArray->empty()) {
            continue;
        }
        Vector<AnimationFrame*> frames(static_cast<ptrdiff_t>(frameArray->size()));
        for (const Value& frameValue : *frameArray) {
            if (frameValue.getType() != Value::Type::MAP) {
                continue;
            }
            const ValueMap& frameDict = frameValue.asValueMap();
            const Value* spriteFrameName = findValue(frameDict, "spriteframe");
            if (!isScalar(spriteFrameName)) {
                continue;
            }
            SpriteFrame* spriteFrame = frameCache->getSpriteFrameByName(spriteFrameName->asString());
            if (!spriteFrame) {
                continue;
            }
            const Value* delayUnits = findValue(frameDict, "delayUnits");
            const ValueMap* notification = findMap(frameDict, "notification");
            // A frame without usable delayUnits is kept with 0 units and so adds nothing to the
            // duration.
            const float units = isScalar(delayUnits) ? delayUnits->asFloat() : 0.0f;
            // The notification map travels as the frame's user info; without one the frame gets an
            // empty map.
            AnimationFrame* frame =
                AnimationFrame::create(spriteFrame, units, notification ? *notification : ValueMap());
            if (frame) {
                frames.pushBack(frame);
            }
        }
        const Value* loopsValue = findValue(animationDict, "loops");
        // Loops defaults to 1 when absent. The cast to unsigned turns a negative number into a
        // very large count.
        unsigned int loops = 1;
        if (isScalar(loopsValue)) {
            loops = static_cast<unsigned int>(loopsValue->asInt());
        }
        const Value* delayPerUnit = findValue(animationDict, "delayPerUnit");
        // Only an empty frames array in the list is skipped above. If every frame in it was
        // skipped, an animation without frames is still created and stored.
        Animation* animation =
            Animation::create(frames, isScalar(delayPerUnit) ? delayPerUnit->asFloat() : 0.0f, loops);
        // The check is needed because the restore flag is set on the object before addAnimation
        // sees it.
        if (animation) {
            animation->setRestoreOriginalFrame(restoreOriginalFrame);
            addAnimation(animation, entry.first);
        }
    }
}

} // namespace fw
