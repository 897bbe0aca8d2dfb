/*
 * Checks the cache of built-in programs on a real GL: what is linked and in which order, where
 * attributes and uniforms end up, and what a light configuration event, a replacement or a reload
 * changes. The first getInstance builds the built-ins, and GLCallRecorder logs the GL calls this
 * makes. Later steps clear the log first, so their counts cover just what follows. A reload keeps
 * the GLProgram object and gives it a new GL program, which is why tests compare pointers and GL
 * names separately. The last case compiles the lit shader texts directly, without the cache's
 * stored programs.
 */
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "GLTestContext.h"
#include "renderer/GLProgram.h"
#include "renderer/GLProgramCache.h"
#include "renderer/Shaders.h"

namespace fw::test {
namespace {

// The built-in keys in load order (type 26 comes before type 25).
const char* const kKeys[] = {
    "ShaderPositionTextureColor",
    "ShaderPositionTextureColor_noMVP",
    "ShaderPositionTextureColorAlphaTest",
    "ShaderPositionTextureColorAlphaTest_NoMV",
    "ShaderPositionColor",
    "ShaderPositionColorTexAsPointsize",
    "ShaderPositionColor_noMVP",
    "ShaderPositionTexture",
    "ShaderPositionTexture_uColor",
    "ShaderPositionTextureA8Color",
    "ShaderPosition_uColor",
    "ShaderPositionLengthTextureColor",
    "ShaderLabelDFNormal",
    "ShaderLabelDFGlow",
    "ShaderUIGrayScale",
    "ShaderLabelNormal",
    "ShaderLabelOutline",
    "Shader3DPosition",
    "Shader3DPositionTexture",
    "Shader3DSkinPositionTexture",
    "Shader3DPositionNormal",
    "Shader3DPositionNormalTexture",
    "Shader3DSkinPositionNormalTexture",
    "Shader3DPositionBumpedNormalTexture",
    "Shader3DSkinPositionBumpedNormalTexture",
    "Shader3DParticleColor",
    "Shader3DParticleTexture",
    "Shader3DSkybox",
    "Shader3DTerrain",
    "ShaderCameraClear",
    "#ShaderETC1ASPositionTextureColor",
    "#ShaderETC1ASPositionTextureColor_noMVP",
    "#ShaderETC1ASPositionTextureGray",
    "#ShaderETC1ASPositionTextureGray_noMVP",
};
// 34 keys: the thirty numbered types 0 to 29, then the four alpha-companion programs, whose keys
// begin with "#".
constexpr size_t kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);
// The programs whose texts depend on the light counts, in load order. The last two also use normal
// mapping, and the event test relies on them being relinked last.
const char* const kLitKeys[] = {
    "Shader3DPositionNormal",
    "Shader3DPositionNormalTexture",
    "Shader3DSkinPositionNormalTexture",
    "Shader3DPositionBumpedNormalTexture",
    "Shader3DSkinPositionBumpedNormalTexture",
};

using GLProgramCacheTest = GLTest;

TEST_F(GLProgramCacheTest, BuildsEveryBuiltinOnceInTableOrder)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    ASSERT_NE(cache, nullptr);
    const auto links = GLCallRecorder::callsNamed("glLinkProgram");
    ASSERT_EQ(links.size(), kKeyCount);
    // The recorded argument of glLinkProgram is the GL program's name, so link i must belong to
    // key i. This ties the order of kKeys to the cache's load order: a built-in added to the cache
    // needs its row here at the same place.
    for (size_t i = 0; i < kKeyCount; ++i) {
        GLProgram* program = cache->getGLProgram(kKeys[i]);
        ASSERT_NE(program, nullptr) << kKeys[i];
        EXPECT_NE(program->getProgram(), 0u) << kKeys[i] << " does not link";
        EXPECT_EQ(links[i].ints[0], program->getProgram()) << kKeys[i] << " is linked out of order";
        EXPECT_EQ(program->getReferenceCount(), 1u) << "the cache holds the construction's reference";
    }

    // A second getInstance and a second load must both find the keys filled. Building again would
    // replace programs that callers may still point to.
    GLCallRecorder::clear();
    EXPECT_EQ(GLProgramCache::getInstance(), cache);
    cache->loadDefaultGLPrograms();
    EXPECT_EQ(GLCallRecorder::count("glLinkProgram"), 0u) << "present keys keep their programs";
    EXPECT_EQ(cache->getGLProgram("NoSuchShader"), nullptr);
}

TEST_F(GLProgramCacheTest, BuiltinsHaveTheirAttributeLocationsAndUniforms)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    // The fixed locations that vertex data is sent to. An attribute with a name outside this map
    // is not checked here.
    const std::map<std::string, GLuint> bound = {
        {"a_position", 0},
        {"a_color", 1},
        {"a_texCoord", 2},
        {"a_normal", 6},
    };
    for (const char* key : kKeys) {
        GLProgram* program = cache->getGLProgram(key);
        ASSERT_NE(program, nullptr);
        // A program without listed attributes would pass the loop below without a single
        // comparison, so that is ruled out first.
        ASSERT_FALSE(program->getVertexAttribs().empty()) << key;
        for (const auto& attribute : program->getVertexAttribs()) {
            const auto it = bound.find(attribute.first);
            if (it != bound.end()) {
                EXPECT_EQ(attribute.second.index, it->second) << key << " " << attribute.first;
            }
        }
    }

    // What a linked program must expose. The GL drops uniforms that do not affect the output, so a
    // row may list just those the shader really uses; a dropped one has location -1, or a null
    // getUniform.
    struct Expect {
        const char* key;
        std::vector<int> builtins; // built-in uniforms the program uses
        std::vector<const char*> uniforms;
    };
    const Expect expectations[] = {
        {"ShaderPositionTextureColor", {GLProgram::UNIFORM_MVP_MATRIX, GLProgram::UNIFORM_SAMPLER0}, {}},
        {"ShaderPositionTextureColor_noMVP", {GLProgram::UNIFORM_P_MATRIX, GLProgram::UNIFORM_SAMPLER0}, {}},
        {"ShaderPositionTextureColorAlphaTest", {GLProgram::UNIFORM_MVP_MATRIX}, {}},
        {"ShaderPosition_uColor", {GLProgram::UNIFORM_MVP_MATRIX}, {"u_color", "u_pointSize"}},
        {"ShaderLabelOutline", {GLProgram::UNIFORM_SAMPLER0}, {"u_effectColor", "u_textColor", "u_effectType"}},
        {"Shader3DSkinPositionTexture", {GLProgram::UNIFORM_MVP_MATRIX}, {"u_matrixPalette", "u_color"}},
        {"Shader3DPositionNormal",
         {GLProgram::UNIFORM_MV_MATRIX, GLProgram::UNIFORM_P_MATRIX, GLProgram::UNIFORM_NORMAL_MATRIX},
         {"u_DirLightSourceColor", "u_DirLightSourceDirection", "u_PointLightSourcePosition",
          "u_SpotLightSourceInnerAngleCos", "u_AmbientLightSourceColor", "u_color"}},
        {"Shader3DPositionBumpedNormalTexture",
         {GLProgram::UNIFORM_NORMAL_MATRIX, GLProgram::UNIFORM_SAMPLER0},
         {"u_normalTex", "u_DirLightSourceDirection", "u_SpotLightSourceDirection"}},
        {"Shader3DParticleTexture", {GLProgram::UNIFORM_P_MATRIX}, {"u_color"}},
        {"Shader3DSkybox", {}, {"u_cameraRot", "u_Env", "u_color"}},
        {"Shader3DTerrain",
         {GLProgram::UNIFORM_MVP_MATRIX},
         {"u_has_alpha", "u_alphaMap", "u_texture3", "u_detailSize", "u_lightDir", "u_lightMap"}},
        {"ShaderCameraClear", {}, {"depth"}},
        {"#ShaderETC1ASPositionTextureGray_noMVP",
         {GLProgram::UNIFORM_P_MATRIX, GLProgram::UNIFORM_SAMPLER0, GLProgram::UNIFORM_SAMPLER1},
         {}},
    };
    for (const Expect& e : expectations) {
        GLProgram* program = cache->getGLProgram(e.key);
        for (int builtin : e.builtins) {
            EXPECT_NE(program->getBuiltinUniformLocation(builtin), -1) << e.key << " built-in " << builtin;
        }
        for (const char* uniform : e.uniforms) {
            EXPECT_NE(program->getUniform(uniform), nullptr) << e.key << " " << uniform;
        }
    }
    // The opposite check: a built-in uniform that the program does not use must report -1 and not
    // some valid location.
    EXPECT_EQ(cache->getGLProgram("Shader3DSkybox")->getBuiltinUniformLocation(GLProgram::UNIFORM_MVP_MATRIX), -1);
    // For an array uniform, size is its number of elements, so this pins the palette length that
    // the shader text declares.
    EXPECT_EQ(cache->getGLProgram("Shader3DSkinPositionTexture")->getUniform("u_matrixPalette")->size, 180);
    GLint alphaUnit = -1;
    GLProgram* etc = cache->getGLProgram("#ShaderETC1ASPositionTextureColor");
    // Reads the value stored in the program itself. A sampler starts at 0 after a link, so a 1
    // shows that the build has already sent the unit for the alpha texture.
    glGetUniformiv(etc->getProgram(), etc->getBuiltinUniformLocation(GLProgram::UNIFORM_SAMPLER1), &alphaUnit);
    EXPECT_EQ(alphaUnit, 1);
}

TEST_F(GLProgramCacheTest, ProgramsWithTheirOwnAttributeNamesGetTheStandardLocations)
{
    // The attribute is the name expected in the glBindAttribLocation call. The linked program is
    // asked for the active name instead, so the call and its result are checked separately.
    struct Case {
        const char* key;
        const char* attribute;
        GLint location;
        const char* active; // the name the program's text reads it by
    };
    // Vertex data arrives at the standard locations whatever a program calls
    // it, so these names are bound there before the link.
    const Case cases[] = {
        {"ShaderPosition_uColor", "aVertex", GLProgram::VERTEX_ATTRIB_POSITION, "a_position"},
        {"ShaderPositionLengthTextureColor", "a_texcoord", GLProgram::VERTEX_ATTRIB_TEX_COORD, "a_texcoord"},
    };
    for (const Case& c : cases) {
        GLProgram* program = GLProgramCache::getInstance()->getGLProgram(c.key);
        ASSERT_NE(program, nullptr) << c.key;
        bool bound = false;
        // Walks the calls in the order they were made. A binding takes effect at the next link, so
        // the flag must already be set when this program's link comes up.
        for (const GLCall& call : GLCallRecorder::calls()) {
            if (call.name == "glBindAttribLocation" && call.text == c.attribute) {
                bound = true;
                EXPECT_EQ(call.ints[1], c.location) << c.key;
            }
            if (call.name == "glLinkProgram" && call.ints[0] == program->getProgram()) {
                EXPECT_TRUE(bound) << c.key << ": \"" << c.attribute << "\" is bound before the link";
            }
        }
        // Catches a binding that is absent from the whole log, even if the link was not recorded
        // either.
        EXPECT_TRUE(bound) << c.key;
        EXPECT_EQ(program->getAttribLocation(c.active), c.location) << c.key;
    }
}

TEST_F(GLProgramCacheTest, ConfigLoadedEventRelinksTheLitProgramsInPlace)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    // Building the cache has registered a single listener, the one that the event below reaches.
    ASSERT_EQ(director.listeners.size(), 1u);
    EXPECT_EQ(director.listeners[0]->getFixedPriority(), -1);
    // Keeps the object and its GL name for each key: after the event the object must be the same
    // for every key, the GL name just for the unlit ones.
    std::map<std::string, std::pair<GLProgram*, GLuint>> before;
    for (const char* key : kKeys) {
        before[key] = {cache->getGLProgram(key), cache->getGLProgram(key)->getProgram()};
    }
    GLCallRecorder::clear();

    director.dispatchCustomEvent("config_file_loaded");

    EXPECT_EQ(GLCallRecorder::count("glLinkProgram"), 5u);
    for (const char* key : kKeys) {
        GLProgram* program = cache->getGLProgram(key);
        EXPECT_EQ(program, before[key].first) << key << " is the same object";
        const bool lit = std::find(std::begin(kLitKeys), std::end(kLitKeys), std::string(key)) != std::end(kLitKeys);
        if (lit) {
            EXPECT_NE(program->getProgram(), 0u) << key;
            // The old name must no longer denote a program. This also fails if the lit program had
            // simply kept its old GL name.
            EXPECT_FALSE(glIsProgram(before[key].second)) << key << ": the replaced GL program is deleted";
        } else {
            EXPECT_EQ(program->getProgram(), before[key].second) << key << " is untouched";
        }
    }
    const auto sources = GLCallRecorder::callsNamed("glShaderSource");
    // Five programs with a vertex and a fragment shader each make ten sources.
    ASSERT_EQ(sources.size(), 10u);
    // The text must match character for character, including the space before each line end and
    // the blank lines between the defines. The counts are 1, 1 and 1 for the configuration in this
    // test.
    const std::string macros =
        "\n#define MAX_DIRECTIONAL_LIGHT_NUM 1 \n\n#define MAX_POINT_LIGHT_NUM 1 \n\n#define MAX_SPOT_LIGHT_NUM 1 \n";
    for (size_t i = 0; i < sources.size(); ++i) {
        EXPECT_NE(sources[i].text.find(macros), std::string::npos) << "source " << i;
        // Sources come in pairs per program: 0 to 5 belong to the three lit programs without
        // normal maps, 6 to 9 to the two with them.
        const bool normalMapped = i >= 6; // types 23 and 24
        // The define has to follow the light macros directly, and it must be absent from the first
        // six sources.
        EXPECT_EQ(sources[i].text.find(macros + "\n#define USE_NORMAL_MAPPING 1 \n") != std::string::npos, normalMapped)
            << "source " << i;
    }

    // A listener that outlived the cache could still be called by a later event, so destroying the
    // cache has to remove it.
    GLProgramCache::destroyInstance();
    EXPECT_TRUE(director.listeners.empty()) << "the listener goes with the cache";
}

TEST_F(GLProgramCacheTest, AddingTheStoredProgramChangesNoReferenceCount)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* stored = cache->getGLProgram("ShaderPositionColor");
    // The cache holds the single reference here. Releasing the stored program before retaining the
    // new one would take the count from 1 to 0 and destroy the very program being added.
    cache->addGLProgram(stored, "ShaderPositionColor");
    EXPECT_EQ(stored->getReferenceCount(), 1u);

    GLProgram* other = cache->getGLProgram("ShaderPositionTexture");
    // Keeps the program alive past its replacement so that its count can be read: 1 becomes 2 here
    // and falls back to 1 when the cache lets go.
    stored->retain();
    cache->addGLProgram(other, "ShaderPositionColor");
    EXPECT_EQ(stored->getReferenceCount(), 1u) << "the replaced program was released";
    // The same program now sits under two keys, and each entry holds a reference of its own.
    EXPECT_EQ(other->getReferenceCount(), 2u) << "the new one is retained";
    EXPECT_EQ(cache->getGLProgram("ShaderPositionColor"), other);
    // Gives up the test's own reference, the last one left after the replacement.
    stored->release();
}

TEST_F(GLProgramCacheTest, ReloadsRebuildInTheSameObjectsAndSkipEmptyKeys)
{
    GLProgramCache* cache = GLProgramCache::getInstance();
    GLProgram* sprite = cache->getGLProgram("ShaderPositionTextureColor");
    GLProgram* companion = cache->getGLProgram("#ShaderETC1ASPositionTextureColor");
    // The GL name and not the pointer is kept, because a rebuild would leave the pointer the same.
    const GLuint companionName = companion->getProgram();
    // A null program empties the key. One lit and one unlit key are emptied so that both kinds of
    // reload meet a gap: 30 - 2 = 28 links for the full reload and 5 - 1 = 4 for the lit one.
    cache->addGLProgram(nullptr, "Shader3DPositionNormal");
    cache->addGLProgram(nullptr, "ShaderPositionColor");
    GLCallRecorder::clear();

    cache->reloadDefaultGLPrograms();
    EXPECT_EQ(GLCallRecorder::count("glLinkProgram"), 28u) << "types 0-29 less the two emptied keys";
    EXPECT_EQ(cache->getGLProgram("ShaderPositionTextureColor"), sprite);
    EXPECT_NE(sprite->getProgram(), 0u);
    EXPECT_EQ(companion->getProgram(), companionName) << "alpha-companion programs are not rebuilt";

    GLCallRecorder::clear();
    cache->reloadDefaultGLProgramsRelativeToLights();
    EXPECT_EQ(GLCallRecorder::count("glLinkProgram"), 4u);
}

TEST_F(GLProgramCacheTest, LitTextsCompileForAnyLightCounts)
{
    struct Counts {
        int directional, point, spot;
    };
    // No lights at all, a different count for each kind, and one kind alone. The differing counts
    // 2, 3 and 4 would expose a swapped argument through the size of the point light array.
    const Counts counts[] = {{0, 0, 0}, {2, 3, 4}, {0, 2, 0}};
    const std::pair<const char*, const char*> pairs[] = {
        {shaders::positionNormalTexture3D_vert, shaders::colorNormal3D_frag},
        {shaders::positionNormalTexture3D_vert, shaders::colorNormalTexture3D_frag},
        {shaders::skinPositionNormalTexture3D_vert, shaders::colorNormalTexture3D_frag},
    };
    for (const Counts& c : counts) {
        for (const bool normalMapping : {false, true}) {
            // Puts the prefix together as the event test expects it from the cache: light macros
            // first, then the normal mapping define, then the shader text.
            std::string prefix = GLProgramCache::getShaderMacrosForLight(c.directional, c.point, c.spot);
            if (normalMapping) {
                prefix += "\n#define USE_NORMAL_MAPPING 1 \n";
            }
            for (const auto& pair : pairs) {
                const std::string vertex = prefix + pair.first;
                const std::string fragment = prefix + pair.second;
                // Created directly, so the cache's entries stay as they are. Three counts, two
                // mapping settings and three pairs make 18 programs.
                GLProgram* program = GLProgram::createWithByteArrays(vertex.c_str(), fragment.c_str());
                ASSERT_NE(program, nullptr) << prefix;
                ASSERT_NE(program->getProgram(), 0u) << prefix;
                EXPECT_NE(program->getUniform("u_color"), nullptr);
                // With a count of zero the array is not part of the program, so the lookup gives
                // null; otherwise its size equals the count that the macro set.
                const Uniform* pointColors = program->getUniform("u_PointLightSourceColor");
                if (c.point == 0) {
                    EXPECT_EQ(pointColors, nullptr);
                } else {
                    ASSERT_NE(pointColors, nullptr);
                    EXPECT_EQ(pointColors->size, c.point);
                }
                if (c.directional + c.point + c.spot == 0) {
                    EXPECT_EQ(program->getUniform("u_AmbientLightSourceColor"), nullptr)
                        << "without lights the colour is u_color alone";
                }
            }
        }
    }
}

} // namespace
} // namespace fw::test
