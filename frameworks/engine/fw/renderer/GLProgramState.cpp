/*
 * Keeps the uniform values, vertex pointers and texture units that one user of a GLProgram wants,
 * and sends them to GL when drawing. Setters only record: a name leads through _uniformsByName to
 * a location, and the location through _uniforms to the UniformValue that holds the data. apply()
 * then makes the program current, sets the attribute pointers and uploads the uniforms, in that
 * order. While the dirty flag is set, lookups and apply steps first match the stored values to the
 * program's current records again. Auto bindings are offered to registered resolvers, which may
 * fill a uniform from the bound node.
 */
#include "renderer/GLProgramState.h"

#include <algorithm>
#include <new>

#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "base/fwMacros.h"
#include "renderer/GLProgramCache.h"
#include "renderer/GLProgramStateCache.h"

namespace fw {

namespace {

// A function-local static is created on first use, so resolvers that are themselves global objects
// can register from any translation unit, whatever the initialisation order. It also outlives such
// resolvers, whose destructors still need the list.
std::vector<AutoBindingResolver*>& resolvers()
{
    static std::vector<AutoBindingResolver*> list;
    return list;
}

} // namespace

// ---- UniformValue

UniformValue::UniformValue(const Uniform* uniform, GLProgram* glprogram) : _uniform(uniform), _glprogram(glprogram)
{
}

// The setters share one storage, so each call replaces the previous value whatever its type.
// Nothing checks the type here: apply() reads the member that matches the type declared in the
// shader, so an int stored for a float uniform would be read as float bits.
void UniformValue::setInt(int value)
{
    _value.intValue = value;
    _kind = Kind::VALUE;
}

void UniformValue::setFloat(float value)
{
    _value.floatValue = value;
    _kind = Kind::VALUE;
}

// Stores the pointer and not the floats. The array must stay alive and in place until the last
// apply() that uses it, and changes made to it are picked up by the next apply().
void UniformValue::setFloatv(size_t size, const float* pointer)
{
    // The size counts array elements of the uniform's type, not floats or bytes.
    _value.floatv.pointer = pointer;
    _value.floatv.size = static_cast<GLsizei>(size);
    _kind = Kind::POINTER;
}

void UniformValue::setVec2(const Vec2& value)
{
    _value.v2Value[0] = value.x;
    _value.v2Value[1] = value.y;
    _kind = Kind::VALUE;
}

void UniformValue::setVec2v(size_t size, const Vec2* pointer)
{
    // Relies on Vec2 being two packed floats. The size is passed on as a number of vectors: 3 for
    // a vec2 array makes the upload read 6 floats.
    setFloatv(size, reinterpret_cast<const float*>(pointer));
}

void UniformValue::setVec3(const Vec3& value)
{
    _value.v3Value[0] = value.x;
    _value.v3Value[1] = value.y;
    _value.v3Value[2] = value.z;
    _kind = Kind::VALUE;
}

void UniformValue::setVec3v(size_t size, const Vec3* pointer)
{
    setFloatv(size, reinterpret_cast<const float*>(pointer));
}

void UniformValue::setVec4(const Vec4& value)
{
    _value.v4Value[0] = value.x;
    _value.v4Value[1] = value.y;
    _value.v4Value[2] = value.z;
    _value.v4Value[3] = value.w;
    _kind = Kind::VALUE;
}

void UniformValue::setVec4v(size_t size, const Vec4* pointer)
{
    setFloatv(size, reinterpret_cast<const float*>(pointer));
}

void UniformValue::setMat4(const Mat4& value)
{
    // Copies all the elements, so unlike the array setters the caller's matrix may go away
    // afterwards.
    std::copy(std::begin(value.m), std::end(value.m), std::begin(_value.matrixValue));
    _kind = Kind::VALUE;
}

// Records both numbers without touching GL; the texture is bound to its unit in apply().
void UniformValue::setTexture(GLuint textureId, GLuint textureUnit)
{
    _value.tex.textureId = textureId;
    _value.tex.textureUnit = textureUnit;
    _kind = Kind::VALUE;
}

// Uploads to the program in use, so GLProgram::use() must have run before. The declared type of
// the uniform, not the setter that was called, decides which upload is made.
void UniformValue::apply()
{
    if (!_uniform || !_glprogram) {
        return;
    }
    const GLint location = _uniform->location;
    // Arrays are sent only for float and float vector uniforms; a pointer stored for another type,
    // such as a matrix, is ignored.
    if (_kind == Kind::POINTER) {
        const auto count = static_cast<unsigned int>(_value.floatv.size);
        switch (_uniform->type) {
        case GL_FLOAT:
            _glprogram->setUniformLocationWith1fv(location, _value.floatv.pointer, count);
            break;
        case GL_FLOAT_VEC2:
            _glprogram->setUniformLocationWith2fv(location, _value.floatv.pointer, count);
            break;
        case GL_FLOAT_VEC3:
            _glprogram->setUniformLocationWith3fv(location, _value.floatv.pointer, count);
            break;
        case GL_FLOAT_VEC4:
            _glprogram->setUniformLocationWith4fv(location, _value.floatv.pointer, count);
            break;
        default:
            break;
        }
        return;
    }
    // Single values. Types without a case, such as GL_FLOAT_MAT3, are left untouched.
    switch (_uniform->type) {
    case GL_INT:
        _glprogram->setUniformLocationWith1i(location, _value.intValue);
        break;
    case GL_FLOAT:
        _glprogram->setUniformLocationF32(location, _value.floatValue);
        break;
    case GL_FLOAT_VEC2:
        _glprogram->setUniformLocationF32(location, _value.v2Value[0], _value.v2Value[1]);
        break;
    case GL_FLOAT_VEC3:
        _glprogram->setUniformLocationF32(location, _value.v3Value[0], _value.v3Value[1], _value.v3Value[2]);
        break;
    case GL_FLOAT_VEC4:
        _glprogram->setUniformLocationF32(location, _value.v4Value[0], _value.v4Value[1], _value.v4Value[2],
                                          _value.v4Value[3]);
        break;
    case GL_FLOAT_MAT4:
        _glprogram->setUniformLocationWithMatrix4fv(location, _value.matrixValue, 1);
        break;
    case GL_SAMPLER_2D:
        // A sampler uniform holds a unit number, not a texture id. With texture 57 on unit 2, the
        // uniform gets 2 and texture 57 is bound at unit 2; both steps are needed for the shader
        // to read it.
        _glprogram->setUniformLocationWith1i(location, static_cast<GLint>(_value.tex.textureUnit));
        GL::bindTexture2DN(_value.tex.textureUnit, _value.tex.textureId);
        break;
    case GL_SAMPLER_CUBE:
        _glprogram->setUniformLocationWith1i(location, static_cast<GLint>(_value.tex.textureUnit));
        // A cube map has its own binding point on the unit, so the target is passed along.
        GL::bindTextureN(_value.tex.textureUnit, _value.tex.textureId, GL_TEXTURE_CUBE_MAP);
        break;
    default:
        break;
    }
}

// ---- VertexAttribValue

void VertexAttribValue::setPointer(GLint size, GLenum type, GLboolean normalized, GLsizei stride, GLvoid* pointer)
{
    // Nothing reaches GL yet. The pointer is client memory or, with a vertex buffer bound, an
    // offset into that buffer; client memory must stay valid until the draw call has read it.
    _value.size = size;
    _value.type = type;
    _value.normalized = normalized;
    _value.stride = stride;
    _value.pointer = pointer;
    _enabled = true;
}

void VertexAttribValue::apply()
{
    // Skips attributes that never got a pointer and those the current program does not have. The
    // vertex buffer the pointer refers to must be bound at this moment, because
    // glVertexAttribPointer captures the binding.
    if (_enabled && _vertexAttrib) {
        glVertexAttribPointer(_vertexAttrib->index, _value.size, _value.type, _value.normalized, _value.stride,
                              _value.pointer);
    }
}

// ---- AutoBindingResolver

AutoBindingResolver::AutoBindingResolver()
{
    // The order of construction is the order in which resolvers are asked.
    resolvers().push_back(this);
}

AutoBindingResolver::~AutoBindingResolver()
{
    auto& list = resolvers();
    // Must happen before the object is gone, since offerAutoBinding calls through every pointer in
    // the list until one accepts.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// ---- GLProgramState

GLProgramState* GLProgramState::create(GLProgram* glprogram)
{
    return createInitialized<GLProgramState>([&](GLProgramState* object) { return object->init(glprogram); });
}

GLProgramState* GLProgramState::getOrCreateWithGLProgram(GLProgram* glprogram)
{
    if (!glprogram) {
        return nullptr;
    }
    // Goes through the state cache, while create() and getOrCreateWithShaders make a new state on
    // each call.
    return GLProgramStateCache::getInstance()->getGLProgramState(glprogram);
}

GLProgramState* GLProgramState::getOrCreateWithGLProgramName(const std::string& glProgramName)
{
    // Finds programs already stored under the name and compiles none beyond the built-ins; an
    // unknown name gives null.
    GLProgram* glprogram = GLProgramCache::getInstance()->getGLProgram(glProgramName);
    return glprogram ? getOrCreateWithGLProgram(glprogram) : nullptr;
}

// Maps a program name to the variant that goes with a separate alpha texture. A name without such
// a variant comes back unchanged, so the result can always be used as a program name.
std::string GLProgramState::getAlphaCompanionProgramName(const std::string& glProgramName)
{
    if (glProgramName == GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR) {
        return GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR;
    }
    if (glProgramName == GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP) {
        return GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR_NO_MVP;
    }
    // The grayscale built-in uses the vertex shader without the MVP transform, so its companion is
    // the NO_MVP one.
    if (glProgramName == GLProgram::SHADER_NAME_POSITION_GRAYSCALE) {
        return GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY_NO_MVP;
    }
    return glProgramName;
}

GLProgramState* GLProgramState::getOrCreateWithShaders(const std::string& vertexShader, const std::string& fragShader,
                                                       const std::string& compileTimeDefines)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    // The defines are part of the key because the same files with other defines give another
    // program. Files a.vert and b.frag with no defines give "a.vert+b.frag+".
    const std::string key = vertexShader + "+" + fragShader + "+" + compileTimeDefines;
    GLProgram* glprogram = cache->getGLProgram(key);
    if (!glprogram) {
        glprogram = GLProgram::createWithFilenames(vertexShader, fragShader, compileTimeDefines);
        // A program that did not compile is not cached: a null entry would
        // only turn the next request into a null program state.
        if (!glprogram) {
            return nullptr;
        }
        cache->addGLProgram(glprogram, key);
    }
    return create(glprogram);
}

GLProgramState::~GLProgramState()
{
    FW_SAFE_RELEASE(_glprogram);
}

// Fills the maps from the program's tables without clearing them first; setGLProgram relies on
// this and cleans up around the call. A null program leaves the object unchanged.
bool GLProgramState::init(GLProgram* glprogram)
{
    if (!glprogram) {
        return false;
    }
    _glprogram = glprogram;
    // The values made below point at records inside the program and at the program itself, so this
    // reference must be held as long as they are.
    _glprogram->retain();

    for (const auto& entry : _glprogram->getVertexAttribs()) {
        // Starts without a vertex pointer; the attribute takes part in drawing once
        // setVertexAttribPointer names it.
        _attributes[entry.first] = VertexAttribValue(&entry.second);
    }
    for (const auto& entry : _glprogram->getUniforms()) {
        const Uniform& uniform = entry.second;
        // A record the last link no longer reached has nothing to receive values.
        if (uniform.location < 0) {
            continue;
        }
        // The value is kept by location and the name leads to that location, so lookups by name
        // and by location reach the same object.
        _uniforms[uniform.location] = UniformValue(&uniform, _glprogram);
        _uniformsByName[uniform.name] = uniform.location;
    }
    return true;
}

// Copies the maps instead of running init(), so the recorded values come along. The copy takes its
// own reference to the program and is autoreleased, so a caller that keeps it must retain it. The
// node binding is not carried over, though the recorded auto bindings are.
GLProgramState* GLProgramState::clone() const
{
    auto* copy = new (std::nothrow) GLProgramState();
    if (!copy) {
        return nullptr;
    }
    copy->_glprogram = _glprogram;
    FW_SAFE_RETAIN(copy->_glprogram);
    copy->_attributes = _attributes;
    copy->_vertexAttribsFlags = _vertexAttribsFlags;
    copy->_uniformsByName = _uniformsByName;
    copy->_uniforms = _uniforms;
    copy->_uniformAttributeValueDirty = _uniformAttributeValueDirty;
    copy->_textureUnitIndex = _textureUnitIndex;
    copy->_boundTextureUnits = _boundTextureUnits;
    copy->_autoBindings = _autoBindings;
    copy->autorelease();
    return copy;
}

void GLProgramState::setGLProgram(GLProgram* glprogram)
{
    // Setting the same program again keeps all the recorded values; a different one drops them.
    if (_glprogram == glprogram) {
        return;
    }
    FW_SAFE_RELEASE(_glprogram);
    _glprogram = nullptr;
    _uniforms.clear();
    _attributes.clear();
    _vertexAttribsFlags = 0;
    _textureUnitIndex = 1;
    // The auto bindings stay recorded, but they are not offered for the new program until
    // setNodeBinding is called again.
    _nodeBinding = nullptr;
    // Null is allowed: with the maps empty and the flags 0, the apply methods then do nothing.
    if (!glprogram) {
        _uniformsByName.clear();
        return;
    }
    init(glprogram);
    // Names only the previous program had would point at locations that now
    // belong to other uniforms (or to none); they are dropped.
    for (auto it = _uniformsByName.begin(); it != _uniformsByName.end();) {
        const Uniform* uniform = _glprogram->getUniform(it->first);
        if (!uniform || uniform->location != it->second) {
            it = _uniformsByName.erase(it);
        } else {
            ++it;
        }
    }
}

// Matches names to the records the program holds now. It returns at once unless the dirty flag is
// set, which makes it cheap enough to call at the start of each lookup and apply step. Without a
// program the flag stays set.
void GLProgramState::updateUniformsAndAttributes()
{
    if (!_uniformAttributeValueDirty || !_glprogram) {
        return;
    }
    for (auto it = _uniformsByName.begin(); it != _uniformsByName.end();) {
        const Uniform* uniform = _glprogram->getUniform(it->first);
        if (!uniform || uniform->location < 0) {
            // Not a uniform of this program: no value is made for it.
            it = _uniformsByName.erase(it);
            continue;
        }
        const auto value = _uniforms.find(it->second);
        if (value == _uniforms.end()) {
            _uniforms.emplace(it->second, UniformValue(uniform, _glprogram));
        } else {
            // The value is found by the recorded location, but apply() sends to the location in
            // the record. Handing over the current record therefore makes a kept value follow a
            // uniform whose location changed.
            value->second.setUniform(uniform);
        }
        ++it;
    }
    // Rebuilt from nothing, so attributes the program no longer has lose their bit. Pointers at
    // indices 0 and 2 give 1 | 4 = 5.
    _vertexAttribsFlags = 0;
    for (auto& entry : _attributes) {
        const VertexAttrib* attribute = _glprogram->getVertexAttrib(entry.first);
        entry.second.setVertexAttrib(attribute);
        // The mask has 32 bits, and shifting by 32 or more would be undefined.
        if (entry.second.isEnabled() && attribute && attribute->index < 32) {
            _vertexAttribsFlags |= 1u << attribute->index;
        }
    }
    _uniformAttributeValueDirty = false;
}

// The order matters: uniform uploads go to the program in use, so applyGLProgram has to come
// first.
void GLProgramState::apply(const Mat4& modelView)
{
    applyGLProgram(modelView);
    applyAttributes(true);
    applyUniforms();
}

void GLProgramState::applyGLProgram(const Mat4& modelView)
{
    updateUniformsAndAttributes();
    if (!_glprogram) {
        return;
    }
    _glprogram->use();
    // Sends the engine's own uniforms, such as the matrices; the user's values follow in
    // applyUniforms().
    _glprogram->setUniformsForBuiltins(modelView);
}

void GLProgramState::applyAttributes(bool applyAttribFlags)
{
    updateUniformsAndAttributes();
    // With no pointer recorded, the enabled arrays are left as they are and no attribute is
    // touched.
    if (_vertexAttribsFlags == 0) {
        return;
    }
    // Pass false when the caller enables the vertex arrays itself; the pointers are set either
    // way.
    if (applyAttribFlags) {
        GL::enableVertexAttribs(_vertexAttribsFlags);
    }
    for (auto& entry : _attributes) {
        entry.second.apply();
    }
}

void GLProgramState::applyUniforms()
{
    updateUniformsAndAttributes();
    // Goes through all the values on each call, changed or not; GLProgram skips the uploads whose
    // bytes its location already holds.
    for (auto& entry : _uniforms) {
        entry.second.apply();
    }
}

void GLProgramState::setVertexAttribPointer(const std::string& name, GLint size, GLenum type, GLboolean normalized,
                                            GLsizei stride, GLvoid* pointer)
{
    // Refreshes first, so that the index read below comes from the program's current record.
    updateUniformsAndAttributes();
    const auto it = _attributes.find(name);
    if (it == _attributes.end()) {
        return;
    }
    it->second.setPointer(size, type, normalized, stride, pointer);
    const VertexAttrib* attribute = it->second.getVertexAttrib();
    if (attribute && attribute->index < 32) {
        // Set here directly, because the mask is otherwise rebuilt only while the dirty flag is
        // set. A name the program does not know has already been ignored above.
        _vertexAttribsFlags |= 1u << attribute->index;
    }
}

// Returns a pointer into _uniforms, or null for an unknown name. It must not be kept across
// setGLProgram, which clears that map.
UniformValue* GLProgramState::getUniformValue(const std::string& uniformName)
{
    updateUniformsAndAttributes();
    const auto name = _uniformsByName.find(uniformName);
    if (name == _uniformsByName.end()) {
        return nullptr;
    }
    const auto value = _uniforms.find(name->second);
    return value != _uniforms.end() ? &value->second : nullptr;
}

UniformValue* GLProgramState::getUniformValue(GLint uniformLocation)
{
    updateUniformsAndAttributes();
    const auto value = _uniforms.find(uniformLocation);
    return value != _uniforms.end() ? &value->second : nullptr;
}

// Generates each setter twice, by name and by location. Arg declares a parameter called value, and
// call is the UniformValue method that uses it: setUniformInt becomes a lookup followed by
// v->setInt(value). An unknown name or location is silently ignored.
#define FW_UNIFORM_SETTER(Name, Arg, call)                                                                             \
    void GLProgramState::Name(const std::string& uniformName, Arg)                                                     \
    {                                                                                                                  \
        if (UniformValue* v = getUniformValue(uniformName)) {                                                          \
            v->call;                                                                                                   \
        }                                                                                                              \
    }                                                                                                                  \
    void GLProgramState::Name(GLint uniformLocation, Arg)                                                              \
    {                                                                                                                  \
        if (UniformValue* v = getUniformValue(uniformLocation)) {                                                      \
            v->call;                                                                                                   \
        }                                                                                                              \
    }

FW_UNIFORM_SETTER(setUniformInt, int value, setInt(value))
FW_UNIFORM_SETTER(setUniformFloat, float value, setFloat(value))
FW_UNIFORM_SETTER(setUniformVec2, const Vec2& value, setVec2(value))
FW_UNIFORM_SETTER(setUniformVec3, const Vec3& value, setVec3(value))
FW_UNIFORM_SETTER(setUniformVec4, const Vec4& value, setVec4(value))
FW_UNIFORM_SETTER(setUniformMat4, const Mat4& value, setMat4(value))

#undef FW_UNIFORM_SETTER

#define FW_UNIFORM_ARRAY_SETTER(Name, Type, call)                                                                      \
    void GLProgramState::Name(const std::string& uniformName, size_t size, const Type* pointer)                        \
    {                                                                                                                  \
        if (UniformValue* v = getUniformValue(uniformName)) {                                                          \
            v->call(size, pointer);                                                                                    \
        }                                                                                                              \
    }                                                                                                                  \
    void GLProgramState::Name(GLint uniformLocation, size_t size, const Type* pointer)                                 \
    {                                                                                                                  \
        if (UniformValue* v = getUniformValue(uniformLocation)) {                                                      \
            v->call(size, pointer);                                                                                    \
        }                                                                                                              \
    }

FW_UNIFORM_ARRAY_SETTER(setUniformVec2v, Vec2, setVec2v)
FW_UNIFORM_ARRAY_SETTER(setUniformVec3v, Vec3, setVec3v)
FW_UNIFORM_ARRAY_SETTER(setUniformVec4v, Vec4, setVec4v)

#undef FW_UNIFORM_ARRAY_SETTER

void GLProgramState::setUniformFloatv(const std::string& uniformName, size_t size, const float* pointer)
{
    // As with the vector arrays, the size counts elements and the floats are not copied, so they
    // must outlive the last apply().
    if (UniformValue* v = getUniformValue(uniformName)) {
        v->setFloatv(size, pointer);
    }
}

bool GLProgramState::textureUnitFor(const std::string& samplerName, GLuint* unit)
{
    // A sampler keeps the unit it got first, so giving it a new texture uses up no further unit.
    // Starting from index 1, samplers A and B get 1 and 2, and a second call for A returns 1
    // again.
    const auto it = _boundTextureUnits.find(samplerName);
    if (it != _boundTextureUnits.end()) {
        *unit = static_cast<GLuint>(it->second);
        return true;
    }
    // The GL state cache tracks 16 units; a sampler past them gets none.
    if (_textureUnitIndex >= static_cast<int>(GL::MAX_TEXTURE_UNITS)) {
        fw::log("GLProgramState: no texture unit left for sampler '%s'", samplerName.c_str());
        return false;
    }
    *unit = static_cast<GLuint>(_textureUnitIndex);
    _boundTextureUnits[samplerName] = _textureUnitIndex++;
    return true;
}

void GLProgramState::setTextureValue(UniformValue* value, GLuint textureId)
{
    GLuint unit = 0;
    // The unit is looked up by the uniform's own name, so setting a sampler by name or by location
    // leads to the same unit. If no unit is left, the value keeps what it had.
    if (value && value->getUniform() && textureUnitFor(value->getUniform()->name, &unit)) {
        value->setTexture(textureId, unit);
    }
}

void GLProgramState::setUniformTexture(const std::string& uniformName, GLuint textureId)
{
    setTextureValue(getUniformValue(uniformName), textureId);
}

void GLProgramState::setUniformTexture(GLint uniformLocation, GLuint textureId)
{
    setTextureValue(getUniformValue(uniformLocation), textureId);
}

void GLProgramState::offerAutoBinding(const std::string& uniformName, const std::string& autoBinding)
{
    // The first resolver that returns true ends the search. A resolver must not create or destroy
    // resolvers while it is asked, because that changes the list this loop walks.
    for (AutoBindingResolver* resolver : resolvers()) {
        if (resolver->resolveAutoBinding(this, _nodeBinding, uniformName, autoBinding)) {
            break;
        }
    }
}

void GLProgramState::setParameterAutoBinding(const std::string& uniformName, const std::string& autoBinding)
{
    // Recorded even when no node is bound yet; setNodeBinding offers it later. A second binding
    // for the same uniform replaces the first.
    _autoBindings[uniformName] = autoBinding;
    if (_nodeBinding) {
        offerAutoBinding(uniformName, autoBinding);
    }
}

void GLProgramState::setNodeBinding(Ref* target)
{
    // Set before the loop, so that a binding a resolver records meanwhile is offered at once by
    // setParameterAutoBinding, although the copy below does not contain it.
    _nodeBinding = target;
    // A copy: a resolver may record further bindings while it is asked.
    const auto bindings = _autoBindings;
    // A null target goes through this loop too, so resolvers must be ready for a null node.
    for (const auto& entry : bindings) {
        offerAutoBinding(entry.first, entry.second);
    }
}

void GLProgramState::applyAutoBinding(const std::string& uniformName, const std::string& autoBinding)
{
    // Offers the binding once without recording it, so a later setNodeBinding does not repeat it.
    // The node passed on is whatever is bound now, possibly null.
    offerAutoBinding(uniformName, autoBinding);
}

} // namespace fw
