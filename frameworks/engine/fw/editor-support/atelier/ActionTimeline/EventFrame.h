// Reports itself to the action timeline's frame-event listener; entered even
// when a step passes over it.
#pragma once

#include <string>

#include "editor-support/atelier/ActionTimeline/Frame.h"

namespace atelier {
namespace timeline {

class ActionTimeline;

class EventFrame : public Frame {
public:
    static EventFrame* create();
    EventFrame() = default;
    bool init();

    // Also takes the action timeline of the frame's timeline.
    void setNode(fw::Node* node) override;
    void onFrameEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setEvent(std::string event) { _event = std::move(event); }
    const std::string& getEvent() const { return _event; }

protected:
    std::string _event;
    ActionTimeline* _action = nullptr;
};

} // namespace timeline
} // namespace atelier
