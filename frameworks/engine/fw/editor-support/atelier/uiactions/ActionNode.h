// One widget's animation in the older UI files: the widget it drives (found
// by action tag under the layout's root) and its key frames, sorted into one
// list per kind. The lists become one action (a spawn of one sequence per
// list) that plays the animation, and the widget can also be set directly
// to its state at any time of it.
#pragma once

#include <rapidjson/document.h>

#include "base/Ref.h"
#include "base/fwVector.h"
#include "editor-support/atelier/action/ActionFrame.h"

namespace fw {
class Action;
class Node;
class Spawn;
} // namespace fw

namespace atelier {

class AtelierLoader;
struct stExpAtelierNode;

class ActionNode : public fw::Ref {
public:
    // Move, scale, rotation, tint and fade frames, each kind in its list.
    static constexpr int kFrameLists = 5;

    ActionNode() = default;
    ~ActionNode() override;

    // Sets the target to its state at the time, list by list; true when a
    // list had a frame at or around the time.
    virtual bool updateActionToTime(float time);
    // Runs a new sequence around the spawn on the target (after stopping the
    // one it ran before); nothing without a target or a spawn.
    virtual void playNodeAction();
    virtual void stopNodeAction();
    // One element of an animation's node list, JSON or editor binary JSON;
    // a root that is not a widget leaves a JSON node empty.
    virtual void initFromJson(const rapidjson::Value& value, fw::Ref* root);
    virtual void initFromBinary(AtelierLoader* loader, stExpAtelierNode* node, fw::Ref* root);
    // Whether the running action is done; true when there is none.
    virtual bool isActionFinished();
    virtual fw::Node* getTargetNode();
    // The spawn of the lists' sequences, kept; null (and nothing changed)
    // without a target.
    virtual fw::Spawn* rebuildSpawn();
    virtual void runOnTarget();
    virtual void bindTargetFromRoot(fw::Ref* root);
    // Starts the destination frame's step (relative to the source frame) on
    // the target and sets it to the progress at once.
    virtual void applyFrameStep(float duration, float progress, ActionFrame* source, ActionFrame* destination);

    void setTargetObject(fw::Ref* object);
    fw::Ref* getTargetObject() const { return _targetObject; }
    // Seconds per frame index; rebuilds the spawn.
    void setFrameUnitTime(float seconds);
    float getUnitTime() const { return _unitTime; }
    void setActionTag(int tag) { _actionTag = tag; }
    int getActionTag() const { return _actionTag; }
    // Appends the frame to its kind's list.
    void addFrame(ActionFrame* frame);
    const fw::Vector<ActionFrame*>& getFrames(int kind) const { return _frames[kind]; }
    // The smallest first and the largest last index of the non-empty lists;
    // 0 when every list is empty.
    int firstFrameIndex() const;
    int lastFrameIndex() const;

private:
    // The first or the last index over the non-empty lists, as above.
    int edgeFrameIndex(bool last) const;

    float _unitTime = 0.1f;
    int _actionTag = 0;
    fw::Spawn* _spawn = nullptr;
    fw::Action* _action = nullptr;
    fw::Ref* _targetObject = nullptr;
    fw::Vector<ActionFrame*> _frames[kFrameLists];
};

} // namespace atelier
