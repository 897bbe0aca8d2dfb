// A cube-map texture made from six image files, one per face, for sky boxes
// and environment mapping. It keeps the paths so that it can rebuild itself
// after the GL context was lost.
#pragma once

#include <string>
#include <vector>

#include "renderer/Texture2D.h"

namespace fw {

class TextureCube : public Texture2D {
public:
    // Faces in the order +X, -X, +Y, -Y, +Z, -Z. Null when a face cannot be used.
    static TextureCube* create(const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
                               const std::string& negativeY, const std::string& positiveZ,
                               const std::string& negativeZ);

    TextureCube();
    ~TextureCube() override;

    // Stores the paths and uploads the faces. False, with the GL texture left
    // as it was, when a face is missing, does not decode to RGBA8888 or RGB888
    // pixels, or is refused by the GL.
    bool init(const std::string& positiveX, const std::string& negativeX, const std::string& positiveY,
              const std::string& negativeY, const std::string& positiveZ, const std::string& negativeZ);

    void setTexParameters(const TexParams& texParams);

    // Uploads the stored faces again into a new GL texture.
    bool reloadTexture();

private:
    std::vector<std::string> _imgPath;
};

} // namespace fw
