#include "renderer/VertexAttribBinding.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <vector>

#include "base/Configuration.h"
#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "base/fwMacros.h"
#include "renderer/GLExtensions.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/MeshVertexIndexData.h"
#include "renderer/VertexIndexBuffer.h"

namespace fw {

namespace {

// The live bindings; no references are held, a binding leaves when it dies.
// Never destroyed: bindings that die at exit (those of materials that static
// stores hold) still leave it.
std::vector<VertexAttribBinding*>& liveBindings()
{
    static auto* bindings = new std::vector<VertexAttribBinding*>();
    return *bindings;
}

// Asked of the GL once it has answered something other than 0.
GLint s_maxVertexAttribs = 0;

// The shader name of each attribute number.
const char* attributeName(int vertexAttrib)
{
    switch (vertexAttrib) {
    case GLProgram::VERTEX_ATTRIB_POSITION:
        return GLProgram::ATTRIBUTE_NAME_POSITION;
    case GLProgram::VERTEX_ATTRIB_COLOR:
        return GLProgram::ATTRIBUTE_NAME_COLOR;
    case GLProgram::VERTEX_ATTRIB_TEX_COORD:
        return GLProgram::ATTRIBUTE_NAME_TEX_COORD;
    case GLProgram::VERTEX_ATTRIB_TEX_COORD1:
        return GLProgram::ATTRIBUTE_NAME_TEX_COORD1;
    case GLProgram::VERTEX_ATTRIB_TEX_COORD2:
        return GLProgram::ATTRIBUTE_NAME_TEX_COORD2;
    case GLProgram::VERTEX_ATTRIB_TEX_COORD3:
        return GLProgram::ATTRIBUTE_NAME_TEX_COORD3;
    case GLProgram::VERTEX_ATTRIB_NORMAL:
        return GLProgram::ATTRIBUTE_NAME_NORMAL;
    case GLProgram::VERTEX_ATTRIB_BLEND_WEIGHT:
        return GLProgram::ATTRIBUTE_NAME_BLEND_WEIGHT;
    case GLProgram::VERTEX_ATTRIB_BLEND_INDEX:
        return GLProgram::ATTRIBUTE_NAME_BLEND_INDEX;
    case GLProgram::VERTEX_ATTRIB_TANGENT:
        return GLProgram::ATTRIBUTE_NAME_TANGENT;
    case GLProgram::VERTEX_ATTRIB_BINORMAL:
        return GLProgram::ATTRIBUTE_NAME_BINORMAL;
    default:
        return nullptr;
    }
}

GLuint bufferName(const VertexBuffer* buffer)
{
    return buffer ? buffer->getVBO() : 0;
}

GLuint bufferName(const IndexBuffer* buffer)
{
    return buffer ? buffer->getVBO() : 0;
}

} // namespace

VertexAttribBinding* VertexAttribBinding::create(MeshIndexData* meshIndexData, GLProgramState* glProgramState)
{
    if (!meshIndexData || !glProgramState) {
        log("VertexAttribBinding::create: a mesh index data and a program state are needed");
        return nullptr;
    }
    for (VertexAttribBinding* binding : liveBindings()) {
        if (binding->_meshIndexData == meshIndexData && binding->_glProgramState == glProgramState) {
            return binding;
        }
    }
    // A binding that failed to set up is still handed out (its bind and
    // unbind stay harmless), but autoreleased like any other so that it
    // cannot leak, and kept off the shared list so the next request retries.
    return initAutoreleased(new (std::nothrow) VertexAttribBinding(), [&](VertexAttribBinding* binding) {
        if (binding->init(meshIndexData, glProgramState)) {
            liveBindings().push_back(binding);
        } else {
            log("VertexAttribBinding::create: the binding could not be set up");
        }
        return true;
    });
}

VertexAttribBinding::~VertexAttribBinding()
{
    auto& bindings = liveBindings();
    bindings.erase(std::remove(bindings.begin(), bindings.end(), this), bindings.end());

    FW_SAFE_RELEASE(_meshIndexData);
    FW_SAFE_RELEASE(_glProgramState);
    _attributes.clear();

    if (_handle != 0) {
        // The cache must not keep claiming a deleted object is bound: the
        // name may come back for another one.
        GL::bindVAO(0);
        if (const auto deleteVertexArrays = glExt().deleteVertexArraysOES) {
            deleteVertexArrays(1, &_handle);
        }
        _handle = 0;
    }
}

bool VertexAttribBinding::init(MeshIndexData* meshIndexData, GLProgramState* glProgramState)
{
    if (s_maxVertexAttribs == 0) {
        glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &s_maxVertexAttribs);
        if (s_maxVertexAttribs == 0) {
            return false;
        }
    }

    meshIndexData->retain();
    _meshIndexData = meshIndexData;
    glProgramState->retain();
    _glProgramState = glProgramState;

    MeshVertexData* vertexData = meshIndexData->getMeshVertexData();
    VertexBuffer* vertexBuffer = vertexData ? vertexData->getVertexBuffer() : nullptr;
    if (!vertexBuffer) {
        return false;
    }

    parseAttributes();

    const GLsizei stride = vertexBuffer->getSizePerVertex();
    intptr_t offset = 0;
    const ptrdiff_t attribCount = vertexData->getMeshVertexAttribCount();
    for (ptrdiff_t i = 0; i < attribCount; ++i) {
        const MeshVertexAttrib& attrib = vertexData->getMeshVertexAttrib(i);
        // An attribute the program does not use still occupies its bytes.
        if (const char* name = attributeName(attrib.vertexAttrib)) {
            setVertexAttribPointer(name, attrib.size, attrib.type, GL_FALSE, stride, reinterpret_cast<GLvoid*>(offset));
        }
        offset += attrib.attribSizeBytes;
    }

    Configuration* configuration = Configuration::getInstance();
    const GLExtFunctions& ext = glExt();
    if (!configuration || !configuration->supportsShareableVAO() || !ext.genVertexArraysOES ||
        !ext.bindVertexArrayOES) {
        return true;
    }

    ext.genVertexArraysOES(1, &_handle);
    GL::bindVAO(_handle);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer->getVBO());
    for (uint32_t location = 0; location < 32; ++location) {
        if (_vertexAttribsFlags & (1u << location)) {
            glEnableVertexAttribArray(location);
        }
    }
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, bufferName(meshIndexData->getIndexBuffer()));
    applyAttributes();
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    return true;
}

void VertexAttribBinding::parseAttributes()
{
    _attributes.clear();
    _vertexAttribsFlags = 0;
    GLProgram* program = _glProgramState->getGLProgram();
    if (!program) {
        return;
    }
    for (const auto& entry : program->getVertexAttribs()) {
        _attributes.emplace(entry.first, VertexAttribValue(&entry.second));
    }
}

void VertexAttribBinding::setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized,
                                                 GLsizei stride, GLvoid* pointer)
{
    auto it = _attributes.find(name);
    if (it == _attributes.end()) {
        return;
    }
    it->second.setPointer(size, type, normalized, stride, pointer);
    const GLuint location = it->second.getVertexAttrib()->index;
    if (location < 32) {
        _vertexAttribsFlags |= 1u << location;
    }
}

void VertexAttribBinding::applyAttributes()
{
    for (auto& entry : _attributes) {
        entry.second.apply();
    }
}

void VertexAttribBinding::bind()
{
    if (_handle != 0) {
        GL::bindVAO(_handle);
        return;
    }
    if (!_meshIndexData) {
        return;
    }
    // The element binding belongs to the bound vertex-array object: bind
    // object 0 first so that the buffers land where the draw will read them.
    GL::bindVAO(0);
    glBindBuffer(GL_ARRAY_BUFFER, bufferName(_meshIndexData->getVertexBuffer()));
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, bufferName(_meshIndexData->getIndexBuffer()));
    GL::enableVertexAttribs(_vertexAttribsFlags);
    applyAttributes();
}

void VertexAttribBinding::unbind()
{
    if (_handle != 0) {
        GL::bindVAO(0);
    } else {
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    }
}

} // namespace fw
