/*
 * Keeps one entry per node with that node's actions and steps them on each update. Entries sit
 * both in a linked list, which gives the stepping order, and in a map for lookup by node; the two
 * must change together. An entry retains its node and its actions. A step may run code that
 * removes actions, even the one being stepped, so removal only marks the entry in progress and
 * update deletes it afterwards. Removed actions are released without stop, which update calls for
 * those that finish.
 */
#include "2d/ActionManager.h"

#include <algorithm>

#include "2d/Action.h"
#include "2d/Node.h"
#include "base/fwLog.h"

namespace fw {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager()
{
    removeAllActions();
}

ActionManager::Element* ActionManager::findElement(const Node* target) const
{
    auto it = _targets.find(target);
    return it != _targets.end() ? it->second : nullptr;
}

void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    if (!action || !target) {
        return;
    }
    Element* element = findElement(target);
    if (!element) {
        element = new Element();
        // The paused argument counts only for a new entry; a node that already has one keeps its
        // state.
        element->paused = paused;
        element->target = target;
        target->retain();
        element->prev = _last;
        if (_last) {
            _last->next = element;
        } else {
            _first = element;
        }
        _last = element;
        _targets.emplace(target, element);
    }
    if (element->actions.empty()) {
        element->actions.reserve(4);
    }
    element->actions.push_back(action);
    // Retained before starting, so the list's reference exists whatever the start does. Starting
    // records the original target, by which removeAction later finds the entry.
    action->retain();
    action->startWithTarget(target);
}

void ActionManager::removeAllActions()
{
    for (Element* element = _first; element != nullptr;) {
        // Read first, because the removal may delete the entry.
        Element* next = element->next;
        removeAllActionsFromTarget(element->target);
        element = next;
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    Element* element = target ? findElement(target) : nullptr;
    if (!element) {
        return;
    }
    // The action may be in the middle of its own step. The extra reference keeps it alive until
    // that step returns, and the flag tells update to release it; the flag also prevents a second
    // retain.
    if (element->currentAction && !element->currentActionSalvaged &&
        std::find(element->actions.begin(), element->actions.end(), element->currentAction) != element->actions.end()) {
        element->currentAction->retain();
        element->currentActionSalvaged = true;
    }
    while (!element->actions.empty()) {
        Action* action = element->actions.back();
        element->actions.pop_back();
        action->release();
    }
    // The loop in update still uses this entry, so it is only marked here.
    if (_currentTarget == element) {
        _currentTargetSalvaged = true;
    } else {
        deleteElement(element);
    }
}

void ActionManager::removeAction(Action* action)
{
    if (!action) {
        return;
    }
    Element* element = findElement(action->getOriginalTarget());
    if (!element) {
        return;
    }
    auto it = std::find(element->actions.begin(), element->actions.end(), action);
    if (it != element->actions.end()) {
        removeActionAtIndex(it - element->actions.begin(), element);
    }
}

// Shared by the removals of single actions. The index must be valid, and the entry may be gone on
// return if this was its last action.
void ActionManager::removeActionAtIndex(ptrdiff_t index, Element* element)
{
    Action* action = element->actions[static_cast<size_t>(index)];
    if (action == element->currentAction && !element->currentActionSalvaged) {
        action->retain();
        element->currentActionSalvaged = true;
    }
    element->actions.erase(element->actions.begin() + index);
    action->release();
    // Erasing shifts the later actions down. With A, B, C and B being stepped at index 1, removing
    // A sets the index to 0, and the loop's increment then reaches C at 1 instead of skipping it.
    if (element->actionIndex >= index) {
        element->actionIndex--;
    }
    if (element->actions.empty()) {
        if (_currentTarget == element) {
            _currentTargetSalvaged = true;
        } else {
            deleteElement(element);
        }
    }
}

// Drops the remaining actions, then unlinks the entry from the list and the map before freeing it.
void ActionManager::deleteElement(Element* element)
{
    while (!element->actions.empty()) {
        Action* action = element->actions.back();
        element->actions.pop_back();
        action->release();
    }
    if (element->prev) {
        element->prev->next = element->next;
    } else {
        _first = element->next;
    }
    if (element->next) {
        element->next->prev = element->prev;
    } else {
        _last = element->prev;
    }
    _targets.erase(element->target);
    // Released only once unlinked: a node that dies here asks this manager
    // to remove its actions, and must find no entry.
    Node* target = element->target;
    delete element;
    target->release();
}

// Removes the target's matching actions, in the order they were added. After a removal the index
// stays put, since the next action has moved into that place.
template <class Pred>
void ActionManager::removeActionsIf(Node* target, bool firstOnly, Pred pred)
{
    Element* element = target ? findElement(target) : nullptr;
    if (!element) {
        return;
    }
    // Removing the last action may delete the entry; nothing of it is read
    // after that.
    for (size_t i = 0; i < element->actions.size();) {
        Action* action = element->actions[i];
        if (pred(action) && action->getOriginalTarget() == target) {
            const bool last = element->actions.size() == 1;
            removeActionAtIndex(static_cast<ptrdiff_t>(i), element);
            if (firstOnly || last) {
                return;
            }
        } else {
            ++i;
        }
    }
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
    removeActionsIf(target, true, [tag](const Action* a) { return a->getTag() == tag; });
}

void ActionManager::removeAllActionsByTag(int tag, Node* target)
{
    removeActionsIf(target, false, [tag](const Action* a) { return a->getTag() == tag; });
}

void ActionManager::removeActionsByFlags(unsigned int flags, Node* target)
{
    // No action can match an empty mask, so the search is spared.
    if (flags == 0) {
        return;
    }
    removeActionsIf(target, false, [flags](const Action* a) { return (a->getFlags() & flags) != 0; });
}

// Returns the earliest added match. The manager keeps its reference, so a caller that holds on to
// the action must retain it.
Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
    Element* element = target ? findElement(target) : nullptr;
    if (!element) {
        return nullptr;
    }
    for (Action* action : element->actions) {
        if (action->getTag() == tag) {
            return action;
        }
    }
    return nullptr;
}

ptrdiff_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const
{
    Element* element = target ? findElement(target) : nullptr;
    return element ? static_cast<ptrdiff_t>(element->actions.size()) : 0;
}

ptrdiff_t ActionManager::getNumberOfRunningActionsInTargetByTag(const Node* target, int tag) const
{
    Element* element = target ? findElement(target) : nullptr;
    if (!element) {
        return 0;
    }
    return std::count_if(element->actions.begin(), element->actions.end(),
                         [tag](const Action* a) { return a->getTag() == tag; });
}

// Returns only the nodes this call paused. Handing the result to resumeTargets therefore leaves
// alone those that were paused before.
Vector<Node*> ActionManager::pauseAllRunningActions()
{
    Vector<Node*> paused;
    for (Element* element = _first; element != nullptr; element = element->next) {
        if (!element->paused) {
            element->paused = true;
            paused.pushBack(element->target);
        }
    }
    return paused;
}

void ActionManager::resumeTargets(const Vector<Node*>& targetsToResume)
{
    for (Node* node : targetsToResume) {
        resumeTarget(node);
    }
}

void ActionManager::pauseTarget(Node* target)
{
    if (Element* element = findElement(target)) {
        element->paused = true;
    }
}

void ActionManager::resumeTarget(Node* target)
{
    if (Element* element = findElement(target)) {
        element->paused = false;
    }
}

void ActionManager::update(float dt)
{
    // A nested call would overwrite the current entry and its action index, which the outer loop
    // still needs.
    if (_updating) {
        log("ActionManager::update error: called while stepping; ignored");
        return;
    }
    _updating = true;
    for (Element* element = _first; element != nullptr;) {
        _currentTarget = element;
        _currentTargetSalvaged = false;

        if (!element->paused && !element->actions.empty()) {
            // The size is read again on each round, because a step may add or remove actions. One
            // added to this node during the pass goes to the end and is stepped in the same pass.
            for (element->actionIndex = 0; element->actionIndex < static_cast<ptrdiff_t>(element->actions.size());
                 ++element->actionIndex) {
                element->currentAction = element->actions[static_cast<size_t>(element->actionIndex)];
                if (!element->currentAction) {
                    continue;
                }
                element->currentActionSalvaged = false;
                element->currentAction->step(dt);
                // Removed during its own step: the list's reference is already gone, so the one
                // taken by the removal is given back, and the action is not asked whether it is
                // done.
                if (element->currentActionSalvaged) {
                    element->currentAction->release();
                } else if (element->currentAction->isDone()) {
                    Action* done = element->currentAction;
                    done->stop();
                    // Cleared first, so that removeAction does not take the action for one still
                    // being stepped and retain it again.
                    element->currentAction = nullptr;
                    removeAction(done);
                }
                element->currentAction = nullptr;
            }
        }

        // Read after the steps, which may have changed the list, and before this entry can be
        // deleted.
        Element* next = element->next;
        // The mark alone is not enough: a callback may have removed the actions and then added a
        // new one, and the entry must stay for it.
        if (_currentTargetSalvaged && element->actions.empty()) {
            deleteElement(element);
        } else if (element->target->getReferenceCount() == 1) {
            // A count of 1 means that only this entry still holds the node, so its remaining
            // actions are dropped and the node is let go.
            deleteElement(element);
        }
        element = next;
    }
    _currentTarget = nullptr;
    _updating = false;
}

} // namespace fw
