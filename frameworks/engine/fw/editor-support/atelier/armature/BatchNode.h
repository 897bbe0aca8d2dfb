// A node meant to hold armatures: each run of consecutive armature children
// is drawn inside one render group, so their bones' quads are sorted and
// batched together; other children close the run and draw as usual.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "2d/Node.h"
#include "renderer/GroupCommand.h"

namespace atelier {

class BatchNode : public fw::Node {
public:
    static BatchNode* create();
    BatchNode() = default;
    ~BatchNode() override;

    bool init() override;

    // An armature child learns its batch node.
    void addChild(fw::Node* child, int localZOrder, int tag) override;
    void addChild(fw::Node* child, int localZOrder, const std::string& name) override;
    using fw::Node::addChild;
    void removeChild(fw::Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void visit(fw::Renderer* renderer, const fw::Mat4& parentTransform, uint32_t parentFlags) override;
    using fw::Node::visit;
    // Visits the children, opening a group for each run of armatures.
    void draw(fw::Renderer* renderer, const fw::Mat4& transform, uint32_t flags) override;
    using fw::Node::draw;

    // How many group commands the node holds: one per run of armatures seen
    // so far, reused every frame.
    size_t getGroupCommandCount() const { return _groupCommands.size(); }

protected:
    void adopt(fw::Node* child);

    // One per run: a command queued twice in a frame would draw its queue
    // twice.
    std::vector<std::unique_ptr<fw::GroupCommand>> _groupCommands;
};

} // namespace atelier
