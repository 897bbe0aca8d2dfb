/*
 * Queues skeleton triangles for the renderer while keeping its own copy of the vertices, so
 * callers may reuse their buffers straight after adding. Commands sit in a linked list that grows
 * on demand, with _command marking the next one to fill. An after-draw listener calls rewind()
 * once the frame has been drawn, and addCommand() makes sure that listener is in place before it
 * queues anything.
 */
#include "SkeletonBatch.h"

#include "2d/core/Director.h"
#include "2d/core/EventDispatcher.h"
#include "base/EventListenerCustom.h"
#include "renderer/Renderer.h"

#include <algorithm>

namespace sinew {

namespace {
fw::LazyInstance<SkeletonBatch> instance;
}

SkeletonBatch* SkeletonBatch::getInstance()
{
    return instance.get();
}

void SkeletonBatch::destroyInstance()
{
    instance.destroy();
}

SkeletonBatch::Command::Command()
    : trianglesCommand(new fw::TrianglesCommand()), triangles(new fw::TrianglesCommand::Triangles())
{
}

SkeletonBatch::Command::~Command()
{
    // The vertices are this command's own copy; the indices are borrowed and so are not freed.
    delete[] triangles->verts;
    delete triangles;
    delete trianglesCommand;
}

SkeletonBatch::SkeletonBatch() : _firstCommand(new Command()), _command(_firstCommand)
{
    listen();
}

SkeletonBatch::~SkeletonBatch()
{
    // Only our own listener goes: others may follow drawn frames too.
    if (_afterDraw) {
        // A listener the dispatcher has already dropped needs no removal, but our own reference
        // must still be given back.
        if (_afterDraw->isRegistered()) {
            fw::Director::getInstance()->getEventDispatcher()->removeEventListener(_afterDraw);
        }
        _afterDraw->release();
    }
    Command* command = _firstCommand;
    while (command) {
        Command* next = command->next;
        delete command;
        command = next;
    }
}

// Safe to call repeatedly: it returns early while the listener is registered and otherwise adds a
// new one. With no dispatcher yet it leaves _afterDraw null, and the next addCommand() tries
// again.
void SkeletonBatch::listen()
{
    if (_afterDraw && _afterDraw->isRegistered()) {
        return;
    }
    if (_afterDraw) {
        _afterDraw->release();
        _afterDraw = nullptr;
    }
    fw::EventDispatcher* dispatcher = fw::Director::getInstance()->getEventDispatcher();
    if (!dispatcher) {
        return;
    }
    _afterDraw =
        dispatcher->addCustomEventListener(fw::Director::EVENT_AFTER_DRAW, [this](fw::EventCustom*) { rewind(); });
    // Our own reference keeps the object valid for the isRegistered() checks even after the
    // dispatcher lets go of it.
    _afterDraw->retain();
}

void SkeletonBatch::addCommand(fw::Renderer* renderer, float globalOrder, GLuint textureID,
                               fw::GLProgramState* glProgramState, fw::BlendFunc blendType,
                               const fw::TrianglesCommand::Triangles& triangles, const fw::Mat4& mv, uint32_t flags)
{
    listen();
    fw::TrianglesCommand::Triangles* copy = _command->triangles;
    // A command being refilled still holds the vertices of its earlier use.
    delete[] copy->verts;
    copy->verts = nullptr;
    if (triangles.vertCount > 0) {
        copy->verts = new fw::V3F_C4B_T2F[static_cast<size_t>(triangles.vertCount)];
        std::copy(triangles.verts, triangles.verts + triangles.vertCount, copy->verts);
    }
    copy->vertCount = triangles.vertCount;
    copy->indexCount = triangles.indexCount;
    // Only the pointer is copied, so the caller's index array must stay alive and unchanged until
    // the command has been drawn.
    copy->indices = triangles.indices;
    _command->trianglesCommand->init(globalOrder, textureID, glProgramState, blendType, *copy, mv, flags);
    renderer->addCommand(_command->trianglesCommand);
    // Keeps _command non-null for the next call. Starting from a new list, three calls fill three
    // commands and leave a fourth waiting.
    if (!_command->next) {
        _command->next = new Command();
    }
    _command = _command->next;
}

} // namespace sinew
