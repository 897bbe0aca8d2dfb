#include "base/Configuration.h"

#include <cstring>
#include <new>

#include "base/EventCustom.h"

namespace fw {

Configuration* Configuration::s_sharedConfiguration = nullptr;

Configuration* Configuration::getInstance()
{
    if (s_sharedConfiguration == nullptr) {
        s_sharedConfiguration = new (std::nothrow) Configuration();
        if (s_sharedConfiguration != nullptr) {
            s_sharedConfiguration->init();
        }
    }
    return s_sharedConfiguration;
}

void Configuration::destroyInstance()
{
    if (s_sharedConfiguration != nullptr) {
        s_sharedConfiguration->release();
        s_sharedConfiguration = nullptr;
    }
}

Configuration::Configuration() : _loadedEvent(new (std::nothrow) EventCustom("config_file_loaded")) {}

Configuration::~Configuration()
{
    // The event is owned outright (never handed to the dispatcher), so it goes
    // with the record rather than through the reference count.
    delete _loadedEvent;
}

bool Configuration::init()
{
    _valueDict["fw.version"] = Value("fw-3.14.1");
    _valueDict["fw.compiled_with_profiler"] = Value(false);
    _valueDict["fw.compiled_with_gl_state_cache"] = Value(true);
    _valueDict["fw.build_type"] = Value("RELEASE");
    return true;
}

bool Configuration::checkForGLExtension(const std::string& name) const
{
    return _glExtensions != nullptr && std::strstr(_glExtensions, name.c_str()) != nullptr;
}

const Value& Configuration::getValue(const std::string& key, const Value& defaultValue) const
{
    const auto it = _valueDict.find(key);
    return it != _valueDict.end() ? it->second : defaultValue;
}

void Configuration::setValue(const std::string& key, const Value& value)
{
    _valueDict[key] = value;
}

std::string Configuration::getInfo() const
{
    return Value(_valueDict).getDescription();
}

namespace {

// Not in the ES 2.0 header: the multisample limit of the APPLE/EXT extensions.
constexpr unsigned int kGLMaxSamples = 0x8D57;
constexpr unsigned int kGLNoError = 0;
constexpr unsigned int kGLVendor = 0x1F00;
constexpr unsigned int kGLRenderer = 0x1F01;
constexpr unsigned int kGLVersion = 0x1F02;
constexpr unsigned int kGLExtensions = 0x1F03;
constexpr unsigned int kGLMaxTextureSize = 0x0D33;
constexpr unsigned int kGLMaxCombinedTextureImageUnits = 0x8B4D;

} // namespace

void Configuration::gatherGPUInfo(const GLQueries& gl)
{
    // Without a current context the driver answers null; such keys hold "".
    const auto text = [&gl](unsigned int name) {
        const unsigned char* s = gl.getString(name);
        return Value(s != nullptr ? reinterpret_cast<const char*>(s) : "");
    };
    const auto integer = [&gl](unsigned int name) {
        int value = 0;
        gl.getIntegerv(name, &value);
        return value;
    };

    _valueDict["gl.vendor"] = text(kGLVendor);
    _valueDict["gl.renderer"] = text(kGLRenderer);
    _valueDict["gl.version"] = text(kGLVersion);

    _glExtensions = reinterpret_cast<const char*>(gl.getString(kGLExtensions));

    _maxTextureSize = integer(kGLMaxTextureSize);
    _valueDict["gl.max_texture_size"] = Value(_maxTextureSize);

    _maxTextureUnits = integer(kGLMaxCombinedTextureImageUnits);
    _valueDict["gl.max_texture_units"] = Value(_maxTextureUnits);

    // A plain ES 2.0 context rejects this name with GL_INVALID_ENUM and leaves
    // the value alone. Drain that error here, or the next GL error check
    // elsewhere blames its own call for it (texture uploads, for one).
    _maxSamplesAllowed = integer(kGLMaxSamples);
    // Bounded: an implementation keeps one flag per error kind, and a lost
    // context may answer an error forever.
    for (int i = 0; i < 8 && gl.getError() != kGLNoError; ++i) {
    }
    _valueDict["gl.max_samples_allowed"] = Value(_maxSamplesAllowed);

    _supportsETC1 = checkForGLExtension("GL_OES_compressed_ETC1_RGB8_texture");
    _valueDict["gl.supports_ETC1"] = Value(_supportsETC1);

    _supportsS3TC = checkForGLExtension("GL_EXT_texture_compression_s3tc");
    _valueDict["gl.supports_S3TC"] = Value(_supportsS3TC);

    _supportsATITC = checkForGLExtension("GL_AMD_compressed_ATC_texture");
    _valueDict["gl.supports_ATITC"] = Value(_supportsATITC);

    _supportsPVRTC = checkForGLExtension("GL_IMG_texture_compression_pvrtc");
    _valueDict["gl.supports_PVRTC"] = Value(_supportsPVRTC);

    // Every ES 2.0 implementation takes non-power-of-two textures (with
    // clamped, unmipmapped sampling), so there is nothing to ask.
    _supportsNPOT = true;
    _valueDict["gl.supports_NPOT"] = Value(_supportsNPOT);

    _supportsBGRA8888 = checkForGLExtension("GL_IMG_texture_format_BGRA8888");
    _valueDict["gl.supports_BGRA8888"] = Value(_supportsBGRA8888);

    _supportsDiscardFramebuffer = checkForGLExtension("GL_EXT_discard_framebuffer");
    _valueDict["gl.supports_discard_framebuffer"] = Value(_supportsDiscardFramebuffer);

    // Any vendor's vertex-array-object extension will do.
    _supportsShareableVAO = checkForGLExtension("vertex_array_object");
    _valueDict["gl.supports_vertex_array_object"] = Value(_supportsShareableVAO);

    _supportsOESMapBuffer = checkForGLExtension("GL_OES_mapbuffer");
    _valueDict["gl.supports_OES_map_buffer"] = Value(_supportsOESMapBuffer);

    _supportsOESDepth24 = checkForGLExtension("GL_OES_depth24");
    _valueDict["gl.supports_OES_depth24"] = Value(_supportsOESDepth24);

    _supportsOESPackedDepthStencil = checkForGLExtension("GL_OES_packed_depth_stencil");
    _valueDict["gl.supports_OES_packed_depth_stencil"] = Value(_supportsOESPackedDepthStencil);
}

} // namespace fw
