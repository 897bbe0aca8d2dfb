// Owns every running action and steps them once per frame, per target node,
// in the order the targets got their first action. Actions may remove
// themselves, other actions or their whole target while being stepped.
#pragma once

#include <cstddef>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"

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
    void removeAction(Action* action);
    ptrdiff_t getNumberOfRunningActionsInTarget(const Node* target) const;

    void pauseTarget(Node* target);
    void resumeTarget(Node* target);

    // Steps every action of every target that is not paused.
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
    void deleteElement(Element* element);

    // Lookup by node; the entries are also chained in creation order.
    std::unordered_map<const Node*, Element*> _targets;
    Element* _first = nullptr;
    Element* _last = nullptr;
    Element* _currentTarget = nullptr;
    bool _currentTargetSalvaged = false;
};

} // namespace fw
