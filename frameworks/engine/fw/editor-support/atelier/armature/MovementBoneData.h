// How one bone moves in one movement: its key frames by frame index.
#pragma once

#include <string>

#include "base/Ref.h"
#include "base/fwVector.h"
#include "editor-support/atelier/armature/FrameData.h"

namespace atelier {

class MovementBoneData : public fw::Ref {
public:
    static MovementBoneData* create();

    virtual bool init() { return true; }

    void addFrameData(FrameData* frameData);
    // Null outside the list.
    FrameData* getFrameData(int index) const;

    float delay = 0.0f;
    float scale = 1.0f;
    float duration = 0.0f;
    std::string name;
    fw::Vector<FrameData*> frames;
};

} // namespace atelier
