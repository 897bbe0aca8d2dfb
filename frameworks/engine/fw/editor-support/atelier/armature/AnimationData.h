// Every movement of one armature, by name and in the order added.
#pragma once

#include <string>
#include <vector>

#include "base/Ref.h"
#include "base/fwMap.h"
#include "editor-support/atelier/armature/MovementData.h"

namespace atelier {

class AnimationData : public fw::Ref {
public:
    static AnimationData* create();

    // A name added twice keeps the second movement and is listed twice.
    void addMovement(MovementData* movement);
    MovementData* getMovement(const std::string& movementName) const;
    ptrdiff_t getMovementCount() const { return static_cast<ptrdiff_t>(movements.size()); }

    std::string name; // the armature's name
    fw::Map<std::string, MovementData*> movements;
    std::vector<std::string> movementNameList;
};

} // namespace atelier
