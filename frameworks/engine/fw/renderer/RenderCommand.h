// The base of every render command: the record a node fills during the scene
// visit and hands to the renderer, which sorts and executes it after the visit.
#pragma once

#include <cstdint>

#include "math/Mat4.h"

namespace fw {

class RenderCommand {
public:
    enum class Type {
        UNKNOWN_COMMAND = 0,
        CUSTOM_COMMAND = 2,
        BATCH_COMMAND = 3,
        GROUP_COMMAND = 4,
        MESH_COMMAND = 5,
        PRIMITIVE_COMMAND = 6,
        // Triangles and quads alike.
        TRIANGLES_COMMAND = 7,
    };

    // The node flag that makes a command 3D: it then takes the visiting
    // camera's depth and joins the 3D lists.
    static constexpr uint32_t FLAGS_RENDER_AS_3D = 8;

    virtual ~RenderCommand();

    // Stores the order; with FLAGS_RENDER_AS_3D takes the depth of the
    // transform in the visiting camera's view (keeping the old depth while no
    // camera visits) and marks the command 3D.
    void init(float globalZOrder, const Mat4& modelViewTransform, uint32_t flags)
    {
        _globalOrder = globalZOrder;
        if (flags & FLAGS_RENDER_AS_3D) {
            init3D(modelViewTransform);
        } else {
            _is3D = false;
            _depth = 0.0f;
        }
    }

    float getGlobalOrder() const { return _globalOrder; }
    Type getType() const { return _type; }
    bool isTransparent() const { return _isTransparent; }
    void setTransparent(bool isTransparent) { _isTransparent = isTransparent; }
    bool isSkipBatching() const { return _skipBatching; }
    void setSkipBatching(bool value) { _skipBatching = value; }
    bool is3D() const { return _is3D; }
    void set3D(bool value) { _is3D = value; }
    float getDepth() const { return _depth; }

protected:
    RenderCommand() = default;
    // The 3D part of init: the depth and the 3D mark.
    void init3D(const Mat4& modelViewTransform);
    RenderCommand(const RenderCommand&) = default;
    RenderCommand& operator=(const RenderCommand&) = default;

    Type _type = Type::UNKNOWN_COMMAND;
    float _globalOrder = 0.0f;
    bool _isTransparent = true;
    bool _skipBatching = false;
    bool _is3D = false;
    float _depth = 0.0f;
};

} // namespace fw
