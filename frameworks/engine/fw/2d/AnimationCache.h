// The process-wide table of named frame animations, filled by code or from
// animations property lists whose entries name cached sprite frames.
#pragma once

#include <string>

#include "2d/Animation.h"
#include "base/Ref.h"
#include "base/Value.h"
#include "base/fwMap.h"

namespace fw {

class AnimationCache : public Ref {
public:
    static AnimationCache* getInstance();
    static void destroyInstance();

    AnimationCache() = default;
    ~AnimationCache() override;
    bool init();

    void addAnimation(Animation* animation, const std::string& name);
    void removeAnimation(const std::string& name);
    Animation* getAnimation(const std::string& name);

    void addAnimationsWithFile(const std::string& plist);
    // `plist` is the file the dictionary came from: sheet names are relative to it.
    void addAnimationsWithDictionary(const ValueMap& dictionary, const std::string& plist);

private:
    void readAnimationsFormat1(const ValueMap& animations);
    void readAnimationsFormat2(const ValueMap& animations);

    Map<std::string, Animation*> _animations;
};

} // namespace fw
