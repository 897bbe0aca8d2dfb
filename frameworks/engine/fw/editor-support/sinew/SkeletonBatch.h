// One per process: turns each drawn attachment into a triangles command with
// its own copy of the vertices. Commands are kept in a chain that is rewound
// after every drawn frame, so a steady frame reuses them all.
#pragma once

#include "base/SharedInstance.h"
#include "renderer/TrianglesCommand.h"

namespace fw {
class EventListenerCustom;
class GLProgramState;
class Renderer;
} // namespace fw

namespace sinew {

class SkeletonBatch {
    friend class fw::LazyInstance<SkeletonBatch>;

public:
    static SkeletonBatch* getInstance();
    // Tests and tools only: the next getInstance makes a new batch.
    static void destroyInstance();

    void addCommand(fw::Renderer* renderer, float globalOrder, GLuint textureID, fw::GLProgramState* glProgramState,
                    fw::BlendFunc blendType, const fw::TrianglesCommand::Triangles& triangles, const fw::Mat4& mv,
                    uint32_t flags);
    // Back to the first command: done after every drawn frame.
    void rewind() { _command = _firstCommand; }

    class Command {
    public:
        Command();
        virtual ~Command();
        Command(const Command&) = delete;
        Command& operator=(const Command&) = delete;

        fw::TrianglesCommand* trianglesCommand;
        fw::TrianglesCommand::Triangles* triangles;
        Command* next = nullptr;
    };

    virtual ~SkeletonBatch();

protected:
    SkeletonBatch();

private:
    // Follows the director of the moment: a new director has a new
    // dispatcher, which must hear about drawn frames too.
    void listen();

    Command* _firstCommand;
    Command* _command;
    fw::EventListenerCustom* _afterDraw = nullptr; // retained
};

} // namespace sinew
