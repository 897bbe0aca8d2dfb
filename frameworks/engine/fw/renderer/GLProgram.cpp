/*
 * Compiles a vertex and a fragment shader into one GL program, records where its attributes and
 * uniforms live, and uploads uniform values while leaving out those already sent. The create calls
 * run the whole path: init compiles and attaches, link() fixes attribute locations, links and
 * fills the by-name records, and updateUniforms() looks up the engine's own uniforms and points
 * the samplers at their texture units. Before a draw, use() makes the program current and
 * setUniformsForBuiltins() sends the matrices, time and random values that _flags says the shader
 * reads. The value setters go through updateUniformLocation(), which compares with the bytes last
 * sent to that location. Those bytes describe one program object, so init and reset() empty them.
 * The GL writes uniforms to the program in use, so use() has to come before the setters.
 */
#include "renderer/GLProgram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/fwCreate.h"
#include "platform/FileUtils.h"
#include "renderer/DirectorBridge.h"
#include "renderer/GLStateCache.h"

namespace fw {

const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR = "ShaderPositionTextureColor";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP = "ShaderPositionTextureColor_noMVP";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST = "ShaderPositionTextureColorAlphaTest";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV = "ShaderPositionTextureColorAlphaTest_NoMV";
const char* GLProgram::SHADER_NAME_POSITION_COLOR = "ShaderPositionColor";
const char* GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE = "ShaderPositionColorTexAsPointsize";
const char* GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP = "ShaderPositionColor_noMVP";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE = "ShaderPositionTexture";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR = "ShaderPositionTexture_uColor";
const char* GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR = "ShaderPositionTextureA8Color";
const char* GLProgram::SHADER_NAME_POSITION_U_COLOR = "ShaderPosition_uColor";
const char* GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR = "ShaderPositionLengthTextureColor";
const char* GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL = "ShaderLabelDFNormal";
const char* GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW = "ShaderLabelDFGlow";
const char* GLProgram::SHADER_NAME_POSITION_GRAYSCALE = "ShaderUIGrayScale";
const char* GLProgram::SHADER_NAME_LABEL_NORMAL = "ShaderLabelNormal";
const char* GLProgram::SHADER_NAME_LABEL_OUTLINE = "ShaderLabelOutline";
const char* GLProgram::SHADER_3D_POSITION = "Shader3DPosition";
const char* GLProgram::SHADER_3D_POSITION_TEXTURE = "Shader3DPositionTexture";
const char* GLProgram::SHADER_3D_SKINPOSITION_TEXTURE = "Shader3DSkinPositionTexture";
const char* GLProgram::SHADER_3D_POSITION_NORMAL = "Shader3DPositionNormal";
const char* GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE = "Shader3DPositionNormalTexture";
const char* GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE = "Shader3DSkinPositionNormalTexture";
const char* GLProgram::SHADER_3D_POSITION_BUMPEDNORMAL_TEXTURE = "Shader3DPositionBumpedNormalTexture";
const char* GLProgram::SHADER_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE = "Shader3DSkinPositionBumpedNormalTexture";
const char* GLProgram::SHADER_3D_PARTICLE_COLOR = "Shader3DParticleColor";
const char* GLProgram::SHADER_3D_PARTICLE_TEXTURE = "Shader3DParticleTexture";
const char* GLProgram::SHADER_3D_SKYBOX = "Shader3DSkybox";
const char* GLProgram::SHADER_3D_TERRAIN = "Shader3DTerrain";
const char* GLProgram::SHADER_CAMERA_CLEAR = "ShaderCameraClear";
const char* GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR = "#ShaderETC1ASPositionTextureColor";
const char* GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR_NO_MVP = "#ShaderETC1ASPositionTextureColor_noMVP";
const char* GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY = "#ShaderETC1ASPositionTextureGray";
const char* GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY_NO_MVP = "#ShaderETC1ASPositionTextureGray_noMVP";

// These names are spelled out again in BUILTIN_UNIFORM_PRELUDE and kBuiltinUniformNames, so a
// renamed uniform has to change in each place or its location lookup gives -1.
const char* GLProgram::UNIFORM_NAME_AMBIENT_COLOR = "FW_AmbientColor";
const char* GLProgram::UNIFORM_NAME_P_MATRIX = "FW_PMatrix";
const char* GLProgram::UNIFORM_NAME_MULTIVIEW_P_MATRIX = "FW_MultiViewPMatrix";
const char* GLProgram::UNIFORM_NAME_MV_MATRIX = "FW_MVMatrix";
const char* GLProgram::UNIFORM_NAME_MVP_MATRIX = "FW_MVPMatrix";
const char* GLProgram::UNIFORM_NAME_MULTIVIEW_MVP_MATRIX = "FW_MultiViewMVPMatrix";
const char* GLProgram::UNIFORM_NAME_NORMAL_MATRIX = "FW_NormalMatrix";
const char* GLProgram::UNIFORM_NAME_TIME = "FW_Time";
const char* GLProgram::UNIFORM_NAME_SIN_TIME = "FW_SinTime";
const char* GLProgram::UNIFORM_NAME_COS_TIME = "FW_CosTime";
const char* GLProgram::UNIFORM_NAME_RANDOM01 = "FW_Random01";
const char* GLProgram::UNIFORM_NAME_SAMPLER0 = "FW_Texture0";
const char* GLProgram::UNIFORM_NAME_SAMPLER1 = "FW_Texture1";
const char* GLProgram::UNIFORM_NAME_SAMPLER2 = "FW_Texture2";
const char* GLProgram::UNIFORM_NAME_SAMPLER3 = "FW_Texture3";
// This one is in neither the prelude nor kBuiltinUniformNames, and parseUniforms() skips it for
// its FW_ prefix. A shader has to declare it itself, and its location comes from
// getUniformLocation().
const char* GLProgram::UNIFORM_NAME_ALPHA_TEST_VALUE = "FW_alpha_value";

// The same strings stand in attributeName(), which link() uses to bind locations; the two lists
// have to agree.
const char* GLProgram::ATTRIBUTE_NAME_POSITION = "a_position";
const char* GLProgram::ATTRIBUTE_NAME_COLOR = "a_color";
const char* GLProgram::ATTRIBUTE_NAME_TEX_COORD = "a_texCoord";
const char* GLProgram::ATTRIBUTE_NAME_TEX_COORD1 = "a_texCoord1";
const char* GLProgram::ATTRIBUTE_NAME_TEX_COORD2 = "a_texCoord2";
const char* GLProgram::ATTRIBUTE_NAME_TEX_COORD3 = "a_texCoord3";
const char* GLProgram::ATTRIBUTE_NAME_NORMAL = "a_normal";
const char* GLProgram::ATTRIBUTE_NAME_BLEND_WEIGHT = "a_blendWeight";
const char* GLProgram::ATTRIBUTE_NAME_BLEND_INDEX = "a_blendIndex";
const char* GLProgram::ATTRIBUTE_NAME_TANGENT = "a_tangent";
const char* GLProgram::ATTRIBUTE_NAME_BINORMAL = "a_binormal";

// Put in front of each shader's source by compileShader(), so shaders use these uniforms without
// declaring them. Those a shader leaves unused are not active after linking: their location is -1
// and setUniformsForBuiltins() does no work for them. The [4] of the multi-view arrays is the
// limit on eyes there. FW_AmbientColor is not declared here, so a shader that reads it has to
// declare it.
const char* GLProgram::BUILTIN_UNIFORM_PRELUDE = "uniform mat4 FW_PMatrix;\n"
                                                 "uniform mat4 FW_MultiViewPMatrix[4];\n"
                                                 "uniform mat4 FW_MVMatrix;\n"
                                                 "uniform mat4 FW_MVPMatrix;\n"
                                                 "uniform mat4 FW_MultiViewMVPMatrix[4];\n"
                                                 "uniform mat3 FW_NormalMatrix;\n"
                                                 "uniform vec4 FW_Time;\n"
                                                 "uniform vec4 FW_SinTime;\n"
                                                 "uniform vec4 FW_CosTime;\n"
                                                 "uniform vec4 FW_Random01;\n"
                                                 "uniform sampler2D FW_Texture0;\n"
                                                 "uniform sampler2D FW_Texture1;\n"
                                                 "uniform sampler2D FW_Texture2;\n"
                                                 "uniform sampler2D FW_Texture3;\n"
                                                 "//FW INCLUDES END\n\n";

// setUniformsForBuiltins() passes matrices[0].m with a count of 4, so the GL reads 64 floats in a
// row across four Mat4 objects. Padding or an extra member in Mat4 would shift the second and
// later matrices.
static_assert(sizeof(Mat4) == 16 * sizeof(GLfloat), "matrix arrays are sent to the GL as packed floats");

namespace {

// Used when the caller gives no headers of its own. GLSL ES has no default float precision in
// fragment shaders, so without such a line a float declaration there does not compile.
const char* const kVertexPrecision = "precision highp float;\n precision highp int;\n";
const char* const kFragmentPrecision = "precision mediump float;\n precision mediump int;\n";

// The attributes every program gets at fixed locations before linking; the
// others (skinning, tangent frame) are placed by the linker.
constexpr int kBoundAttributeCount = 7;

// Indexed by the UNIFORM_ constants: updateUniforms() stores the location of name i in slot i, and
// the rest of the class reads the slots by constant. A new entry has to take the same position
// here as in the enum.
const char* const kBuiltinUniformNames[GLProgram::UNIFORM_MAX] = {
    "FW_AmbientColor", "FW_PMatrix",  "FW_MultiViewPMatrix", "FW_MVMatrix", "FW_MVPMatrix", "FW_MultiViewMVPMatrix",
    "FW_NormalMatrix", "FW_Time",     "FW_SinTime",          "FW_CosTime",  "FW_Random01",  "FW_Texture0",
    "FW_Texture1",     "FW_Texture2", "FW_Texture3",
};

// The position in this list is the attribute number, and for the first kBoundAttributeCount names
// also the GL location: a_position is 0 and a_normal is 6. Moving a name moves its vertex stream.
// `number` is not checked and has to be below VERTEX_ATTRIB_MAX.
const char* attributeName(int number)
{
    static const char* const names[GLProgram::VERTEX_ATTRIB_MAX] = {
        "a_position", "a_color",       "a_texCoord",   "a_texCoord1", "a_texCoord2", "a_texCoord3",
        "a_normal",   "a_blendWeight", "a_blendIndex", "a_tangent",   "a_binormal",
    };
    return names[number];
}

// "A 1;;B" becomes "\n#define A 1\n#define B\n": one line per non-empty piece.
std::string convertDefines(const std::string& defines)
{
    if (defines.empty()) {
        return std::string();
    }
    std::string text = defines;
    // Closing the last piece with a separator lets the loop below treat it like the others.
    if (text.back() != ';') {
        text += ';';
    }
    std::string converted;
    size_t start = 0;
    // With "A 1;;B;" the separators are at 3, 4 and 6, which gives the pieces "A 1", an empty one
    // that is skipped, and "B". Pieces are copied as they are, so a value follows its name after a
    // space, as in a #define line, and not after an equals sign.
    for (size_t end = text.find(';'); end != std::string::npos; start = end + 1, end = text.find(';', start)) {
        if (end > start) {
            converted += "\n#define ";
            converted.append(text, start, end - start);
        }
    }
    converted += '\n';
    return converted;
}

// Draws from the process-wide rand() sequence, so each call also moves on what other users of
// rand() get.
float randomUnit()
{
    // rand() scaled by 2^-31 lies in [0, 1); the float rounding of values just
    // below 1 is clamped so the bound holds after the conversion too.
    const float value = static_cast<float>(static_cast<double>(std::rand()) * (1.0 / 2147483648.0));
    // For example 2147483647 scales to about 0.9999999995, which rounds to 1.0f as a float; the
    // clamp turns it into about 0.99999994, the largest float below 1.
    return std::min(value, std::nextafter(1.0f, 0.0f));
}

// Calls fn(name, size, type, maxLength) for each active attribute or uniform
// of a linked program, as getActive (glGetActiveAttrib or glGetActiveUniform)
// reports it; countName and maxLengthName are the matching program queries.
// Without any, the program's info log is read (and nothing is called).
template <class GetActive, class Fn>
void forEachActive(GLuint program, GLenum countName, GLenum maxLengthName, GetActive getActive, Fn&& fn)
{
    GLint count = 0;
    glGetProgramiv(program, countName, &count);
    if (count < 1) {
        GLchar log[1024];
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        return;
    }
    GLint maxLength = 0;
    glGetProgramiv(program, maxLengthName, &maxLength);
    if (maxLength <= 0) {
        return;
    }
    // The GL's maximum length counts the terminator. The extra element is for the '\0' written
    // after each query, so the name ends inside the buffer whatever the query wrote.
    std::vector<GLchar> name(static_cast<size_t>(maxLength) + 1);
    for (GLint i = 0; i < count; ++i) {
        GLint size = 0;
        GLenum type = 0;
        getActive(program, static_cast<GLuint>(i), maxLength, nullptr, &size, &type, name.data());
        name[static_cast<size_t>(maxLength)] = '\0';
        fn(name.data(), size, type, maxLength);
    }
}

} // namespace

// The locations mean nothing until updateUniforms() has filled them from a linked program.
GLProgram::GLProgram()
{
    std::fill(std::begin(_builtInUniforms), std::end(_builtInUniforms), 0);
}

GLProgram::~GLProgram()
{
    // The shader names are still set here when link() was not reached or did not succeed; a
    // successful link() has already deleted them and zeroed the fields.
    if (_vertShader) {
        glDeleteShader(_vertShader);
    }
    if (_fragShader) {
        glDeleteShader(_fragShader);
    }
    _vertShader = _fragShader = 0;
    if (_program) {
        // Deleted through the GL:: layer that use() also binds through, not with a direct
        // glDeleteProgram().
        GL::deleteProgram(_program);
    }
}

GLProgram* GLProgram::createWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray)
{
    return createWithByteArrays(vShaderByteArray, fShaderByteArray, "", "");
}

// The single extra string holds defines. In the overload with two strings the third argument is
// the headers instead, so adding an argument changes what the third one means.
GLProgram* GLProgram::createWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray,
                                           const std::string& compileTimeDefines)
{
    return createWithByteArrays(vShaderByteArray, fShaderByteArray, "", compileTimeDefines);
}

GLProgram* GLProgram::createWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray,
                                           const std::string& compileTimeHeaders, const std::string& compileTimeDefines)
{
    return createInitialized<GLProgram>([&](GLProgram* program) {
        if (!program->initWithByteArrays(vShaderByteArray, fShaderByteArray, compileTimeHeaders, compileTimeDefines)) {
            return false;
        }
        // The order matters: uniform locations exist only once the program is linked, and
        // updateUniforms() reads them.
        program->link();
        program->updateUniforms();
        return true;
    });
}

GLProgram* GLProgram::createWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename)
{
    return createWithFilenames(vShaderFilename, fShaderFilename, "", "");
}

GLProgram* GLProgram::createWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                                          const std::string& compileTimeDefines)
{
    return createWithFilenames(vShaderFilename, fShaderFilename, "", compileTimeDefines);
}

GLProgram* GLProgram::createWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                                          const std::string& compileTimeHeaders, const std::string& compileTimeDefines)
{
    return createInitialized<GLProgram>([&](GLProgram* program) {
        if (!program->initWithFilenames(vShaderFilename, fShaderFilename, compileTimeHeaders, compileTimeDefines)) {
            return false;
        }
        program->link();
        program->updateUniforms();
        return true;
    });
}

bool GLProgram::initWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray)
{
    return initWithByteArrays(vShaderByteArray, fShaderByteArray, "", "");
}

bool GLProgram::initWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray,
                                   const std::string& compileTimeDefines)
{
    return initWithByteArrays(vShaderByteArray, fShaderByteArray, "", compileTimeDefines);
}

// Builds a new program object with its shaders compiled and attached but not linked. link() and
// then updateUniforms() have to follow before it can draw. The three-argument overload passes its
// string on as defines.
bool GLProgram::initWithByteArrays(const GLchar* vShaderByteArray, const GLchar* fShaderByteArray,
                                   const std::string& compileTimeHeaders, const std::string& compileTimeDefines)
{
    // A second init on a live program would otherwise orphan its GL objects.
    if (_vertShader) {
        glDeleteShader(_vertShader);
    }
    if (_fragShader) {
        glDeleteShader(_fragShader);
    }
    if (_program) {
        GL::deleteProgram(_program);
    }

    _program = glCreateProgram();
    const std::string defines = convertDefines(compileTimeDefines);

    // Cleared before compiling, because the names deleted above may still be in the fields and a
    // null source leaves its field untouched.
    _vertShader = _fragShader = 0;
    // A null source leaves that stage out. When compilation fails, the shader object stays in its
    // field, so getVertexShaderLog() or getFragmentShaderLog() can still read why; the next init
    // or the destructor deletes it.
    if (vShaderByteArray &&
        !compileShader(&_vertShader, GL_VERTEX_SHADER, vShaderByteArray, compileTimeHeaders, defines)) {
        return false;
    }
    if (fShaderByteArray &&
        !compileShader(&_fragShader, GL_FRAGMENT_SHADER, fShaderByteArray, compileTimeHeaders, defines)) {
        return false;
    }
    if (_vertShader) {
        glAttachShader(_program, _vertShader);
    }
    if (_fragShader) {
        glAttachShader(_program, _fragShader);
    }
    // The new program starts with its own uniform values. Were the bytes of the old one kept, a
    // value equal to the last one sent there would be taken as already set and not uploaded.
    clearUniformCache();
    return true;
}

bool GLProgram::initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename)
{
    return initWithFilenames(vShaderFilename, fShaderFilename, "", "");
}

bool GLProgram::initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                                  const std::string& compileTimeDefines)
{
    return initWithFilenames(vShaderFilename, fShaderFilename, "", compileTimeDefines);
}

// Both sources are held in local strings until the init returns, which is long enough because
// glShaderSource() copies the text. c_str() is not null, so an empty text is compiled as an empty
// shader and not left out as a null source would be.
bool GLProgram::initWithFilenames(const std::string& vShaderFilename, const std::string& fShaderFilename,
                                  const std::string& compileTimeHeaders, const std::string& compileTimeDefines)
{
    FileUtils* fileUtils = FileUtils::getInstance();
    const std::string vertexSource = fileUtils->getStringFromFile(fileUtils->fullPathForFilename(vShaderFilename));
    const std::string fragmentSource = fileUtils->getStringFromFile(fileUtils->fullPathForFilename(fShaderFilename));
    return initWithByteArrays(vertexSource.c_str(), fragmentSource.c_str(), compileTimeHeaders, compileTimeDefines);
}

// Creates and compiles one shader and leaves its name in *shader whether or not it compiles, so
// the caller can read the log and owns the object in both cases.
bool GLProgram::compileShader(GLuint* shader, GLenum type, const GLchar* source, const std::string& headers,
                              const std::string& convertedDefines)
{
    // A caller's headers replace the precision lines and are not added to them, so they have to
    // set the precision a fragment shader needs. They come first in the source, which is where
    // GLSL wants a #version line. If they end in a directive they need a final newline, or the
    // prelude runs into it.
    const char* header =
        !headers.empty() ? headers.c_str() : (type == GL_VERTEX_SHADER ? kVertexPrecision : kFragmentPrecision);
    // The defines come after the prelude, so their macros cannot alter the built-in declarations,
    // and before the source, which can test them.
    const GLchar* sources[] = {header, BUILTIN_UNIFORM_PRELUDE, convertedDefines.c_str(), source};

    *shader = glCreateShader(type);
    // A null length array tells the GL that each of the four strings is null-terminated.
    glShaderSource(*shader, 4, sources, nullptr);
    glCompileShader(*shader);

    GLint status = 0;
    glGetShaderiv(*shader, GL_COMPILE_STATUS, &status);
    return status == GL_TRUE;
}

// Links the attached shaders, then fills the attribute and uniform records. Returns false without
// a program, as after an earlier failed link. Built-in uniform locations are not read here;
// updateUniforms() has to follow.
bool GLProgram::link()
{
    if (_program == 0) {
        return false;
    }
    // Bindings take effect at the next link, so this has to come before glLinkProgram(). With the
    // same locations in each program, vertex data can be set up without asking which program is in
    // use. Names the shader does not have are ignored by the GL.
    for (int number = 0; number < kBoundAttributeCount; ++number) {
        glBindAttribLocation(_program, static_cast<GLuint>(number), attributeName(number));
    }
    glLinkProgram(_program);

    GLint status = GL_TRUE;
    glGetProgramiv(_program, GL_LINK_STATUS, &status);
    if (status == GL_FALSE) {
        // The shaders are kept on this path, so their logs can still be read; the destructor or
        // the next init deletes them.
        GL::deleteProgram(_program);
        _program = 0;
        return false;
    }

    parseVertexAttribs();
    parseUniforms();

    // An attached shader is only marked for deletion and lives until the program goes, so the
    // program stays whole. Zeroing the names keeps the destructor from deleting them a second
    // time.
    if (_vertShader) {
        glDeleteShader(_vertShader);
    }
    if (_fragShader) {
        glDeleteShader(_fragShader);
    }
    _vertShader = _fragShader = 0;
    return status == GL_TRUE;
}

// Records each active attribute under its name, for getVertexAttrib(). The index is asked for by
// name because the position in the GL's active list is not the attribute's location.
void GLProgram::parseVertexAttribs()
{
    forEachActive(_program, GL_ACTIVE_ATTRIBUTES, GL_ACTIVE_ATTRIBUTE_MAX_LENGTH, glGetActiveAttrib,
                  [this](const GLchar* name, GLint size, GLenum type, GLint) {
                      VertexAttrib& attribute = _vertexAttribs[name];
                      attribute.name = name;
                      attribute.size = size;
                      attribute.type = type;
                      attribute.index = static_cast<GLuint>(glGetAttribLocation(_program, name));
                  });
}

void GLProgram::parseUniforms()
{
    // Records of uniforms this link no longer has stay alive for the program
    // states that point at them, but can no longer reach a location.
    for (auto& entry : _userUniforms) {
        entry.second.location = -1;
    }

    forEachActive(_program, GL_ACTIVE_UNIFORMS, GL_ACTIVE_UNIFORM_MAX_LENGTH, glGetActiveUniform,
                  [this](const GLchar* reported, GLint size, GLenum type, GLint maxLength) {
                      std::string name = reported;
                      // Built-ins are handled by updateUniforms() through a fixed table, so
                      // getUniform() does not find them. The prefix is thus reserved: a shader's
                      // own uniform starting with FW_ gets no record.
                      if (name.compare(0, 3, "FW_") == 0) {
                          return;
                      }
                      // Arrays are reported as their first element: "u_c[0]" is "u_c".
                      if (maxLength > 3) {
                          const size_t bracket = name.rfind('[');
                          if (bracket != std::string::npos) {
                              name.resize(bracket);
                          }
                      }
                      const GLint location = glGetUniformLocation(_program, name.c_str());
                      // Takes an error flag off the GL without looking at it, so one raised by the
                      // lookup does not show up in a later, unrelated check.
                      glGetError();
                      // An existing record of the same name is overwritten in place, so a pointer
                      // from getUniform() sees the new location after a relink.
                      Uniform& uniform = _userUniforms[name];
                      uniform.location = location;
                      uniform.size = size;
                      uniform.type = type;
                      uniform.name = name;
                  });
}

// Has to run after each successful link, since linking may move locations. It leaves the program
// in use.
void GLProgram::updateUniforms()
{
    for (int i = 0; i < UNIFORM_MAX; ++i) {
        // For the array uniforms the plain name gives the location of element 0, which is where a
        // four-matrix upload starts.
        _builtInUniforms[i] = glGetUniformLocation(_program, kBuiltinUniformNames[i]);
    }
    _flags.usesP = _builtInUniforms[UNIFORM_P_MATRIX] != -1;
    _flags.usesMultiViewP = _builtInUniforms[UNIFORM_MULTIVIEW_P_MATRIX] != -1;
    _flags.usesMV = _builtInUniforms[UNIFORM_MV_MATRIX] != -1;
    _flags.usesMVP = _builtInUniforms[UNIFORM_MVP_MATRIX] != -1;
    _flags.usesMultiViewMVP = _builtInUniforms[UNIFORM_MULTIVIEW_MVP_MATRIX] != -1;
    _flags.usesNormal = _builtInUniforms[UNIFORM_NORMAL_MATRIX] != -1;
    // One flag covers three uniforms. setUniformsForBuiltins() then sends all three, and those the
    // shader lacks have location -1 and are dropped in updateUniformLocation().
    _flags.usesTime = _builtInUniforms[UNIFORM_TIME] != -1 || _builtInUniforms[UNIFORM_SIN_TIME] != -1 ||
                      _builtInUniforms[UNIFORM_COS_TIME] != -1;
    _flags.usesRandom = _builtInUniforms[UNIFORM_RANDOM01] != -1;

    // glUniform calls act on the program in use, so this has to come before the sampler units are
    // set.
    use();
    // FW_Texture0 to FW_Texture3 read texture units 0 to 3. The four UNIFORM_SAMPLER constants
    // have to be consecutive for UNIFORM_SAMPLER0 + k to work.
    for (int k = 0; k < 4; ++k) {
        const GLint location = _builtInUniforms[UNIFORM_SAMPLER0 + k];
        if (location != -1) {
            setUniformLocationWith1i(location, k);
        }
    }
}

void GLProgram::use()
{
    GL::useProgram(_program);
}

// Takes the model view from the director's matrix stack; the overload with an argument is for
// callers that hold their own. Both read the projection from the director.
void GLProgram::setUniformsForBuiltins()
{
    DirectorBridge* director = DirectorBridge::get();
    setUniformsForBuiltins(director ? director->getMatrix(DirectorBridge::MATRIX_STACK_MODELVIEW) : Mat4::IDENTITY);
}

// Sends the built-in uniforms that _flags marks as active, so matrix products and inverses are not
// computed for shaders that do not read them. The program has to be in use and updateUniforms()
// must have run.
void GLProgram::setUniformsForBuiltins(const Mat4& modelView)
{
    // Without a director the stacks are what a freshly reset one holds.
    DirectorBridge* director = DirectorBridge::get();
    const Mat4 projection = director ? director->getMatrix(DirectorBridge::MATRIX_STACK_PROJECTION) : Mat4::IDENTITY;
    // Capped at 4, the length of the shader arrays and of the local ones below.
    const size_t eyes = director ? std::min<size_t>(director->getProjectionMatrixStackSize(), 4) : 0;

    if (_flags.usesP) {
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_P_MATRIX], projection.m, 1);
    }
    if (_flags.usesMultiViewP) {
        // Slots without an eye stay identity, so the upload has four defined matrices. With two
        // eyes, slots 0 and 1 hold projections and slots 2 and 3 identity.
        Mat4 matrices[4] = {Mat4::IDENTITY, Mat4::IDENTITY, Mat4::IDENTITY, Mat4::IDENTITY};
        for (size_t i = 0; i < eyes; ++i) {
            matrices[i] = director->getProjectionMatrix(i);
        }
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MULTIVIEW_P_MATRIX], matrices[0].m, 4);
    }
    if (_flags.usesMV) {
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MV_MATRIX], modelView.m, 1);
    }
    if (_flags.usesMVP) {
        // The model view is the right operand, so it applies to the vertex first and the
        // projection second.
        const Mat4 mvp = projection * modelView;
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MVP_MATRIX], mvp.m, 1);
    }
    if (_flags.usesMultiViewMVP) {
        Mat4 matrices[4] = {Mat4::IDENTITY, Mat4::IDENTITY, Mat4::IDENTITY, Mat4::IDENTITY};
        // The model view is multiplied only into slots that have an eye; the others remain plain
        // identity.
        for (size_t i = 0; i < eyes; ++i) {
            matrices[i] = director->getProjectionMatrix(i) * modelView;
        }
        setUniformLocationWithMatrix4fv(_builtInUniforms[UNIFORM_MULTIVIEW_MVP_MATRIX], matrices[0].m, 4);
    }
    if (_flags.usesNormal) {
        // Normals need the inverse transpose to stay at right angles to a surface under uneven
        // scale. Scaling x by 2 turns the tangent (1, -1, 0) into (2, -1, 0) and gives the normal
        // (1, 1, 0) as (0.5, 1, 0), whose dot product is still 0. The translation is cleared
        // first, as directions do not move with position.
        Mat4 normal = modelView;
        normal.m[12] = normal.m[13] = normal.m[14] = 0.0f;
        normal.inverse();
        normal.transpose();
        // Takes the upper left 3x3 of the column-major matrix, which is why elements 3, 7 and 11
        // are passed over.
        const GLfloat normalMatrix[9] = {
            normal.m[0], normal.m[1], normal.m[2], normal.m[4],  normal.m[5],
            normal.m[6], normal.m[8], normal.m[9], normal.m[10],
        };
        setUniformLocationWithMatrix3fv(_builtInUniforms[UNIFORM_NORMAL_MATRIX], normalMatrix, 1);
    }
    if (_flags.usesTime) {
        // Time is the frame count times the frame interval, not a clock reading: 120 frames at
        // 1/60 s give 2, and FW_Time becomes (0.2, 2, 4, 8).
        const float time =
            director ? static_cast<float>(director->getTotalFrames() * director->getAnimationInterval()) : 0.0f;
        setUniformLocationF32(_builtInUniforms[UNIFORM_TIME], time / 10.0f, time, time * 2.0f, time * 4.0f);
        setUniformLocationF32(_builtInUniforms[UNIFORM_SIN_TIME], time / 8.0f, time / 4.0f, time / 2.0f,
                              std::sin(time));
        setUniformLocationF32(_builtInUniforms[UNIFORM_COS_TIME], time / 8.0f, time / 4.0f, time / 2.0f,
                              std::cos(time));
    }
    if (_flags.usesRandom) {
        // Drawn into named values first because C++ does not fix the order in which call arguments
        // are evaluated; this way x gets the first number and w the last.
        const float r1 = randomUnit();
        const float r2 = randomUnit();
        const float r3 = randomUnit();
        const float r4 = randomUnit();
        setUniformLocationF32(_builtInUniforms[UNIFORM_RANDOM01], r1, r2, r3, r4);
    }
}

// Forgets the GL names without deleting them, as suits a lost context, where the objects are
// already gone and the numbers may be given out anew. On a live context the objects would leak.
// The by-name records stay, so pointers from getUniform() remain usable, but init, link() and
// updateUniforms() have to run before the next draw.
void GLProgram::reset()
{
    _vertShader = _fragShader = 0;
    std::fill(std::begin(_builtInUniforms), std::end(_builtInUniforms), 0);
    _program = 0;
    clearUniformCache();
}

// Finds a shader's own uniform by its plain name, "u_c" for an array, or gives null. The record
// belongs to this program. One left from an earlier link has location -1, which the setters
// ignore.
const Uniform* GLProgram::getUniform(const std::string& name) const
{
    const auto it = _userUniforms.find(name);
    return it != _userUniforms.end() ? &it->second : nullptr;
}

const VertexAttrib* GLProgram::getVertexAttrib(const std::string& name) const
{
    const auto it = _vertexAttribs.find(name);
    return it != _vertexAttribs.end() ? &it->second : nullptr;
}

GLint GLProgram::getAttribLocation(const std::string& attributeName) const
{
    return glGetAttribLocation(_program, attributeName.c_str());
}

// Asks the GL directly and not the records, so it also answers for FW_ names and for single
// elements such as "u_c[2]". Gives -1 when the uniform is not active.
GLint GLProgram::getUniformLocation(const std::string& uniformName) const
{
    return glGetUniformLocation(_program, uniformName.c_str());
}

// Works from the next link on. link() then binds the first seven names of attributeName() again,
// so a different index given here for one of those, such as a_position, does not last.
void GLProgram::bindAttribLocation(const std::string& attributeName, GLuint index) const
{
    glBindAttribLocation(_program, index, attributeName.c_str());
}

GLint GLProgram::getBuiltinUniformLocation(int which) const
{
    return which >= 0 && which < UNIFORM_MAX ? _builtInUniforms[which] : -1;
}

std::string GLProgram::logForShader(GLuint shader) const
{
    // Starting at 0 makes the result an empty string when the GL rejects the name and writes
    // nothing, as with the 0 left in the fields after a successful link.
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length < 1) {
        return std::string();
    }
    std::vector<GLchar> log(static_cast<size_t>(length) + 1, '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    return std::string(log.data());
}

std::string GLProgram::getVertexShaderLog() const
{
    return logForShader(_vertShader);
}

std::string GLProgram::getFragmentShaderLog() const
{
    return logForShader(_fragShader);
}

std::string GLProgram::getDescription() const
{
    char text[128];
    std::snprintf(text, sizeof(text), "<GLProgram = %08zX | Program = %i, VertexShader = %i, FragmentShader = %i>",
                  reinterpret_cast<size_t>(this), static_cast<int>(_program), static_cast<int>(_vertShader),
                  static_cast<int>(_fragShader));
    return text;
}

// Tells whether `bytes` bytes at `data` differ from what was last sent to `location`, and
// remembers them if so. A true result obliges the caller to send them, since the record already
// counts them as sent. The negative location of an inactive uniform gives false, so setters can be
// called without checking for it.
bool GLProgram::updateUniformLocation(GLint location, const void* data, size_t bytes)
{
    if (location < 0) {
        return false;
    }
    const auto it = _hashForUniforms.find(location);
    if (it == _hashForUniforms.end()) {
        const auto* begin = static_cast<const unsigned char*>(data);
        _hashForUniforms.emplace(location, std::vector<unsigned char>(begin, begin + bytes));
        return true;
    }
    std::vector<unsigned char>& block = it->second;
    // A block grows but does not shrink, as the GL keeps array elements a shorter upload does not
    // reach. After four vec4 (64 bytes), sending one compares and replaces the first 16 bytes and
    // the other 48 stay as they were. An upload longer than the block has elements not recorded
    // yet, so it goes out without a comparison.
    if (block.size() < bytes) {
        block.resize(bytes);
    } else if (std::memcmp(block.data(), data, bytes) == 0) {
        return false;
    }
    std::memcpy(block.data(), data, bytes);
    return true;
}

// For the array setters: `width` is the number of values in one element and `count` the number of
// elements, so two vec3 of floats compare 4 * 3 * 2 = 24 bytes. The GL gets the element count, not
// the value count.
template <typename T, typename Send>
void GLProgram::sendIfChanged(GLint location, const T* values, unsigned int width, unsigned int count, Send send)
{
    if (updateUniformLocation(location, values, sizeof(T) * width * count)) {
        send(location, static_cast<GLsizei>(count), values);
    }
}

// For setters that take separate values: they are packed into an array for the comparison, in the
// layout the array setters use, so both kinds can serve the same location.
template <typename Send, typename T, typename... More>
void GLProgram::sendValuesIfChanged(GLint location, Send send, T first, More... more)
{
    const T packed[] = {first, more...};
    if (updateUniformLocation(location, packed, sizeof(packed))) {
        send(location, first, more...);
    }
}

void GLProgram::clearUniformCache()
{
    _hashForUniforms.clear();
}

// Also the setter for samplers, which the GL accepts as integers only.
void GLProgram::setUniformLocationWith1i(GLint location, GLint i1)
{
    sendValuesIfChanged(location, glUniform1i, i1);
}

void GLProgram::setUniformLocationWith2iv(GLint location, const GLint* ints, unsigned int numberOfArrays)
{
    sendIfChanged(location, ints, 2, numberOfArrays, glUniform2iv);
}

void GLProgram::setUniformLocationWith3iv(GLint location, const GLint* ints, unsigned int numberOfArrays)
{
    sendIfChanged(location, ints, 3, numberOfArrays, glUniform3iv);
}

void GLProgram::setUniformLocationWith4iv(GLint location, const GLint* ints, unsigned int numberOfArrays)
{
    sendIfChanged(location, ints, 4, numberOfArrays, glUniform4iv);
}

void GLProgram::setUniformLocationF32(GLint location, GLfloat f1)
{
    sendValuesIfChanged(location, glUniform1f, f1);
}

void GLProgram::setUniformLocationF32(GLint location, GLfloat f1, GLfloat f2)
{
    sendValuesIfChanged(location, glUniform2f, f1, f2);
}

void GLProgram::setUniformLocationF32(GLint location, GLfloat f1, GLfloat f2, GLfloat f3)
{
    sendValuesIfChanged(location, glUniform3f, f1, f2, f3);
}

void GLProgram::setUniformLocationF32(GLint location, GLfloat f1, GLfloat f2, GLfloat f3, GLfloat f4)
{
    sendValuesIfChanged(location, glUniform4f, f1, f2, f3, f4);
}

void GLProgram::setUniformLocationWith1fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays)
{
    sendIfChanged(location, floats, 1, numberOfArrays, glUniform1fv);
}

void GLProgram::setUniformLocationWith2fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays)
{
    sendIfChanged(location, floats, 2, numberOfArrays, glUniform2fv);
}

void GLProgram::setUniformLocationWith3fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays)
{
    sendIfChanged(location, floats, 3, numberOfArrays, glUniform3fv);
}

void GLProgram::setUniformLocationWith4fv(GLint location, const GLfloat* floats, unsigned int numberOfArrays)
{
    sendIfChanged(location, floats, 4, numberOfArrays, glUniform4fv);
}

// Matrices are column-major, and the transpose argument is GL_FALSE because OpenGL ES 2.0 accepts
// no other value. The lambda supplies it, so that sendIfChanged() can call matrix and vector
// uploads alike. The width is the number of floats per matrix: 4 here, 9 and 16 in the two setters
// below.
void GLProgram::setUniformLocationWithMatrix2fv(GLint location, const GLfloat* matrixArray,
                                                unsigned int numberOfMatrices)
{
    sendIfChanged(location, matrixArray, 4, numberOfMatrices, [](GLint at, GLsizei count, const GLfloat* values) {
        glUniformMatrix2fv(at, count, GL_FALSE, values);
    });
}

void GLProgram::setUniformLocationWithMatrix3fv(GLint location, const GLfloat* matrixArray,
                                                unsigned int numberOfMatrices)
{
    sendIfChanged(location, matrixArray, 9, numberOfMatrices, [](GLint at, GLsizei count, const GLfloat* values) {
        glUniformMatrix3fv(at, count, GL_FALSE, values);
    });
}

void GLProgram::setUniformLocationWithMatrix4fv(GLint location, const GLfloat* matrixArray,
                                                unsigned int numberOfMatrices)
{
    sendIfChanged(location, matrixArray, 16, numberOfMatrices, [](GLint at, GLsizei count, const GLfloat* values) {
        glUniformMatrix4fv(at, count, GL_FALSE, values);
    });
}

} // namespace fw
