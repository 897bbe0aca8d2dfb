// Lists what a frame queued, read from the renderer's public queues before it
// renders: each command's list, global Z, 3D and transparent marks, depth and
// (for meshes) material id.
#pragma once

#include <cstdint>
#include <vector>

#include "renderer/MeshCommand.h"
#include "renderer/RenderCommand.h"
#include "renderer/Renderer.h"

namespace fw::test {

struct QueuedCommand {
    RenderQueue::QUEUE_GROUP group;
    float globalZ;
    bool is3D;
    bool transparent;
    float depth;
    // 0 for commands other than meshes.
    uint32_t materialId;
    const RenderCommand* command;
};

inline std::vector<QueuedCommand> queuedCommands(const Renderer& renderer, int queueId = 0)
{
    std::vector<QueuedCommand> listed;
    const RenderQueue& queue = renderer.getRenderQueue(queueId);
    for (int g = 0; g < RenderQueue::QUEUE_COUNT; ++g) {
        const auto group = static_cast<RenderQueue::QUEUE_GROUP>(g);
        for (const RenderCommand* command : queue.getSubQueue(group)) {
            uint32_t materialId = 0;
            if (command->getType() == RenderCommand::Type::MESH_COMMAND) {
                materialId = static_cast<const MeshCommand*>(command)->getMaterialID();
            }
            listed.push_back(QueuedCommand{group, command->getGlobalOrder(), command->is3D(), command->isTransparent(),
                                           command->getDepth(), materialId, command});
        }
    }
    return listed;
}

} // namespace fw::test
