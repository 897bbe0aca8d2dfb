// The target that armature callbacks name in place of a script: the Lua
// handler itself is kept by the script handler registry under the wrapper's
// address, as an armature-event handler, and leaves it with the wrapper.
#pragma once

#include "base/Ref.h"

namespace fw {

class LuaArmatureWrapper : public Ref {
public:
    // Autoreleased, with the handler filed for it (none for handler 0).
    static LuaArmatureWrapper* create(int handler);

    ~LuaArmatureWrapper() override;

    // The asynchronous armature load's progress, reported to the handler.
    virtual void addArmatureFileInfoAsyncCallback(float percent);
};

} // namespace fw
