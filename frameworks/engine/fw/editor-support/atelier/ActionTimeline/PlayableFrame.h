// Starts or stops the node (or its "playable_extension" component) when it
// is playable.
#pragma once

#include <string>

#include "editor-support/atelier/ActionTimeline/Frame.h"

namespace atelier {
namespace timeline {

class PlayableFrame : public Frame {
public:
    static const std::string PLAYABLE_EXTENSION;
    static const std::string START_ACT;
    static const std::string STOP_ACT;

    static PlayableFrame* create();
    PlayableFrame() = default;

    void onFrameEnter(Frame* nextFrame, int currentFrameIndex) override;
    Frame* clone() override;

    void setPlayableAct(std::string act) { _playableAct = std::move(act); }
    const std::string& getPlayableAct() const { return _playableAct; }

protected:
    std::string _playableAct;
};

} // namespace timeline
} // namespace atelier
