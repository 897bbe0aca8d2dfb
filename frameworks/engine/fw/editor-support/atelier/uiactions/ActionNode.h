// One widget's animation in the older UI files: which widget (by action tag
// under the layout's root) and the timing its action object hands it. Its key
// frames, and the actions built from them, are added by its frame kinds; a
// node without frames has a span of 0 and is always done.
#pragma once

#include <rapidjson/document.h>

#include "base/Ref.h"

namespace fw {
class Action;
class Node;
} // namespace fw

namespace atelier {

class AtelierLoader;
struct stExpAtelierNode;

class ActionNode : public fw::Ref {
public:
    ActionNode() = default;
    ~ActionNode() override;

    // Stores the seconds per editor frame and rebuilds the node's action.
    void setUnitTime(float unitTime);
    float getUnitTime() const { return _unitTime; }
    int getActionTag() const { return _actionTag; }
    // The widget the node animates, found by action tag under root; null when
    // there is none.
    fw::Node* getActionNode() const { return _actionNode; }

    virtual void initWithDictionary(const rapidjson::Value& dic, fw::Ref* root);
    virtual void initWithBinary(AtelierLoader* loader, stExpAtelierNode* node, fw::Ref* root);
    // Sets the widget to its state at a time.
    virtual void showFrameAtTime(float time);
    // Rebuilds the action from the frames and runs it on the widget; nothing
    // without a widget or frames.
    virtual void startNodeAction();
    virtual void stopNodeAction();
    // Whether the running action is done; true when there is none.
    virtual bool isNodeActionDone();

    int firstFrameIndex() const { return 0; }
    int lastFrameIndex() const { return 0; }

private:
    void findActionNode(fw::Ref* root);

    float _unitTime = 0.1f;
    int _actionTag = 0;
    fw::Node* _actionNode = nullptr;
    fw::Action* _action = nullptr;
};

} // namespace atelier
