// The GL enums name the recorded device's answers; nothing here calls GL.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "base/Configuration.h"
#include "base/EventCustom.h"

using fw::Configuration;
using fw::Value;

namespace {

// A fresh record per test, as after the director's reset.
class ConfigurationTest : public ::testing::Test {
protected:
    // getInstance makes a new record after a destroy, so values set and GPU facts gathered by an
    // earlier test cannot reach this one.
    void SetUp() override { Configuration::destroyInstance(); }
    void TearDown() override { Configuration::destroyInstance(); }
};

// A recorded device for the gathering: its strings, limits and pending errors.
struct FakeGL {
    std::map<unsigned int, const char*> strings;
    std::map<unsigned int, int> integers;
    // Works like GL's error queue in small: an unanswered getIntegerv adds one and a call to
    // getError takes one away.
    int pendingErrors = 0;
    // Makes getError report an error on each call whatever pendingErrors holds, as a lost context
    // can.
    bool errorsForever = false;
    int errorCalls = 0;
};
// The lambdas in fakeQueries capture nothing and read this pointer when they are called. A test
// must therefore point it at a live FakeGL before gatherGPUInfo and keep that object until the
// call returns.
FakeGL* g_fake = nullptr;

Configuration::GLQueries fakeQueries()
{
    Configuration::GLQueries q;
    q.getString = [](unsigned int name) -> const unsigned char* {
        auto it = g_fake->strings.find(name);
        // An unknown name answers null, as glGetString does when it fails, so the gathering has to
        // cope with null strings.
        return it == g_fake->strings.end() ? nullptr : reinterpret_cast<const unsigned char*>(it->second);
    };
    q.getIntegerv = [](unsigned int name, int* value) {
        auto it = g_fake->integers.find(name);
        if (it != g_fake->integers.end()) {
            *value = it->second;
        } else {
            g_fake->pendingErrors++; // GL_INVALID_ENUM, value untouched
        }
    };
    q.getError = []() -> unsigned int {
        g_fake->errorCalls++;
        if (g_fake->errorsForever) {
            return GL_INVALID_ENUM;
        }
        if (g_fake->pendingErrors > 0) {
            g_fake->pendingErrors--;
            return GL_INVALID_ENUM;
        }
        return GL_NO_ERROR;
    };
    return q;
}

FakeGL es2Device(const char* extensions)
{
    FakeGL gl;
    gl.strings = {{GL_VENDOR, "Acme"}, {GL_RENDERER, "Acme R1"}, {GL_VERSION, "OpenGL ES 2.0"}};
    // Null leaves the entry out, so the query itself answers null, which is a different case from
    // an extension string that is present but empty.
    if (extensions != nullptr) {
        gl.strings[GL_EXTENSIONS] = extensions;
    }
    // No GL_MAX_SAMPLES: a plain ES 2.0 context rejects it.
    gl.integers = {{GL_MAX_TEXTURE_SIZE, 4096}, {GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, 16}};
    return gl;
}

// Reads the answer stored in the dictionary. Tests check it beside the supports getters because
// the two can differ, as for ETC1 and S3TC.
bool flag(const char* key)
{
    return Configuration::getInstance()->getValue(key).asBool();
}

} // namespace

TEST_F(ConfigurationTest, StartsWithBuildFactsAndNoGPUFacts)
{
    Configuration* c = Configuration::getInstance();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getValue("fw.version").asString(), "fw-3.14.1");
    EXPECT_EQ(c->getValue("fw.compiled_with_profiler").getType(), Value::Type::BOOLEAN);
    EXPECT_FALSE(c->getValue("fw.compiled_with_profiler").asBool());
    EXPECT_TRUE(c->getValue("fw.compiled_with_gl_state_cache").asBool());
    EXPECT_EQ(c->getValue("fw.build_type").asString(), "RELEASE");
    // Before the gathering the key is absent and reads as a null Value. After a gathering without
    // a context it is a string Value instead, so the two states can be told apart.
    EXPECT_TRUE(c->getValue("gl.vendor").isNull());

    // Limits read 0 and extension answers read false until gatherGPUInfo has run, so code that
    // asks too early sees a device without features.
    EXPECT_EQ(c->getMaxTextureSize(), 0);
    EXPECT_EQ(c->getMaxTextureUnits(), 0);
    EXPECT_EQ(c->getMaxSamplesAllowed(), 0);
    EXPECT_FALSE(c->supportsNPOT());
    EXPECT_FALSE(c->supportsPVRTC());
    EXPECT_FALSE(c->supportsATITC());
    EXPECT_FALSE(c->supportsBGRA8888());
    EXPECT_FALSE(c->supportsDiscardFramebuffer());
    EXPECT_FALSE(c->supportsShareableVAO());
    EXPECT_FALSE(c->supportsOESDepth24());
    EXPECT_FALSE(c->supportsOESPackedDepthStencil());
    EXPECT_FALSE(c->supportsETC());
    EXPECT_FALSE(c->supportsS3TC());
    // True even before the gathering, while the extension lookup below is false, so this answer
    // does not come from the extension list.
    EXPECT_TRUE(c->supportsMapBuffer());
    EXPECT_FALSE(c->checkForGLExtension("GL_OES_mapbuffer"));
    // The light limits and the animation quality have a default of 1 without a configuration file
    // being loaded.
    EXPECT_EQ(c->getMaxSupportDirLightInShader(), 1);
    EXPECT_EQ(c->getMaxSupportPointLightInShader(), 1);
    EXPECT_EQ(c->getMaxSupportSpotLightInShader(), 1);
    EXPECT_EQ(c->getAnimate3DQuality(), 1);

    ASSERT_NE(c->getLoadedEvent(), nullptr);
    EXPECT_EQ(c->getLoadedEvent()->getEventName(), "config_file_loaded");
}

TEST_F(ConfigurationTest, MissingKeyAnswersTheCallersDefault)
{
    Configuration* c = Configuration::getInstance();
    const Value fps(60);
    const Value& got = c->getValue("fw.fps", fps);
    // The address is compared, not the value: getValue returns a reference to the caller's own
    // default. That default must therefore outlive the returned reference.
    EXPECT_EQ(&got, &fps);
    EXPECT_EQ(got.asInt(), 60);
    EXPECT_TRUE(c->getValue("fw.gl.projection").isNull());

    c->setValue("fw.gl.projection", Value("2d"));
    // Setting a key again replaces its value, so "3d" is read below and the default is ignored.
    // The temporary default there is fine, as it lives until the end of the full expression.
    c->setValue("fw.gl.projection", Value("3d"));
    EXPECT_EQ(c->getValue("fw.gl.projection", Value("x")).asString(), "3d");
}

TEST_F(ConfigurationTest, DestroyGivesAFreshRecord)
{
    Configuration* c = Configuration::getInstance();
    c->setValue("k", Value(1));
    FakeGL gl = es2Device("GL_OES_depth24");
    g_fake = &gl;
    // Fills in GPU facts too, so the destroy below has to clear both kinds of state, the value set
    // by hand and the gathered answers.
    c->gatherGPUInfo(fakeQueries());
    Configuration::destroyInstance();
    // The old pointer is dead after destroyInstance and must be fetched again.
    c = Configuration::getInstance();
    EXPECT_TRUE(c->getValue("k").isNull());
    EXPECT_EQ(c->getMaxTextureSize(), 0);
    EXPECT_FALSE(c->supportsOESDepth24());
    EXPECT_EQ(c->getValue("fw.version").asString(), "fw-3.14.1");
}

TEST_F(ConfigurationTest, GatheringStoresDriverFactsAndExtensionAnswers)
{
    // The list names some extensions and leaves out those for ATITC, framebuffer discard, 24-bit
    // depth and vertex array objects, so the checks below see both answers from one gathering.
    FakeGL gl = es2Device("GL_OES_compressed_ETC1_RGB8_texture GL_EXT_texture_compression_s3tc "
                          "GL_IMG_texture_compression_pvrtc GL_IMG_texture_format_BGRA8888 "
                          "GL_OES_mapbuffer GL_OES_packed_depth_stencil");
    // es2Device gives no answer to this query. Answering it with 4 is what makes
    // gl.max_samples_allowed 4 below, against 0 when it is rejected.
    gl.integers[0x8D57] = 4;
    g_fake = &gl;
    Configuration* c = Configuration::getInstance();
    c->gatherGPUInfo(fakeQueries());

    EXPECT_EQ(c->getValue("gl.vendor").asString(), "Acme");
    EXPECT_EQ(c->getValue("gl.renderer").asString(), "Acme R1");
    EXPECT_EQ(c->getValue("gl.version").asString(), "OpenGL ES 2.0");
    EXPECT_EQ(c->getMaxTextureSize(), 4096);
    EXPECT_EQ(c->getValue("gl.max_texture_size").asInt(), 4096);
    EXPECT_EQ(c->getValue("gl.max_texture_units").asInt(), 16);
    EXPECT_EQ(c->getValue("gl.max_samples_allowed").asInt(), 4);

    // Recorded as the driver reports them, but not used on this platform.
    EXPECT_TRUE(flag("gl.supports_ETC1"));
    EXPECT_TRUE(flag("gl.supports_S3TC"));
    EXPECT_FALSE(c->supportsETC());
    EXPECT_FALSE(c->supportsS3TC());

    EXPECT_TRUE(c->supportsPVRTC());
    EXPECT_TRUE(flag("gl.supports_PVRTC"));
    EXPECT_TRUE(c->supportsBGRA8888());
    EXPECT_TRUE(c->supportsNPOT());
    EXPECT_TRUE(flag("gl.supports_NPOT"));
    EXPECT_TRUE(flag("gl.supports_OES_map_buffer"));
    EXPECT_TRUE(c->supportsOESPackedDepthStencil());
    EXPECT_FALSE(c->supportsATITC());
    EXPECT_FALSE(flag("gl.supports_ATITC"));
    EXPECT_FALSE(c->supportsDiscardFramebuffer());
    EXPECT_FALSE(c->supportsOESDepth24());
    EXPECT_FALSE(c->supportsShareableVAO());
    // Looks at the type because a missing key would read as null. An unsupported feature is still
    // stored, as a boolean.
    EXPECT_EQ(c->getValue("gl.supports_vertex_array_object").getType(), Value::Type::BOOLEAN);
}

TEST_F(ConfigurationTest, AnyVertexArrayObjectExtensionMakesVAOsShareable)
{
    // The last name has extra letters on both sides, which shows that "vertex_array_object" is
    // searched for anywhere in the extension string and no vendor prefix is required.
    for (const char* ext : {"GL_OES_vertex_array_object", "GL_APPLE_vertex_array_object", "xvertex_array_objecty"}) {
        SCOPED_TRACE(ext);
        // Starts each round with a new record, so a true answer from the previous extension cannot
        // pass for this one.
        Configuration::destroyInstance();
        FakeGL gl = es2Device(ext);
        g_fake = &gl;
        Configuration::getInstance()->gatherGPUInfo(fakeQueries());
        EXPECT_TRUE(Configuration::getInstance()->supportsShareableVAO());
        EXPECT_TRUE(flag("gl.supports_vertex_array_object"));
    }
}

TEST_F(ConfigurationTest, NoContextGivesEmptyStringsAndNoExtensions)
{
    // With both maps empty, strings come back null and each integer query leaves its output
    // untouched and adds an error. Limits must then end at 0 and not at whatever the output
    // variable held.
    FakeGL gl; // every query unanswered
    g_fake = &gl;
    Configuration* c = Configuration::getInstance();
    c->gatherGPUInfo(fakeQueries());
    EXPECT_EQ(c->getValue("gl.vendor").getType(), Value::Type::STRING);
    EXPECT_EQ(c->getValue("gl.vendor").asString(), "");
    EXPECT_FALSE(c->checkForGLExtension(""));
    EXPECT_FALSE(c->supportsPVRTC());
    EXPECT_EQ(c->getMaxTextureSize(), 0);
    // NPOT is a given of ES 2.0, not a query.
    EXPECT_TRUE(c->supportsNPOT());
}

TEST_F(ConfigurationTest, RejectedSampleQueryLeavesNoErrorBehind)
{
    FakeGL gl = es2Device("");
    g_fake = &gl;
    Configuration::getInstance()->gatherGPUInfo(fakeQueries());
    EXPECT_EQ(Configuration::getInstance()->getMaxSamplesAllowed(), 0);
    // Rejected integer queries raise the count and just getError lowers it, so 0 shows that the
    // gathering drained what it caused. An error left behind would be blamed on some later,
    // unrelated GL call.
    EXPECT_EQ(gl.pendingErrors, 0);

    // A context that reports errors forever must not hang the gathering.
    FakeGL lost = es2Device("");
    lost.errorsForever = true;
    g_fake = &lost;
    Configuration::getInstance()->gatherGPUInfo(fakeQueries());
    // Draining until GL_NO_ERROR would not end here, so the gathering must give up. Eight calls is
    // the most this test accepts for the whole gathering.
    EXPECT_LE(lost.errorCalls, 8);
}

TEST_F(ConfigurationTest, InfoDumpsTheDictionary)
{
    // No gathering has run in this test, so the dump is checked for the build facts a new record
    // starts with.
    const std::string info = Configuration::getInstance()->getInfo();
    EXPECT_NE(info.find("fw.version"), std::string::npos);
    EXPECT_NE(info.find("fw-3.14.1"), std::string::npos);
    // The Value dump of the dictionary, every key included.
    for (const char* key : {"fw.compiled_with_profiler", "fw.compiled_with_gl_state_cache", "fw.build_type"}) {
        EXPECT_NE(info.find(key), std::string::npos) << key;
    }
}
