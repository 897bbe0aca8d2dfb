// The engine's settings and capability record: a dictionary of version, build
// and GL facts, plus typed answers about what the GL implementation supports.
#pragma once

#include <string>

#include "base/Ref.h"
#include "base/Value.h"

namespace fw {

class EventCustom;

class Configuration : public Ref {
public:
    static Configuration* getInstance();
    static void destroyInstance();

    ~Configuration() override;

    bool init();

    // The three GL queries the gathering makes, with the GL signatures
    // (GLenum, GLint, GLubyte), so the real entry points fit as they are.
    struct GLQueries {
        const unsigned char* (*getString)(unsigned int name);
        void (*getIntegerv)(unsigned int name, int* value);
        unsigned int (*getError)();
    };

    // Reads the driver's strings, limits and extensions. Needs a current GL
    // context; the director calls it once it has its GL view. Defined beside
    // the renderer (fw_renderer): base itself does not link GL.
    void gatherGPUInfo();
    // The same steps through other queries (a recorded device in tests). The
    // extensions text they answer must outlive the record: it is not copied.
    void gatherGPUInfo(const GLQueries& gl);

    // True when the extensions text is known and contains `name` anywhere.
    bool checkForGLExtension(const std::string& name) const;

    // The stored value, or `defaultValue` itself when the key is absent (so a
    // temporary default must not be kept past the calling expression).
    const Value& getValue(const std::string& key, const Value& defaultValue = Value::Null) const;
    // For tools and tests that describe a setting without a settings source;
    // the engine itself only writes the dictionary from init and the gathering.
    void setValue(const std::string& key, const Value& value);

    // The dictionary as text.
    std::string getInfo() const;

    int getMaxTextureSize() const { return _maxTextureSize; }
    int getMaxTextureUnits() const { return _maxTextureUnits; }
    int getMaxSamplesAllowed() const { return _maxSamplesAllowed; }
    bool supportsNPOT() const { return _supportsNPOT; }
    bool supportsPVRTC() const { return _supportsPVRTC; }
    bool supportsATITC() const { return _supportsATITC; }
    bool supportsBGRA8888() const { return _supportsBGRA8888; }
    bool supportsDiscardFramebuffer() const { return _supportsDiscardFramebuffer; }
    bool supportsShareableVAO() const { return _supportsShareableVAO; }
    bool supportsOESDepth24() const { return _supportsOESDepth24; }
    bool supportsOESPackedDepthStencil() const { return _supportsOESPackedDepthStencil; }
    // This platform uploads neither ETC1 nor S3TC, whatever the GL reports:
    // such files are decoded in software instead.
    bool supportsETC() const { return false; }
    bool supportsS3TC() const { return false; }
    bool supportsMapBuffer() const { return true; }

    int getMaxSupportDirLightInShader() const { return _maxDirLightInShader; }
    int getMaxSupportPointLightInShader() const { return _maxPointLightInShader; }
    int getMaxSupportSpotLightInShader() const { return _maxSpotLightInShader; }
    int getAnimate3DQuality() const { return _animate3DQuality; }

    // Describe a device without a GL context (headless tools, image tests).
    void setSupportsNPOT(bool value) { _supportsNPOT = value; }
    void setSupportsPVRTC(bool value) { _supportsPVRTC = value; }
    void setSupportsATITC(bool value) { _supportsATITC = value; }
    void setSupportsBGRA8888(bool value) { _supportsBGRA8888 = value; }

    // Created with the record under "config_file_loaded"; nothing dispatches it.
    EventCustom* getLoadedEvent() const { return _loadedEvent; }

private:
    Configuration();

    int _maxTextureSize = 0;
    bool _supportsPVRTC = false;
    bool _supportsETC1 = false;
    bool _supportsS3TC = false;
    bool _supportsATITC = false;
    bool _supportsNPOT = false;
    bool _supportsBGRA8888 = false;
    bool _supportsDiscardFramebuffer = false;
    bool _supportsShareableVAO = false;
    bool _supportsOESMapBuffer = false;
    bool _supportsOESDepth24 = false;
    bool _supportsOESPackedDepthStencil = false;
    int _maxSamplesAllowed = 0;
    int _maxTextureUnits = 0;
    // Owned by the driver and valid while the context lives; not copied.
    const char* _glExtensions = nullptr;
    int _maxDirLightInShader = 1;
    int _maxPointLightInShader = 1;
    int _maxSpotLightInShader = 1;
    int _animate3DQuality = 1;
    ValueMap _valueDict;
    EventCustom* _loadedEvent = nullptr;

    static Configuration* s_sharedConfiguration;
};

} // namespace fw
