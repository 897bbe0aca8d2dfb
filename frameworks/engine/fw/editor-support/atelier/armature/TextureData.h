// A sprite-sheet region as armatures see it: size, pivot and contours.
#pragma once

#include <string>

#include "base/Ref.h"
#include "base/fwVector.h"
#include "editor-support/atelier/armature/ContourData.h"

namespace atelier {

class TextureData : public fw::Ref {
public:
    static TextureData* create();

    virtual bool init() { return true; }

    void addContourData(ContourData* contour);
    // Null outside the list.
    ContourData* getContourData(int index) const;

    float height = 0.0f;
    float width = 0.0f;
    float pivotX = 0.5f; // fraction of the width
    float pivotY = 0.5f;
    std::string name; // the sprite frame's name
    fw::Vector<ContourData*> contours;
};

} // namespace atelier
