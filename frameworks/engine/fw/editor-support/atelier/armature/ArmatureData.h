// A skeleton: its bones by name.
#pragma once

#include <string>

#include "base/Ref.h"
#include "base/fwMap.h"
#include "editor-support/atelier/armature/BoneData.h"

namespace atelier {

class ArmatureData : public fw::Ref {
public:
    static ArmatureData* create();

    virtual bool init() { return true; }

    // Replaces a bone of the same name.
    void addBoneData(BoneData* boneData);
    BoneData* getBoneData(const std::string& boneName) const;

    std::string name;
    fw::Map<std::string, BoneData*> bones;
    float dataVersion = 0.1f; // the editor version of the file it came from
};

} // namespace atelier
