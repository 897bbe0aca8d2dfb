// Carries the action tag through which a node's timeline animation finds the
// node.
#pragma once

#include "base/Ref.h"

namespace atelier {
namespace timeline {

class ActionTimelineData : public fw::Ref {
public:
    static ActionTimelineData* create(int actionTag);
    ActionTimelineData() = default;

    virtual void setActionTag(int actionTag) { _actionTag = actionTag; }
    virtual int getActionTag() const { return _actionTag; }
    virtual bool init(int actionTag);

protected:
    int _actionTag = 0;
};

} // namespace timeline
} // namespace atelier
