// A node whose drawing belongs to a script. Each time it is drawn it queues
// one custom command; when the renderer runs that command, the node's Lua
// draw handler (kept by the script handler registry under GLNODE_DRAW) is
// called with the node's transform of that frame, as a table of 16 numbers,
// and the draw flags. The handler runs after the visit, so one that draws
// through the director's matrices loads the transform first.
#pragma once

#include <cstdint>

#include "2d/Node.h"
#include "math/Mat4.h"
#include "renderer/CustomCommand.h"

class GLNode : public fw::Node {
public:
    GLNode();
    ~GLNode() override;

    // Queues the command; no GL call is made here.
    void draw(fw::Renderer* renderer, const fw::Mat4& transform, uint32_t flags) override;
    using fw::Node::draw;

    // The command's work: calls the draw handler when the node has one.
    void runDrawHandler(const fw::Mat4& transform, uint32_t flags);

private:
    fw::CustomCommand _customCommand;
    // What the queued command hands the handler, copied at draw time.
    fw::Mat4 _drawTransform;
    uint32_t _drawFlags = 0;
};
