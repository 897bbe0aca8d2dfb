/*
 * Builds the engine's built-in shader programs from one table and stores them by key, next to
 * programs that other code adds. The first getInstance() runs init(), which walks the table; for
 * each absent key loadDefaultGLProgram compiles the texts, binds special attribute names, links
 * and looks up the uniforms. The two reload methods rebuild programs inside their existing
 * GLProgram objects, so pointers held elsewhere stay valid. One of them runs from an event
 * listener, since the light counts are compiled into the shader texts. The map owns one reference
 * to each program, and building needs a current GL context.
 */
#include "renderer/GLProgramCache.h"

#include <cstdio>
#include <new>

#include "base/Configuration.h"
#include "base/EventCustom.h"
#include "base/EventListenerCustom.h"
#include "base/fwMacros.h"
#include "renderer/DirectorBridge.h"
#include "renderer/GLProgram.h"
#include "renderer/GLStateCache.h"
#include "renderer/Shaders.h"

namespace fw {

GLProgramCache* GLProgramCache::s_instance = nullptr;

namespace {

// What a built-in needs beyond its texts: an attribute under a name of its own
// bound at a standard location, or the light-count macros.
enum class Extra { NONE, A_VERTEX, A_TEXCOORD, LIGHTS, LIGHTS_NORMAL_MAPPING };

// One row of the table below. The texts and the key are reached through a second pointer and read
// only when a program is built or looked up.
struct BuiltinProgram {
    // The number the reload methods select by. It is matched by value and not by position: row 26
    // stands before row 25.
    int type;
    const char* const* key;
    const char* const* vertex;
    const char* const* fragment;
    Extra extra;
};

// In load order. Pointers to the key and text constants, since those are
// initialised in other translation units.
const BuiltinProgram kBuiltins[] = {
    {0, &GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR, &shaders::positionTextureColor_vert,
     &shaders::positionTextureColor_frag, Extra::NONE},
    {1, &GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP, &shaders::positionTextureColor_noMVP_vert,
     &shaders::positionTextureColor_frag, Extra::NONE},
    {2, &GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST, &shaders::positionTextureColor_vert,
     &shaders::positionTextureColorAlphaTest_frag, Extra::NONE},
    {3, &GLProgram::SHADER_NAME_POSITION_TEXTURE_ALPHA_TEST_NO_MV, &shaders::positionTextureColor_noMVP_vert,
     &shaders::positionTextureColorAlphaTest_frag, Extra::NONE},
    {4, &GLProgram::SHADER_NAME_POSITION_COLOR, &shaders::positionColor_vert, &shaders::positionColor_frag,
     Extra::NONE},
    {5, &GLProgram::SHADER_NAME_POSITION_COLOR_TEXASPOINTSIZE, &shaders::positionColorTextureAsPointsize_vert,
     &shaders::positionColor_frag, Extra::NONE},
    {6, &GLProgram::SHADER_NAME_POSITION_COLOR_NO_MVP, &shaders::positionTextureColor_noMVP_vert,
     &shaders::positionColor_frag, Extra::NONE},
    {7, &GLProgram::SHADER_NAME_POSITION_TEXTURE, &shaders::positionTexture_vert, &shaders::positionTexture_frag,
     Extra::NONE},
    {8, &GLProgram::SHADER_NAME_POSITION_TEXTURE_U_COLOR, &shaders::positionTexture_vert,
     &shaders::positionTexture_uColor_frag, Extra::NONE},
    {9, &GLProgram::SHADER_NAME_POSITION_TEXTURE_A8_COLOR, &shaders::positionTextureColor_vert,
     &shaders::positionTextureA8Color_frag, Extra::NONE},
    {10, &GLProgram::SHADER_NAME_POSITION_U_COLOR, &shaders::position_uColor_vert, &shaders::positionColor_frag,
     Extra::A_VERTEX},
    {11, &GLProgram::SHADER_NAME_POSITION_LENGTH_TEXTURE_COLOR, &shaders::positionColorLengthTexture_vert,
     &shaders::positionColorLengthTexture_frag, Extra::A_TEXCOORD},
    {12, &GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_NORMAL, &shaders::positionTextureColor_vert,
     &shaders::labelDistanceFieldNormal_frag, Extra::NONE},
    {13, &GLProgram::SHADER_NAME_LABEL_DISTANCEFIELD_GLOW, &shaders::positionTextureColor_vert,
     &shaders::labelDistanceFieldGlow_frag, Extra::NONE},
    {14, &GLProgram::SHADER_NAME_POSITION_GRAYSCALE, &shaders::positionTextureColor_noMVP_vert,
     &shaders::positionGrayScale_frag, Extra::NONE},
    {15, &GLProgram::SHADER_NAME_LABEL_NORMAL, &shaders::positionTextureColor_vert, &shaders::labelNormal_frag,
     Extra::NONE},
    {16, &GLProgram::SHADER_NAME_LABEL_OUTLINE, &shaders::positionTextureColor_vert, &shaders::labelOutline_frag,
     Extra::NONE},
    {17, &GLProgram::SHADER_3D_POSITION, &shaders::positionTexture3D_vert, &shaders::color3D_frag, Extra::NONE},
    {18, &GLProgram::SHADER_3D_POSITION_TEXTURE, &shaders::positionTexture3D_vert, &shaders::colorTexture3D_frag,
     Extra::NONE},
    {19, &GLProgram::SHADER_3D_SKINPOSITION_TEXTURE, &shaders::skinPositionTexture3D_vert,
     &shaders::colorTexture3D_frag, Extra::NONE},
    {20, &GLProgram::SHADER_3D_POSITION_NORMAL, &shaders::positionNormalTexture3D_vert, &shaders::colorNormal3D_frag,
     Extra::LIGHTS},
    {21, &GLProgram::SHADER_3D_POSITION_NORMAL_TEXTURE, &shaders::positionNormalTexture3D_vert,
     &shaders::colorNormalTexture3D_frag, Extra::LIGHTS},
    {22, &GLProgram::SHADER_3D_SKINPOSITION_NORMAL_TEXTURE, &shaders::skinPositionNormalTexture3D_vert,
     &shaders::colorNormalTexture3D_frag, Extra::LIGHTS},
    {23, &GLProgram::SHADER_3D_POSITION_BUMPEDNORMAL_TEXTURE, &shaders::positionNormalTexture3D_vert,
     &shaders::colorNormalTexture3D_frag, Extra::LIGHTS_NORMAL_MAPPING},
    {24, &GLProgram::SHADER_3D_SKINPOSITION_BUMPEDNORMAL_TEXTURE, &shaders::skinPositionNormalTexture3D_vert,
     &shaders::colorNormalTexture3D_frag, Extra::LIGHTS_NORMAL_MAPPING},
    {26, &GLProgram::SHADER_3D_PARTICLE_COLOR, &shaders::particle3D_vert, &shaders::particleColor3D_frag, Extra::NONE},
    {25, &GLProgram::SHADER_3D_PARTICLE_TEXTURE, &shaders::particle3D_vert, &shaders::particleTexture3D_frag,
     Extra::NONE},
    {27, &GLProgram::SHADER_3D_SKYBOX, &shaders::skybox_vert, &shaders::skybox_frag, Extra::NONE},
    {28, &GLProgram::SHADER_3D_TERRAIN, &shaders::terrain_vert, &shaders::terrain_frag, Extra::NONE},
    {29, &GLProgram::SHADER_CAMERA_CLEAR, &shaders::cameraClear_vert, &shaders::cameraClear_frag, Extra::NONE},
    {30, &GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR, &shaders::positionTextureColor_vert,
     &shaders::etc1asPositionTextureColor_frag, Extra::NONE},
    {31, &GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_COLOR_NO_MVP, &shaders::positionTextureColor_noMVP_vert,
     &shaders::etc1asPositionTextureColor_frag, Extra::NONE},
    {32, &GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY, &shaders::positionTextureColor_vert,
     &shaders::etc1asPositionTextureGray_frag, Extra::NONE},
    {33, &GLProgram::SHADER_NAME_ETC1AS_POSITION_TEXTURE_GRAY_NO_MVP, &shaders::positionTextureColor_noMVP_vert,
     &shaders::etc1asPositionTextureGray_frag, Extra::NONE},
};

// Linear search by type number; null for a number that has no row.
const BuiltinProgram* findBuiltin(int type)
{
    for (const BuiltinProgram& builtin : kBuiltins) {
        if (builtin.type == type) {
            return &builtin;
        }
    }
    return nullptr;
}

// Starts and ends with a newline because a preprocessor directive needs a line to itself, between
// the light macros and the shader text.
const char* const kNormalMappingDefine = "\n#define USE_NORMAL_MAPPING 1 \n";
const char* const kConfigFileLoadedEvent = "config_file_loaded";

} // namespace

GLProgramCache* GLProgramCache::getInstance()
{
    // s_instance is set before init() runs, so a getInstance() call made while the programs load
    // gets this object and does not start a second one. The result is null when the allocation
    // fails.
    if (!s_instance) {
        s_instance = new (std::nothrow) GLProgramCache();
        if (s_instance && !s_instance->init()) {
            FW_SAFE_RELEASE_NULL(s_instance);
        }
    }
    return s_instance;
}

void GLProgramCache::destroyInstance()
{
    // Clears the pointer as well, so a later getInstance() builds a new cache with all the
    // built-ins.
    FW_SAFE_RELEASE_NULL(s_instance);
}

bool GLProgramCache::init()
{
    // The programs are loaded before the listener is registered, so the event finds them ready to
    // be rebuilt.
    loadDefaultGLPrograms();
    if (DirectorBridge* director = DirectorBridge::get()) {
        _configListener = EventListenerCustom::create(
            kConfigFileLoadedEvent, [this](EventCustom*) { reloadDefaultGLProgramsRelativeToLights(); });
        if (_configListener) {
            // This reference belongs to _configListener and is given back in the destructor.
            // Without a director there is no listener, and the lit programs keep their counts
            // until someone calls the reload directly.
            _configListener->retain();
            director->addEventListenerWithFixedPriority(_configListener, -1);
        }
    }
    return true;
}

GLProgramCache::~GLProgramCache()
{
    // The listener calls back into this cache, so it must not outlive it.
    if (_configListener) {
        // The director may already be gone at shutdown; then only the cache's own reference is
        // dropped.
        if (DirectorBridge* director = DirectorBridge::get()) {
            director->removeEventListener(_configListener);
        }
        _configListener->release();
        _configListener = nullptr;
    }
    // Entries can be null, because addGLProgram accepts a null program.
    for (auto& entry : _programs) {
        FW_SAFE_RELEASE(entry.second);
    }
}

GLProgram* GLProgramCache::getGLProgram(const std::string& key) const
{
    // Null has two meanings here: the key is absent, or it was stored with a null program.
    // loadDefaultGLPrograms searches the map itself because it must tell these apart.
    const auto it = _programs.find(key);
    return it != _programs.end() ? it->second : nullptr;
}

void GLProgramCache::addGLProgram(GLProgram* program, const std::string& key)
{
    const auto it = _programs.find(key);
    if (it != _programs.end()) {
        // Adding the same program again must leave the count alone: the release below could drop
        // the last reference before the retain is reached.
        if (it->second == program) {
            return;
        }
        FW_SAFE_RELEASE(it->second);
        // emplace() does not overwrite an existing key, so the old entry has to go first.
        _programs.erase(it);
    }
    FW_SAFE_RETAIN(program);
    _programs.emplace(key, program);
}

std::string GLProgramCache::getShaderMacrosForLight(int directionalLights, int pointLights, int spotLights)
{
    // The fixed text takes about 100 characters and each int at most 11, so 255 is enough. Counts
    // 1, 2 and 0 give three lines that define MAX_DIRECTIONAL_LIGHT_NUM as 1, MAX_POINT_LIGHT_NUM
    // as 2 and MAX_SPOT_LIGHT_NUM as 0.
    char text[255];
    std::snprintf(text, sizeof(text),
                  "\n#define MAX_DIRECTIONAL_LIGHT_NUM %d \n\n#define MAX_POINT_LIGHT_NUM %d \n\n#define "
                  "MAX_SPOT_LIGHT_NUM %d \n",
                  directionalLights, pointLights, spotLights);
    return text;
}

void GLProgramCache::loadDefaultGLPrograms()
{
    for (const BuiltinProgram& builtin : kBuiltins) {
        // Makes the method repeatable, and lets a program that was added earlier under a built-in
        // key stay in place.
        if (_programs.find(*builtin.key) != _programs.end()) {
            continue;
        }
        auto* program = new (std::nothrow) GLProgram();
        if (!program) {
            continue;
        }
        loadDefaultGLProgram(program, builtin.type);
        // The reference from new passes to the map, so there is no retain as in addGLProgram. The
        // object is stored whatever the build gave, which lets a later reload build it again.
        _programs.emplace(*builtin.key, program);
    }
}

void GLProgramCache::loadDefaultGLProgram(GLProgram* program, int type)
{
    const BuiltinProgram* builtin = findBuiltin(type);
    if (!builtin) {
        return;
    }
    // The counts are read from the configuration at build time and become constants in the shader,
    // so a changed configuration has no effect until the program is rebuilt.
    if (builtin->extra == Extra::LIGHTS || builtin->extra == Extra::LIGHTS_NORMAL_MAPPING) {
        Configuration* configuration = Configuration::getInstance();
        std::string prefix = getShaderMacrosForLight(configuration->getMaxSupportDirLightInShader(),
                                                     configuration->getMaxSupportPointLightInShader(),
                                                     configuration->getMaxSupportSpotLightInShader());
        if (builtin->extra == Extra::LIGHTS_NORMAL_MAPPING) {
            prefix += kNormalMappingDefine;
        }
        // Both stages get the same prefix, so that vertex and fragment shader agree on the array
        // sizes and on normal mapping.
        const std::string vertex = prefix + *builtin->vertex;
        const std::string fragment = prefix + *builtin->fragment;
        program->initWithByteArrays(vertex.c_str(), fragment.c_str());
    } else {
        program->initWithByteArrays(*builtin->vertex, *builtin->fragment);
        // A bound attribute location takes effect at the next link. The binding therefore comes
        // after the shaders are set up and before link(); after the link it would change nothing.
        if (builtin->extra == Extra::A_VERTEX) {
            program->bindAttribLocation("aVertex", GLProgram::VERTEX_ATTRIB_POSITION);
        } else if (builtin->extra == Extra::A_TEXCOORD) {
            // Draw nodes feed their texture coordinates at the standard
            // location; the linker would otherwise place this name anywhere.
            program->bindAttribLocation("a_texcoord", GLProgram::VERTEX_ATTRIB_TEX_COORD);
        }
    }
    program->link();
    // Uniform locations exist only in a linked program, so this must follow link().
    program->updateUniforms();
}

void GLProgramCache::reloadDefaultGLPrograms()
{
    // Goes by the table and not by the map, so programs stored under other keys are left as they
    // are.
    for (const BuiltinProgram& builtin : kBuiltins) {
        if (builtin.type > 29) {
            continue;
        }
        // Only addGLProgram can leave a key empty; there is nothing to rebuild then.
        GLProgram* program = getGLProgram(*builtin.key);
        if (!program) {
            continue;
        }
        // Only forgets the GL names. They died with the old context, and deleting the same numbers
        // now could hit objects of the new one.
        program->reset();
        loadDefaultGLProgram(program, builtin.type);
    }
}

void GLProgramCache::reloadDefaultGLProgramsRelativeToLights()
{
    // Types 20 to 24 are exactly the rows marked LIGHTS or LIGHTS_NORMAL_MAPPING, and each has a
    // row, so findBuiltin cannot return null here. A new lit built-in must be brought into this
    // range or the loop extended.
    for (int type = 20; type <= 24; ++type) {
        const BuiltinProgram* builtin = findBuiltin(type);
        GLProgram* program = getGLProgram(*builtin->key);
        if (!program) {
            continue;
        }
        // The context is alive here, unlike after a lost context: the old GL
        // program is deleted rather than forgotten, or every reload would leak one.
        if (program->getProgram() != 0) {
            GL::deleteProgram(program->getProgram());
        }
        // Comes after the deletion because reset() forgets the program name that the deletion
        // needs.
        program->reset();
        loadDefaultGLProgram(program, type);
    }
}

} // namespace fw
