// Connects a 3D mesh's vertex buffer to the attributes of a program state, in
// a vertex-array object when the device has them, so that a draw needs one
// bind. Bindings are shared per (mesh index data, program state) pair.
#pragma once

#include <GLES2/gl2.h>

#include <cstdint>
#include <string>
#include <unordered_map>

#include "base/Ref.h"
#include "renderer/GLProgramState.h"

namespace fw {

class MeshIndexData;

class VertexAttribBinding : public Ref {
public:
    // The live binding of the pair when there is one (no new reference);
    // otherwise a new autoreleased one. Null only when either argument is
    // null or memory runs out.
    static VertexAttribBinding* create(MeshIndexData* meshIndexData, GLProgramState* glProgramState);

    void bind();
    void unbind();

    // Bit n: the attribute at location n has a pointer.
    uint32_t getVertexAttribsFlags() const { return _vertexAttribsFlags; }
    GLuint getVAO() const { return _handle; }
    MeshIndexData* getMeshIndexData() const { return _meshIndexData; }
    GLProgramState* getGLProgramState() const { return _glProgramState; }

    ~VertexAttribBinding() override;

protected:
    VertexAttribBinding() = default;
    bool init(MeshIndexData* meshIndexData, GLProgramState* glProgramState);
    void parseAttributes();
    void setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                GLvoid* pointer);
    void applyAttributes();

    GLuint _handle = 0;
    MeshIndexData* _meshIndexData = nullptr;
    GLProgramState* _glProgramState = nullptr;
    std::unordered_map<std::string, VertexAttribValue> _attributes;
    uint32_t _vertexAttribsFlags = 0;
};

} // namespace fw
