// One drawable's uniform and attribute values for a program, applied before a
// draw, and the auto-bindings of uniforms to the bound node.
#pragma once

#include <GLES2/gl2.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "math/Mat4.h"
#include "math/Vec2.h"
#include "math/Vec3.h"
#include "math/Vec4.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"

namespace fw {

class GLProgramState;
class Texture2D;

// The value of one user uniform: a plain value, or a pointer to the caller's
// floats that is read when the value is applied.
class UniformValue {
public:
    UniformValue() = default;
    UniformValue(const Uniform* uniform, GLProgram* glprogram);

    void setInt(int value);
    void setFloat(float value);
    void setFloatv(size_t size, const float* pointer);
    void setVec2(const Vec2& value);
    void setVec2v(size_t size, const Vec2* pointer);
    void setVec3(const Vec3& value);
    void setVec3v(size_t size, const Vec3* pointer);
    void setVec4(const Vec4& value);
    void setVec4v(size_t size, const Vec4* pointer);
    void setMat4(const Mat4& value);
    void setTexture(GLuint textureId, GLuint textureUnit);

    // Sends the value for its uniform's GL type; types without an upload
    // (booleans, integer vectors, mat2, mat3) are kept but never sent.
    void apply();

    const Uniform* getUniform() const { return _uniform; }
    void setUniform(const Uniform* uniform) { _uniform = uniform; }

private:
    enum class Kind { VALUE = 0, POINTER = 1 };

    const Uniform* _uniform = nullptr;
    GLProgram* _glprogram = nullptr;
    Kind _kind = Kind::VALUE;
    union Payload {
        int intValue;
        float floatValue;
        float v2Value[2];
        float v3Value[3];
        float v4Value[4];
        float matrixValue[16];
        struct {
            GLuint textureId;
            GLuint textureUnit;
        } tex;
        struct {
            const float* pointer;
            GLsizei size;
        } floatv;
    } _value = {};
};

// The pointer of one active vertex attribute; applied only once set.
class VertexAttribValue {
public:
    VertexAttribValue() = default;
    explicit VertexAttribValue(const VertexAttrib* vertexAttrib) : _vertexAttrib(vertexAttrib) {}

    void setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride, GLvoid* pointer);
    void apply();

    const VertexAttrib* getVertexAttrib() const { return _vertexAttrib; }
    void setVertexAttrib(const VertexAttrib* vertexAttrib) { _vertexAttrib = vertexAttrib; }
    bool isEnabled() const { return _enabled; }

private:
    const VertexAttrib* _vertexAttrib = nullptr;
    bool _enabled = false;
    struct {
        GLint size;
        GLenum type;
        GLboolean normalized;
        GLsizei stride;
        GLvoid* pointer;
    } _value = {};
};

// Turns a named auto-binding (a uniform to be filled from the bound node) into
// values. Resolvers register themselves on construction and are asked in that
// order; the first that answers true has handled the binding. The node is the
// scene graph's, which the renderer knows only as a Ref.
class AutoBindingResolver {
public:
    virtual ~AutoBindingResolver();
    virtual bool resolveAutoBinding(GLProgramState* state, Ref* node, const std::string& uniformName,
                                    const std::string& autoBinding) = 0;

protected:
    AutoBindingResolver();
};

class GLProgramState : public Ref {
public:
    // Texture units 0-3 belong to the built-in samplers "FW_Texture0".."3".
    static constexpr int FIRST_USER_TEXTURE_UNIT = 4;

    // Autoreleased; null without a program.
    static GLProgramState* create(GLProgram* glprogram);
    // The program's shared state, owned by the program-state cache.
    static GLProgramState* getOrCreateWithGLProgram(GLProgram* glprogram);
    // Null when the program cache has no such key.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& glProgramName);
    // A texture with an alpha companion gets the alpha-companion variant of
    // the three programs that have one.
    static GLProgramState* getOrCreateWithGLProgramName(const std::string& glProgramName, Texture2D* texture)
    {
        if (texture && getTextureGLNames(texture).alphaName != 0) {
            return getOrCreateWithGLProgramName(getAlphaCompanionProgramName(glProgramName));
        }
        return getOrCreateWithGLProgramName(glProgramName);
    }
    // The key of the program that draws `glProgramName`'s textures when they
    // carry an alpha companion; the name itself when there is no such variant.
    static std::string getAlphaCompanionProgramName(const std::string& glProgramName);
    // A new state (not the shared one) of the program made from the two files
    // and defines, which is compiled once and kept in the program cache. Null
    // when the shaders do not compile.
    static GLProgramState* getOrCreateWithShaders(const std::string& vertexShader, const std::string& fragShader,
                                                  const std::string& compileTimeDefines);

    // Autoreleased copy with the same program and values but no node binding.
    GLProgramState* clone() const;

    void apply(const Mat4& modelView);
    void applyGLProgram(const Mat4& modelView);
    void applyAttributes(bool applyAttribFlags = true);
    void applyUniforms();

    GLProgram* getGLProgram() const { return _glprogram; }
    void setGLProgram(GLProgram* glprogram);

    uint32_t getVertexAttribsFlags() const { return _vertexAttribsFlags; }
    size_t getVertexAttribCount() const { return _attributes.size(); }
    void setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                GLvoid* pointer);

    size_t getUniformCount() const { return _uniforms.size(); }

    void setUniformInt(const std::string& uniformName, int value);
    void setUniformFloat(const std::string& uniformName, float value);
    void setUniformFloatv(const std::string& uniformName, size_t size, const float* pointer);
    void setUniformVec2(const std::string& uniformName, const Vec2& value);
    void setUniformVec2v(const std::string& uniformName, size_t size, const Vec2* pointer);
    void setUniformVec3(const std::string& uniformName, const Vec3& value);
    void setUniformVec3v(const std::string& uniformName, size_t size, const Vec3* pointer);
    void setUniformVec4(const std::string& uniformName, const Vec4& value);
    void setUniformVec4v(const std::string& uniformName, size_t size, const Vec4* pointer);
    void setUniformMat4(const std::string& uniformName, const Mat4& value);
    void setUniformTexture(const std::string& uniformName, GLuint textureId);

    void setUniformInt(GLint uniformLocation, int value);
    void setUniformFloat(GLint uniformLocation, float value);
    void setUniformVec2(GLint uniformLocation, const Vec2& value);
    void setUniformVec2v(GLint uniformLocation, size_t size, const Vec2* pointer);
    void setUniformVec3(GLint uniformLocation, const Vec3& value);
    void setUniformVec3v(GLint uniformLocation, size_t size, const Vec3* pointer);
    void setUniformVec4(GLint uniformLocation, const Vec4& value);
    void setUniformVec4v(GLint uniformLocation, size_t size, const Vec4* pointer);
    void setUniformMat4(GLint uniformLocation, const Mat4& value);
    void setUniformTexture(GLint uniformLocation, GLuint textureId);

    // The texture's GL name. Templates only so that a literal 0 still means
    // the GL-name form.
    template <typename K, typename T, typename = std::enable_if_t<std::is_same_v<std::remove_const_t<T>, Texture2D>>>
    void setUniformTexture(const K& uniform, T* texture)
    {
        setUniformTexture(uniform, getTextureGLNames(texture).name);
    }

    void setParameterAutoBinding(const std::string& uniformName, const std::string& autoBinding);
    const std::unordered_map<std::string, std::string>& getAutoBindings() const { return _autoBindings; }
    // The node whose values the auto-bindings read (not retained): a node of
    // the scene graph, known here only as a Ref.
    void setNodeBinding(Ref* target);
    Ref* getNodeBinding() const { return _nodeBinding; }
    void applyAutoBinding(const std::string& uniformName, const std::string& autoBinding);

    GLProgramState() = default;
    ~GLProgramState() override;
    bool init(GLProgram* glprogram);

private:
    void updateUniformsAndAttributes();
    UniformValue* getUniformValue(const std::string& uniformName);
    UniformValue* getUniformValue(GLint uniformLocation);
    // The unit the sampler keeps for the life of the state; false when the
    // units are used up.
    bool textureUnitFor(const std::string& samplerName, GLuint* unit);
    void setTextureValue(UniformValue* value, GLuint textureId);
    void offerAutoBinding(const std::string& uniformName, const std::string& autoBinding);

    bool _uniformAttributeValueDirty = true;
    std::unordered_map<std::string, GLint> _uniformsByName;
    std::unordered_map<GLint, UniformValue> _uniforms;
    std::unordered_map<std::string, VertexAttribValue> _attributes;
    std::unordered_map<std::string, int> _boundTextureUnits;
    int _textureUnitIndex = FIRST_USER_TEXTURE_UNIT;
    uint32_t _vertexAttribsFlags = 0;
    GLProgram* _glprogram = nullptr;
    Ref* _nodeBinding = nullptr;
    std::unordered_map<std::string, std::string> _autoBindings;
};

} // namespace fw
