// Owns every running action and steps them once per frame, per target node,
// in the order the targets got their first action. Actions may remove
// themselves, other actions or their whole target while being stepped.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "2d/Node.h"
#include "base/Ref.h"
#include "base/fwVector.h"

namespace fw {

class Action;
class Node;

class ActionManager : public Ref {
public:
    ActionManager();
    ~ActionManager() override;

    // Retains both; starts the action on the node. For a node that already
    // has actions the paused flag is ignored.
    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    // Releases the node's actions without stopping them.
    void removeAllActionsFromTarget(Node* target);
    // Removal by action, tag or flags matches the action's original target,
    // and releases without stopping.
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);
    void removeAllActionsByTag(int tag, Node* target);
    // Actions sharing a bit with the flags; nothing for flags 0.
    void removeActionsByFlags(unsigned int flags, Node* target);

    // The first action of the node's list with the tag, wherever it was started.
    Action* getActionByTag(int tag, const Node* target) const;
    // Paused actions included.
    ptrdiff_t getNumberOfRunningActionsInTarget(const Node* target) const;
    ptrdiff_t getNumberOfRunningActionsInTargetByTag(const Node* target, int tag) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    // Pauses every running target and returns them (retained by the vector).
    Vector<Node*> pauseAllRunningActions();
    void resumeTargets(const Vector<Node*>& targetsToResume);

    // Steps every action of every target that is not paused. A call made
    // while this manager is stepping (from one of its own actions) is ignored:
    // it would step the calling action again, without end.
    void update(float dt);

private:
    struct Element {
        std::vector<Action*> actions;
        Node* target = nullptr;
        ptrdiff_t actionIndex = 0;
        Action* currentAction = nullptr;
        bool currentActionSalvaged = false;
        bool paused = false;
        Element* prev = nullptr;
        Element* next = nullptr;
    };

    Element* findElement(const Node* target) const;
    void removeActionAtIndex(ptrdiff_t index, Element* element);
    // Removes the target's actions that the predicate picks, in list order.
    template <class Pred>
    void removeActionsIf(Node* target, bool firstOnly, Pred pred);
    void deleteElement(Element* element);

    // Lookup by node; the entries are also chained in creation order.
    std::unordered_map<const Node*, Element*> _targets;
    Element* _first = nullptr;
    Element* _last = nullptr;
    Element* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
    bool _updating = false;
};

} // namespace fw
