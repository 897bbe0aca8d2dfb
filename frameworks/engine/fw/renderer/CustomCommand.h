// A render command that runs a function object: drawing that does not fit the
// batched kinds, and GL state steps such as clipping.
#pragma once

#include <functional>

#include "renderer/RenderCommand.h"

namespace fw {

class CustomCommand : public RenderCommand {
public:
    CustomCommand();
    ~CustomCommand() override;

    // Stores only the order.
    void init(float globalZOrder);
    void init(float globalZOrder, const Mat4& modelViewTransform, uint32_t flags);

    // Calls func when it holds a target.
    void execute();

    std::function<void()> func;
};

} // namespace fw
