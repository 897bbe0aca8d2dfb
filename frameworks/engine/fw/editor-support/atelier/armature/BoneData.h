// One bone of an armature; the base part is its rest transform and colour.
#pragma once

#include <string>

#include "base/fwVector.h"
#include "editor-support/atelier/armature/BaseData.h"
#include "editor-support/atelier/armature/DisplayData.h"

namespace atelier {

class BoneData : public BaseData {
public:
    static BoneData* create();

    virtual bool init() { return true; }

    void addDisplayData(DisplayData* displayData);
    // Null outside the list.
    DisplayData* getDisplayData(int index) const;

    std::string name;
    std::string parentName;                   // empty for a root bone
    fw::Vector<DisplayData*> displayDataList; // the index is the display index
};

} // namespace atelier
