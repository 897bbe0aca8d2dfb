/*
 * Hands out render queue ids to group commands and takes them back for reuse. A command retains
 * the manager that gave its id, and returns the id before letting go of it. The map's flag marks
 * an id as in use; ids whose flag is off wait in a stack.
 */
#include "renderer/GroupCommand.h"

#include "renderer/DirectorBridge.h"
#include "renderer/Renderer.h"

namespace fw {

int GroupCommandManager::getGroupID()
{
    if (!_unusedIDs.empty()) {
        const int groupID = _unusedIDs.back();
        _unusedIDs.pop_back();
        _groupMapping[groupID] = true;
        return groupID;
    }
    if (!_renderer) {
        return -1;
    }
    const int groupID = _renderer->createRenderQueue();
    _groupMapping[groupID] = true;
    return groupID;
}

void GroupCommandManager::releaseGroupID(int groupID)
{
    auto it = _groupMapping.find(groupID);
    if (it == _groupMapping.end() || !it->second) {
        return;
    }
    // Clearing the flag makes a second release of the same id return above, so it enters the free
    // list once.
    it->second = false;
    _unusedIDs.push_back(groupID);
}

GroupCommand::GroupCommand()
{
    _type = Type::GROUP_COMMAND;
    attachToRenderer();
}

GroupCommand::~GroupCommand()
{
    if (_manager) {
        // The id goes back before the reference does, as dropping the last reference would destroy
        // the manager.
        _manager->releaseGroupID(_renderQueueID);
        _manager->release();
    }
}

void GroupCommand::attachToRenderer()
{
    const DirectorBridge* director = DirectorBridge::get();
    Renderer* renderer = director ? director->getRenderer() : nullptr;
    GroupCommandManager* manager = renderer ? renderer->getGroupCommandManager() : nullptr;
    if (!manager) {
        return;
    }
    manager->retain();
    _manager = manager;
    _renderQueueID = _manager->getGroupID();
}

void GroupCommand::init(float globalZOrder)
{
    _globalOrder = globalZOrder;
    if (!_manager) {
        // Made before there was a renderer; take an id now.
        attachToRenderer();
        return;
    }
    _manager->releaseGroupID(_renderQueueID);
    _renderQueueID = _manager->getGroupID();
}

} // namespace fw
