// The look a particle effect takes from a material script section: the
// texture, lighting colours, blending and depth testing. Made while a
// material file is translated; the material library keeps it.
#pragma once

#include <GLES2/gl2.h>

#include <string>

#include "base/Ref.h"
#include "math/BlendFunc.h"
#include "math/Vec4.h"

namespace fw {

// Plain state holder: the setters store what they get without checking it, and the defaults below
// are what a property missing from the script leaves in force. It is reference counted, so whoever
// needs it beyond the current autorelease pool has to retain it, as the library does.
class PAMaterial : public Ref {
public:
    PAMaterial() = default;
    ~PAMaterial() override = default;

    const std::string& getFileName() const { return _fileName; }
    void setFileName(const std::string& fileName) { _fileName = fileName; }
    const std::string& getName() const { return _name; }
    // The library compares this name when registering and on each lookup, so it has to be set
    // before registration; a later change alters what the material is found by without another
    // duplicate check.
    void setName(const std::string& name) { _name = name; }
    bool isLightingEnabled() const { return _lightingEnabled; }
    void setLightingEnabled(bool enabled) { _lightingEnabled = enabled; }
    const Vec4& getAmbientColor() const { return _ambientColor; }
    void setAmbientColor(const Vec4& color) { _ambientColor = color; }
    const Vec4& getDiffuseColor() const { return _diffuseColor; }
    void setDiffuseColor(const Vec4& color) { _diffuseColor = color; }
    const Vec4& getSpecularColor() const { return _specularColor; }
    void setSpecularColor(const Vec4& color) { _specularColor = color; }
    const Vec4& getEmissiveColor() const { return _emissiveColor; }
    void setEmissiveColor(const Vec4& color) { _emissiveColor = color; }
    float getShininess() const { return _shininess; }
    void setShininess(float shininess) { _shininess = shininess; }
    const BlendFunc& getBlendFunc() const { return _blendFunc; }
    void setBlendFunc(const BlendFunc& blendFunc) { _blendFunc = blendFunc; }
    bool isDepthTestEnabled() const { return _depthTestEnabled; }
    void setDepthTestEnabled(bool enabled) { _depthTestEnabled = enabled; }
    bool isDepthWriteEnabled() const { return _depthWriteEnabled; }
    void setDepthWriteEnabled(bool enabled) { _depthWriteEnabled = enabled; }
    const std::string& getTextureFile() const { return _textureFile; }
    void setTextureFile(const std::string& file) { _textureFile = file; }
    GLuint getWrapMode() const { return _wrapMode; }
    void setWrapMode(GLuint mode) { _wrapMode = mode; }

private:
    std::string _fileName;
    std::string _name;
    bool _lightingEnabled = true;
    Vec4 _ambientColor{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 _diffuseColor{1.0f, 1.0f, 1.0f, 1.0f};
    Vec4 _specularColor{0.0f, 0.0f, 0.0f, 0.0f};
    Vec4 _emissiveColor{0.0f, 0.0f, 0.0f, 0.0f};
    float _shininess = 0.0f;
    // One and zero replace the target with the source colour, so a material without scene_blend
    // draws opaque, the same as "scene_blend replace".
    BlendFunc _blendFunc{GL_ONE, GL_ZERO};
    bool _depthTestEnabled = true;
    bool _depthWriteEnabled = true;
    // Empty until a texture_unit section names a file.
    std::string _textureFile;
    // Keeps coordinates outside 0 to 1 on the edge texels instead of repeating the image.
    GLuint _wrapMode = GL_CLAMP_TO_EDGE;
};

} // namespace fw
