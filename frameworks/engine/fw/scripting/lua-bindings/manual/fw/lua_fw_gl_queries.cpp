// The gl functions that ask GL about its objects: extensions, active
// variables, attached shaders, logs and sources, parameters and uniform
// values. Every buffer GL writes into is sized from what GL reports, or from
// the largest answer a query can give.
#include <GLES2/gl2.h>

#include <cstring>
#include <string>
#include <vector>

#include "scripting/lua-bindings/manual/fw/lua_fw_checked_call.hpp"
#include "scripting/lua-bindings/manual/fw/lua_fw_gl_manual.hpp"

namespace fw::luagl {

namespace {

// Room for any one answer of a parameter query (some extension queries answer
// four values, some of a newer context three).
constexpr int kQueryRoom = 16;

// A length GL reported, as a buffer size of at least one byte.
size_t roomFor(GLint length)
{
    return length > 0 ? static_cast<size_t>(length) : 1;
}

} // namespace

std::vector<std::string> splitExtensionNames(const char* text)
{
    std::vector<std::string> names;
    const size_t length = std::strlen(text);
    size_t start = 0;
    size_t i = 0;
    while (i <= length) {
        if (i == length || text[i] == ' ' || text[i] == ',') {
            names.emplace_back(text + start, i - start);
            start = i + 1;
            i += 2;
        } else {
            ++i;
        }
    }
    return names;
}

// An empty table when GL gives no text.
int getSupportedExtensions(lua_State* L)
{
    requireArguments(L, 1, "", "#ferror in function 'glGetSupportedExtensions'.");
    const auto* text = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    lua_newtable(L);
    if (text) {
        int index = 1;
        for (const std::string& name : splitExtensionNames(text)) {
            lua_pushlstring(L, name.data(), name.size());
            lua_rawseti(L, -2, index++);
        }
    }
    return 1;
}

namespace {

using ActiveVariable = void (*)(GLuint, GLuint, GLsizei, GLsizei*, GLint*, GLenum*, GLchar*);

// size (signed), type (unsigned) and the whole name; -1 and 4294967295 with an
// empty name when GL rejects the index.
int activeVariable(lua_State* L, ActiveVariable get, GLenum maxLengthName, const char* failure)
{
    requireArguments(L, 1, "nn", failure);
    const GLuint program = toUnsigned(lua_tonumber(L, 1));
    const GLuint index = toUnsigned(lua_tonumber(L, 2));
    GLint maxLength = 0;
    glGetProgramiv(program, maxLengthName, &maxLength);
    std::vector<GLchar> name(roomFor(maxLength), 0);
    GLsizei written = 0;
    GLint size = -1;
    GLenum type = static_cast<GLenum>(-1);
    get(program, index, static_cast<GLsizei>(name.size()), &written, &size, &type, name.data());
    name.back() = 0;
    lua_pushnumber(L, size);
    lua_pushnumber(L, type);
    lua_pushstring(L, name.data());
    return 3;
}

} // namespace

int getActiveAttrib(lua_State* L)
{
    return activeVariable(L, &glGetActiveAttrib, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH,
                          "#ferror in function 'glGetActiveAttrib'.");
}

int getActiveUniform(lua_State* L)
{
    return activeVariable(L, &glGetActiveUniform, GL_ACTIVE_UNIFORM_MAX_LENGTH,
                          "#ferror in function 'glGetActiveUniform'.");
}

// Every one of the count GL reports, at keys 1..count, whatever number it says
// it wrote; an empty table for a program without shaders.
int getAttachedShaders(lua_State* L)
{
    requireArguments(L, 1, "n", "#ferror in function 'glGetAttachedShaders'.");
    const GLuint program = toUnsigned(lua_tonumber(L, 1));
    GLint count = 0;
    glGetProgramiv(program, GL_ATTACHED_SHADERS, &count);
    lua_newtable(L);
    if (count <= 0) {
        return 1;
    }
    std::vector<GLuint> shaders(static_cast<size_t>(count), 0);
    GLsizei written = 0;
    glGetAttachedShaders(program, count, &written, shaders.data());
    for (GLint i = 0; i < count; ++i) {
        lua_pushnumber(L, shaders[static_cast<size_t>(i)]);
        lua_rawseti(L, -2, i + 1);
    }
    return 1;
}

namespace {

using Parameter = void (*)(GLuint, GLenum, GLint*);
using Text = void (*)(GLuint, GLsizei, GLsizei*, GLchar*);

// A log or a source of the length GL reports; "" when it reports none.
int textOf(lua_State* L, Parameter parameter, GLenum lengthName, Text get, const char* failure)
{
    requireArguments(L, 1, "n", failure);
    const GLuint object = toUnsigned(lua_tonumber(L, 1));
    GLint length = 0;
    parameter(object, lengthName, &length);
    if (length <= 0) {
        lua_pushliteral(L, "");
        return 1;
    }
    std::vector<GLchar> text(roomFor(length), 0);
    GLsizei written = 0;
    get(object, length, &written, text.data());
    text.back() = 0;
    lua_pushstring(L, text.data());
    return 1;
}

int parameterOf(lua_State* L, Parameter parameter, const char* failure)
{
    requireArguments(L, 1, "nn", failure);
    GLint values[kQueryRoom] = {};
    parameter(toUnsigned(lua_tonumber(L, 1)), toUnsigned(lua_tonumber(L, 2)), values);
    lua_pushnumber(L, values[0]);
    return 1;
}

} // namespace

int getProgramInfoLog(lua_State* L)
{
    return textOf(L, &glGetProgramiv, GL_INFO_LOG_LENGTH, &glGetProgramInfoLog,
                  "#ferror in function 'glGetProgramInfoLog'.");
}

int getShaderInfoLog(lua_State* L)
{
    return textOf(L, &glGetShaderiv, GL_INFO_LOG_LENGTH, &glGetShaderInfoLog,
                  "#ferror in function 'glGetShaderInfoLog'.");
}

int getShaderSource(lua_State* L)
{
    return textOf(L, &glGetShaderiv, GL_SHADER_SOURCE_LENGTH, &glGetShaderSource,
                  "#ferror in function 'glGetShaderSource'.");
}

int getProgramParameter(lua_State* L)
{
    return parameterOf(L, &glGetProgramiv, "#ferror in function 'glGetProgramiv'.");
}

int getShaderParameter(lua_State* L)
{
    return parameterOf(L, &glGetShaderiv, "#ferror in function 'glGetShaderiv'.");
}

int getTexParameter(lua_State* L)
{
    requireArguments(L, 1, "nn", "#ferror in function 'glGetTexParameterfv'.");
    GLfloat values[kQueryRoom] = {};
    glGetTexParameterfv(toUnsigned(lua_tonumber(L, 1)), toUnsigned(lua_tonumber(L, 2)), values);
    lua_pushnumber(L, values[0]);
    return 1;
}

namespace {

// The type of the active uniform that `location` belongs to (an element of an
// array uniform included); false when no active uniform has it.
bool uniformTypeAt(GLuint program, GLint location, GLenum* type)
{
    GLint count = 0;
    GLint maxLength = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    glGetProgramiv(program, GL_ACTIVE_UNIFORM_MAX_LENGTH, &maxLength);
    std::vector<GLchar> name(roomFor(maxLength), 0);
    for (GLint i = 0; i < count; ++i) {
        GLsizei written = 0;
        GLint size = 0;
        GLenum found = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), static_cast<GLsizei>(name.size()), &written, &size, &found,
                           name.data());
        name.back() = 0;
        if (glGetUniformLocation(program, name.data()) == location) {
            *type = found;
            return true;
        }
        // The other elements of an array answer to "name[k]".
        std::string base(name.data());
        const size_t bracket = base.rfind("[0]");
        if (size > 1 && bracket != std::string::npos && bracket + 3 == base.size()) {
            base.resize(bracket);
            for (GLint k = 1; k < size; ++k) {
                const std::string element = base + "[" + std::to_string(k) + "]";
                if (glGetUniformLocation(program, element.c_str()) == location) {
                    *type = found;
                    return true;
                }
            }
        }
    }
    return false;
}

} // namespace

// The components of the uniform at a location (taken as unsigned, so -1 reads
// location 0), as floats or integers by its type. The type is that of the
// uniform the location belongs to; booleans, samplers and locations of no
// uniform raise.
int getUniform(lua_State* L)
{
    requireArguments(L, 1, "nn", "#ferror in function 'glGetUniformfv'.");
    const GLuint program = toUnsigned(lua_tonumber(L, 1));
    const auto location = static_cast<GLint>(toUnsigned(lua_tonumber(L, 2)));
    GLenum type = 0;
    if (!uniformTypeAt(program, location, &type)) {
        return refuse(L, "glGetUniformfv", "no active uniform of program %u is at location %d", program, location);
    }
    int components = 0;
    bool floats = true;
    switch (type) {
    case GL_FLOAT:
        components = 1;
        break;
    case GL_FLOAT_VEC2:
        components = 2;
        break;
    case GL_FLOAT_VEC3:
        components = 3;
        break;
    case GL_FLOAT_VEC4:
    case GL_FLOAT_MAT2:
        components = 4;
        break;
    case GL_FLOAT_MAT3:
        components = 9;
        break;
    case GL_FLOAT_MAT4:
        components = 16;
        break;
    case GL_INT:
        components = 1;
        floats = false;
        break;
    case GL_INT_VEC2:
        components = 2;
        floats = false;
        break;
    case GL_INT_VEC3:
        components = 3;
        floats = false;
        break;
    case GL_INT_VEC4:
        components = 4;
        floats = false;
        break;
    default:
        return refuse(L, "glGetUniformfv", "the uniform at location %d is of type %#x, which is not read", location,
                      type);
    }
    lua_createtable(L, components, 0);
    if (floats) {
        GLfloat values[16] = {};
        glGetUniformfv(program, location, values);
        for (int i = 0; i < components; ++i) {
            lua_pushnumber(L, values[i]);
            lua_rawseti(L, -2, i + 1);
        }
    } else {
        GLint values[16] = {};
        glGetUniformiv(program, location, values);
        for (int i = 0; i < components; ++i) {
            lua_pushnumber(L, values[i]);
            lua_rawseti(L, -2, i + 1);
        }
    }
    return 1;
}

} // namespace fw::luagl
