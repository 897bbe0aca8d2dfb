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

Configuration::Configuration() : _loadedEvent(new (std::nothrow) EventCustom("config_file_loaded"))
{
}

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

    // Each capability from its extension's name, and under its key.
    static const struct {
        bool Configuration::*flag;
        const char* extension;
        const char* key;
    } kCapabilities[] = {
        {&Configuration::_supportsETC1, "GL_OES_compressed_ETC1_RGB8_texture", "gl.supports_ETC1"},
        {&Configuration::_supportsS3TC, "GL_EXT_texture_compression_s3tc", "gl.supports_S3TC"},
        {&Configuration::_supportsATITC, "GL_AMD_compressed_ATC_texture", "gl.supports_ATITC"},
        {&Configuration::_supportsPVRTC, "GL_IMG_texture_compression_pvrtc", "gl.supports_PVRTC"},
        // Every ES 2.0 implementation takes non-power-of-two textures (with
        // clamped, unmipmapped sampling), so there is nothing to ask.
        {&Configuration::_supportsNPOT, nullptr, "gl.supports_NPOT"},
        {&Configuration::_supportsBGRA8888, "GL_IMG_texture_format_BGRA8888", "gl.supports_BGRA8888"},
        {&Configuration::_supportsDiscardFramebuffer, "GL_EXT_discard_framebuffer", "gl.supports_discard_framebuffer"},
        // Any vendor's vertex-array-object extension will do.
        {&Configuration::_supportsShareableVAO, "vertex_array_object", "gl.supports_vertex_array_object"},
        {&Configuration::_supportsOESMapBuffer, "GL_OES_mapbuffer", "gl.supports_OES_map_buffer"},
        {&Configuration::_supportsOESDepth24, "GL_OES_depth24", "gl.supports_OES_depth24"},
        {&Configuration::_supportsOESPackedDepthStencil, "GL_OES_packed_depth_stencil",
         "gl.supports_OES_packed_depth_stencil"},
    };
    for (const auto& capability : kCapabilities) {
        this->*capability.flag = capability.extension == nullptr || checkForGLExtension(capability.extension);
        _valueDict[capability.key] = Value(this->*capability.flag);
    }
}

} // namespace fw
