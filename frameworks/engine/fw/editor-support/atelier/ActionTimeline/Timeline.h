// The key frames that animate one property of one node, in ascending order of
// frame index. The action timeline binds it to a node by its action tag and
// goes (random access) or steps (sequentially) to frame indices; the timeline
// enters the key frame whose span holds the index and applies it with the
// fraction of the span covered.
#pragma once

#include <cstdint>

#include "base/Ref.h"
#include "base/fwVector.h"
#include "editor-support/atelier/ActionTimeline/Frame.h"

namespace fw {
class Node;
}

namespace atelier {
namespace timeline {

class ActionTimeline;

class Timeline : public fw::Ref {
public:
    static Timeline* create();
    Timeline() = default;
    ~Timeline() override;

    virtual void gotoFrame(int frameIndex);
    virtual void stepToFrame(int frameIndex);

    virtual const fw::Vector<Frame*>& getFrames() const { return _frames; }
    virtual void addFrame(Frame* frame);
    // A position outside 0 to the number of frames appends.
    virtual void insertFrame(Frame* frame, int index);
    virtual void removeFrame(Frame* frame);

    virtual void setActionTag(int tag) { _actionTag = tag; }
    virtual int getActionTag() const { return _actionTag; }
    virtual void setNode(fw::Node* node);
    virtual fw::Node* getNode() const { return _node; }
    // Not retained: the action timeline holds the timeline.
    virtual void setActionTimeline(ActionTimeline* action) { _actionTimeline = action; }
    virtual ActionTimeline* getActionTimeline() const { return _actionTimeline; }

    virtual Timeline* clone();

protected:
    virtual void applyFrameIndex(unsigned int frameIndex);
    virtual void seekKeyFrame(unsigned int frameIndex);
    virtual void advanceKeyFrame(unsigned int frameIndex);

    // Forgets the current key frame and its span.
    void resetKeyFrame();
    void enter(Frame* from, Frame* to, int frameIndex);

    fw::Vector<Frame*> _frames;
    Frame* _currentKeyFrame = nullptr;
    unsigned int _currentKeyFrameIndex = 0;
    int _fromIndex = 0;
    int _toIndex = 0;
    unsigned int _betweenDuration = 0;
    int _actionTag = 0;
    ActionTimeline* _actionTimeline = nullptr;
    fw::Node* _node = nullptr;

    // Bumped by every change of the frame list and every seek or step, so a
    // walk can tell that a frame it entered changed the timeline under it.
    uint64_t _frameEdits = 0;
    uint64_t _moves = 0;
    bool _walkTakenOver = false;
};

} // namespace timeline
} // namespace atelier
