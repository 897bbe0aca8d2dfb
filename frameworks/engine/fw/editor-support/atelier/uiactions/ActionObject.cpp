/*
 * Builds an animation from JSON or binary UI data and runs its nodes together. Both init methods
 * settle the time per frame index before adding nodes, then derive the total time from the node
 * with the longest span. Playing puts the nodes at time 0, starts them and schedules
 * simulationActionUpdate, which polls until no node is still running, then fires the callback and
 * either plays again or unschedules itself. The scheduler is retained from construction to
 * destruction, so the pointer stays valid for the cleanup.
 */
#include "editor-support/atelier/uiactions/ActionObject.h"

#include <algorithm>
#include <cstring>

#include "2d/actions/ActionInstant.h"
#include "2d/core/Director.h"
#include "base/RefAssign.h"
#include "base/Scheduler.h"
#include "editor-support/atelier/container/AtelierLoader.h"
#include "editor-support/atelier/json/DictionaryHelper.h"
#include "math/NumberText.h"

namespace atelier {

ActionObject::ActionObject() : _scheduler(fw::Director::getInstance()->getScheduler())
{
    if (_scheduler) {
        _scheduler->retain();
    }
}

ActionObject::~ActionObject()
{
    // The scheduled check points at this object, so it has to go before the object does, and
    // before the reference to the scheduler is given up.
    if (_scheduler) {
        _scheduler->unscheduleAllForTarget(this);
        _scheduler->release();
    }
    _actionNodeList.clear();
    if (_callback) {
        _callback->release();
    }
}

void ActionObject::setUnitTime(float time)
{
    _unitTime = time;
    // Each node rebuilds its spawn for the new unit, so this costs more than setting a field once
    // the list is filled.
    for (ActionNode* node : _actionNodeList) {
        node->setFrameUnitTime(_unitTime);
    }
}

// Gives the node the current unit time and widens longestSpan to the node's own span in frame
// indices. A node with frames from 5 to 25 has a span of 20, which at 0.1 seconds per index makes
// a total of 2 seconds. A node without frames adds 0.
void ActionObject::appendNode(ActionNode* node, int& longestSpan)
{
    node->setFrameUnitTime(_unitTime);
    _actionNodeList.pushBack(node);
    longestSpan = std::max(longestSpan, node->lastFrameIndex() - node->firstFrameIndex());
}

void ActionObject::initWithDictionary(const rapidjson::Value& dic, fw::Ref* root)
{
    DictionaryHelper* json = DictionaryHelper::getInstance();
    setName(json->getStringValue_json(dic, "name"));
    setLoop(json->getBooleanValue_json(dic, "loop"));
    // Has to come before the nodes are read, since appendNode passes the unit on to each of them.
    setUnitTime(json->getFloatValue_json(dic, "unittime"));
    int longestSpan = 0;
    const int count = json->getArrayCount_json(dic, "actionnodelist");
    for (int i = 0; i < count; ++i) {
        auto* node = new ActionNode();
        node->autorelease();
        node->initFromJson(json->getSubDictionary_json(dic, "actionnodelist", i), root);
        appendNode(node, longestSpan);
    }
    _totalTime = static_cast<float>(longestSpan) * _unitTime;
}

void ActionObject::initWithBinary(AtelierLoader* loader, stExpAtelierNode* node, fw::Ref* root)
{
    if (!loader || !node) {
        return;
    }
    // The node list is only remembered in this pass and read after it, so the name, loop and unit
    // time apply wherever they stand among the members.
    stExpAtelierNode* nodeList = nullptr;
    const int count = node->getChildNum();
    stExpAtelierNode* members = node->getChildArray(loader);
    for (int i = 0; members && i < count; ++i) {
        stExpAtelierNode* member = &members[i];
        const char* key = member->getName(loader);
        if (std::strcmp(key, "name") == 0) {
            setName(member->getValue(loader));
        } else if (std::strcmp(key, "loop") == 0) {
            setLoop(containerInt(member->getValue(loader)) == 1);
        } else if (std::strcmp(key, "unittime") == 0) {
            setUnitTime(static_cast<float>(fw::utils::atof(member->getValue(loader))));
        } else if (std::strcmp(key, "actionnodelist") == 0) {
            nodeList = member;
        }
    }
    if (!nodeList) {
        return;
    }
    int longestSpan = 0;
    const int nodes = nodeList->getChildNum();
    stExpAtelierNode* entries = nodeList->getChildArray(loader);
    for (int i = 0; entries && i < nodes; ++i) {
        auto* actionNode = new ActionNode();
        actionNode->autorelease();
        actionNode->initFromBinary(loader, &entries[i], root);
        appendNode(actionNode, longestSpan);
    }
    _totalTime = static_cast<float>(longestSpan) * _unitTime;
}

void ActionObject::addActionNode(ActionNode* node)
{
    if (!node) {
        return;
    }
    _actionNodeList.pushBack(node);
    node->setFrameUnitTime(_unitTime);
}

void ActionObject::removeActionNode(ActionNode* node)
{
    if (node) {
        _actionNodeList.eraseObject(node);
    }
}

void ActionObject::play()
{
    // Clears the earlier run's actions and its scheduled check, so that a replay starts with just
    // one check.
    stop();
    updateToFrameByTime(0.0f);
    for (ActionNode* node : _actionNodeList) {
        node->playNodeAction();
    }
    _playing = true;
    if (_scheduler) {
        _scheduler->schedule(FW_SCHEDULE_SELECTOR(ActionObject::simulationActionUpdate), this, 0.0f, FW_REPEAT_FOREVER,
                             0.0f, false);
    }
}

void ActionObject::play(fw::CallFunc* func)
{
    play();
    fw::assignRetained(_callback, func);
}

void ActionObject::pause()
{
    _playing = false;
}

void ActionObject::stop()
{
    for (ActionNode* node : _actionNodeList) {
        node->stopNodeAction();
    }
    _playing = false;
    if (_scheduler) {
        _scheduler->unschedule(FW_SCHEDULE_SELECTOR(ActionObject::simulationActionUpdate), this);
    }
}

void ActionObject::updateToFrameByTime(float time)
{
    _currentTime = time;
    for (ActionNode* node : _actionNodeList) {
        node->updateActionToTime(time);
    }
}

void ActionObject::simulationActionUpdate(float /*dt*/)
{
    // One unfinished node ends the check until the next call. A node without an action counts as
    // finished, so an animation with no nodes completes at the first check.
    for (ActionNode* node : _actionNodeList) {
        if (!node->isActionFinished()) {
            return;
        }
    }
    // The callback may drop the last reference to this object (a manager
    // reloading the file, say): hold it until the check is over.
    retain();
    if (_callback) {
        // The callback may itself call play with another function, which replaces _callback; the
        // local reference keeps the running one alive until execute returns.
        fw::CallFunc* callback = _callback;
        callback->retain();
        callback->execute();
        callback->release();
    }
    if (_loop) {
        play();
    } else {
        _playing = false;
        if (_scheduler) {
            _scheduler->unschedule(FW_SCHEDULE_SELECTOR(ActionObject::simulationActionUpdate), this);
        }
    }
    release();
}

} // namespace atelier
