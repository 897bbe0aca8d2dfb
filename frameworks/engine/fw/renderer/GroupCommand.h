// A render command that stands for a whole render queue: commands queued
// between pushGroup and popGroup of its queue id are drawn where it stands.
// The ids come from a pool that the renderer owns.
#pragma once

#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "renderer/RenderCommand.h"

namespace fw {

class Renderer;

class GroupCommandManager : public Ref {
public:
    // The most recently released id first; a new render queue when none is free.
    // -1 once the renderer is gone.
    int getGroupID();
    // Ids that are not in use are ignored, so an id is never handed out twice.
    void releaseGroupID(int groupID);

protected:
    friend class Renderer;

    explicit GroupCommandManager(Renderer* renderer) : _renderer(renderer) {}
    ~GroupCommandManager() override = default;

    std::unordered_map<int, bool> _groupMapping;
    std::vector<int> _unusedIDs;
    // Cleared by the renderer when it goes: group commands may outlive it.
    Renderer* _renderer = nullptr;
};

class GroupCommand : public RenderCommand {
public:
    // Takes a queue id from the director's renderer.
    GroupCommand();
    ~GroupCommand() override;

    // Stores the order, gives the id back and takes a fresh one; with no other
    // release in between, that is the same id.
    void init(float globalZOrder);

    // -1 when no renderer could give one.
    int getRenderQueueID() const { return _renderQueueID; }

protected:
    void attachToRenderer();

    int _renderQueueID = -1;
    // The pool that gave the id, retained so that the id can always go back.
    GroupCommandManager* _manager = nullptr;
};

} // namespace fw
