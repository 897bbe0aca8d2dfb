#include "renderer/TextureCube.h"

#include <array>
#include <new>

#include "base/fwCreate.h"
#include "base/fwLog.h"
#include "base/fwMacros.h"
#include "platform/FileUtils.h"
#include "platform/Image.h"
#include "renderer/GLStateCache.h"

namespace fw {

namespace {

constexpr int kFaces = 6;

// One decoded face and the GL format its pixels are uploaded in.
struct Face {
    Image* image = nullptr;
    GLenum format = 0;
};

// Loads a face and checks that its pixels are what the upload reads: a full
// block of RGBA8888 or RGB888 pixels. Anything else is refused here rather
// than read past its end.
bool loadFace(const std::string& path, Face* face)
{
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(path);
    if (fullPath.empty()) {
        log("TextureCube: the face \"%s\" was not found", path.c_str());
        return false;
    }
    auto* image = new (std::nothrow) Image();
    if (!image) {
        return false;
    }
    if (!image->initWithImageFile(fullPath)) {
        log("TextureCube: the face \"%s\" could not be decoded", path.c_str());
        image->release();
        return false;
    }
    int bytesPerPixel = 0;
    if (image->getRenderFormat() == PixelFormat::RGBA8888) {
        face->format = GL_RGBA;
        bytesPerPixel = 4;
    } else if (image->getRenderFormat() == PixelFormat::RGB888) {
        face->format = GL_RGB;
        bytesPerPixel = 3;
    }
    const ssize_t needed = static_cast<ssize_t>(image->getWidth()) * image->getHeight() * bytesPerPixel;
    if (bytesPerPixel == 0 || image->getData() == nullptr || image->getDataLen() < needed) {
        log("TextureCube: the face \"%s\" is neither RGBA8888 nor RGB888 pixels", path.c_str());
        image->release();
        return false;
    }
    face->image = image;
    return true;
}

} // namespace

TextureCube* TextureCube::create(const std::string& positiveX, const std::string& negativeX,
                                 const std::string& positiveY, const std::string& negativeY,
                                 const std::string& positiveZ, const std::string& negativeZ)
{
    return createInitialized<TextureCube>([&](TextureCube* object) {
        return object->init(positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ);
    });
}

TextureCube::TextureCube() : _imgPath(kFaces)
{
}

TextureCube::~TextureCube() = default;

bool TextureCube::init(const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
                       const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ)
{
    _imgPath = {positiveX, negativeX, positiveY, negativeY, positiveZ, negativeZ};

    std::array<Face, kFaces> faces;
    bool loaded = true;
    for (int i = 0; i < kFaces && loaded; ++i) {
        loaded = loadFace(_imgPath[i], &faces[i]);
        // A cube samples only when its faces are squares of one size.
        if (loaded && (faces[i].image->getWidth() != faces[i].image->getHeight() ||
                       faces[i].image->getWidth() != faces[0].image->getWidth())) {
            log("TextureCube: the face \"%s\" is not a square the size of the others", _imgPath[i].c_str());
            loaded = false;
        }
    }
    if (!loaded) {
        for (Face& face : faces) {
            FW_SAFE_RELEASE(face.image);
        }
        return false;
    }

    // The new texture is made beside the old one, so a failed upload leaves
    // the cube as it was, and a rebuilt cube always gets a fresh name.
    // An error left by earlier code must not be taken for a refused face.
    for (int i = 0; i < 8 && glGetError() != GL_NO_ERROR; ++i) {
    }
    GLuint name = 0;
    glGenTextures(1, &name);
    GL::bindTextureN(0, name, GL_TEXTURE_CUBE_MAP);
    // RGB rows of odd widths are not 4-byte aligned.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);

    bool uploaded = true;
    for (int i = 0; i < kFaces; ++i) {
        Image* image = faces[i].image;
        glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + i, 0, static_cast<GLint>(faces[i].format), image->getWidth(),
                     image->getHeight(), 0, faces[i].format, GL_UNSIGNED_BYTE, image->getData());
        if (glGetError() != GL_NO_ERROR) {
            log("TextureCube: the GL refused the face \"%s\"", _imgPath[i].c_str());
            uploaded = false;
            break;
        }
    }
    if (uploaded) {
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    GL::bindTextureN(0, 0, GL_TEXTURE_CUBE_MAP);
    for (Face& face : faces) {
        FW_SAFE_RELEASE(face.image);
    }

    if (!uploaded) {
        GL::deleteTexture(name);
        return false;
    }
    releaseGLTexture();
    _name = name;
    return true;
}

void TextureCube::setTexParameters(const TexParams& texParams)
{
    if (_name == 0) {
        return;
    }
    GL::bindTextureN(0, _name, GL_TEXTURE_CUBE_MAP);
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(texParams.minFilter));
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, static_cast<GLint>(texParams.magFilter));
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, static_cast<GLint>(texParams.wrapS));
    glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, static_cast<GLint>(texParams.wrapT));
    GL::bindTextureN(0, 0, GL_TEXTURE_CUBE_MAP);
}

bool TextureCube::reloadTexture()
{
    const std::vector<std::string> paths = _imgPath;
    return init(paths[0], paths[1], paths[2], paths[3], paths[4], paths[5]);
}

} // namespace fw
