/*
 * Records what one primitive needs to be drawn and replays it when the command is executed. init
 * only stores the values; execute sets texture, blending and program before drawing, then reports
 * the work to the renderer's counters.
 */
#include "renderer/PrimitiveCommand.h"

#include "renderer/DirectorBridge.h"
#include "renderer/GLProgramState.h"
#include "renderer/GLStateCache.h"
#include "renderer/Primitive.h"
#include "renderer/Renderer.h"

namespace fw {

PrimitiveCommand::PrimitiveCommand() : _mv(Mat4::IDENTITY)
{
    _type = Type::PRIMITIVE_COMMAND;
}

PrimitiveCommand::~PrimitiveCommand() = default;

void PrimitiveCommand::init(float globalOrder, GLuint textureID, GLProgramState* glProgramState, BlendFunc blendType,
                            Primitive* primitive, const Mat4& mv, uint32_t flags)
{
    RenderCommand::init(globalOrder, mv, flags);
    // Kept as a plain pointer, so the primitive must stay alive until the command has run.
    _primitive = primitive;
    _mv = mv;
    _textureID = textureID;
    _blendType = blendType;
    _glProgramState = glProgramState;
}

void PrimitiveCommand::execute() const
{
    GL::bindTexture2D(_textureID);
    GL::blendFunc(_blendType.src, _blendType.dst);
    if (_glProgramState) {
        _glProgramState->apply(_mv);
    }
    if (!_primitive) {
        return;
    }
    _primitive->draw();

    const DirectorBridge* director = DirectorBridge::get();
    if (Renderer* renderer = director ? director->getRenderer() : nullptr) {
        renderer->addDrawnBatches(1);
        // A negative count is taken as 0 first; cast directly, -1 would become a huge unsigned
        // number.
        renderer->addDrawnVertices(static_cast<uint64_t>(_primitive->getCount() > 0 ? _primitive->getCount() : 0));
    }
}

} // namespace fw
